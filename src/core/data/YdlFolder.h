// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/LazyField.h"
#include "data/YdlFolderType.h"

#include <QList>
#include <QString>

// Fixed ids of the six root folders in every library.
namespace RootFolderId {
constexpr qint64 all = 1;
constexpr qint64 audio = 2;
constexpr qint64 video = 3;
constexpr qint64 playlist = 4;
constexpr qint64 collections = 5;
constexpr qint64 download = 6;
} // namespace RootFolderId

// A folder of the library.
class YdlFolder
{
public:
    // The icon of every folder a user or a playlist makes.
    static constexpr const char *defaultIcon = "assets/svg/ic_folder.svg";

    YdlFolder() = default;
    YdlFolder(QString imageUrl, QString name, qint64 type, qint64 id = 0);

    qint64 id = 0;
    QString name;
    QString imageUrl; // asset path of the folder's icon
    qint64 type = 0;  // a YdlFolderType value
    qint64 parentFolderId = 0; // 0 = no parent
    QString playlistUrl;       // a playlist's folder: the playlist's link, as it was given

    YdlFolderType folderType() const { return folderTypeFromValue(type); }

    // Ids of the files this folder lists, in the order they were added. Read from the store
    // on first use; written back when the folder is saved.
    const QList<qint64> &files() const { return m_files.get(); }
    void addFile(qint64 fileId);
    void removeFile(qint64 fileId);
    LazyField<QList<qint64>> &filesField() { return m_files; }

private:
    LazyField<QList<qint64>> m_files{QList<qint64>{}};
};
