#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace orv {

/// A source of the computer's current date and time. The program uses the
/// system clock; tests hand in a fixed one.
using PcClock = std::function<QDateTime()>;

/// The system clock, local time.
QDateTime systemNow();

/// The 20-character date-time text "MM/DD/YYYY  HH:MM:SS" (two blanks between
/// date and time, 24-hour clock), the same whatever the regional settings.
QString dateTimeText(const QDateTime& t);

/// The four-digit year for a two-digit year (0 to 99) read from a reader: the
/// one nearest the computer's current year, within the window from 50 years
/// before it to 49 years after it. In 2026: 26 is 2026, 99 is 1999, 75 is 2075,
/// 76 is 1976, 0 is 2000.
int yearNear(int twoDigitYear, int currentYear);

/// The date-time text for a reply to the clock read: the reply holds two digits
/// each of year, month, day, hour, minute and second (anything after the
/// twelfth character is ignored; control bytes before them, line noise, are
/// dropped). Nothing when the first twelve characters are not all digits, so a
/// garbled reply is never shown as a date.
std::optional<QString> readerDateTimeText(const QByteArray& reply, int currentYear);

}  // namespace orv
