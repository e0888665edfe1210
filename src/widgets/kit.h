#pragma once

#include "widgets/fields.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace orv::kit {

// The controls every screen is built from: each gets its reference name as
// object name ("Command18", "Text4") and its caption or label as accessible
// name, so tests, keyboard users and screen readers find it by what it says.

QGroupBox* group(QWidget* parent, const QString& title, const char* object);

/// A push button; what describes it beyond its caption ("Set" of which group)
/// goes to its accessible description and to its tooltip (or toolTip, when
/// the tooltip says it differently).
QPushButton* button(QWidget* parent, const char* object, const QString& caption, const QString& description = QString(),
                    const QString& toolTip = QString());

QRadioButton* option(QWidget* parent, QButtonGroup* grp, const char* object, const QString& caption);

QCheckBox* check(QWidget* parent, const char* object, const QString& caption);

/// A check box counts as on only when fully checked; grey counts as off.
inline bool isChecked(const QCheckBox* c)
{
    return c->checkState() == Qt::Checked;
}

/// An entry field without a label of its own, named after what it sets.
/// digitsOnly fields take nothing but the digits 0 to 9, typed, pasted or
/// committed by an input method (see NumericField); the others take anything.
/// At most maxLength characters; as wide as widthChars (default maxLength).
QLineEdit* lineField(QWidget* parent, const char* object, const QString& accessibleName, int maxLength, bool digitsOnly,
                     int widthChars = 0);

/// A field with its label in a form; the label's text is the field's
/// accessible name (see lineField).
QLineEdit* field(QWidget* parent, QFormLayout* form, const char* object, const QString& label, int maxLength,
                 bool digitsOnly, int widthChars = 0);

/// A label that shows a value (a time, a progress line, a file name). Screen
/// readers read what it shows: its accessible name is its text, kept in step
/// by Qt at every setText, and its caption is its accessible description.
/// Plain text, so a value is never taken for markup.
QLabel* valueLabel(QWidget* parent, const char* object, const QString& caption);

/// A progress bar named by what it shows (its accessible name); screen
/// readers read its value. No text inside the bar: a label beside it says the
/// counts in words.
QProgressBar* progressBar(QWidget* parent, const char* object, const QString& accessibleName);

/// The value of a whole-number field (see fieldNumber).
inline std::optional<qint64> fieldValue(const QLineEdit* f, qint64 max)
{
    return fieldNumber(f->text(), max);
}

using orv::inRange;

}  // namespace orv::kit
