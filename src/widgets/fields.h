#pragma once

#include "text/numbers.h"

#include <QLineEdit>

#include <optional>

namespace orv {

/// A numeric entry field: typed characters other than the digits 0 to 9 are
/// discarded as typed. Backspace is accepted unless refused (the Reader Address
/// field refuses it); keys that type no character (Delete, arrows) still edit.
/// Text that arrives otherwise (pasted, dropped, committed by an input method)
/// is taken only when the field then holds nothing but digits; anything else
/// leaves the field as it was. Text set by the program is not filtered.
class NumericField : public QLineEdit {
    Q_OBJECT
public:
    explicit NumericField(QWidget* parent = nullptr, int maxLength = 32767, bool acceptBackspace = true);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool acceptBackspace_;
};

}  // namespace orv
