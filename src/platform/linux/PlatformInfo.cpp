// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PlatformInfo.h"

#include <QDir>

QString PlatformInfo::ytDlpFileName()
{
    // The name of the copy the program obtains itself, as opposed to systemYtDlpName() on the
    // search path.
    return QStringLiteral("yt-dlp_linux");
}

QString PlatformInfo::ffmpegFileName()
{
    return QStringLiteral("ffmpeg");
}

QString PlatformInfo::systemYtDlpName()
{
    return QStringLiteral("yt-dlp");
}

QString PlatformInfo::systemFfmpegName()
{
    return QStringLiteral("ffmpeg");
}

QString PlatformInfo::updateServiceOsName()
{
    return QStringLiteral("Linux");
}

bool PlatformInfo::hasGraphicsDevice()
{
    // A render node such as /dev/dri/renderD128 counts as a graphics device. QDir::System is
    // needed because device nodes are not regular files.
    return !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
}
