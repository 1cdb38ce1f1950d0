#include "data/LibrarySchema.h"

#include "data/sqlite/SqliteConnection.h"
#include "data/sqlite/StoreError.h"

#include <array>
#include <string>

namespace {
// Column names are the records' field names, spellings included. AUTOINCREMENT keeps ids
// ascending and never reused. Metadata JSON lives in a table of its own so that listing
// files never reads it; the few fields a list shows are kept beside it (meta*).
// The two relations are stored on their own, each keeping the order of addition.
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
)sql";

constexpr std::array<const char *, 1> kMigrations{kMigration1};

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
        connection.exec(kMigrations.at(std::size_t(next)));
        connection.exec(("PRAGMA user_version = " + std::to_string(next + 1)).c_str());
        transaction.commit();
    }
}
