// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/OptionEnums.h"

#include <QCommandLineParser>
#include <QString>
#include <optional>

// The --video and --audio choices of the commands that download, and --no-tags.
class FormatOptions final
{
public:
    static void addTo(QCommandLineParser &parser);
    // Reads them from a parsed command line; the usage error when they are wrong, else empty.
    QString read(const QCommandLineParser &parser);

    std::optional<VideoFormat> video;
    std::optional<AudioFormat> audio;
    // --no-tags: no title, artist, date, cover or chapters written, whatever the setting says.
    bool noTags = false;
};
