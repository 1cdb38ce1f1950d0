// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppDelegate.h"

#include "services/LaunchService.h"

#include <QApplication>
#include <QDebug>
#include <QWidget>

namespace {
// A link longer than this is not a link a person typed or dropped.
constexpr qsizetype kMaxLinkLength = 8192;
} // namespace

AppDelegate::AppDelegate(QObject *parent) : QObject(parent)
{
    // Set once from the static policy, so closing the last window never quits the application.
    QApplication::setQuitOnLastWindowClosed(shouldTerminateAfterLastWindowClosed());
}

void AppDelegate::handleReopen(const QStringList &links)
{
    // m_window is a QPointer, so a window that has been destroyed reads as null and is skipped.
    if (m_window) {
        // A minimized window is restored and a hidden one shown; either way it is then raised and
        // activated.
        if (m_window->isMinimized())
            m_window->showNormal();
        else if (!m_window->isVisible())
            m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
    // A dialog open over the window (a confirmation) stays in front of it.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // Only other visible modal windows are raised, after the main window, so they end up on
        // top of it.
        if (window != m_window && window->isVisible() && window->isModal()) {
            window->raise();
            window->activateWindow();
        }
    }
    qInfo().noquote() << QStringLiteral("reopen: window shown (visible: %1)")
                             .arg(m_window && m_window->isVisible() ? QStringLiteral("yes") : QStringLiteral("no"));
    // Links are delivered only after the window has been brought forward.
    handleStartLinks(links);
}

void AppDelegate::handleStartLinks(const QStringList &links)
{
    for (const QString &link : links) {
        qInfo().noquote() << QStringLiteral("link handed to the window: ") + link;
        // Without a launch service, links are only logged.
        if (m_launch)
            m_launch->deliver(link);
    }
}

QStringList AppDelegate::linksFromArguments(const QStringList &arguments)
{
    QStringList links;
    // Starts at 1 to skip the program's own path.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString argument = arguments.at(i).trimmed();
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-')) || argument.size() > kMaxLinkLength)
            continue;
        links.append(argument);
    }
    return links;
}
