// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include "ApplicationAdaptor.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <stdexcept>
#include <unistd.h>

namespace {
// The running instance gets ten seconds to answer, on either channel.
constexpr int kHandOverTimeoutMs = 10000;
// A local message whose buffered bytes pass 64 KiB (65536) is dropped by aborting the connection.
constexpr qint64 kMaxMessageBytes = 64 * 1024;
// A start that finds the lock taken waits this long (in steps) for the running one to listen.
constexpr int kConnectAttempts = 50;
// 50 attempts 100 ms apart make about five seconds of waiting for the running instance's socket.
constexpr int kConnectRetryMs = 100;
} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance()
{
    // Only a name this object registered is released; a secondary start never took one.
    if (m_busNameOwned)
        QDBusConnection::sessionBus().unregisterService(busName());
}

QString SingleInstance::runtimeFolder()
{
    // XDG_RUNTIME_DIR is the user's own (mode 0700); without it, a private folder in /tmp.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // The variable must name an existing folder; a path that is set but missing falls through to
    // the temp folder.
    if (!runtime.isEmpty() && QFileInfo(QString::fromLocal8Bit(runtime)).isDir())
        return QString::fromLocal8Bit(runtime);
    // With temp path /tmp and uid 1000 this is /tmp/lumora-1000.
    const QString folder = QDir::tempPath() + QStringLiteral("/lumora-") + QString::number(::getuid());
    QDir().mkpath(folder);
    const QFileInfo info(folder);
    // mkpath succeeds on a folder that already exists, so these checks refuse a symlink or a
    // folder of another owner before anything is put in it.
    if (!info.isDir() || info.isSymLink() || info.ownerId() != ::getuid())
        throw std::runtime_error(
            QString(QStringLiteral("The folder ") + folder + QStringLiteral(" belongs to someone else")).toStdString());
    // Narrowed to owner-only on every start, which also covers a folder left with looser
    // permissions.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

QString SingleInstance::localSocketPath() const
{
    // For example /tmp/lumora-1000/app.lumora.Lumora.socket; the lock file is this path plus
    // .lock.
    return runtimeFolder() + QLatin1Char('/') + busName() + QStringLiteral(".socket");
}

SingleInstance::Role SingleInstance::claim()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return claimLocal();
    m_channel = Channel::sessionBus;
    // The object is there before the name, so a start that finds the name can call it at once.
    auto *adaptor = new ApplicationAdaptor(this);
    connect(adaptor, &ApplicationAdaptor::activated, this, &SingleInstance::activated);
    // If the object path is taken on this connection, the bus is given up and the local channel
    // decides.
    if (!bus.registerObject(objectPath(), this))
        return claimLocal();
    // With neither queuing nor replacement the answer is immediate: the name is ours, or someone
    // else holds it.
    const auto reply = bus.interface()->registerService(busName(), QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_busNameOwned = true;
        return Role::primary;
    }
    bus.unregisterObject(objectPath());
    // ServiceNotRegistered means another process holds the name; any other answer, an error reply
    // included, falls back to the local channel.
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceNotRegistered)
        return Role::secondary;
    qWarning().noquote() << "The session bus refused the instance name:" << reply.error().message();
    return claimLocal();
}

SingleInstance::Role SingleInstance::claimLocal()
{
    // Set here so handOver uses the socket even when the bus was reached but refused the name.
    m_channel = Channel::localSocket;
    const QString socketPath = localSocketPath();
    m_lock = std::make_unique<QLockFile>(socketPath + QStringLiteral(".lock"));
    // Only a lock whose process is gone is stale, however old it is.
    m_lock->setStaleLockTime(0);
    // tryLock(0) does not wait: a live holder gives LockFailedError and makes this start
    // secondary, while any other error, such as a folder it cannot write, throws.
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() != QLockFile::LockFailedError)
            throw std::runtime_error(QString(QStringLiteral("Cannot use the lock file ") + socketPath +
                                             QStringLiteral(".lock"))
                                         .toStdString());
        m_lock.reset();
        return Role::secondary;
    }
    // The lock is ours, so a socket left there belongs to an instance that is gone.
    QLocalServer::removeServer(socketPath);
    m_server = new QLocalServer(this);
    // UserAccessOption limits the socket to the same user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath))
        throw std::runtime_error(QString(QStringLiteral("Cannot listen on ") + socketPath + QStringLiteral(": ") +
                                         m_server->errorString())
                                     .toStdString());
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onLocalConnection);
    return Role::primary;
}

