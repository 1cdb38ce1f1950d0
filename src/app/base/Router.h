// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// A location matched against the routes under "/ydl/".
struct RouteMatch
{
    enum class Page { explorer, settings, about, video };
    Page page = Page::explorer;
    qint64 folderId = 0; // explorer and video
    qint64 fileId = 0;   // video
    bool operator==(const RouteMatch &) const = default;
};

// The locations inside the home shell. Root pages replace the current location (no back
// stack); folder lists and the video screen are pushed on top and popped by their back control.
class Router final : public QObject
{
    Q_OBJECT
public:
    explicit Router(QString initialLocation, QObject *parent = nullptr);

    static std::optional<RouteMatch> match(const QString &location);
    // The locations of the pages.
    static QString sidebar(qint64 folderId);
    static QString list(qint64 folderId); // a folder opened from its parent's list
    static QString video(qint64 folderId, qint64 fileId);
    static QString settings() { return QStringLiteral("/ydl/settings"); }
    static QString about() { return QStringLiteral("/ydl/about"); }

    QString location() const { return m_stack.last(); }
    int depth() const { return int(m_stack.size()); }
    bool canPop() const { return m_stack.size() > 1; }

    void replace(const QString &location);
    void push(const QString &location);
    void pop();

Q_SIGNALS:
    void locationChanged(const QString &location);

private:
    QStringList m_stack;
};
