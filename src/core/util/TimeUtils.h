// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <optional>

// Clock texts are "hh:mm:ss" with at least two digits per part (hours may have more).
// Date texts are day, month and year without leading zeros, joined by "-" ("5-3-2024").

// "01:02:03" → 3723, "01:30" → 90, "90" → 90. Each part is a decimal integer with an
// optional sign. Throws FormatError for any other number of parts ("Invalid time format: "
// followed by the text) or for a part that is not an integer.
qint64 timeToSeconds(const QString &time);

// A clock text as the options carry it: "hh:mm:ss" with two or more digits of hours (at most
// kMaxClockHours), minutes and seconds below 60. None for anything else, so a time that cannot
// be read is never half-read.
inline constexpr qint64 kMaxClockHours = 9999;
std::optional<qint64> readClockTime(const QString &time);

// 3723 → "01:02:03", 360000 → "100:00:00". Hours are truncated towards zero while minutes
// and seconds come from the non-negative remainder modulo 3600, and every part below 10 gets
// a leading "0". Durations are never negative in practice; negative input follows the same
// rules rather than being mirrored: -1 gives "00:59:59" and -3601 gives "0-1:59:59".
QString secondsToHMS(qint64 seconds);

// Drops zero hours: "00:03:05" → "03:05", "01:02:03" stays. Throws FormatError unless the
// text has exactly three integer parts.
QString shortenTimeFormat(const QString &time);

// "2024-03-05 14:07:09.123456" (also with "T" instead of the space, without the fraction,
// or a date alone) → "5-3-2024". Throws FormatError for any other form or an impossible
// date or time.
QString formatDateString(const QString &dateTime);

// QDate(2024, 3, 5) → "5-3-2024". Throws std::invalid_argument for an invalid date.
QString dateText(const QDate &date);

// Reads both clock texts as times of one day and tells whether start is strictly earlier.
// Hours past 23 carry into the next day (the time fields allow up to 59 hours), so
// "30:00:00" is after "23:59:59". Throws FormatError for a text that is not "hh:mm",
// "hh:mm:ss" or "hh:mm:ss.fraction" with two digits per part.
bool isStartTimeBeforeEndTime(const QString &start, const QString &end);
