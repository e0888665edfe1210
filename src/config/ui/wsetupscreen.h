#pragma once

#include "config/commands.h"
#include "config/setupplans.h"
#include "widgets/screen.h"

#include <QMap>

class QLineEdit;

namespace orv {

/// The W Setup screen: thirty buttons, each sending one standard operating
/// parameter to the reader (some with the value of the field beside it).
class WSetupScreen : public Screen {
    Q_OBJECT
public:
    WSetupScreen(Services& services, const ScreenRow& tableRow, QWidget* parent = nullptr);

    /// A field by its name ("Text10" ...).
    QLineEdit* field(const QString& name) const { return fields_.value(name); }

    /// The click of a button: its field's text to the button's operation
    /// (setup::wParameter), which checks it and sends with ack.
    void buttonClicked(const cmd::WSetupButton& button);

private:
    QMap<QString, QLineEdit*> fields_;
};

}  // namespace orv
