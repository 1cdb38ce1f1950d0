// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/DownloadProvider.h"

// Setting the same text again is dropped, so no changed signal is sent for it.
void DownloadProvider::setLinkText(const QString &text)
{
    if (text == m_linkText)
        return;
    m_linkText = text;
    Q_EMIT changed();
}

// Replaces any earlier offer that was not taken, and emits every time, even for the same text.
void DownloadProvider::offerLinks(const QString &text)
{
    m_offeredLinks = text;
    Q_EMIT linksOffered();
}
