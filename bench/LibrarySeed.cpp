// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibrarySeed.h"

#include "data/sqlite/SqliteConnection.h"

#include <QDir>
#include <QFile>
#include <QStringList>

// Maps any record index onto one of the `thumbnails` picture URLs by taking it modulo that count:
// with 200, records 5 and 205 share one URL, so a cache warmed with 200 pictures covers every row.
QString LibrarySeed::thumbnailUrl(int i)
{
    return QStringLiteral("https://thumbs.invalid/%1.jpg").arg(i % thumbnails);
}

void LibrarySeed::seed(const QString &databasePath, const QString &mediaFolder, int count)
{
    QDir().mkpath(mediaFolder);
    QStringList media;
    // One small file is written per picture index before any record exists; a finished record
    // later points to the file of its index modulo `thumbnails`, so record 205 uses "clip 5.mp4".
    for (int i = 0; i < thumbnails; ++i) {
        media.append(mediaFolder + QStringLiteral("/clip %1.mp4").arg(i));
        QFile file(media.last());
        if (file.open(QIODevice::WriteOnly))
            file.write("media");
    }
    // A separate connection writing straight to the database file, so a store already open on it
    // sees the records only as another process's change.
    SqliteConnection db(databasePath);
    WriteTransaction transaction(db);
    auto file = db.prepare(
        LUMORA_INSERT_FILE_ROW
        "VALUES (?1, ?2, ?3, ?4, '720', '14-6-2025', ?5, ?6, '', ?7, '', '', '', ?1, ?8, '')");
    auto meta = db.prepare("INSERT INTO YdlFileMetaData (fileId, metaData) VALUES (?1, ?2)");
    auto link = db.prepare("INSERT INTO YdlFolder_files (folderId, position, fileId) VALUES (?1, ?2, ?3)");
    auto parent = db.prepare("INSERT INTO YdlFile_parentFolders (fileId, position, folderId) VALUES (?1, ?2, ?3)");
    for (int i = 0; i < count; ++i) {
        // The last `running` indexes are the newest records: with count 10000 and running 3,
        // records 9997 to 9999 get no path, 20 percent and status 1, and all others get 100
        // percent and status 3.
        const bool isRunning = i >= count - running;
        const QString title = QStringLiteral("Clip number %1 — a title of ordinary length").arg(i);
        const bool audio = i % 4 == 0;
        file.reset();
        file.bind(1, title).bind(2, isRunning ? QString() : media.at(i % thumbnails));
        file.bind(3, QStringLiteral("https://media.invalid/watch?v=%1").arg(i));
        file.bind(4, audio ? QStringLiteral("mp3") : QStringLiteral("mp4"));
        file.bind(5, isRunning ? 20.0 : 100.0).bind(6, qint64(isRunning ? 1 : 3)).bind(7, qint64(60 + i % 3000));
        file.bind(8, thumbnailUrl(i));
        file.run();
        const qint64 id = db.lastInsertId();
        meta.reset();
        meta.bind(1, id)
            .bind(2, QStringLiteral("{\"title\": \"%1\", \"thumbnail\": \"%2\", \"duration\": 61}").arg(title, thumbnailUrl(i)))
            .run();
        // Every record goes into folders 1 and 6, then into 2 for every fourth index (stored as
        // mp3) or into 3 otherwise.
        const qint64 folders[] = {1, 6, audio ? 2 : 3};
        qint64 position = 0;
        for (qint64 folder : folders) {
            link.reset();
            // The record's id is also its position in each folder, which keeps positions unique
            // within a folder and in the order the records were added.
            link.bind(1, folder).bind(2, id).bind(3, id).run();
            parent.reset();
            parent.bind(1, id).bind(2, ++position).bind(3, folder).run();
        }
    }
    // Until this commit no other connection sees any of the rows, so the whole seeding reaches the
    // store as one write.
    transaction.commit();
}
