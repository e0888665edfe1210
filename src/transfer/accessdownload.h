#pragma once

#include "link/link.h"
#include "link/linkstate.h"
#include "transfer/download.h"
#include "transfer/progress.h"
#include "transfer/transferresult.h"

#include <QString>

namespace orv {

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
    /// field as it stands now. Every outcome is shown through the prompter and
    /// given back.
    TransferResult run(const QString& recordLengthText);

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
