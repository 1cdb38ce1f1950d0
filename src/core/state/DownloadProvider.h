// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <utility>

class StorageService;

// Application-wide download state: the text of the link field, which the clipboard
// notification can fill, and the tool versions last reported by the update service.
class DownloadProvider final : public QObject
{
    Q_OBJECT
public:
    explicit DownloadProvider(StorageService &storage, QObject *parent = nullptr);

    const QString &linkText() const { return m_linkText; }
    void setLinkText(const QString &text);

    // A text holding several links (dropped, or from the clipboard notification), for the
    // download bar shown to offer at once; it stays until one takes it.
    void offerLinks(const QString &text);
    QString takeOfferedLinks() { return std::exchange(m_offeredLinks, QString()); }

    // Stores the versions the update service reports, whatever happens to the downloads.
    void updateAppVersion(const QString &ffmpegVersion, const QString &ytdlpVersion);

Q_SIGNALS:
    void changed();
    void linksOffered();

private:
    StorageService &m_storage;
    QString m_linkText;
    QString m_offeredLinks;
};
