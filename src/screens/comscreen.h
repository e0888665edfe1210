#pragma once

#include "widgets/screen.h"

class QRadioButton;

namespace orv {

class NumericField;

/// The Communication screen: port, line settings, network mode and reader
/// address. Every change refreshes state.comm; a line-setting option reopens
/// the port, the network mode and address only take effect at the next command.
class ComScreen : public Screen {
    Q_OBJECT
public:
    explicit ComScreen(Services& services, QWidget* parent = nullptr);

    /// Option by reference name ("Option16" ...).
    QRadioButton* option(const QString& name) const;
    NumericField* addressField() const { return text6_; }

private:
    void refresh();
    QRadioButton* addOption(QWidget* group, const QString& name, const QString& caption);

    QList<QRadioButton*> options_;
    NumericField* text6_ = nullptr;
};

}  // namespace orv
