// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/LibrarySchema.h"

#include "data/sqlite/SqliteConnection.h"
#include "data/sqlite/StoreError.h"
#include "data/YdlFile.h"
#include "util/LinkUtils.h"

#include <array>
#include <string>

namespace {
// Column names are the records' field names, spellings included. AUTOINCREMENT keeps ids
// ascending and never reused. Metadata JSON lives in a table of its own so that listing
// files never reads it; the few fields a list shows are kept beside it (meta*).
// The two relations are stored on their own, each keeping the order of addition. The six
// root folders come with the library, with the ids the program relies on.
constexpr const char *kMigration1 = R"sql(
CREATE TABLE YdlFile (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    title TEXT,
    path TEXT,
    url TEXT,
    format TEXT,
    videoQuality TEXT,
    updatedAt TEXT,
    percentDownloaded REAL,
    status INTEGER,
    error TEXT,
    duration INTEGER,
    commandInfo TEXT,
    commandDownload TEXT,
    commnadFormatAndCut TEXT,
    metaTitle TEXT,
    metaThumbnail TEXT,
    metaArtists TEXT
);
CREATE INDEX YdlFile_status ON YdlFile(status);
CREATE INDEX YdlFile_format ON YdlFile(format);

CREATE TABLE YdlFileMetaData (
    fileId INTEGER PRIMARY KEY REFERENCES YdlFile(id) ON DELETE CASCADE,
    metaData TEXT
);

CREATE TABLE YdlFolder (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT,
    imageUrl TEXT,
    type INTEGER,
    parentFolderId INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX YdlFolder_parentFolderId ON YdlFolder(parentFolderId) WHERE parentFolderId != 0;

CREATE TABLE YdlFile_parentFolders (
    fileId INTEGER NOT NULL,
    position INTEGER NOT NULL,
    folderId INTEGER NOT NULL,
    PRIMARY KEY (fileId, position),
    UNIQUE (fileId, folderId)
) WITHOUT ROWID;

CREATE TABLE YdlFolder_files (
    folderId INTEGER NOT NULL,
    position INTEGER NOT NULL,
    fileId INTEGER NOT NULL,
    PRIMARY KEY (folderId, position),
    UNIQUE (folderId, fileId)
) WITHOUT ROWID;

CREATE TABLE SettingDownload (
    id INTEGER PRIMARY KEY,
    startTime TEXT,
    endTime TEXT,
    useStartTime INTEGER,
    useEndTime INTEGER,
    dlVideo INTEGER,
    dlAudio INTEGER,
    dlThumbnail INTEGER,
    dlSubtitles INTEGER,
    vSize TEXT,
    aBitrate TEXT,
    vFormat TEXT,
    aFormat TEXT,
    sponsorBlock INTEGER,
    isDownloadYdl INTEGER
);

INSERT INTO YdlFolder (id, name, imageUrl, type, parentFolderId) VALUES
    (1, 'All', 'assets/svg/ic_all.svg', 1, 0),
    (2, 'Audio', 'assets/svg/ic_audio.svg', 3, 0),
    (3, 'Video', 'assets/svg/ic_video.svg', 2, 0),
    (4, 'Playlist', 'assets/svg/ic_playlist.svg', 4, 0),
    (5, 'Collections', 'assets/svg/ic_playlist.svg', 5, 0),
    (6, 'Download', 'assets/svg/ic_download.svg', 0, 0);
)sql";

// Each download keeps its own work folder and the options it was started with, so that a
// resume (also after a restart) finishes the job it began. Libraries made before the root
// folders came with the schema get them here, unless they have folders already.
constexpr const char *kMigration2 = R"sql(
ALTER TABLE YdlFile ADD COLUMN workFolder TEXT;
ALTER TABLE YdlFile ADD COLUMN downloadOptions TEXT;
CREATE INDEX YdlFile_path ON YdlFile(path) WHERE path != '';

INSERT INTO YdlFolder (id, name, imageUrl, type, parentFolderId)
SELECT * FROM (VALUES
    (1, 'All', 'assets/svg/ic_all.svg', 1, 0),
    (2, 'Audio', 'assets/svg/ic_audio.svg', 3, 0),
    (3, 'Video', 'assets/svg/ic_video.svg', 2, 0),
    (4, 'Playlist', 'assets/svg/ic_playlist.svg', 4, 0),
    (5, 'Collections', 'assets/svg/ic_playlist.svg', 5, 0),
    (6, 'Download', 'assets/svg/ic_download.svg', 0, 0))
WHERE NOT EXISTS (SELECT 1 FROM YdlFolder);
)sql";

