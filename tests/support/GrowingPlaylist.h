// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LocalMediaServer.h"

#include <QString>

// An RSS playlist on the local test site that grows between two checks: entry N is a video
// page "Clip N" (at /growing/N) whose media is `mediaRoute`, a route the test serves.
class GrowingPlaylist
{
public:
    GrowingPlaylist(LocalMediaServer &server, QString title, QString mediaRoute);

    // The feed lists entries 1 to `count` from now on.
    void growTo(int count);
    int size() const { return m_count; }
    QString link() const;
    QString entryLink(int number) const;
    static QString entryPath(int number);
    // How many times the page of entry `number` was asked for.
    int pageRequests(int number) const;

private:
    LocalMediaServer &m_server;
    QString m_title;
    QString m_mediaRoute;
    int m_count = 0;
};
