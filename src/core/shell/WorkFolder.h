// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A download's own folder inside the download folder: hidden, named ".lumora-work-<id>-<random>"
// so it is never mistaken for a folder of the user's, and on the same file system as the
// finished file, so that the final move is a rename. Only folders of that form are ever
// deleted.
namespace WorkFolder {
// A new, unused path for record `id` in `downloadDir` (not created).
QString newPath(const QString &downloadDir, qint64 id);
// Whether `path` names a work folder of record `id` (by its name only).
bool isWorkFolderOf(const QString &path, qint64 id);
// Creates the folder (and the download folder); throws std::runtime_error saying which
// folder cannot be made or written.
void create(const QString &path);
// Deletes the folder with what it holds, when it is a real folder (not a link) named as a work
// folder of `id`; anything else is left alone.
void remove(const QString &path, qint64 id);
// Before the media step runs again: removes what an interrupted conversion left half-written
// (the converted file while its source is still there, and yt-dlp's ".temp." files), and
// keeps everything that was downloaded.
void removePartialConversions(const QString &path, const QString &mediaExtension);
// Removes the downloaded and converted media, keeping the metadata: the next run fetches
// the media again.
void removeMedia(const QString &path);
// Removes the final file of an earlier, interrupted cut.
void removeOutputs(const QString &path);
} // namespace WorkFolder
