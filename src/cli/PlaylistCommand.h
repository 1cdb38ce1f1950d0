// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CliCommand.h"

#include <QList>
#include <functional>
#include <optional>

class PlaylistFlow;

// `lumora playlist URL`: lists a playlist's entries with their numbers, or downloads the
// chosen ones (--select 1,3,5-9 or --all), gathered in a new Playlist folder unless
// --no-folder. With --new, only the entries its folder does not hold yet.
class PlaylistCommand final : public CliCommand
{
public:
    using CliCommand::CliCommand;
    QCoro::Task<int> run(QStringList arguments) override;

    // "3,1,5-7" → 3, 1, 5, 6, 7: entry numbers (from 1) in the order given, each once.
    // None when the text is not such a list.
    static std::optional<QList<int>> parseSelection(const QString &text);

private:
    struct Started
    {
        QList<qint64> queued;  // downloads started
        QList<qint64> present; // records the library held, not downloaded again
    };
    // Lists the new entries, or downloads the chosen ones of them (all when no numbers).
    QCoro::Task<int> runNew(PlaylistFlow &playlist, QString link, std::optional<QList<int>> chosenNumbers,
                            bool downloading);
    // Names the records that hold chosen entries already (not downloaded again).
    void tellLinked(const QList<qint64> &linked);
    // Runs `start` and follows the downloads it started to their end; the exit status.
    QCoro::Task<int> followDownloads(std::function<Started()> start);
};
