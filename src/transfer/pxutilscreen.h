#pragma once

#include "widgets/screen.h"

class QLabel;

namespace orv {

/// The PX/GX Utilities screen: the "Log" box with Upload (Command84) and
/// Clear (Command83), and the progress label Label45(72), shown only while a
/// transfer runs (each showing of the screen hides it).
class PxUtilScreen : public Screen {
    Q_OBJECT
public:
    explicit PxUtilScreen(Services& services, QWidget* parent = nullptr);

    /// Each showing hides the progress label.
    void beforeShow() override;

    QLabel* progressLabel() const { return progress_; }

private:
    QLabel* progress_;
};

}  // namespace orv