// Several processes share one library: each write numbers what it changed, so that the others
// read only the records changed since they last looked instead of everything. Triggers do the
// numbering, whoever writes. `LibraryRevision` holds the last number given to a record (files)
// and counts the changes of membership (which folder lists a record: a record added or removed,
// its status or format, folder links), of the folders themselves and of the download options. A removed record leaves
// its id and number behind for a while (YdlFileRemoval); readers further behind re-read all.
// YdlFile_id lists every id in order from a small index, not from the records' own pages.
constexpr const char *kMigration3 = R"sql(
ALTER TABLE YdlFile ADD COLUMN revision INTEGER NOT NULL DEFAULT 0;
CREATE INDEX YdlFile_revision ON YdlFile(revision);
CREATE INDEX YdlFile_id ON YdlFile(id);

CREATE TABLE LibraryRevision (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    files INTEGER NOT NULL,
    membership INTEGER NOT NULL,
    folders INTEGER NOT NULL,
    settings INTEGER NOT NULL
);
INSERT INTO LibraryRevision (id, files, membership, folders, settings) VALUES (1, 0, 0, 0, 0);

CREATE TABLE YdlFileRemoval (
    revision INTEGER PRIMARY KEY,
    fileId INTEGER NOT NULL
);

CREATE TRIGGER YdlFile_added AFTER INSERT ON YdlFile BEGIN
    UPDATE LibraryRevision SET files = files + 1, membership = membership + 1;
    UPDATE YdlFile SET revision = (SELECT files FROM LibraryRevision) WHERE id = NEW.id;
END;
CREATE TRIGGER YdlFile_changed AFTER UPDATE ON YdlFile WHEN NEW.revision IS OLD.revision BEGIN
    UPDATE LibraryRevision SET files = files + 1;
    UPDATE LibraryRevision SET membership = membership + 1
        WHERE NEW.status IS NOT OLD.status OR NEW.format IS NOT OLD.format;
    UPDATE YdlFile SET revision = (SELECT files FROM LibraryRevision) WHERE id = NEW.id;
END;
CREATE TRIGGER YdlFile_removed AFTER DELETE ON YdlFile BEGIN
    UPDATE LibraryRevision SET files = files + 1, membership = membership + 1;
    INSERT INTO YdlFileRemoval (revision, fileId) SELECT files, OLD.id FROM LibraryRevision;
    DELETE FROM YdlFileRemoval WHERE revision <= (SELECT files FROM LibraryRevision) - 10000;
END;
CREATE TRIGGER YdlFileMetaData_added AFTER INSERT ON YdlFileMetaData BEGIN
    UPDATE YdlFile SET title = title WHERE id = NEW.fileId;
END;
CREATE TRIGGER YdlFileMetaData_changed AFTER UPDATE ON YdlFileMetaData BEGIN
    UPDATE YdlFile SET title = title WHERE id = NEW.fileId;
END;
CREATE TRIGGER YdlFolder_files_added AFTER INSERT ON YdlFolder_files BEGIN
    UPDATE LibraryRevision SET membership = membership + 1;
END;
CREATE TRIGGER YdlFolder_files_removed AFTER DELETE ON YdlFolder_files BEGIN
    UPDATE LibraryRevision SET membership = membership + 1;
END;
CREATE TRIGGER YdlFile_parentFolders_added AFTER INSERT ON YdlFile_parentFolders BEGIN
    UPDATE YdlFile SET title = title WHERE id = NEW.fileId;
    UPDATE LibraryRevision SET membership = membership + 1;
END;
CREATE TRIGGER YdlFile_parentFolders_removed AFTER DELETE ON YdlFile_parentFolders BEGIN
    UPDATE LibraryRevision SET membership = membership + 1;
END;
CREATE TRIGGER YdlFolder_added AFTER INSERT ON YdlFolder BEGIN
    UPDATE LibraryRevision SET folders = folders + 1;
END;
CREATE TRIGGER YdlFolder_changed AFTER UPDATE ON YdlFolder BEGIN
    UPDATE LibraryRevision SET folders = folders + 1;
