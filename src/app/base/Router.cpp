// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Router.h"

#include <QRegularExpression>

// The stack starts with one entry, and pop never removes the last one, so location() always has a
// value.
Router::Router(QString initialLocation, QObject *parent) : QObject(parent), m_stack{std::move(initialLocation)} {}

QString Router::sidebar(qint64 folderId)
{
    return QStringLiteral("/ydl/sidebar/") + QString::number(folderId);
}

QString Router::list(qint64 folderId)
{
    return QStringLiteral("/ydl/list/") + QString::number(folderId);
}

QString Router::video(qint64 folderId, qint64 fileId)
{
    return QStringLiteral("/ydl/video/%1/%2").arg(folderId).arg(fileId);
}

std::optional<RouteMatch> Router::match(const QString &location)
{
    static const QRegularExpression folder(QStringLiteral("^/ydl/(sidebar|list)/(-?\\d+)$"));
    static const QRegularExpression video(QStringLiteral("^/ydl/video/(-?\\d*)/(-?\\d*)$"));
    if (location == settings())
        return RouteMatch{RouteMatch::Page::settings};
    if (location == about())
        return RouteMatch{RouteMatch::Page::about};
    // Both sidebar and list map to the explorer; for example "/ydl/list/-3" gives folder -3.
    if (const auto m = folder.match(location); m.hasMatch())
        return RouteMatch{RouteMatch::Page::explorer, m.captured(2).toLongLong()};
    // A missing id counts as 0.
    if (const auto m = video.match(location); m.hasMatch())
        return RouteMatch{RouteMatch::Page::video, m.captured(1).toLongLong(), m.captured(2).toLongLong()};
    return std::nullopt;
}

// Emits even when the location is the current one.
void Router::replace(const QString &location)
{
    // A root page keeps no back stack.
    m_stack = QStringList{location};
    Q_EMIT locationChanged(location);
}

void Router::push(const QString &location)
{
    m_stack.append(location);
    Q_EMIT locationChanged(location);
}

void Router::pop()
{
    // At depth 1 nothing changes and nothing is emitted.
    if (!canPop())
        return;
    m_stack.removeLast();
    // Announces the location that is now on top.
    Q_EMIT locationChanged(m_stack.last());
}
