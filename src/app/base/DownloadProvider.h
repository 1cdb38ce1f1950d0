// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <utility>

// The window's link state: the text of the link field, which the clipboard notification, a
// drop or a row's "download again" can fill, and links offered to the download bar.
class DownloadProvider final : public QObject
{
    Q_OBJECT
public:
    explicit DownloadProvider(QObject *parent = nullptr) : QObject(parent) {}

    const QString &linkText() const { return m_linkText; }
    void setLinkText(const QString &text);

    // A text holding several links (dropped, or from the clipboard notification), for the
    // download bar shown to offer at once; it stays until one takes it.
    void offerLinks(const QString &text);
    QString takeOfferedLinks() { return std::exchange(m_offeredLinks, QString()); }

Q_SIGNALS:
    void changed();
    void linksOffered();

private:
    QString m_linkText;
    QString m_offeredLinks;
};
