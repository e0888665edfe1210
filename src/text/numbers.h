#pragma once

#include <QString>

#include <optional>

namespace orv {

/// Parses a field's text as a whole non-negative number; nothing when it is not
/// one or does not fit (a value too big is too big, never 0).
std::optional<qint64> parseNumber(const QString& text, qint64 max = 2147483647);

/// Parses a field's text as a whole non-negative number, blanks around it
/// allowed; nothing when it is not one ("1e3", "10abc", "10.5", "-3", blank).
/// A value above cap gives cap: too big stays too big, never 0 or wrapped.
std::optional<qint64> wholeNumber(const QString& text, qint64 cap);

/// The value of a whole-number field as the setup screens read it: an empty
/// field counts as 0; nothing when the text is not a whole number or is larger
/// than max (so a pasted or oversized value is refused with the field's
/// message, never wrapped).
std::optional<qint64> fieldNumber(const QString& text, qint64 max);

/// A field's value tested against its range; the caller shows the field's
/// message on false.
inline bool inRange(const std::optional<qint64>& v, qint64 lo, qint64 hi)
{
    return v && *v >= lo && *v <= hi;
}

}  // namespace orv
