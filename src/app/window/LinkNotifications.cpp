// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/LinkNotifications.h"

#include "base/DownloadProvider.h"
#include "base/Localization.h"
#include "base/TrayManagerService.h"
#include "data/StorageService.h"
#include "platform/Notifier.h"
#include "util/LinkBatch.h"
#include "util/LogCategories.h"
#include "window/ClipboardLinkWatcher.h"

#include <QSystemTrayIcon>
#include <QUuid>

// One random id serves every notification of this instance, so a click on any of them maps back
// here; the title starts as the program's name.
LinkNotifications::LinkNotifications(std::shared_ptr<StorageService> storage, DownloadProvider &links, TrayManagerService &tray,
                                     std::unique_ptr<Notifier> notifier, std::function<bool()> windowHasFocus,
                                     QObject *parent)
    : QObject(parent), m_links(links), m_tray(tray), m_notifier(std::move(notifier)),
      m_id(QUuid::createUuid().toString(QUuid::WithoutBraces)), m_title(QStringLiteral("Lumora Youtube Downloader"))
{
    // The storage pointer lives in the lambda as long as the watcher, and the pop-up setting is
    // read anew at each clipboard change.
    m_clipboard = new ClipboardLinkWatcher(
        std::move(windowHasFocus), [storage = std::move(storage)] { return storage->isShowPopup(); }, this);
    // A batch is offered with its count in the title; a single link becomes the title itself.
    connect(m_clipboard, &ClipboardLinkWatcher::offerLinks, this,
            [this](int count) { offer(l10n().downloadLinks().arg(count)); });
    connect(m_clipboard, &ClipboardLinkWatcher::offerLink, this, &LinkNotifications::offer);
    m_clipboard->start();
    // The notifier and the tray icon may each be absent; clicks are connected only for those
    // present.
    if (m_notifier)
        connect(m_notifier.get(), &Notifier::clicked, this, &LinkNotifications::onClicked);
    // A tray message click carries no id, so the shared id stands in.
    if (m_tray.trayIcon())
        connect(m_tray.trayIcon(), &QSystemTrayIcon::messageClicked, this, [this] { onClicked(m_id); });
}

LinkNotifications::~LinkNotifications()
{
    // Stopping disconnects the watcher from the clipboard before it is destroyed with this object.
    stop();
}

void LinkNotifications::stop()
{
    m_clipboard->stop();
}

void LinkNotifications::offer(const QString &title)
{
    // The title is recorded even when neither the notifier nor the tray can show it.
    m_title = title;
    // The desktop notifier is preferred when its service is available; otherwise the tray icon's
    // message is used.
    if (m_notifier && m_notifier->isAvailable())
        m_notifier->show(m_id, m_title, l10n().downloadNow());
    else if (m_tray.trayIcon())
        m_tray.trayIcon()->showMessage(m_title, l10n().downloadNow());
}

void LinkNotifications::onClicked(const QString &id)
{
    if (m_notifier)
        m_notifier->close(id);
    qCDebug(lcWindow).noquote() << QStringLiteral("onClick ") + id;
    // The link is read at click time: a newer link taken since the notification was shown is the
    // one used.
    const QString &copied = m_clipboard->lastLink();
    // Several links go to the batch offer, anything else into the link field as text.
    if (LinkBatch::parse(copied).hasSeveralLinks())
        m_links.offerLinks(copied);
    else
        m_links.setLinkText(copied);
    Q_EMIT linksTaken();
}
