// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/TimeUtils.h"

#include "util/FormatError.h"

#include <QRegularExpression>
#include <QTime>
#include <QtNumeric>
#include <stdexcept>

namespace {

// The part is trimmed before reading, so " 5" is accepted. Base-10 toLongLong takes a leading
// sign. wholeText is used only in the error message.
qint64 readInteger(const QString &part, const QString &wholeText)
{
    bool ok = false;
    const qint64 value = part.trimmed().toLongLong(&ok, 10);
    if (!ok)
        throw FormatError(QStringLiteral("Invalid integer \"") + part + QStringLiteral("\" in time text \"")
                          + wholeText + QStringLiteral("\""));
    return value;
}

QString twoDigits(qint64 value)
{
    // Pads without ever truncating: 5 gives "05", 123 stays "123", and -5 is already two
    // characters.
    return QString::number(value).rightJustified(2, u'0');
}

// The parts of a date-time text, not yet range-checked: a clock text may legitimately carry
// hours past 23 (see isStartTimeBeforeEndTime).
struct DateTimeParts
{
    int year = 0;
    int month = 0;
    int day = 0;
    bool hasTime = false;
    qint64 hour = 0;
    qint64 minute = 0;
    qint64 second = 0;
    qint64 microsecond = 0;
};

DateTimeParts parseDateTime(const QString &text)
{
    // The date is required. After "T" or a space come hours and minutes, then optional seconds. A
    // fraction is allowed only after seconds: its first six digits are captured and the rest are
    // matched but dropped.
    static const QRegularExpression pattern(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})"
        "(?:[T ]([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:[.,]([0-9]{1,6})[0-9]*)?)?)?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        throw FormatError(QStringLiteral("Invalid date format: ") + text);

    DateTimeParts parts;
    parts.year = match.captured(1).toInt();
    parts.month = match.captured(2).toInt();
    parts.day = match.captured(3).toInt();
    // When the seconds or the fraction are absent their captures are empty. toLongLong then gives
    // 0, and the padded "000000" also gives 0. A fraction ".5" becomes "500000", which is 500000
    // µs.
    parts.hasTime = match.hasCaptured(4);
    if (parts.hasTime) {
        parts.hour = match.captured(4).toLongLong();
        parts.minute = match.captured(5).toLongLong();
        parts.second = match.captured(6).toLongLong();
        // Fraction digits beyond microseconds are ignored; pad the rest to six digits.
        parts.microsecond = match.captured(7).leftJustified(6, u'0').toLongLong();
    }
    return parts;
}

qint64 microsecondsOfDay(const QString &clockText)
{
    // A fixed date is put in front so that the date-time pattern can read a bare clock text. The
    // date never enters the result.
    const DateTimeParts parts = parseDateTime(QStringLiteral("2024-01-01 ") + clockText);
    if (!parts.hasTime)
        throw FormatError(QStringLiteral("Invalid time format: ") + clockText);
    // "30:00:00" gives 108000 s × 1000000 = 108000000000 µs. Two-digit hours keep the product far
    // inside qint64.
    return ((parts.hour * 60 + parts.minute) * 60 + parts.second) * 1000000 + parts.microsecond;
}

} // namespace

qint64 timeToSeconds(const QString &time)
{
    // split keeps empty parts, so "1::2" fails on its empty middle part, and "" is a single empty
    // part that also fails.
    const QStringList parts = time.split(u':');
    qint64 hours = 0;
    qint64 minutes = 0;
    qint64 seconds = 0;
    switch (parts.size()) {
    case 1:
        seconds = readInteger(parts[0], time);
        break;
    case 2:
        minutes = readInteger(parts[0], time);
        seconds = readInteger(parts[1], time);
        break;
    case 3:
        hours = readInteger(parts[0], time);
        minutes = readInteger(parts[1], time);
        seconds = readInteger(parts[2], time);
        break;
    default:
        throw FormatError(QStringLiteral("Invalid time format: ") + time);
    }
    qint64 total = 0;
    // Each step is checked for overflow in turn (hours × 3600, minutes × 60, their sum, plus
    // seconds), and any overflow throws. Signs pass through: "-1:30" gives -60 + 30 = -30.
    if (qMulOverflow(hours, qint64(3600), &hours) || qMulOverflow(minutes, qint64(60), &minutes)
        || qAddOverflow(hours, minutes, &total) || qAddOverflow(total, seconds, &total))
        throw FormatError(QStringLiteral("Time out of range: ") + time);
    return total;
}

std::optional<qint64> readClockTime(const QString &time)
{
    static const QRegularExpression clock(QStringLiteral("^(\\d{2,}):([0-5]\\d):([0-5]\\d)$"));
    const QRegularExpressionMatch match = clock.match(time);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    // A huge hour field fails toLongLong, leaving ok false, and the result is none rather than an
    // overflow. The kMaxClockHours bound keeps hours × 3600 small.
    const qint64 hours = match.captured(1).toLongLong(&ok);
    if (!ok || hours > kMaxClockHours)
        return std::nullopt;
    // "01:02:03" gives 3600 + 120 + 3 = 3723.
    return hours * 3600 + match.captured(2).toLongLong() * 60 + match.captured(3).toLongLong();
}

QString secondsToHMS(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    // C++ % keeps the sign of the dividend. For -1 this gives -1 % 3600 = -1, then + 3600 = 3599,
    // then % 3600 = 3599, while -1 / 3600 gives 0 hours.
    const qint64 remainder = ((seconds % 3600) + 3600) % 3600;
    const auto part = [](qint64 value) -> QString {
        return value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
    };
    return part(hours) + u':' + part(remainder / 60) + u':' + part(remainder % 60);
}

QString shortenTimeFormat(const QString &time)
{
    const QStringList parts = time.split(u':');
    // Exactly three parts are required here, unlike timeToSeconds, which also takes one or two.
    if (parts.size() != 3)
        throw FormatError(QStringLiteral("Invalid time format: ") + time);
    const qint64 hours = readInteger(parts[0], time);
    const qint64 minutes = readInteger(parts[1], time);
    const qint64 seconds = readInteger(parts[2], time);
    const QString minutesAndSeconds = twoDigits(minutes) + u':' + twoDigits(seconds);
    // Hours are compared as a number and every part is re-padded, so "000:3:5" gives "03:05".
    return hours == 0 ? minutesAndSeconds : twoDigits(hours) + u':' + minutesAndSeconds;
}

QString formatDateString(const QString &dateTime)
{
    const DateTimeParts parts = parseDateTime(dateTime);
    // Impossible values such as 2023-02-29 produce an invalid QDate, which the check below
    // rejects.
    const QDate date(parts.year, parts.month, parts.day);
    // Full date-times are limited to 23 hours, unlike clock texts. A date alone skips the time
    // check.
    const bool timeValid = !parts.hasTime
                           || (parts.hour < 24 && parts.minute < 60 && parts.second < 60);
    if (!date.isValid() || !timeValid)
        throw FormatError(QStringLiteral("Invalid date: ") + dateTime);
    return dateText(date);
}

QString dateText(const QDate &date)
{
    if (!date.isValid())
        throw std::invalid_argument("dateText needs a valid date");
    // The day, month and year are filled in as plain numbers with no padding, in that order.
    return QStringLiteral("%1-%2-%3").arg(date.day()).arg(date.month()).arg(date.year());
}

bool isStartTimeBeforeEndTime(const QString &start, const QString &end)
{
    // Both texts are parsed before comparing, so either one can throw. Equal times give false.
    return microsecondsOfDay(start) < microsecondsOfDay(end);
}
