// SPDX-License-Identifier: GPL-3.0-or-later
#include "FormatOptions.h"

// Registers --video, --audio and --no-tags on a parser and reads them back into the public fields,
// which the download commands then pass on. read must run after the parser has processed the
// command line. An option that is not given is never an error; only a value that matches nothing
// is.
void FormatOptions::addTo(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("video"),
                      QStringLiteral("Video container: ") + optionValues<VideoFormat>().join(QLatin1Char('|')),
                      QStringLiteral("format")});
    parser.addOption({QStringLiteral("audio"),
                      QStringLiteral("Audio format: ") + optionValues<AudioFormat>().join(QLatin1Char('|')),
                      QStringLiteral("format")});
    parser.addOption({QStringLiteral("no-tags"),
                      QStringLiteral("Do not write title, artist, date, cover and chapters into the files (written "
                                     "unless turned off in the window's settings)")});
}

QString FormatOptions::read(const QCommandLineParser &parser)
{
    const QString videoName = QStringLiteral("video");
    const QString audioName = QStringLiteral("audio");
    // When both options are given, this returns before either value is read, so the fields keep
    // whatever they held before.
    if (parser.isSet(videoName) && parser.isSet(audioName))
        return QStringLiteral("--video and --audio exclude each other");
    video = optionFromValue<VideoFormat>(parser.value(videoName));
    audio = optionFromValue<AudioFormat>(parser.value(audioName));
    // --no-tags is a plain switch, and it is recorded before the value checks below.
    noTags = parser.isSet(QStringLiteral("no-tags"));
    if (parser.isSet(videoName) && !video)
        return QStringLiteral("unknown video format '%1'").arg(parser.value(videoName));
    if (parser.isSet(audioName) && !audio)
        return QStringLiteral("unknown audio format '%1'").arg(parser.value(audioName));
    return {};
}
