#pragma once

#include "transfer/accessdownload.h"
#include "transfer/accessupload.h"
#include "transfer/logupload.h"
#include "transfer/readerclear.h"
#include "transfer/scheduledownload.h"
#include "widgets/screen.h"

class QLabel;
class QPushButton;

namespace orv {

class TransferPanel;

class AccessEditor;
class ScheduleEditor;

/// The QN/QNR Utilities screen: the access list (editor, download, upload,
/// clear), the log (upload, clear) and the schedules (editor, download), a note
/// on older readers and the progress label Label28, shown only during a transfer.
class QnrUtilScreen : public Screen {
    Q_OBJECT
public:
    QnrUtilScreen(Services& services, const ScreenRow& tableRow, QWidget* parent = nullptr);

    void beforeShow() override;
    /// Esc cancels the transfer that runs, as its Cancel does; nothing while none runs.
    void functionKey(int key) override;
    /// A transfer (with its counts) or a clear that runs from this screen.
    QString runningWork() const override;
    /// A transfer ends as its Cancel ends it; a clear is not sent once its
    /// reader has been checked, and otherwise waits for its reader.
    void stopWork() override;

    /// The button with this reference name ("Command7" ...), or nullptr.
    QPushButton* button(const QString& name) const;
    QLabel* progressLabel() const { return progress_; }
    TransferPanel* transferPanel() const { return panel_; }
    /// The access list editor, created at its first showing.
    AccessEditor* accessEditor() const { return accessEditor_; }
    /// The schedule editor, created at its first showing.
    ScheduleEditor* scheduleEditor() const { return scheduleEditor_; }

    /// The "Record Length" field of the QN/QNR Setup screen as it stands now
    /// (state.recordlength, which that screen keeps).
    QString recordLengthText() const;

private:
    // The buttons: each reads what it needs, runs its operation (which shows
    // how it ended) or opens its editor.
    void Command1_Click();   ///< Access List: Edit/Modify
    void Command7_Click();   ///< Access List: Download
    void Command10_Click();  ///< Access List: Upload
    void Command17_Click();  ///< Access List: Clear
    void Command8_Click();   ///< Log: Upload
    void Command9_Click();   ///< Log: Clear
    void Command12_Click();  ///< Schedules: Edit/Modify
    void Command4_Click();   ///< Schedules: Download

    QLabel* progress_ = nullptr;  ///< Label28: the progress of a transfer
    TransferPanel* panel_;        ///< the transfer's bar, times and Cancel, under the label
    bool clearing_ = false;       ///< a clear of this screen runs
    QList<QPushButton*> buttons_;
    AccessDownload accessDownload_;
    AccessUpload accessUpload_;
    LogUpload logUpload_;
    ReaderClear readerClear_;
    ScheduleDownload scheduleDownload_;
    AccessEditor* accessEditor_ = nullptr;
    ScheduleEditor* scheduleEditor_ = nullptr;
};

}  // namespace orv
