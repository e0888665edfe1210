#pragma once

#include "disk/safefile.h"
#include "link/exchange.h"
#include "link/link.h"
#include "link/linkstate.h"
#include "transfer/progress.h"
#include "transfer/transferresult.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace orv {

// What every upload from a reader shares: how a reply says the list has ended,
// where a record's text starts on a noisy line, how many records an upload
// takes at most, and the output file that is replaced only once data has come.

namespace upload {

/// The most records one upload takes. No reader holds anywhere near this many;
/// the bound is there so that no reply pattern (a reader that never answers
/// "END", a line that mangles it) keeps an upload writing for ever.
constexpr int MaxRecords = 1'000'000;

/// A reply's text without the control bytes (below 32) in front of it: a noisy
/// line can put such a byte before the text of a reply, and no record text
/// begins with one.
QByteArray withoutLeadingControls(const QByteArray& text);

/// The reply says that no record is left: it ends with "END", and everything
/// before the "END" is control bytes (noise in front of the reply). "END" with
/// anything printable before or after it is a record.
bool isEnd(const QByteArray& reply);

/// "Records Uploaded: 00012"
QString progressText(int written);

/// What one kind of upload asks and how it writes a record.
struct Records {
    QString what;      ///< what runs, for the line monitor ("Access list upload")
    QByteArray start;  ///< sent once, first ("ur", "lr")
    QByteArray next;   ///< asks for the next record ("u", "l")
    int charLimitMs;   ///< getinput's limit per character
    /// The output line of one reply; nothing when the reply cannot be a record
    /// (the upload then ends as unfinished).
    std::function<std::optional<QByteArray>(const QByteArray& reply)> lineOf;
};

constexpr int StartAckMs = 100;  ///< Network Mode On: wait for the ACK of the start command
constexpr int ReplyChars = 500;  ///< most characters of one reply

/// The transfer of an upload whose checks have all passed: uploading goes up,
/// the records are asked for and written to state.uploadfile one by one, and
/// the end is shown ("Upload Complete", "Reader Timeout", the lost port, a
/// file that cannot be written, the bound on records, a stop asked for between
/// records, which leaves the file as it was, a cancel between records, which
/// keeps the records that came); uploading is False again
/// afterwards, whatever happened. Gives how it ended.
TransferResult transfer(LinkState& state, Link& link, const ProgressLabel& progress, const Records& records,
                        int maxRecords);

/// How one kind of upload starts, before its transfer.
struct Start {
    bool portTestFirst;     ///< the port test before the busy test and the dialog
    FileDialogSpec dialog;  ///< the save dialog
    ReaderGuard guard;      ///< the checks once the file is chosen
};

/// An upload from its click: the busy test (after the port test when
/// start.portTestFirst), the line claimed, the save dialog (Cancel ends it),
/// the chosen file as state.uploadfile, one that is not a file refused before
/// the reader is asked, start.guard, then transfer(). Gives how it ended.
TransferResult run(LinkState& state, Link& link, const ProgressLabel& progress, const Start& start,
                   const Records& records, int maxRecords);

}  // namespace upload

/// The file an upload writes. The records go to a new file beside the chosen
/// one (disk::SafeFile), which takes the chosen file's place in one rename when
/// the upload ends: complete, or unfinished after its first record (a reader
/// time-out, a lost port, the bound, a cancel, the program closing), so that what came is
/// kept; a stop asked for abandons it. An upload that ends before its first record leaves an existing file as
/// it was. Any write that fails (a full disk), or a chosen file replaced or
/// removed during the upload, leaves the chosen file as it was too, and the new
/// file goes.
class UploadFile {
public:
    explicit UploadFile(const QString& path);

    /// Refuses a chosen file that is not a file (a folder, a named pipe, a
    /// device) and creates the new file; false (see errorString) when it cannot.
    bool open();
    /// Writes one line. False on failure.
    bool write(const QByteArray& line);
    /// The upload is complete: puts the file in place (a reader without
    /// records leaves an empty file). False on failure.
    bool finish();
    /// The upload ends unfinished: after its first line the file is put in
    /// place as it is; before it the chosen file is left as it was. False when
    /// the lines could not be put in place.
    bool keep();
    /// Nothing is put in place; the new file goes.
    void abandon();

    /// The chosen file has been replaced by this upload's data.
    bool replaced() const { return replaced_; }
    /// The chosen file was there when the upload opened it.
    bool existed() const { return existed_; }
    /// Lines written, in the file once it is replaced.
    int lines() const { return lines_; }
    QString errorString() const { return file_.errorString(); }

private:
    disk::SafeFile file_;
    int lines_ = 0;
    bool replaced_ = false;
    bool existed_ = false;
};

/// Says why the chosen file cannot take an upload, when it is not a file (a
/// folder, a named pipe, a device, a socket): checked before anything is sent.
/// Gives the text said, or nothing (nothing said) when it can.
QString uploadTargetRefused(const QString& path, Prompter& prompter);

}  // namespace orv
