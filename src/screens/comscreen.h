#pragma once

#include "widgets/screen.h"

class QRadioButton;

namespace orv {

class NumericField;

/// The Communication screen: port, line settings, network mode and reader
/// address. Every change refreshes state.comm; every click on a port or line
/// option reopens the port, the network mode and address only take effect at
/// the next command.
class ComScreen : public Screen {
    Q_OBJECT
public:
    explicit ComScreen(Services& services, QWidget* parent = nullptr);

    /// Option by reference name ("Option16" ...).
    QRadioButton* option(const QString& name) const;
    NumericField* addressField() const { return text6_; }

private:
    void refresh();

    QList<QRadioButton*> options_;
    NumericField* text6_ = nullptr;
};

}  // namespace orv
