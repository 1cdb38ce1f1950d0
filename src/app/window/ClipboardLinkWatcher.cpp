// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ClipboardLinkWatcher.h"

#include "util/LinkBatch.h"
#include "util/LinkUtils.h"
#include "util/LogCategories.h"

#include <algorithm>

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>

ClipboardLinkWatcher::ClipboardLinkWatcher(std::function<bool()> windowHasFocus, std::function<bool()> showPopup,
                                           QObject *parent)
    : QObject(parent), m_windowHasFocus(std::move(windowHasFocus)), m_showPopup(std::move(showPopup))
{
}

void ClipboardLinkWatcher::start()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The connection is kept so stop disconnects only this handler; the text is read afresh on
    // each change.
    m_connection = connect(clipboard, &QClipboard::dataChanged, this,
                           [this, clipboard] { onClipboardText(clipboard->text()); });
}

void ClipboardLinkWatcher::stop()
{
    disconnect(m_connection);
}

void ClipboardLinkWatcher::onClipboardText(const QString &text)
{
    // Text equal to the last one taken is ignored, so copying it again offers nothing twice;
    // rejected text never updates m_lastLink.
    if (text == m_lastLink)
        return;
    const LinkBatch batch = LinkBatch::parse(text);
    // Several links are taken as a whole only when at least one is a YouTube or Facebook video
    // link; the offer carries their count.
    if (batch.hasSeveralLinks()) {
        const bool hasVideoLink = std::any_of(batch.links.cbegin(), batch.links.cend(), [](const QString &link) {
            return isYouTubeVideoLink(link) || isFacebookVideoLink(link);
        });
        if (!hasVideoLink)
            return;
        m_lastLink = text;
        // The text is taken even when the window has focus or pop-ups are off, just not offered;
        // the pop-up setting is read only when the window lacks focus.
        if (!m_windowHasFocus() && m_showPopup())
            Q_EMIT offerLinks(int(batch.links.size()));
        return;
    }
    // A single text must be a valid URL and a YouTube or Facebook video link to be taken.
    if (!validateUrl(text) || !(isYouTubeVideoLink(text) || isFacebookVideoLink(text)))
        return;
    m_lastLink = text;
    if (!m_windowHasFocus() && m_showPopup()) {
        qCDebug(lcWindow).noquote() << QStringLiteral("Clipboard changed: ") + text;
        Q_EMIT offerLink(text);
    }
}
