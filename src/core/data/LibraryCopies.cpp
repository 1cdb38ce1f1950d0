// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/LibraryCopies.h"

#include "data/LibraryStore.h"
#include "util/LinkUtils.h"

#include <QFileInfo>

namespace {
std::optional<YdlFile> firstOnDisk(const QList<YdlFile> &copies)
{
    for (const YdlFile &copy : copies)
        if (QFileInfo(copy.path).isFile())
            return copy;
    return std::nullopt;
}
} // namespace

std::optional<YdlFile> LibraryCopies::ofLink(LibraryStore &store, const QString &link)
{
    return firstOnDisk(store.finishedCopies(QString(), QString(), cleanedLink(link)));
}

std::optional<YdlFile> LibraryCopies::ofMedia(LibraryStore &store, const MediaSummary &media, qint64 exceptId)
{
    if (media.mediaId.isEmpty())
        return std::nullopt;
    return firstOnDisk(store.finishedCopies(media.extractor, media.mediaId, QString(), exceptId));
}
