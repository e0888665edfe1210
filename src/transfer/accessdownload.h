#pragma once

#include "link/link.h"
#include "link/linkstate.h"
#include "transfer/progress.h"

#include <QString>

#include <optional>

class QFile;

namespace orv {

/// Two ACKs in Network Mode On (a download's start and end, and its Cancel),
/// unless the program is ending.
void downloadAcks(LinkState& state, Link& link);

/// A download's file dialog. Cancel ends the download before it began:
/// `downloading` clear and the two ACKs in Network Mode On.
std::optional<QString> chooseDownloadFile(LinkState& state, Link& link, const FileDialogSpec& dialog);

/// The end of every download that began: the progress label hidden,
/// `downloading` clear, the two ACKs.
void finishDownload(LinkState& state, Link& link, const ProgressLabel& progress);

/// What every download does once its file is chosen: setnetaddr in Network
/// Mode On; at the global address the warning that all readers get the file
/// (nothing answers there, so no presence check), elsewhere the presence
/// check; then `downloading` set, the file opened, the progress label shown and
/// two ACKs. A file that cannot be opened is named with the system's reason
/// and ends the download. Gives whether all readers are addressed, or nothing
/// when the download does not go on (its message shown, `downloading` clear).
std::optional<bool> startDownload(LinkState& state, Link& link, const ProgressLabel& progress, QFile& file);

/// How one command of a download went.
enum class DownloadSend {
    Done,      ///< answered (errors counts an answer other than "A"), or sent to all readers
    TimedOut,  ///< Timer4 fired before the reply
    PortLost,  ///< the port failed meanwhile
    Aborted    ///< the program is ending
};

/// One command of a download: clear, Timer4 (unless all readers), the frame,
/// sent counted and the progress line repainted, then pauseMs on the event loop
/// while the frame travels. To all readers: allReadersMs more, then one ACK.
/// Otherwise the reply (4 characters in Network Mode On, 2 Off) within Timer4,
/// its answer read with AccessDownload::answerOf, and one ACK in Network Mode On.
///
/// byAnswer (not for all readers): while *byAnswer holds, the pause ends as
/// soon as the reply is buffered; a reply that has not come by the end of the
/// pause, or an answer other than "A", clears *byAnswer (the wait for the reply
/// then goes on as usual).
DownloadSend sendDownloadCommand(LinkState& state, Link& link, const ProgressLabel& progress, const QByteArray& cmd,
                                 int pauseMs, int allReadersMs, bool all, int& sent, int& errors,
                                 bool* byAnswer = nullptr);

/// How a download paces its records.
enum class Pacing {
    Fixed,  ///< the fixed pause after every record, then the reply (the window's way)
    /// Network Mode On to one reader: the next record as soon as the reply to
    /// the last one is in; the fixed pause from the first negative answer or
    /// late reply to the end of the run.
    Answer
};

/// The access list download (the "Download" button of the "Access List" box):
/// every line of an access list file becomes one record command to the reader
/// ("AC", or "AN" to all readers), each followed by a 250 ms pause and, unless
/// all readers are addressed, a wait of up to 5000 ms (Timer4) for the reader's
/// reply. Runs inside the click, yielding while it waits; `downloading` keeps a
/// second click (and any other transfer or clear) out meanwhile, and a click
/// while a clear runs does nothing.
class AccessDownload {
public:
    AccessDownload(LinkState& state, Link& link, ProgressLabel progress);

    /// One click. recordLengthText is the QN/QNR Setup screen's "Record Length"
    /// field as it stands now. Every outcome is reported through the prompter.
    void run(const QString& recordLengthText);

    /// The record size a Record Length text gives: the whole number it holds
    /// (blanks around it allowed; a huge number stays huge), and 0, no size,
    /// for blank text or text that is not a whole number ("1e3", "10abc",
    /// "10.5", "-3"), so that no part of such a text cuts every ID short.
    static qint64 recordSize(const QString& recordLengthText);

    /// Pacing of the next runs; Pacing::Fixed unless set.
    void setPacing(Pacing pacing) { pacing_ = pacing; }
    /// With Pacing::Answer: the record after which the last run went over to
    /// the fixed pause (0 when it never did, or did not pace by answer at all).
    int pacingEndedAt() const { return pacingEndedAt_; }

    /// "Records Downloaded: 00012  Errors: 00001"
    static QString progressText(int sent, int errors);

    static constexpr int PauseMs = 250;

    /// The answer character of one record's reply as buffered now: the first
    /// byte that is not a control byte ("A" when the reader stored it); -1 when
    /// there is none.
    static int answerOf(SerialPort& port);

private:
    LinkState& state_;
    Link& link_;
    ProgressLabel progress_;
    Pacing pacing_ = Pacing::Fixed;
    int pacingEndedAt_ = 0;
};

}  // namespace orv
