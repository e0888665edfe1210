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

    /// The button with this reference name ("Command7" ...), or nullptr.
    QPushButton* button(const QString& name) const;
    QLabel* progressLabel() const { return label28_; }
    /// The access list editor, created at its first showing.
    AccessEditor* accessEditor() const { return editor_; }
    /// The schedule editor, created at its first showing.
    ScheduleEditor* scheduleEditor() const { return scheduleEditor_; }

    /// The "Record Length" field of the QN/QNR Setup screen as it stands now
    /// (state.recordlength, which that screen keeps).
    QString recordLengthText() const;

private:
    void Command1_Click();

    QLabel* label28_ = nullptr;
    QList<QPushButton*> buttons_;
    AccessDownload download_;
    AccessUpload upload_;
    LogUpload logUpload_;
    ReaderClear clear_;
    ScheduleDownload schedules_;
    AccessEditor* editor_ = nullptr;
    ScheduleEditor* scheduleEditor_ = nullptr;
};

}  // namespace orv
