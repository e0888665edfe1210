#pragma once

#include "link/link.h"
#include "link/linkstate.h"
#include "transfer/progress.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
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
    QString what;       ///< what runs, for the line monitor ("Access list upload")
    QByteArray start;   ///< sent once, first ("ur", "lr")
    QByteArray next;    ///< asks for the next record ("u", "l")
    int charLimitMs;    ///< getinput's limit per character
    /// The output line of one reply; nothing when the reply cannot be a record
    /// (the upload then ends as unfinished).
    std::function<std::optional<QByteArray>(const QByteArray& reply)> lineOf;
};

constexpr int StartAckMs = 100;  ///< Network Mode On: wait for the ACK of the start command
constexpr int ReplyChars = 500;  ///< most characters of one reply

/// The transfer of an upload whose checks have all passed: uploading goes up,
/// the records are asked for and written to state.uploadfile one by one, and
/// the end is shown ("Upload Complete", "Reader Timeout", the lost port, a
/// file that cannot be written, the bound on records); uploading is False again
/// afterwards, whatever happened.
void transfer(LinkState& state, Link& link, const ProgressLabel& progress, const Records& records,
              int maxRecords);

}  // namespace upload

/// The file an upload writes. The chosen file is replaced only when the first
/// record (or the reader's end of the list) has arrived: until then the lines
/// go to a temporary file in the same folder, which then takes the chosen
/// file's place in one rename. From there each line goes straight to the file,
/// flushed as it arrives, so an upload that fails later keeps what came. An
/// upload that fails before its first record leaves an existing file as it was
/// and leaves no temporary file behind.
class UploadFile {
public:
    explicit UploadFile(const QString& path);

    /// Creates the temporary file; false (see errorString) when it cannot be.
    bool open();
    /// Writes one line; the first one puts the file in place. False on failure.
    bool write(const QByteArray& line);
    /// The upload is complete: puts the file in place if no line did (a reader
    /// without records leaves an empty file) and closes it. False on failure.
    bool finish();
    /// The upload ends unfinished: before the first line nothing was put in
    /// place and the temporary file goes; after it the file is closed as it is.
    void abandon();

    /// The chosen file has been replaced by this upload's data.
    bool replaced() const { return replaced_; }
    /// The chosen file was there when the upload opened it.
    bool existed() const { return existed_; }
    QString errorString() const { return error_; }

private:
    bool putInPlace(bool keepWriting);
    void discard();

    QString path_;
    QSaveFile pending_;
    QFile file_;
    bool replaced_ = false;
    bool existed_ = false;
    QString error_;
};

}  // namespace orv
