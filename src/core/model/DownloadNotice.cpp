// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/DownloadNotice.h"

namespace {
// These texts are written into records and also parsed back by read(). Changing one would stop
// read() from recognising notices stored with the old text.
const QString kSubtitlesNotOffered = QStringLiteral("Subtitles not offered by the site");
const QString kCoverLeftOut = QStringLiteral("The cover could not be put into the file; it was kept without one");
const QString kListSeparator = QStringLiteral(", ");
} // namespace

QString DownloadNotice::text() const
{
    switch (kind) {
    case Kind::subtitlesNotOffered:
        // For example, the languages {"de", "fr"} give "Subtitles not offered by the site: de,
        // fr".
        return languages.isEmpty() ? kSubtitlesNotOffered
                                   : kSubtitlesNotOffered + QStringLiteral(": ") + languages.join(kListSeparator);
    case Kind::coverLeftOut:
        return kCoverLeftOut;
    }
    return {};
}

QString DownloadNotice::joined(const QList<DownloadNotice> &notices)
{
    QStringList lines;
    for (const DownloadNotice &notice : notices)
        lines.append(notice.text());
    // Lines are joined with LF and have no trailing newline; read() splits this text back into
    // notices.
    return lines.join(QLatin1Char('\n'));
}

QList<DownloadNotice> DownloadNotice::read(const QString &text)
{
    QList<DownloadNotice> notices;
    // Empty lines are skipped, and lines matching no known text produce no notice.
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line == kCoverLeftOut) {
            notices.append({Kind::coverLeftOut, {}});
        } else if (line == kSubtitlesNotOffered) {
            notices.append({Kind::subtitlesNotOffered, {}});
        } else if (line.startsWith(kSubtitlesNotOffered + QStringLiteral(": "))) {
            // The 2 skips the ": " after the prefix. Tags are split on ", " with empty parts
            // dropped, so a tag that itself contains ", " would come back as two tags.
            notices.append({Kind::subtitlesNotOffered,
                            line.mid(kSubtitlesNotOffered.size() + 2).split(kListSeparator, Qt::SkipEmptyParts)});
        }
    }
    return notices;
}
