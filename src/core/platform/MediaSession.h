// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What the desktop's media controls show of the player that speaks to them.
struct MediaSession
{
    enum class Status { stopped, playing, paused };
    enum class Loop { none, track, playlist };

    Status status = Status::stopped;
    Loop loop = Loop::none;
    bool shuffle = false;
    bool canGoNext = false;
    bool canGoPrevious = false;
    bool canPlay = false;
    bool canPause = false;
    bool canSeek = false;
    double volume = 1.0;
    // The record playing; 0 when none (the metadata is then empty).
    qint64 trackId = 0;
    QString title;
    QStringList artists;
    qint64 lengthUs = 0; // 0 while unknown
    QString artUrl;

    bool operator==(const MediaSession &) const = default;
};
