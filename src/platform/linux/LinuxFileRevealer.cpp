// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinuxFileRevealer.h"

#include "util/LogCategories.h"

#include <QCoro/QCoroDBus>
#include <QCoro/QCoroProcess>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDebug>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <stdexcept>

// Factory for this platform: the revealer it returns uses the default opener list, {"xdg-open"}.
std::unique_ptr<FileRevealer> createFileRevealer()
{
    return std::make_unique<LinuxFileRevealer>();
}

LinuxFileRevealer::LinuxFileRevealer(QStringList opener) : m_opener(std::move(opener)) {}

QCoro::Task<void> LinuxFileRevealer::reveal(const QString &path)
{
    // Made absolute once, so the D-Bus URL and the fallback folder both refer to the same place
    // whatever the working directory is.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the D-Bus attempt is skipped and the folder opener is used straight
    // away.
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded)} << QString();
        // Waits at most 5000 ms. A timeout or a missing file manager comes back as an error reply
        // rather than a ReplyMessage, and falls through to the opener.
        const QDBusMessage reply = co_await bus.asyncCall(call, 5000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            co_return;
        qCDebug(lcLibrary).noquote() << QStringLiteral("No file manager answered on D-Bus (%1); opening the folder")
                                  .arg(reply.errorMessage());
    }
    if (m_opener.isEmpty())
        throw std::runtime_error("No program to open folders with");
    // The folder goes to the opener as one argument; no shell is involved.
    QProcess process;
    // The opener's own arguments come first and the folder goes last, so the default list runs
    // "xdg-open <folder>".
    QStringList arguments = m_opener.mid(1);
    // The file's containing folder is opened, not the file itself.
    arguments.append(QFileInfo(absolute).absolutePath());
    process.start(m_opener.first(), arguments);
    auto wrapped = qCoro(process);
    // Only a failure to start raises an error; after starting, the coroutine waits up to 10 s for
    // the opener to exit.
    if (!co_await wrapped.waitForStarted())
        throw std::runtime_error(QString(QStringLiteral("Cannot start ") + m_opener.first() + QStringLiteral(": ") + process.errorString()).toStdString());
    co_await wrapped.waitForFinished(10000);
}
