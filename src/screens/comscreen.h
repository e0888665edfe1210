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

    // --- Find Readers ----------------------------------------------------------
    /// The "Find Readers" button, below the Reader Address field.
    void buildFindReaders(QLayout* into);
    /// The search: every address in Network Mode On (with a progress dialog
    /// that can be cancelled), the direct reader in Network Mode Off; then the
    /// list of the readers found, whose choice sets the Reader Address.
    void findReaders();
};

}  // namespace orv
