// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/MediaControls.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QVariantMap>

// The media controls of the Linux desktops: MPRIS 2 on the session bus, under the name
// org.mpris.MediaPlayer2.lumora (with ".instance<pid>" when another program holds it).
class MprisMediaControls final : public MediaControls
{
    Q_OBJECT
public:
    static QString serviceName() { return QStringLiteral("org.mpris.MediaPlayer2.lumora"); }
    static QString objectPath() { return QStringLiteral("/org/mpris/MediaPlayer2"); }

    explicit MprisMediaControls(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~MprisMediaControls() override;

    bool publish() override;
    void setSession(const MediaSession &session) override;
    void setPosition(qint64 positionUs) override { m_positionUs = positionUs; }
    void announceSeek(qint64 positionUs) override;

    // The name taken on the bus; empty before publish().
    QString publishedName() const { return m_publishedName; }

    // Read by the adaptors.
    const MediaSession &session() const { return m_session; }
    qint64 positionUs() const { return m_positionUs; }
    QString playbackStatus() const;
    QString loopStatus() const;
    QVariantMap metadata() const;
    QDBusObjectPath trackPath() const;
    static QDBusObjectPath trackPath(qint64 trackId);

private:
    void announceChanges(const QString &interface, const QVariantMap &changed);

    QDBusConnection m_bus;
    QString m_publishedName;
    MediaSession m_session;
    qint64 m_positionUs = 0;
};
