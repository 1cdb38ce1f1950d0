// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CliCommand.h"

#include <QList>
#include <optional>

// `lumora playlist URL`: lists a playlist's entries with their numbers, or downloads the
// chosen ones (--select 1,3,5-9 or --all), gathered in a new Playlist folder unless
// --no-folder.
class PlaylistCommand final : public CliCommand
{
public:
    using CliCommand::CliCommand;
    QCoro::Task<int> run(QStringList arguments) override;

    // "3,1,5-7" → 3, 1, 5, 6, 7: entry numbers (from 1) in the order given, each once.
    // None when the text is not such a list.
    static std::optional<QList<int>> parseSelection(const QString &text);
};
