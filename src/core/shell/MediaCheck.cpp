// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/MediaCheck.h"

#include "shell/CommandLine.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

double MediaCheck::tolerance(qint64 expectedSeconds)
{
    // The allowed difference is 5% of the length asked for, but never under 2 s. For example, 30 s
    // gives 1.5, which rises to 2 s, and 600 s gives 30 s.
    return std::max(2.0, 0.05 * double(expectedSeconds));
}

std::optional<QString> MediaCheck::problem(bool exists, qint64 size, bool ffprobeAvailable,
                                           std::optional<double> probedSeconds, std::optional<qint64> expectedSeconds,
                                           bool startsLater)
{
    const QString pastTheEnd = QStringLiteral("the chosen part may lie past the end of the media");
    // The checks run in order. A missing or empty file fails even where ffprobe is absent, and
    // only then is the length looked at.
    if (!exists)
        return QStringLiteral("The download produced no file");
    if (size <= 0)
        return QStringLiteral("The download produced an empty file");
    if (!ffprobeAvailable)
        return std::nullopt;
    if (!probedSeconds)
        return startsLater ? QStringLiteral("The downloaded file cannot be read as media: ") + pastTheEnd
                           : QStringLiteral("The downloaded file cannot be read as media");
    // Anything under half a second counts as empty. This includes the 0 s that readDuration gives
    // for "N/A", and the message always names a part past the end.
    if (*probedSeconds < 0.5)
        return QStringLiteral("The downloaded media is empty: ") + pastTheEnd;
    // Example: 120 s asked for gives a tolerance of 6 s, so a probed 113.5 s (off by 6.5) is
    // reported as "lasts 113.5 s instead of the 120 s asked for".
    if (expectedSeconds && std::abs(*probedSeconds - double(*expectedSeconds)) > tolerance(*expectedSeconds))
        return QStringLiteral("The downloaded media lasts %1 s instead of the %2 s asked for")
            .arg(*probedSeconds, 0, 'f', 1)
            .arg(*expectedSeconds);
    return std::nullopt;
}

QString MediaCheck::ffprobeFor(const QString &ffmpegPath)
{
    const QFileInfo ffmpeg(ffmpegPath);
    const QString beside = ffmpeg.absolutePath() + QStringLiteral("/ffprobe");
    // An empty ffmpeg path skips the look beside it. The file there must be both a regular file
    // and executable, or PATH is searched instead; findExecutable gives an empty string when
    // nothing is found.
    if (!ffmpegPath.isEmpty() && QFileInfo(beside).isFile() && QFileInfo(beside).isExecutable())
        return beside;
    return QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
}

QString MediaCheck::durationArguments(const QString &path)
{
    // This starts with a space so it can follow the quoted program directly. With nw=1:nk=1,
    // ffprobe prints the bare duration with no section wrapper or key.
    return QStringLiteral(" -v error -show_entries format=duration -of default=nw=1:nk=1 ") + CommandLine::quote(path);
}

std::optional<double> MediaCheck::readDuration(const QString &output)
{
    // "N/A" maps to 0, which problem() then reports as empty media rather than unreadable.
    if (output.trimmed() == QLatin1String("N/A"))
        return 0.0;
    bool ok = false;
    const double seconds = output.trimmed().toDouble(&ok);
    // Text that does not parse, and infinities or NaN, both count as unreadable.
    if (!ok || !std::isfinite(seconds))
        return std::nullopt;
    return seconds;
}
