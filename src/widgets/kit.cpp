/*
 * Makes ready-named widgets: each function creates one control as a child of the given parent,
 * which then owns it, sets its object name and accessibility texts, and returns it for the caller
 * to place and connect. Only field() also adds what it makes to a layout, building on lineField()
 * for the entry itself.
 */
#include "widgets/kit.h"

namespace orv::kit {

QGroupBox* group(QWidget* parent, const QString& title, const char* object)
{
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(QString::fromLatin1(object));
    // Line breaks and runs of blanks in a title become single blanks in the spoken name.
    g->setAccessibleName(title.simplified());
    return g;
}

QPushButton* button(QWidget* parent, const char* object, const QString& caption, const QString& description,
                    const QString& toolTip)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(object));
    b->setAccessibleName(caption);
    // Inside a dialog, Qt would otherwise let Enter press a push button that has the focus or
    // comes next.
    b->setAutoDefault(false);
    if (!description.isEmpty())
        b->setAccessibleDescription(description);
    // An empty toolTip falls back to the description; with both empty no tooltip is set.
    const QString tip = toolTip.isEmpty() ? description : toolTip;
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

QRadioButton* option(QWidget* parent, QButtonGroup* grp, const char* object, const QString& caption)
{
    auto* o = new QRadioButton(caption, parent);
    o->setObjectName(QString::fromLatin1(object));
    o->setAccessibleName(caption);
    grp->addButton(o);
    return o;
}

QCheckBox* check(QWidget* parent, const char* object, const QString& caption)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(object));
    c->setAccessibleName(caption);
    return c;
}

QLineEdit* lineField(QWidget* parent, const char* object, const QString& accessibleName, int maxLength, bool digitsOnly,
                     int widthChars)
{
    QLineEdit* f = digitsOnly ? new NumericField(parent, maxLength) : new QLineEdit(parent);
    f->setMaxLength(maxLength);
    f->setObjectName(QString::fromLatin1(object));
    f->setAccessibleName(accessibleName);
    const int chars = widthChars > 0 ? widthChars : maxLength;
    // A ceiling, not a fixed width: maxLength 3 without widthChars allows the width of five W, the
    // two extra leaving room for the frame.
    f->setMaximumWidth(f->fontMetrics().horizontalAdvance(QString(chars + 2, QLatin1Char('W'))));
    return f;
}

QLineEdit* field(QWidget* parent, QFormLayout* form, const char* object, const QString& label, int maxLength,
                 bool digitsOnly, int widthChars)
{
    QLineEdit* f = lineField(parent, object, label, maxLength, digitsOnly, widthChars);
    auto* l = new QLabel(label, parent);
    // The buddy lets a mnemonic in the label move the focus to the field.
    l->setBuddy(f);
    form->addRow(l, f);
    return f;
}

QLabel* valueLabel(QWidget* parent, const char* object, const QString& caption)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(object));
    l->setTextFormat(Qt::PlainText);
    // No accessible name of its own: Qt then names a label by its text and
    // announces each change of it.
    l->setAccessibleDescription(caption);
    return l;
}

QProgressBar* progressBar(QWidget* parent, const char* object, const QString& accessibleName)
{
    auto* b = new QProgressBar(parent);
    b->setObjectName(QString::fromLatin1(object));
    b->setAccessibleName(accessibleName);
    b->setTextVisible(false);
    return b;
}

}  // namespace orv::kit
