// SPDX-License-Identifier: GPL-3.0-or-later
#include "GrowingPlaylist.h"

namespace {
const QString kFeedPath = QStringLiteral("/growing.rss");
}

GrowingPlaylist::GrowingPlaylist(LocalMediaServer &server, QString title, QString mediaRoute)
    : m_server(server), m_title(std::move(title)), m_mediaRoute(std::move(mediaRoute))
{
}

// Pages are added only for entries past the previous count, but the feed is rebuilt in full.
// Growing from 2 to 4 adds pages 3 and 4 and republishes a feed of four items. A smaller count
// shortens the feed but leaves the old pages served.
void GrowingPlaylist::growTo(int count)
{
    QList<FeedItem> items;
    for (int number = 1; number <= count; ++number) {
        const QString title = QStringLiteral("Clip %1").arg(number);
        if (number > m_count)
            m_server.addVideoPage(entryPath(number), {title, 1, m_mediaRoute, {}, {}});
        items.append({title, entryLink(number)});
    }
    m_count = count;
    m_server.addPlaylistFeed(kFeedPath, m_title, items);
}

QString GrowingPlaylist::link() const
{
    return m_server.url(kFeedPath).toString();
}

QString GrowingPlaylist::entryLink(int number) const
{
    return m_server.url(entryPath(number)).toString();
}

QString GrowingPlaylist::entryPath(int number)
{
    return QStringLiteral("/growing/%1").arg(number);
}

int GrowingPlaylist::pageRequests(int number) const
{
    // Counts log lines equal to "GET /growing/N". A request with a query string is logged with
    // "?..." and is not counted. "/growing/1" does not match "/growing/10".
    return int(m_server.requestLog().count(QStringLiteral("GET ") + entryPath(number)));
}
