// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SubtitleChoice.h"

#include <QCommandLineParser>
#include <QString>
#include <optional>

// The --subs, --auto-subs and --embed-subs choices of `lumora download`.
class SubtitleOptions final
{
public:
    static void addTo(QCommandLineParser &parser);
    // The command's own choice on top of the settings' `current` one: --subs gives the languages
    // and, with it, the two flags say exactly what is wanted; without it the flags only switch
    // on. None when no subtitle option was given. The usage error in `error`.
    static std::optional<SubtitleChoice> read(const QCommandLineParser &parser, const SubtitleChoice &current,
                                              QString &error);
};
