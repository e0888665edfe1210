#pragma once

#include "widgets/fields.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace orv::kit {

// Small builders shared by the setup screens: every control gets its
// reference name as object name and its caption or label as accessible name.

inline QGroupBox* group(QWidget* parent, const QString& title, const char* object)
{
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(QString::fromLatin1(object));
    g->setAccessibleName(title.simplified());
    return g;
}

/// A push button; what describes it beyond its caption ("Set" of which group)
/// goes to its accessible description and tooltip.
inline QPushButton* button(QWidget* parent, const char* object, const QString& caption,
                           const QString& description = QString())
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(object));
    b->setAccessibleName(caption);
    b->setAutoDefault(false);
    if (!description.isEmpty()) {
        b->setAccessibleDescription(description);
        b->setToolTip(description);
    }
    return b;
}

inline QRadioButton* option(QWidget* parent, QButtonGroup* grp, const char* object, const QString& caption)
{
    auto* o = new QRadioButton(caption, parent);
    o->setObjectName(QString::fromLatin1(object));
    o->setAccessibleName(caption);
    grp->addButton(o);
    return o;
}

inline QCheckBox* check(QWidget* parent, const char* object, const QString& caption)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(object));
    c->setAccessibleName(caption);
    return c;
}

/// A check box counts as on only when fully checked; grey counts as off.
inline bool isChecked(const QCheckBox* c)
{
    return c->checkState() == Qt::Checked;
}

/// A field with its label in a form; the label's text is the field's
/// accessible name. digitsOnly fields discard every typed key but 0 to 9 and
/// Backspace; the others take any key.
inline QLineEdit* field(QWidget* parent, QFormLayout* form, const char* object, const QString& label,
                        int maxLength, bool digitsOnly, int widthChars = 0)
{
    QLineEdit* f = digitsOnly ? new NumericField(parent, maxLength) : new QLineEdit(parent);
    f->setMaxLength(maxLength);
    f->setObjectName(QString::fromLatin1(object));
    f->setAccessibleName(label);
    const int chars = widthChars > 0 ? widthChars : maxLength;
    f->setMaximumWidth(f->fontMetrics().horizontalAdvance(QString(chars + 2, QLatin1Char('W'))));
    auto* l = new QLabel(label, parent);
    l->setBuddy(f);
    form->addRow(l, f);
    return f;
}

/// The value of a whole-number field (see fieldNumber).
inline std::optional<qint64> fieldValue(const QLineEdit* f, qint64 max)
{
    return fieldNumber(f->text(), max);
}

using orv::inRange;

}  // namespace orv::kit
