// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Qt>

// What a row of a folder list is: a download record or a sub-folder.
enum class FolderListRowKind { file = 0, folder = 1 };

// The data a folder list row is painted from. FolderListModel provides them; another model
// that gives the same roles gets the same rows from FolderListDelegate. Besides these, rows
// answer Qt::DisplayRole (the title as shown), Qt::ToolTipRole (the whole title or name) and
// Qt::AccessibleTextRole / Qt::AccessibleDescriptionRole (what a screen reader says).
namespace FolderListRole {
enum Role : int {
    kind = Qt::UserRole + 1, // int, a FolderListRowKind
    id,                      // qint64, the record's or the folder's id
    number,                  // int, the position shown in the leading column (row + 1)
    title,                   // QString, the media's title or the folder's name; empty when unknown
    status,                  // int, the stored DownloadStatus value
    shownStatus,             // int, the status shown: a finished record whose file is gone is failed
    percent,                 // double, 0 to 100; live while the download runs
    format,                  // QString, the record's format ("mp4", "mp3", …)
    updatedAt,               // QString, the record's date text
    error,                   // QString, why the download failed
    thumbnailUrl,            // QString, the picture's address; empty when none
    duration,                // qint64, seconds
    path,                    // QString, the finished file
    url,                     // QString, the link the record was made from
    fileExists,              // bool, whether the finished file is on disk
    runningElsewhere,        // bool, another program runs this download: no pause, resume or delete here
    playing,                 // bool, the record is the one the player plays
    playingAnimated,         // bool, … and it plays now (the bars move)
    folderIcon,              // QString, the folder's icon asset
    folderFileCount,         // qint64, how many files the folder lists
    failureKind,             // int, a FailureKind: why a failed download failed
    failureAction,           // int, a FailureAction: what its row offers
    retryAt,                 // QString, when a rate-limited download retries by itself; empty when not
    cookieSiteToAdd,         // QString, the host a sign-in failure needs among the cookie sites; empty when none
};
} // namespace FolderListRole
