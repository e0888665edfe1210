#include "widgets/fields.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

namespace orv {

NumericField::NumericField(QWidget* parent, int maxLength, bool acceptBackspace)
    : QLineEdit(parent),
      acceptBackspace_(acceptBackspace)
{
    setMaxLength(maxLength);
    // The key filter below covers typing; the validator covers every other way
    // in, and an edit it finds invalid is undone whole.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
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
