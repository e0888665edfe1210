#pragma once

#include "config/commands.h"
#include "widgets/screen.h"

#include <QMap>

class QLineEdit;

namespace orv {

namespace msg {
inline const QString MaxSpeaker = QStringLiteral("Max speaker value can be 49");
inline const QString MaxReaderAddress = QStringLiteral("Max reader address can be 126");
inline const QString MustSetPrefix = QStringLiteral("Must set a prefix");
inline const QString PrefixHasNoCode = QStringLiteral("The prefix must be a character with a code from 0 to 255");
}  // namespace msg

/// The W Setup screen: thirty buttons, each sending one standard operating
/// parameter to the reader (some with the value of the field beside it).
class WSetupScreen : public Screen {
    Q_OBJECT
public:
    WSetupScreen(Services& services, const ScreenRow& tableRow, QWidget* parent = nullptr);

    /// A field by its name ("Text10" ...).
    QLineEdit* field(const QString& name) const { return fields_.value(name); }

    /// The click of a button: checks its field, then send_command with ack.
    void buttonClicked(const cmd::WSetupButton& button);

private:
    /// The field's text as the command takes it, or nothing after a message.
    std::optional<QString> fieldValue(const cmd::WSetupButton& button, const QString& text);

    QMap<QString, QLineEdit*> fields_;
};

}  // namespace orv
