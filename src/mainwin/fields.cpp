/*
 * Digits are enforced twice: the field drops other characters as they are typed, and parseNumber
 * tests the whole text again, since a paste skips the key filter.
 */
#include "mainwin/fields.h"

#include <QKeyEvent>

namespace orv {

NumericField::NumericField(QWidget* parent, int maxLength, bool acceptBackspace)
    : QLineEdit(parent), acceptBackspace_(acceptBackspace)
{
    setMaxLength(maxLength);
}

void NumericField::keyPressEvent(QKeyEvent* event)
{
    // Backspace's text is a control character, which the isPrint test below would let through, so
    // refusing it needs its own branch.
    if (event->key() == Qt::Key_Backspace) {
        if (acceptBackspace_)
            QLineEdit::keyPressEvent(event);
        else
            event->accept();
        return;
    }
    const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    const QString text = event->text();
    if (!shortcut && event->key() != Qt::Key_Delete && !text.isEmpty() && text.at(0).isPrint()) {
        const QChar c = text.at(0);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

std::optional<qint64> parseNumber(const QString& text, qint64 max)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qint64 v = 0;
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
        // Testing after each digit stops long input early: with max 255, "256" runs 2, 25, 256 and
        // fails.
        if (v > max)
            return std::nullopt;
    }
    return v;
}

}  // namespace orv
