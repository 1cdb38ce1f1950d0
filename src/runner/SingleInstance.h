// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

class QLocalServer;
class QLocalSocket;

// One running instance per user. The first start owns a name on the user's session bus (or,
// without a bus, a lock file and a local socket in the user's private runtime folder); a
// later start hands its links to that instance and ends. Nothing here is reachable by other
// users: the session bus and the runtime folder are the user's own.
class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    enum class Role { primary, secondary };
    enum class Channel { sessionBus, localSocket };

    static QString busName() { return QStringLiteral("app.lumora.Lumora"); }
    static QString objectPath() { return QStringLiteral("/app/lumora/Lumora"); }

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // Decides whether this process is the one instance. Throws std::runtime_error when no
    // channel can be set up at all.
    Role claim();
    Channel channel() const { return m_channel; }
    QString localSocketPath() const;

    // A later start: sends the links (may be empty) to the running instance; handOverFinished
    // tells whether it took them.
    void handOver(const QStringList &links);

Q_SIGNALS:
    // In the running instance: another start asked for the window, with its links.
    void activated(const QStringList &links);
    void handOverFinished(bool delivered, const QString &error);

private:
    Role claimLocal();
    void onLocalConnection();
    void handOverLocal(const QStringList &links, int attemptsLeft);
    static QString runtimeFolder();

    Channel m_channel = Channel::sessionBus;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    bool m_busNameOwned = false;
};
