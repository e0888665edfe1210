#pragma once

#include "transfer/logupload.h"
#include "transfer/readerclear.h"
#include "widgets/screen.h"

class QLabel;
class QPushButton;

namespace orv {

class TransferPanel;

/// The PX/GX Utilities screen: the "Log" box with Upload (Command84) and
/// Clear (Command83), and the progress label Label45(72), shown only while a
/// transfer runs (each showing of the screen hides it).
class PxUtilScreen : public Screen {
    Q_OBJECT
public:
    PxUtilScreen(Services& services, const ScreenRow& tableRow, QWidget* parent = nullptr);

    /// Each showing hides the progress label.
    void beforeShow() override;
    /// Esc cancels the transfer that runs, as its Cancel does; nothing while none runs.
    void functionKey(int key) override;
    /// A transfer (with its counts) or a clear that runs from this screen.
    QString runningWork() const override;
    /// A transfer ends as its Cancel ends it; a clear is not sent once its
    /// reader has been checked, and otherwise waits for its reader.
    void stopWork() override;

    QLabel* progressLabel() const { return progress_; }
    TransferPanel* transferPanel() const { return panel_; }
    /// The button with this reference name ("Command84", "Command83"), or nullptr.
    QPushButton* button(const QString& name) const;

private:
    void Command84_Click();  ///< Log: Upload
    void Command83_Click();  ///< Log: Clear

    QLabel* progress_;              ///< Label45(72): the progress of the upload
    TransferPanel* panel_;          ///< the transfer's bar, times and Cancel, under the label
    bool clearing_ = false;         ///< a clear of this screen runs
    QPushButton* logUploadButton_;  ///< Command84
    QPushButton* logClearButton_;   ///< Command83
    LogUpload logUpload_;
    ReaderClear logClear_;
};

}  // namespace orv
