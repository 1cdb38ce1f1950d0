// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <functional>

// Notices video links copied to the clipboard. A YouTube or Facebook video link that is new
// is taken; when the window is not in front and pop-ups are on, it is offered. A text holding
// several http or https links, one of them such a video link, is taken whole and offered as
// a batch.
class ClipboardLinkWatcher final : public QObject
{
    Q_OBJECT
public:
    ClipboardLinkWatcher(std::function<bool()> windowHasFocus, std::function<bool()> showPopup,
                         QObject *parent = nullptr);

    // Starts following the system clipboard.
    void start();
    void stop();
    // One change of the clipboard's text.
    void onClipboardText(const QString &text);
    // The last link taken, or the whole text of several links.
    const QString &lastLink() const { return m_lastLink; }

Q_SIGNALS:
    void offerLink(const QString &link);
    // lastLink() holds `count` links.
    void offerLinks(int count);

private:
    std::function<bool()> m_windowHasFocus;
    std::function<bool()> m_showPopup;
    QString m_lastLink;
    QMetaObject::Connection m_connection;
};
