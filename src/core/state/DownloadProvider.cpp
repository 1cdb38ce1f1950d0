// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/DownloadProvider.h"

#include "data/StorageService.h"

DownloadProvider::DownloadProvider(StorageService &storage, QObject *parent) : QObject(parent), m_storage(storage) {}

void DownloadProvider::setLinkText(const QString &text)
{
    // Setting the same text again emits nothing, so listeners to changed are not woken for a set
    // that changes nothing.
    if (text == m_linkText)
        return;
    m_linkText = text;
    Q_EMIT changed();
}

void DownloadProvider::offerLinks(const QString &text)
{
    // This replaces any offer not yet taken and emits each time, even when the text is the same.
    m_offeredLinks = text;
    Q_EMIT linksOffered();
}

void DownloadProvider::updateAppVersion(const QString &ffmpegVersion, const QString &ytdlpVersion)
{
    // Both versions are written without comparing them to the stored ones, and changed follows on
    // every call.
    m_storage.setFfmpegVersion(ffmpegVersion);
    m_storage.setYtdlpVersion(ytdlpVersion);
    Q_EMIT changed();
}
