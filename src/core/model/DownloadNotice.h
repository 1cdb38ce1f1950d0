// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Something a finished download lacks of what was asked for, though the file is good. A
// successful record keeps its notices in its error field, one English line each: `lumora`
// prints them as they are, the window reads them back to tell them in its language.
struct DownloadNotice
{
    enum class Kind {
        subtitlesNotOffered, // `languages`: the tags asked for that the site has not; none: no subtitles at all
        coverLeftOut,        // the cover could not be put into the file
    };

    Kind kind = Kind::subtitlesNotOffered;
    QStringList languages;

    QString text() const;
    // One line each.
    static QString joined(const QList<DownloadNotice> &notices);
    // The notices in a record's text; lines that are none are passed over.
    static QList<DownloadNotice> read(const QString &text);

    bool operator==(const DownloadNotice &) const = default;
};
