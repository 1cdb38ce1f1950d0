// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/HostServices.h"

#include <QDesktopServices>
#include <QMetaMethod>
#include <QObject>
#include <QWidget>

// The registry is held through a QPointer, so once that object is destroyed every lookup returns
// null and the calls fall back.
HostServices::HostServices(QObject *registry) : m_registry(registry) {}

QObject *HostServices::find(const QString &name) const
{
    if (!m_registry)
        return nullptr;
    // Searches only the registry's direct children and takes the first one carrying that object
    // name.
    return m_registry->findChild<QObject *>(name, Qt::FindDirectChildrenOnly);
}

bool HostServices::openLink(const QUrl &url) const
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return false;
    if (QObject *opener = find(QStringLiteral("link_opener"))) {
        bool opened = false;
        // When the opener's openUrl(QUrl) can be invoked, its own answer is returned, even false.
        // Only a missing opener or a failed invoke falls back to QDesktopServices.
        if (QMetaObject::invokeMethod(opener, "openUrl", Q_RETURN_ARG(bool, opened), Q_ARG(QUrl, url)))
            return opened;
    }
    return QDesktopServices::openUrl(url);
}

bool HostServices::keepScreenAwake(bool on) const
{
    QObject *keeper = find(QStringLiteral("keep_awake"));
    if (!keeper)
        return false;
    // The result says only whether keepAwake or release could be invoked, not what the keeper did.
    if (on)
        return QMetaObject::invokeMethod(keeper, "keepAwake", Q_ARG(QString, QStringLiteral("Playing a video")));
    return QMetaObject::invokeMethod(keeper, "release");
}

// When the window manager's destroy can be invoked, the window is left to it. Otherwise a non-null
// window is deleted later from the event loop; a null one is ignored.
void HostServices::destroyWindow(QWidget *window) const
{
    if (QObject *windowManager = find(QStringLiteral("window_manager"));
        windowManager && QMetaObject::invokeMethod(windowManager, "destroy"))
        return;
    if (window)
        window->deleteLater();
}

bool HostServices::connectLinks(QObject *receiver) const
{
    QObject *launch = find(QStringLiteral("launch"));
    if (!launch || !receiver)
        return false;
    const QMetaObject *from = launch->metaObject();
    const QMetaObject *to = receiver->metaObject();
    // indexOfSignal and indexOfSlot return -1 for an unknown signature, and method(-1) is invalid.
    // The isValid checks therefore return false before connect is ever tried.
    const QMetaMethod signal = from->method(from->indexOfSignal("linkReceived(QString)"));
    const QMetaMethod slot = to->method(to->indexOfSlot("takeLink(QString)"));
    return signal.isValid() && slot.isValid() && QObject::connect(launch, signal, receiver, slot);
}