END;
CREATE TRIGGER YdlFolder_removed AFTER DELETE ON YdlFolder BEGIN
    UPDATE LibraryRevision SET folders = folders + 1;
END;
CREATE TRIGGER SettingDownload_added AFTER INSERT ON SettingDownload BEGIN
    UPDATE LibraryRevision SET settings = settings + 1;
END;
CREATE TRIGGER SettingDownload_changed AFTER UPDATE ON SettingDownload BEGIN
    UPDATE LibraryRevision SET settings = settings + 1;
END;
)sql";

// Finding a copy of a media in the library: by who yt-dlp says it is (extractor and id),
// else by its cleaned link. Records made before keep their data and get both from what they
// hold (backfillMediaKeys).
constexpr const char *kMigration4 = R"sql(
ALTER TABLE YdlFile ADD COLUMN metaExtractor TEXT NOT NULL DEFAULT '';
ALTER TABLE YdlFile ADD COLUMN metaId TEXT NOT NULL DEFAULT '';
ALTER TABLE YdlFile ADD COLUMN cleanUrl TEXT NOT NULL DEFAULT '';
CREATE INDEX YdlFile_media ON YdlFile(metaId, metaExtractor) WHERE metaId != '';
CREATE INDEX YdlFile_cleanUrl ON YdlFile(cleanUrl);
)sql";

// A playlist's folder remembers the playlist's link, so it can be checked for new entries.
// Folders made before learn it where their records know it: yt-dlp names the playlist of
// an entry it downloaded as part of one ("playlist_webpage_url").
constexpr const char *kMigration5 = R"sql(
ALTER TABLE YdlFolder ADD COLUMN playlistUrl TEXT NOT NULL DEFAULT '';
UPDATE YdlFolder SET playlistUrl = coalesce((
    SELECT json_extract(m.metaData, '$.playlist_webpage_url')
    FROM YdlFolder_files r JOIN YdlFileMetaData m ON m.fileId = r.fileId
    WHERE r.folderId = YdlFolder.id AND json_valid(m.metaData)
      AND json_type(m.metaData, '$.playlist_webpage_url') = 'text'
    ORDER BY r.position LIMIT 1), '')
WHERE type = 6 AND parentFolderId = 4;
)sql";

void backfillMediaKeys(SqliteConnection &connection)
{
    auto rows = connection.prepare(
        "SELECT f.id, f.url, m.metaData FROM YdlFile f LEFT JOIN YdlFileMetaData m ON m.fileId = f.id");
    auto update = connection.prepare("UPDATE YdlFile SET cleanUrl = ?2, metaExtractor = ?3, metaId = ?4 WHERE id = ?1");
    while (rows.step()) {
        const MediaSummary media = MediaSummary::fromMetaData(rows.text(2));
        update.reset();
        update.bind(1, rows.integer(0)).bind(2, cleanedLink(rows.text(1))).bind(3, media.extractor);
        update.bind(4, media.mediaId).run();
    }
}

struct Migration
{
    const char *sql;
    void (*afterwards)(SqliteConnection &) = nullptr;
};

const std::array<Migration, 5> kMigrations{Migration{kMigration1}, Migration{kMigration2}, Migration{kMigration3},
                                           Migration{kMigration4, &backfillMediaKeys}, Migration{kMigration5}};

int userVersion(SqliteConnection &connection)
{
    auto statement = connection.prepare("PRAGMA user_version");
    statement.step();
    return int(statement.integer(0));
}
} // namespace

int LibrarySchema::currentVersion()
{
    return int(kMigrations.size());
}

void LibrarySchema::migrate(SqliteConnection &connection)
{
    const int version = userVersion(connection);
    if (version > currentVersion())
        throw StoreError("The library database " + connection.path().toStdString() + " has schema version " +
                         std::to_string(version) + ", newer than this program knows (" +
                         std::to_string(currentVersion()) + "); it is left untouched");
    for (int next = version; next < currentVersion(); ++next) {
        WriteTransaction transaction(connection);
        const Migration &migration = kMigrations.at(std::size_t(next));
        connection.exec(migration.sql);
        if (migration.afterwards)
            migration.afterwards(connection);
        connection.exec(("PRAGMA user_version = " + std::to_string(next + 1)).c_str());
        transaction.commit();
    }
}