void SingleInstance::onLocalConnection()
{
    // Several connections can be pending, so all of them are taken in one pass.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // An incomplete list stays buffered between chunks, so the count grows until it passes
            // the limit and the sender is cut off.
            if (socket->bytesAvailable() > kMaxMessageBytes) {
                socket->abort();
                return;
            }
            QDataStream in(socket);
            // The transaction rolls back a partly arrived list and keeps its bytes for the next
            // readyRead.
            in.startTransaction();
            QStringList links;
            in >> links;
            if (!in.commitTransaction())
                return; // the rest is on its way
            // The byte 1 is the acknowledgement that handOverLocal looks for.
            socket->write("1");
            socket->disconnectFromServer();
            Q_EMIT activated(links);
        });
    }
}

void SingleInstance::handOver(const QStringList &links)
{
    if (m_channel == Channel::localSocket) {
        handOverLocal(links, kConnectAttempts);
        return;
    }
    // Activate takes only a platform-data dictionary, while Open takes the links first and then
    // the dictionary, hence the links go in before the empty map.
    QDBusMessage call = links.isEmpty()
                            ? QDBusMessage::createMethodCall(busName(), objectPath(),
                                                             QStringLiteral("org.freedesktop.Application"),
                                                             QStringLiteral("Activate"))
                            : QDBusMessage::createMethodCall(busName(), objectPath(),
                                                             QStringLiteral("org.freedesktop.Application"),
                                                             QStringLiteral("Open"));
    if (!links.isEmpty())
        call << links;
    call << QVariantMap();
    // The call is asynchronous; the watcher finishes once, on a reply, an error or the ten-second
    // timeout.
    auto *watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, kHandOverTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        // deleteLater, since the watcher is still emitting the signal that runs this lambda.
        finished->deleteLater();
        if (finished->isError())
            Q_EMIT handOverFinished(false, finished->error().message());
        else
            Q_EMIT handOverFinished(true, {});
    });
}

void SingleInstance::handOverLocal(const QStringList &links, int attemptsLeft)
{
    // Each attempt builds a new socket; the deadline timer is its child and goes with it.
    auto *socket = new QLocalSocket(this);
    auto *deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    // Once connected, only the answer or the deadline ends the hand-over.
    auto connected = std::make_shared<bool>(false);
    // Disconnecting the socket from this drops every lambda below, so a late error or readyRead
    // from the closing connection cannot report a second time.
    const auto finish = [this, socket, deadline](bool taken, const QString &error) {
        deadline->stop();
        socket->disconnect(this);
        socket->deleteLater();
        Q_EMIT handOverFinished(taken, error);
    };
    connect(deadline, &QTimer::timeout, this,
            [finish] { finish(false, QStringLiteral("The running instance did not answer")); });
    connect(socket, &QLocalSocket::connected, this, [socket, links, deadline, connected] {
        *connected = true;
        QByteArray message;
        QDataStream out(&message, QIODevice::WriteOnly);
        out << links;
        socket->write(message);
        // The deadline starts only once the links are written; before that, waiting is bounded by
        // the retries.
        deadline->start(kHandOverTimeoutMs);
    });
    connect(socket, &QLocalSocket::readyRead, this, [socket, finish] {
        // Anything but a leading 1 counts as refused.
        const bool taken = socket->readAll().startsWith('1');
        finish(taken, taken ? QString() : QStringLiteral("The running instance refused the links"));
    });
    connect(socket, &QLocalSocket::errorOccurred, this, [this, socket, links, attemptsLeft, connected, finish] {
        if (*connected) {
            finish(false, socket->errorString());
            return;
        }
        // Before a connection the failed socket is dropped and a fresh attempt follows in 100 ms;
        // after the last of 50 attempts the error is reported instead.
        socket->disconnect(this);
        socket->deleteLater();
        // The running instance holds the lock but may not be listening yet.
        if (attemptsLeft > 1)
            QTimer::singleShot(kConnectRetryMs, this,
                               [this, links, attemptsLeft] { handOverLocal(links, attemptsLeft - 1); });
        else
            Q_EMIT handOverFinished(false, socket->errorString());
    });
    socket->connectToServer(localSocketPath());
}
