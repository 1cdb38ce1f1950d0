// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinuxLinkSharer.h"

#include <QCoro/QCoroProcess>
#include <QCoro/QCoroSignal>
#include <QProcess>
#include <stdexcept>

// Factory for this platform: the sharer it returns uses the default opener list, {"xdg-open"}.
std::unique_ptr<LinkSharer> createLinkSharer()
{
    return std::make_unique<LinuxLinkSharer>();
}

LinuxLinkSharer::LinuxLinkSharer(QStringList opener) : m_opener(std::move(opener)) {}

QCoro::Task<void> LinuxLinkSharer::sendByEmail(const QString &title, const QString &link)
{
    if (m_opener.isEmpty())
        throw std::runtime_error("No program to open links with");
    // The mailto: link is one argument; no shell reads it.
    QProcess process;
    QStringList arguments = m_opener.mid(1);
    // Fully encoded, so spaces and reserved characters in the title and link stay inside the one
    // mailto: argument.
    arguments.append(mailtoLink(title, link).toString(QUrl::FullyEncoded));
    process.start(m_opener.first(), arguments);
    // A program that cannot start never reports started: wait for the state to settle instead.
    while (process.state() == QProcess::Starting) {
        // A new awaitable is made on each pass, and the loop resumes on every state change until
        // the process has left Starting.
        auto stateChange = qCoro(&process, &QProcess::stateChanged);
        co_await stateChange;
    }
    // NotRunning together with FailedToStart means the program could not be executed at all. Other
    // errors fall through to the exit check.
    if (process.state() == QProcess::NotRunning && process.error() == QProcess::FailedToStart)
        throw std::runtime_error(
            QString(QStringLiteral("Cannot start ") + m_opener.first() + QStringLiteral(": ") + process.errorString())
                .toStdString());
    auto wrapped = qCoro(process);
    // A process that has already ended is not waited for; its status and code are read as they
    // are.
    if (process.state() != QProcess::NotRunning)
        co_await wrapped.waitForFinished(10000);
    // A crash and a nonzero code both count as failure; an opener that exits with 3 gives
    // "xdg-open could not open the e-mail link (status 3)".
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(
            QStringLiteral("%1 could not open the e-mail link (status %2)").arg(m_opener.first()).arg(process.exitCode())
                .toStdString());
}
