#pragma once

#include "widgets/screen.h"

class QComboBox;
class QRadioButton;
class QLabel;

namespace orv {

class NumericField;

/// The Communication screen: port, line settings, network mode and reader
/// address. Every change refreshes state.comm; every click on a port or line
/// option reopens the port, the network mode and address only take effect at
/// the next command.
class ComScreen : public Screen {
    Q_OBJECT
public:
    ComScreen(Services& services, const ScreenRow& tableRow, QWidget* parent = nullptr);

    /// Option by reference name ("Option16" ...).
    QRadioButton* option(const QString& name) const;
    NumericField* addressField() const { return readerAddress_; }

    /// The "Device" field: the device or URL the chosen port number stands for.
    QComboBox* deviceField() const { return device_; }

private:
    void refresh();

    // --- the device of the chosen port ----------------------------------------
    void buildDeviceChoice(QLabel* portHint);
    /// The chosen port's device into the field, and every port's into the hints.
    void showPortDevice();
    /// text into the field, the row of the same device current in the list.
    void showDeviceText(const QString& text);
    /// The ports present into the field's list.
    void fillDeviceList();
    /// Applies device to the chosen port on the next turn of the event loop:
    /// the signals of one Enter or one choice from the list come as one.
    void requestDevice(const QString& device);
    void applyDevice(const QString& device);

    /// The setting an option's group makes.
    enum class Setting { Port, Baud, DataBits, Parity, NetMode };
    /// An option and the value its choice gives its group's setting.
    struct Choice {
        QRadioButton* button;
        Setting setting;
        int value;
    };
    QList<QRadioButton*> options_;
    QList<Choice> choices_;
    QList<QRadioButton*> portOptions_;       // Option16 to Option20: ports 1 to 5
    NumericField* readerAddress_ = nullptr;  // Text6
    QComboBox* device_ = nullptr;
    QLabel* portHint_ = nullptr;
    QString requested_;
    bool requestQueued_ = false;
    bool returnPressed_ = false;

    // --- Find Readers ----------------------------------------------------------
    /// The "Find Readers" button, below the Reader Address field.
    void buildFindReaders(QLayout* into);
    /// The search: every address in Network Mode On (with a progress dialog
    /// that can be cancelled), the direct reader in Network Mode Off; then the
    /// list of the readers found, whose choice sets the Reader Address.
    void findReaders();
};

}  // namespace orv
