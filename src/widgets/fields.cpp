#include "widgets/fields.h"

#include <QKeyEvent>

namespace orv {

NumericField::NumericField(QWidget* parent, int maxLength, bool acceptBackspace)
    : QLineEdit(parent), acceptBackspace_(acceptBackspace)
{
    setMaxLength(maxLength);
}

void NumericField::keyPressEvent(QKeyEvent* event)
{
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


}  // namespace orv
