// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class ClipboardLinkWatcher;
class DownloadProvider;
class Notifier;
class StorageService;
class TrayManagerService;

// Links copied elsewhere, offered in a desktop notification (the tray icon's message where no
// notification service runs). A click on it puts the link, or the batch, where the download
// bar takes it.
class LinkNotifications final : public QObject
{
    Q_OBJECT
public:
    LinkNotifications(std::shared_ptr<StorageService> storage, DownloadProvider &links, TrayManagerService &tray,
                      std::unique_ptr<Notifier> notifier, std::function<bool()> windowHasFocus,
                      QObject *parent = nullptr);
    ~LinkNotifications() override;

    ClipboardLinkWatcher *watcher() const { return m_clipboard; }
    const QString &notificationId() const { return m_id; }
    const QString &notificationTitle() const { return m_title; }
    // The notification `id` was clicked.
    void onClicked(const QString &id);
    void stop();

Q_SIGNALS:
    // A clicked notification's links are in place: the window shows the Download folder.
    void linksTaken();

private:
    void offer(const QString &title);

    DownloadProvider &m_links;
    TrayManagerService &m_tray;
    std::unique_ptr<Notifier> m_notifier;
    ClipboardLinkWatcher *m_clipboard;
    QString m_id;
    QString m_title;
};
