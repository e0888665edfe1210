#pragma once

#include <QLineEdit>

#include <optional>

namespace orv {

/// A numeric entry field: typed characters other than the digits 0 to 9 are
/// discarded as typed. Backspace is accepted unless refused (the Reader Address
/// field refuses it); keys that type no character (Delete, arrows) still edit,
/// and shortcuts such as paste pass through, so a pasted value is range-tested
/// when its button is clicked.
class NumericField : public QLineEdit {
    Q_OBJECT
public:
    explicit NumericField(QWidget* parent = nullptr, int maxLength = 32767, bool acceptBackspace = true);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool acceptBackspace_;
};

/// Parses a field's text as a whole non-negative number; nothing when it is not
/// one or does not fit (a value too big is too big, never 0).
std::optional<qint64> parseNumber(const QString& text, qint64 max = 2147483647);

}  // namespace orv
