// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/LibraryStore.h"

#include "data/LibrarySchema.h"
#include "data/sqlite/SqliteConnection.h"
#include "data/sqlite/StoreError.h"
#include "util/LinkUtils.h"

#include <QDebug>
#include <QDir>
#include <QHash>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace {
// Shared column list of the file queries; readFileRow reads columns by their position here, so a
// column added or moved must move its index there too (metaExtractor is 19 and metaId is 20, after
// downloadOptions).
constexpr const char *kFileColumns =
    "SELECT f.id, f.title, f.path, f.url, f.format, f.videoQuality, f.updatedAt, f.percentDownloaded, "
    "f.status, f.error, f.duration, f.commandInfo, f.commandDownload, f.commnadFormatAndCut, "
    "f.metaTitle, f.metaThumbnail, f.metaArtists, f.workFolder, f.downloadOptions, "
    "f.metaExtractor, f.metaId FROM YdlFile f ";

// Column list for readFolderRow, read by position: id 0, name 1, imageUrl 2, type 3,
// parentFolderId 4, playlistUrl 5.
constexpr const char *kFolderColumns = "SELECT id, name, imageUrl, type, parentFolderId, playlistUrl FROM YdlFolder ";

// Artists are kept as one text, separated by the unit separator, which no name holds.
constexpr QChar kArtistSeparator(0x1f);

// An empty list joins to an empty text, which artistsFromText turns back into an empty list rather
// than a list holding one empty name.
QString artistsToText(const QStringList &artists)
{
    return artists.join(kArtistSeparator);
}

// Splitting an empty text would yield one empty name, so empty text is mapped to an empty list;
// "A\x1fB" gives {"A", "B"}.
QStringList artistsFromText(const QString &text)
{
    return text.isEmpty() ? QStringList() : text.split(kArtistSeparator);
}

// Loaders for fields read on first use. They hold the connection weakly: a record that
// outlives the store just reads as empty.
QString loadMetaData(SqliteConnection &connection, qint64 fileId)
{
    // Only the first row is read; a file without a metadata row gives an empty text.
    auto statement = connection.prepare("SELECT metaData FROM YdlFileMetaData WHERE fileId = ?");
    statement.bind(1, fileId);
    return statement.step() ? statement.text(0) : QString();
}

// The ids of one side of a relation, in the order they were linked.
QList<qint64> loadIds(SqliteConnection &connection, const char *sql, qint64 ownerId)
{
    // The caller's SQL fixes the order of the ids; this only binds the owner id as parameter 1 and
    // collects column 0 of every row.
    auto statement = connection.prepare(sql);
    statement.bind(1, ownerId);
    QList<qint64> ids;
    while (statement.step())
        ids.append(statement.integer(0));
    return ids;
}

// Reads a file's folder ids in position order, the order writeFileRelations numbered them from 1.
QList<qint64> loadParentFolders(SqliteConnection &connection, qint64 fileId)
{
    // Folders removed since the link was made are left out.
    return loadIds(connection,
                   "SELECT r.folderId FROM YdlFile_parentFolders r JOIN YdlFolder d ON d.id = r.folderId "
                   "WHERE r.fileId = ? ORDER BY r.position",
                   fileId);
}

// The join with YdlFile drops links to files that were removed, so the list only names stored
// files, in the folder's position order.
QList<qint64> loadFolderFiles(SqliteConnection &connection, qint64 folderId)
{
    return loadIds(connection,
                   "SELECT r.fileId FROM YdlFolder_files r JOIN YdlFile f ON f.id = r.fileId "
                   "WHERE r.folderId = ? ORDER BY r.position",
                   folderId);
}

// Wraps a plain loader function into the shared Loader that LazyField calls with a record id, so
// one loader object serves every record read by this store.
template <class T>
std::shared_ptr<const typename LazyField<T>::Loader>
makeLoader(const std::shared_ptr<SqliteConnection> &connection, T (*load)(SqliteConnection &, qint64))
{
    // Captured as weak so deferred fields in records do not keep the connection alive after the
    // store is gone.
    std::weak_ptr<SqliteConnection> weak = connection;
    return std::make_shared<const typename LazyField<T>::Loader>([weak, load](qint64 id) -> T {
        // Locked for each load; when the connection is gone the loader returns a
        // default-constructed T, such as an empty text or list.
        auto strong = weak.lock();
        return strong ? load(*strong, id) : T{};
    });
}

// Both orders sort by f.id; fileEntries pages by the same column with "f.id > ?" or "f.id < ?", so
// the two must agree.
const char *orderBy(SortOrder order)
{
    return order == SortOrder::ascending ? " ORDER BY f.id ASC" : " ORDER BY f.id DESC";
}
} // namespace

// The library lives in a subfolder named by directoryName() under the resource directory; an empty
// directory is refused instead of resolving to a path relative to the working directory.
std::unique_ptr<LibraryStore> LibraryStore::create(const QString &resourceDirectory)
{
    if (resourceDirectory.isEmpty())
        throw StoreError("The resource directory is not known yet");
    return open(resourceDirectory + QLatin1Char('/') + directoryName());
}

// mkpath also succeeds when the folder already exists, so only a failure to create it throws.
std::unique_ptr<LibraryStore> LibraryStore::open(const QString &directory)
{
    if (!QDir().mkpath(directory))
        throw StoreError("Cannot create the library folder " + directory.toStdString());
    auto connection = std::make_shared<SqliteConnection>(directory + QLatin1Char('/') + fileName());
    try {
        // WAL: a crash never loses a committed transaction and readers never block the writer.
        connection->exec("PRAGMA journal_mode = WAL");
        // With WAL, NORMAL skips the sync at each commit and syncs at checkpoints instead.
        connection->exec("PRAGMA synchronous = NORMAL");
        connection->exec("PRAGMA foreign_keys = ON");
        LibrarySchema::migrate(*connection);
    } catch (const StoreError &error) {
        // A message that already names the database path is rethrown as is; any other gets the
        // path added, keeping the SQLite error code, so the user always sees which file failed.
        const std::string text = error.what();
        if (text.find(connection->path().toStdString()) != std::string::npos)
            throw;
        throw StoreError("Cannot open the library database " + connection->path().toStdString() + ": " + text,
                         error.code());
    }
    // The constructor is private to the class, so make_unique cannot reach it; the unique_ptr is
    // built from a plain new instead.
    return std::unique_ptr<LibraryStore>(new LibraryStore(std::move(connection)));
}

// The connection is moved into m_connection first, because the member initialisers after it build
// the loaders from m_connection, not from the moved-from parameter.
LibraryStore::LibraryStore(std::shared_ptr<SqliteConnection> connection)
    : m_connection(std::move(connection)), m_metaDataLoader(makeLoader<QString>(m_connection, loadMetaData)),
      m_parentFoldersLoader(makeLoader<QList<qint64>>(m_connection, loadParentFolders)),
      m_folderFilesLoader(makeLoader<QList<qint64>>(m_connection, loadFolderFiles))
{
    // Registered so the change lists can travel through queued signal connections, which need the
    // types known to Qt's meta-type system.
    qRegisterMetaType<QList<FileChange>>();
    qRegisterMetaType<QList<FolderChange>>();
    // Baselines taken at open: the first timer tick compares against them, so only commits made by
    // others after this point are reported.
    m_dataVersion = dataVersion();
    m_seen = revision();
    m_lastFileId = lastFileId();
    m_otherProcessCheck.setInterval(otherProcessCheckIntervalMs);
    connect(&m_otherProcessCheck, &QTimer::timeout, this, &LibraryStore::checkOtherProcesses);
    m_otherProcessCheck.start();
}

qint64 LibraryStore::dataVersion()
{
    // data_version is kept per connection, so it must be read on m_connection itself to compare
    // with m_dataVersion.
    auto statement = m_connection->prepare("PRAGMA data_version");
    statement.step();
    return statement.integer(0);
}

LibraryStore::Revision LibraryStore::revision()
{
    // LibraryRevision holds one row of counters that each write of the library raises; no row
    // reads as a default Revision.
    auto statement = m_connection->prepare("SELECT files, membership, folders, settings FROM LibraryRevision");
    if (!statement.step())
        return {};
    return {statement.integer(0), statement.integer(1), statement.integer(2), statement.integer(3)};
}

// Used as the border between records that were already known and records another process added
// since the last check.
qint64 LibraryStore::lastFileId()
{
    // Exactly this form reads the last id alone; an empty library gives NULL, read as 0.
    auto statement = m_connection->prepare("SELECT max(id) FROM YdlFile");
    statement.step();
    return statement.integer(0);
}

void LibraryStore::checkOtherProcesses()
{
    // The number moves only when another connection has committed; our own writes leave it.
    try {
        // A failed query leaves m_dataVersion as it was, so the next tick tries the same
        // comparison again.
        const qint64 version = dataVersion();
        if (version == m_dataVersion)
            return;
        m_dataVersion = version;
        readChangesElsewhere();
    } catch (const StoreError &error) {
        qWarning() << "Cannot ask the library for changes of other processes:" << error.what();
    }
}

// Builds the list of changes another process made since m_seen and sends them as signals, or sends
// changedElsewhere when the changes are too many to list.
void LibraryStore::readChangesElsewhere()
{
    QList<FileChange> changes;
    Revision now;
    bool itemised = true;
    qint64 newestId = m_lastFileId;
    {
        // One read transaction so the counters, the last id and the changed rows all come from the
        // same snapshot.
        ReadTransaction read(*m_connection);
        now = revision();
        // std::max keeps the known last id if the newest records were removed elsewhere and
        // max(id) fell below it.
        newestId = std::max(m_lastFileId, lastFileId());
        // Removed records are remembered for the last 10,000 numbers, far more than itemised.
        itemised = now.files - m_seen.files <= maxItemisedChanges;
        if (itemised && now.files > m_seen.files) {
            // Without a change of membership, no status, format or folder link changed.
            const FileFields fields = now.membership != m_seen.membership
                                          ? FileChange::allFields
                                          : FileChange::allFields & ~FileChange::membershipFields;
            // The forced index keeps this scan on the revision column, so its cost follows the
            // number of changed rows rather than the size of the library.
            auto changed = m_connection->prepare("SELECT id FROM YdlFile INDEXED BY YdlFile_revision WHERE revision > ?");
            changed.bind(1, m_seen.files);
            while (changed.step()) {
                const qint64 id = changed.integer(0);
                // Compared with the last id known before this check: with m_lastFileId 100, rows
                // 101 and 102 are reported as added and row 57 as changed.
                if (id > m_lastFileId)
                    changes.append({id, ChangeKind::added, FileChange::allFields});
                else
                    changes.append({id, ChangeKind::changed, fields});
            }
            // Removals are read from their own log, since the rows are gone from YdlFile.
            auto removed = m_connection->prepare("SELECT fileId FROM YdlFileRemoval WHERE revision > ?");
            removed.bind(1, m_seen.files);
            while (removed.step())
                changes.append({removed.integer(0), ChangeKind::removed, FileChange::allFields});
        }
    }
    const bool foldersChangedElsewhere = now.folders != m_seen.folders;
    const bool settingsChangedElsewhere = now.settings != m_seen.settings;
    // The baselines move only after the transaction has ended, and even when nothing is itemised,
    // so the same changes are not reported again on the next tick.
    m_seen = now;
    m_lastFileId = newestId;
    // Settings are signalled on their own, apart from the file changes.
    if (settingsChangedElsewhere)
        Q_EMIT settingDownloadChanged();
    // A folder change or a list too long to itemise both need a full reload, so the per-file list
    // is dropped in favour of changedElsewhere.
    if (!itemised || foldersChangedElsewhere) {
        Q_EMIT changedElsewhere();
        return;
    }
    if (!changes.isEmpty())
        Q_EMIT filesChanged(changes);
}

LibraryStore::~LibraryStore() = default;

QString LibraryStore::databasePath() const
{
    return m_connection->path();
}

// ---- files ----

YdlFile LibraryStore::readFileRow(const SqliteStatement &row) const
{
    // Column indexes follow kFileColumns; the five summary columns are gathered into one stored
    // summary instead of being set one by one.
    YdlFile file;
    file.id = row.integer(0);
    file.title = row.text(1);
    file.path = row.text(2);
    file.url = row.text(3);
    file.format = row.text(4);
    file.videoQuality = row.text(5);
    file.updatedAt = row.text(6);
    file.percentDownloaded = row.real(7);
    file.status = row.integer(8);
    file.error = row.text(9);
    file.duration = row.integer(10);
    file.commandInfo = row.text(11);
    file.commandDownload = row.text(12);
    file.commnadFormatAndCut = row.text(13);
    file.setStoredSummary({row.text(14), row.text(15), artistsFromText(row.text(16)), row.text(19), row.text(20)});
    file.workFolder = row.text(17);
    file.setDownloadOptionsText(row.text(18));
    // Both relations stay deferred here and are read through the loaders on first use; getFile
    // replaces the folder list with a loaded one.
    file.metaDataField() = LazyField<QString>::deferred(m_metaDataLoader, file.id);
    file.parentFoldersField() = LazyField<QList<qint64>>::deferred(m_parentFoldersLoader, file.id);
    return file;
}

// Runs one statement and maps every row through readFileRow; bind may be empty when the SQL has no
// parameters.
QList<YdlFile> LibraryStore::queryFiles(const char *sql, const std::function<void(SqliteStatement &)> &bind)
{
    auto statement = m_connection->prepare(sql);
    if (bind)
        bind(statement);
    QList<YdlFile> files;
    while (statement.step())
        files.append(readFileRow(statement));
    return files;
}

std::optional<YdlFile> LibraryStore::getFile(qint64 id)
{
    ReadTransaction read(*m_connection);
    // The read transaction keeps the file row and its folder list from one snapshot, even if
    // another process writes between the two queries.
    auto statement = m_connection->prepare((std::string(kFileColumns) + "WHERE f.id = ?").c_str());
    statement.bind(1, id);
    if (!statement.step())
        return std::nullopt;
    // The metadata JSON stays lazy: a running download reads its record at every progress
    // step and never needs the JSON there.
    YdlFile file = readFileRow(statement);
    // Loaded now rather than deferred, while the read transaction is still open.
    file.parentFoldersField() = LazyField<QList<qint64>>::loaded(loadParentFolders(*m_connection, id));
    return file;
}

bool LibraryStore::fileExists(qint64 id)
{
    // A bare existence check that reads no columns.
    auto statement = m_connection->prepare("SELECT 1 FROM YdlFile WHERE id = ?");
    statement.bind(1, id);
    return statement.step();
}

// An id of 0 means a new record: it is inserted and then given the id SQLite assigned; any other
// id updates that row.
void LibraryStore::writeFile(YdlFile &file)
{
    const bool insert = file.id == 0;
    // Both texts share one numbering: ?14 is the id, used only by the UPDATE, so the INSERT skips
    // 14 and the same bind calls below serve both statements.
    SqliteStatement &statement = m_connection->cached(
        insert ? "INSERT INTO YdlFile (title, path, url, format, videoQuality, updatedAt, percentDownloaded, "
                 "status, error, duration, commandInfo, commandDownload, commnadFormatAndCut, workFolder, "
                 "downloadOptions, cleanUrl) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?15, "
                 "?16, ?17)"
               : "UPDATE YdlFile SET title = ?1, path = ?2, url = ?3, format = ?4, videoQuality = ?5, "
                 "updatedAt = ?6, percentDownloaded = ?7, status = ?8, error = ?9, duration = ?10, "
                 "commandInfo = ?11, commandDownload = ?12, commnadFormatAndCut = ?13, workFolder = ?15, "
                 "downloadOptions = ?16, cleanUrl = ?17 WHERE id = ?14");
    statement.bind(1, file.title).bind(2, file.path).bind(3, file.url).bind(4, file.format);
    statement.bind(5, file.videoQuality).bind(6, file.updatedAt).bind(7, file.percentDownloaded);
    statement.bind(8, file.status).bind(9, file.error).bind(10, file.duration).bind(11, file.commandInfo);
    statement.bind(12, file.commandDownload).bind(13, file.commnadFormatAndCut);
    // cleanUrl is stored from cleanedLink(url) on every write, so finishedCopies can find copies
    // of one link by an exact match.
    statement.bind(15, file.workFolder).bind(16, file.downloadOptionsText()).bind(17, cleanedLink(file.url));
    if (!insert)
        statement.bind(14, file.id);
    statement.run();
    if (insert)
        file.id = m_connection->lastInsertId();

    // The JSON and the summary columns taken from it are written only when the metadata was set
    // since the record was read, so progress updates leave the large value alone.
    if (file.metaDataField().isDirty()) {
        SqliteStatement &meta = m_connection->cached(
            "INSERT INTO YdlFileMetaData (fileId, metaData) VALUES (?1, ?2) "
            "ON CONFLICT(fileId) DO UPDATE SET metaData = excluded.metaData");
        // The upsert creates the metadata row the first time and overwrites it afterwards, keeping
        // one row per file.
        meta.bind(1, file.id).bind(2, file.metaData()).run();
        const MediaSummary &summary = file.summary();
        SqliteStatement &columns = m_connection->cached(
            "UPDATE YdlFile SET metaTitle = ?1, metaThumbnail = ?2, metaArtists = ?3, metaExtractor = ?5, "
            "metaId = ?6 WHERE id = ?4");
        columns.bind(1, summary.title).bind(2, summary.thumbnail).bind(3, artistsToText(summary.artists));
        columns.bind(4, file.id).bind(5, summary.extractor).bind(6, summary.mediaId).run();
    }
    // Runs after the insert, since the relation rows need the id it gives.
    writeFileRelations(file);
}

void LibraryStore::writeFileRelations(YdlFile &file)
{
    // An untouched folder list is left as stored; a dirty one is rewritten in full.
    if (!file.parentFoldersField().isDirty())
        return;
    m_connection->cached("DELETE FROM YdlFile_parentFolders WHERE fileId = ?").bind(1, file.id).run();
    SqliteStatement &insert =
        m_connection->cached("INSERT INTO YdlFile_parentFolders (fileId, position, folderId) VALUES (?, ?, ?)");
    // Positions restart at 1 for each write, so the stored order is the order of
    // file.parentFolders().
    qint64 position = 0;
    for (qint64 folderId : file.parentFolders()) {
        insert.reset();
        insert.bind(1, file.id).bind(2, ++position).bind(3, folderId).run();
    }
}

// Stops at the first folder id that has no row and throws with the given prefix, e.g. "Cannot add
// a file to folder 12: no such folder".
void LibraryStore::requireFolders(const QList<qint64> &folderIds, const std::string &refusal)
{
    auto folderExists = m_connection->prepare("SELECT 1 FROM YdlFolder WHERE id = ?");
    for (qint64 folderId : folderIds) {
        folderExists.reset();
        folderExists.bind(1, folderId);
        if (!folderExists.step())
            throw StoreError(refusal + std::to_string(folderId) + ": no such folder");
    }
}

// The signals are sent only after commit, so a listener that reads the store sees the new rows.
void LibraryStore::addFile(YdlFile &file, const QList<qint64> &folderIds)
{
    WriteTransaction transaction(*m_connection);
    const bool inserted = writeFileInFolders(file, folderIds);
    transaction.commit();
    tellFileAdded(file, inserted, folderIds);
}

// Checks every folder first, so a missing folder throws before anything is written and the
// caller's transaction rolls back with nothing changed.
bool LibraryStore::writeFileInFolders(YdlFile &file, const QList<qint64> &folderIds)
{
    requireFolders(folderIds, "Cannot add a file to folder ");
    // A record with an id must still exist; one removed elsewhere is refused instead of being
    // recreated by an update that changes no row.
    if (file.id != 0 && !fileExists(file.id))
        throw StoreError("Cannot add file " + std::to_string(file.id) + ": it was removed");
    const bool inserted = file.id == 0;
    // Adds the folders to the record's own list, which marks it dirty so writeFile rewrites the
    // relation rows.
    for (qint64 folderId : folderIds)
        file.addParentFolder(folderId);
    writeFile(file);
    // Appends at the end of each folder's list: positions 1 to 3 give 4, an empty folder gives 1
    // through coalesce. OR IGNORE skips a row the table refuses, so an existing link does not fail
    // the transaction.
    SqliteStatement &append = m_connection->cached(
        "INSERT OR IGNORE INTO YdlFolder_files (folderId, position, fileId) "
        "VALUES (?1, (SELECT coalesce(max(position), 0) + 1 FROM YdlFolder_files WHERE folderId = ?1), ?2)");
    for (qint64 folderId : folderIds) {
        append.reset();
        append.bind(1, folderId).bind(2, file.id).run();
    }
    return inserted;
}

// Marks the fields clean, since they now match the database, and then reports the record: added
// with all fields when new, otherwise only its folder list changed.
void LibraryStore::tellFileAdded(YdlFile &file, bool inserted, const QList<qint64> &folderIds)
{
    file.metaDataField().markClean();
    file.parentFoldersField().markClean();
    Q_EMIT filesChanged({FileChange{file.id, inserted ? ChangeKind::added : ChangeKind::changed,
                                    inserted ? FileChange::allFields : FileFields(FileField::parentFolders)}});
    // Each folder the record joined is reported as changed, because its list grew.
    if (!folderIds.isEmpty()) {
        QList<FolderChange> folders;
        for (qint64 folderId : folderIds)
            folders.append({folderId, ChangeKind::changed});
        Q_EMIT foldersChanged(folders);
    }
}

void LibraryStore::addFileToNewFolder(YdlFile &file, YdlFolder &folder)
{
    // Requires a new folder and an already stored record; both are written in one transaction.
    if (folder.id != 0)
        throw StoreError("Cannot make folder " + std::to_string(folder.id) + " again: it is stored");
    if (file.id == 0)
        throw StoreError("Cannot list a record that is not stored in a new folder");
    try {
        WriteTransaction transaction(*m_connection);
        writeFolder(folder);
        writeFileInFolders(file, {folder.id});
        transaction.commit();
    } catch (...) {
        // The insert gave the folder an id that the rollback discarded, so it is reset to 0 and a
        // retry inserts the folder again.
        folder.id = 0; // rolled back: the folder is still new
        throw;
    }
    folder.filesField().markClean();
    // One notification of the folder: added, with the record in it.
    Q_EMIT foldersChanged({FolderChange{folder.id, ChangeKind::added}});
    // Only the record's folder list is reported; an empty folder list avoids reporting the new
    // folder a second time as changed.
    tellFileAdded(file, false, {});
}

// All records go in one transaction; a record that already has an id throws, rolling back the
// whole batch.
void LibraryStore::addFiles(QList<YdlFile> &files, const QList<qint64> &folderIds)
{
    if (files.isEmpty())
        return;
    WriteTransaction transaction(*m_connection);
    requireFolders(folderIds, "Cannot add files to folder ");
    SqliteStatement &append = m_connection->cached(
        "INSERT OR IGNORE INTO YdlFolder_files (folderId, position, fileId) "
        "VALUES (?1, (SELECT coalesce(max(position), 0) + 1 FROM YdlFolder_files WHERE folderId = ?1), ?2)");
    QList<FileChange> changes;
    for (YdlFile &file : files) {
        // The throw comes before any write of this record, but the earlier records of the batch
        // are undone by the rollback too.
        if (file.id != 0)
            throw StoreError("Cannot add file " + std::to_string(file.id) + " again");
        for (qint64 folderId : folderIds)
            file.addParentFolder(folderId);
        writeFile(file);
        for (qint64 folderId : folderIds) {
            append.reset();
            append.bind(1, folderId).bind(2, file.id).run();
        }
        changes.append(FileChange{file.id, ChangeKind::added, FileChange::allFields});
    }
    transaction.commit();
    // Marking clean waits until after commit, so after a throw the records keep their dirty state
    // and can be written again.
    for (YdlFile &file : files) {
        file.metaDataField().markClean();
        file.parentFoldersField().markClean();
    }
    Q_EMIT filesChanged(changes);
    if (!folderIds.isEmpty()) {
        QList<FolderChange> folders;
        for (qint64 folderId : folderIds)
            folders.append({folderId, ChangeKind::changed});
        Q_EMIT foldersChanged(folders);
    }
}

// Finds stored, finished downloads of the same media, by extractor and media id, by cleaned link,
// or by both, leaving out exceptId. Without either key nothing is searched.
QList<YdlFile> LibraryStore::finishedCopies(const QString &extractor, const QString &mediaId,
                                            const QString &cleanUrl, qint64 exceptId)
{
    if (mediaId.isEmpty() && cleanUrl.isEmpty())
        return {};
    // One indexed look-up per key; the two lists are merged newest first.
    QList<std::pair<std::string, QStringList>> lookups;
    if (!mediaId.isEmpty())
        lookups.append({"f.metaId = ?2 AND f.metaExtractor = ?3", {mediaId, extractor}});
    if (!cleanUrl.isEmpty())
        lookups.append({"f.cleanUrl = ?2", {cleanUrl}});
    ReadTransaction read(*m_connection);
    QList<YdlFile> copies;
    QSet<qint64> seen;
    // Each query binds ?1 to the successful status and ?4 to exceptId, and its own values from ?2
    // on: media id to ?2 and extractor to ?3, or the link to ?2.
    for (const auto &[condition, values] : lookups) {
        const std::string sql = std::string(kFileColumns) + "WHERE " + condition +
                                " AND f.status = ?1 AND f.path != '' AND f.id != ?4 ORDER BY f.id DESC";
        const QList<YdlFile> found = queryFiles(sql.c_str(), [&](SqliteStatement &statement) {
            statement.bind(1, valueOf(DownloadStatus::successful)).bind(4, exceptId);
            for (int index = 0; index < values.size(); ++index)
                statement.bind(2 + index, values.at(index));
        });
        // A record found by both keys is kept once, from the first lookup.
        for (const YdlFile &file : found)
            if (!seen.contains(file.id)) {
                seen.insert(file.id);
                copies.append(file);
            }
    }
    // Sorting again merges the two lists: ids 9, 5 by media id and 7, 5 by link give 9, 5, 7, and
    // after sorting 9, 7, 5.
    std::sort(copies.begin(), copies.end(), [](const YdlFile &a, const YdlFile &b) { return a.id > b.id; });
    return copies;
}

bool LibraryStore::updateFile(YdlFile &file)
{
    // A record never stored is added with no folders.
    if (file.id == 0) {
        addFile(file, {});
        return true;
    }
    WriteTransaction transaction(*m_connection);
    // false tells the caller the record was removed; nothing is written and no signal is sent.
    if (!fileExists(file.id))
        return false;
    const FileFields changed = differences(file.id, file);
    // With no field different the write and the signal are skipped, and the transaction ends
    // without commit.
    if (!changed)
        return true;
    writeFile(file);
    transaction.commit();
    file.metaDataField().markClean();
    file.parentFoldersField().markClean();
    // The signal names only the fields that differ, so listeners can skip work for the rest.
    Q_EMIT filesChanged({FileChange{file.id, ChangeKind::changed, changed}});
    return true;
}

FileFields LibraryStore::differences(qint64 id, YdlFile &next)
{
    auto statement = m_connection->prepare((std::string(kFileColumns) + "WHERE f.id = ?").c_str());
    statement.bind(1, id);
    // A missing row counts as every field changed.
    if (!statement.step())
        return FileChange::allFields;
    const YdlFile stored = readFileRow(statement);
    FileFields fields;
    const auto compare = [&fields](bool differs, FileField field) {
        if (differs)
            fields |= field;
    };
    compare(stored.title != next.title, FileField::title);
    compare(stored.duration != next.duration, FileField::duration);
    compare(stored.path != next.path, FileField::path);
    compare(stored.url != next.url, FileField::url);
    compare(stored.format != next.format, FileField::format);
    compare(stored.videoQuality != next.videoQuality, FileField::videoQuality);
    compare(stored.updatedAt != next.updatedAt, FileField::updatedAt);
    // Compared exactly as stored reals, so any change in progress counts.
    compare(stored.percentDownloaded != next.percentDownloaded, FileField::percentDownloaded);
    compare(stored.status != next.status, FileField::status);
    compare(stored.error != next.error, FileField::error);
    compare(stored.commandInfo != next.commandInfo || stored.commandDownload != next.commandDownload ||
                stored.commnadFormatAndCut != next.commnadFormatAndCut,
            FileField::commands);
    compare(stored.workFolder != next.workFolder, FileField::workFolder);
    compare(stored.downloadOptionsText() != next.downloadOptionsText(), FileField::downloadOptions);
    // The metadata JSON can be large: a set value counts as a change without comparing.
    compare(next.metaDataField().isDirty(), FileField::metaData);
    // A dirty folder list counts only when it differs from the stored one, so setting the same
    // folders again reports no change.
    compare(next.parentFoldersField().isDirty() && loadParentFolders(*m_connection, id) != next.parentFolders(),
            FileField::parentFolders);
    return fields;
}

// Deletes the given records with their links and returns the ids that existed; listing collects
// every folder whose list named one of them.
QList<qint64> LibraryStore::removeFileRows(const QList<qint64> &ids, QSet<qint64> &listing)
{
    // In slices, well below SQLite's limit on bound parameters; the folders' lists have no
    // index by file, so each slice reads them once instead of once per record.
    constexpr qsizetype slice = 500;
    QList<qint64> removed;
    // Example: 1,200 ids run as slices of 500, 500 and 200, each with its own placeholder list.
    for (qsizetype start = 0; start < ids.size(); start += slice) {
        const qsizetype count = std::min(slice, ids.size() - start);
        std::string placeholders;
        for (qsizetype i = 0; i < count; ++i)
            placeholders += i == 0 ? "?" : ", ?";
        const auto run = [&](const std::string &sql, const std::function<void(SqliteStatement &)> &row) {
            auto statement = m_connection->prepare((sql + " IN (" + placeholders + ")").c_str());
            for (qsizetype i = 0; i < count; ++i)
                statement.bind(int(i + 1), ids.at(start + i));
            if (row)
                while (statement.step())
                    row(statement);
            else
                statement.run();
        };
        // The reads run before the deletes in each slice, since the deletes remove the rows they
        // look at.
        run("SELECT id FROM YdlFile WHERE id", [&removed](SqliteStatement &row) { removed.append(row.integer(0)); });
        run("SELECT DISTINCT folderId FROM YdlFolder_files WHERE fileId",
            [&listing](SqliteStatement &row) { listing.insert(row.integer(0)); });
        run("DELETE FROM YdlFile WHERE id", {});
        run("DELETE FROM YdlFile_parentFolders WHERE fileId", {});
        run("DELETE FROM YdlFolder_files WHERE fileId", {});
    }
    return removed;
}

void LibraryStore::deleteFile(qint64 id)
{
    deleteFiles({id});
}

// Deletes records and, when folderId is given, that folder too, in one transaction; the signals
// report only what was really removed.
void LibraryStore::deleteFiles(const QList<qint64> &ids, std::optional<qint64> folderId)
{
    WriteTransaction transaction(*m_connection);
    QSet<qint64> listing;
    const QList<qint64> removed = removeFileRows(ids, listing);
    bool folderRemoved = false;
    if (folderId) {
        auto removeFolder = m_connection->prepare("DELETE FROM YdlFolder WHERE id = ?");
        removeFolder.bind(1, *folderId).run();
        // changes() counts the rows of the DELETE just run, so it tells whether the folder
        // existed.
        folderRemoved = m_connection->changes() > 0;
        auto removeItsList = m_connection->prepare("DELETE FROM YdlFolder_files WHERE folderId = ?");
        removeItsList.bind(1, *folderId).run();
    }
    // Nothing existed, so there is nothing to report; the transaction ends without commit.
    if (removed.isEmpty() && !folderRemoved)
        return;
    transaction.commit();
    if (!removed.isEmpty()) {
        QList<FileChange> files;
        files.reserve(removed.size());
        for (qint64 id : removed)
            files.append(FileChange{id, ChangeKind::removed, FileChange::allFields});
        Q_EMIT filesChanged(files);
    }
    // Sorted so the folder signals come in a fixed order; a QSet has none.
    QList<qint64> changed(listing.cbegin(), listing.cend());
    std::sort(changed.begin(), changed.end());
    QList<FolderChange> folders;
    for (qint64 listed : changed)
        if (!folderRemoved || listed != *folderId)
            folders.append({listed, ChangeKind::changed});
    if (folderRemoved)
        folders.append({*folderId, ChangeKind::removed});
    if (!folders.isEmpty())
        Q_EMIT foldersChanged(folders);
}

QList<YdlFile> LibraryStore::getAllFiles(SortOrder order)
{
    return queryFiles((std::string(kFileColumns) + orderBy(order)).c_str(), {});
}

// An empty list of statuses matches nothing and returns before building an empty IN list.
QList<YdlFile> LibraryStore::filesWithStatusIn(const QList<qint64> &statuses, SortOrder order)
{
    if (statuses.isEmpty())
        return {};
    std::string placeholders;
    for (qsizetype i = 0; i < statuses.size(); ++i)
        placeholders += i == 0 ? "?" : ", ?";
    return queryFiles(
        (std::string(kFileColumns) + "WHERE f.status IN (" + placeholders + ")" + orderBy(order)).c_str(),
        [&statuses](SqliteStatement &statement) {
            for (qsizetype i = 0; i < statuses.size(); ++i)
                statement.bind(int(i + 1), statuses.at(i));
        });
}

QList<YdlFile> LibraryStore::filesWithPath(const QString &path)
{
    // Empty paths are never looked up, since unfinished records can share an empty path.
    if (path.isEmpty())
        return {};
    return queryFiles((std::string(kFileColumns) + "WHERE f.path = ?" + orderBy(SortOrder::ascending)).c_str(),
                      [&path](SqliteStatement &statement) { statement.bind(1, path); });
}

// Returns those of the given paths that some record uses; the read transaction covers all slices,
// so they see one snapshot.
QSet<QString> LibraryStore::pathsInUse(const QStringList &paths)
{
    constexpr qsizetype slice = 500;
    QSet<QString> used;
    ReadTransaction read(*m_connection);
    for (qsizetype start = 0; start < paths.size(); start += slice) {
        const qsizetype count = std::min(slice, paths.size() - start);
        std::string placeholders;
        for (qsizetype i = 0; i < count; ++i)
            placeholders += i == 0 ? "?" : ", ?";
        auto statement =
            m_connection->prepare(("SELECT DISTINCT path FROM YdlFile WHERE path IN (" + placeholders + ")").c_str());
        for (qsizetype i = 0; i < count; ++i)
            statement.bind(int(i + 1), paths.at(start + i));
        while (statement.step())
            used.insert(statement.text(0));
    }
    return used;
}

// Builds one query from the options set in query; a formats list that is given but empty matches
// nothing.
QList<FileListEntry> LibraryStore::fileEntries(const FileListQuery &query)
{
    if (query.formats && query.formats->isEmpty())
        return {};
    // The title as YdlFile::shownTitle() gives it.
    std::string sql = query.withTitles ? "SELECT f.id, COALESCE(NULLIF(f.metaTitle, ''), f.title) FROM YdlFile f "
                                       : "SELECT f.id FROM YdlFile f ";
    std::string where;
    const auto condition = [&where](const std::string &text) { where += (where.empty() ? "WHERE " : " AND ") + text; };
    // A folder query reads through the folder's list, so its rows follow the folder's positions
    // instead of the ids.
    if (query.folderId)
        sql += "JOIN YdlFolder_files r ON r.fileId = f.id ";
    if (query.folderId)
        condition("r.folderId = ?");
    if (query.status)
        condition("f.status = ?");
    if (query.formats) {
        std::string placeholders;
        for (qsizetype i = 0; i < query.formats->size(); ++i)
            placeholders += i == 0 ? "?" : ", ?";
        condition("f.format IN (" + placeholders + ")");
    }
    // A next page starts where the last one ended, through the list's own index: its cost
    // does not grow with the pages before it.
    if (query.after && query.folderId)
        condition("r.position > (SELECT position FROM YdlFolder_files WHERE folderId = ? AND fileId = ?)");
    else if (query.after)
        condition(query.order == SortOrder::ascending ? "f.id > ?" : "f.id < ?");
    sql += where + (query.folderId ? " ORDER BY r.position" : orderBy(query.order));
    if (query.limit)
        sql += " LIMIT ?";

    ReadTransaction read(*m_connection);
    auto statement = m_connection->prepare(sql.c_str());
    // Parameters are bound in the order their conditions were added above: folder, status,
    // formats, then the folder and after of the paging, then the limit. A change of either order
    // must be made in both.
    int index = 0;
    if (query.folderId)
        statement.bind(++index, *query.folderId);
    if (query.status)
        statement.bind(++index, *query.status);
    if (query.formats)
        for (const QString &format : *query.formats)
            statement.bind(++index, format);
    if (query.after && query.folderId)
        statement.bind(++index, *query.folderId);
    if (query.after)
        statement.bind(++index, *query.after);
    if (query.limit)
        statement.bind(++index, qint64(*query.limit));
    QList<FileListEntry> entries;
    while (statement.step())
        entries.append({statement.integer(0), query.withTitles ? statement.text(1) : QString()});
    return entries;
}

// Returns the stored records in the order of ids; an id with no record is left out and a repeated
// id gives its record again.
QList<YdlFile> LibraryStore::getFiles(const QList<qint64> &ids)
{
    // In slices, well below SQLite's limit on bound parameters.
    constexpr qsizetype slice = 500;
    QHash<qint64, YdlFile> found;
    found.reserve(ids.size());
    ReadTransaction read(*m_connection);
    for (qsizetype start = 0; start < ids.size(); start += slice) {
        const qsizetype count = std::min(slice, ids.size() - start);
        std::string placeholders;
        for (qsizetype i = 0; i < count; ++i)
            placeholders += i == 0 ? "?" : ", ?";
        auto statement = m_connection->prepare((std::string(kFileColumns) + "WHERE f.id IN (" + placeholders + ")").c_str());
        for (qsizetype i = 0; i < count; ++i)
            statement.bind(int(i + 1), ids.at(start + i));
        while (statement.step()) {
            YdlFile file = readFileRow(statement);
            found.insert(file.id, std::move(file));
        }
    }
    // The hash puts the rows, which come in table order, back into the order the caller asked for.
    QList<YdlFile> files;
    files.reserve(found.size());
    for (qint64 id : ids)
        if (auto it = found.constFind(id); it != found.constEnd())
            files.append(it.value());
    return files;
}

// ---- folders ----

YdlFolder LibraryStore::readFolderRow(const SqliteStatement &row) const
{
    // The columns passed to the constructor are imageUrl, name, type and id, in this order.
    YdlFolder folder(row.text(2), row.text(1), row.integer(3), row.integer(0));
    folder.parentFolderId = row.integer(4);
    folder.playlistUrl = row.text(5);
    // The folder's file list is read through the loader on first use.
    folder.filesField() = LazyField<QList<qint64>>::deferred(m_folderFilesLoader, folder.id);
    return folder;
}

// The parameter, when given, binds to ?1 of the SQL.
QList<YdlFolder> LibraryStore::queryFolders(const char *sql, std::optional<qint64> parameter)
{
    auto statement = m_connection->prepare(sql);
    if (parameter)
        statement.bind(1, *parameter);
    QList<YdlFolder> folders;
    while (statement.step())
        folders.append(readFolderRow(statement));
    return folders;
}

// Inserts a folder with id 0 or updates by id; false means an update found no row, so nothing was
// written.
bool LibraryStore::writeFolder(YdlFolder &folder)
{
    const bool insert = folder.id == 0;
    // ?5 is the id, used only by the UPDATE, so both statements share one numbering of parameters.
    auto statement = m_connection->prepare(
        insert ? "INSERT INTO YdlFolder (name, imageUrl, type, parentFolderId, playlistUrl) VALUES (?1, ?2, ?3, ?4, ?6)"
               : "UPDATE YdlFolder SET name = ?1, imageUrl = ?2, type = ?3, parentFolderId = ?4, playlistUrl = ?6 "
                 "WHERE id = ?5");
    statement.bind(1, folder.name).bind(2, folder.imageUrl).bind(3, folder.type).bind(4, folder.parentFolderId);
    statement.bind(6, folder.playlistUrl);
    if (!insert)
        statement.bind(5, folder.id);
    statement.run();
    if (insert)
        folder.id = m_connection->lastInsertId();
    else if (m_connection->changes() == 0)
        return false;

    // A dirty file list replaces the stored one in full, numbered from 1 in the list's order.
    if (folder.filesField().isDirty()) {
        auto clear = m_connection->prepare("DELETE FROM YdlFolder_files WHERE folderId = ?");
        clear.bind(1, folder.id).run();
        auto link =
            m_connection->prepare("INSERT INTO YdlFolder_files (folderId, position, fileId) VALUES (?, ?, ?)");
        qint64 position = 0;
        for (qint64 fileId : folder.files()) {
            link.reset();
            link.bind(1, folder.id).bind(2, ++position).bind(3, fileId).run();
        }
    }
    return true;
}

// The id is checked before writing, since the insert sets it: a new folder is reported as added,
// an existing one as changed.
bool LibraryStore::addFolder(YdlFolder &folder)
{
    WriteTransaction transaction(*m_connection);
    const bool inserted = folder.id == 0;
    if (!writeFolder(folder))
        return false;
    transaction.commit();
    folder.filesField().markClean();
    Q_EMIT foldersChanged({FolderChange{folder.id, inserted ? ChangeKind::added : ChangeKind::changed}});
    return true;
}

std::optional<YdlFolder> LibraryStore::getFolderById(qint64 id)
{
    // Returns the first row of the query, or nothing when the id has no folder.
    auto folders = queryFolders((std::string(kFolderColumns) + "WHERE id = ?").c_str(), id);
    if (folders.isEmpty())
        return std::nullopt;
    return folders.first();
}

QList<YdlFolder> LibraryStore::getAllFolders()
{
    return queryFolders((std::string(kFolderColumns) + "ORDER BY id").c_str(), std::nullopt);
}

QList<YdlFolder> LibraryStore::foldersWithParent(qint64 parentFolderId)
{
    return queryFolders((std::string(kFolderColumns) + "WHERE parentFolderId = ? ORDER BY id").c_str(),
                        parentFolderId);
}

// Finds the playlist folder whose link matches the given one once both are cleaned; an empty
// cleaned link matches nothing.
std::optional<YdlFolder> LibraryStore::folderOfPlaylist(const QString &link)
{
    const QString wanted = cleanedLink(link);
    if (wanted.isEmpty())
        return std::nullopt;
    // A handful of playlist folders: compared here, as cleanedLink compares links.
    for (const YdlFolder &folder : foldersWithParent(RootFolderId::playlist))
        if (!folder.playlistUrl.isEmpty() && cleanedLink(folder.playlistUrl) == wanted)
            return folder;
    return std::nullopt;
}

void LibraryStore::deleteFolder(qint64 id)
{
    WriteTransaction transaction(*m_connection);
    auto removeRecord = m_connection->prepare("DELETE FROM YdlFolder WHERE id = ?");
    removeRecord.bind(1, id).run();
    // A missing folder ends without commit and without a signal.
    if (m_connection->changes() == 0)
        return;
    // The folder's own list goes with it; the files' lists drop it when read.
    auto removeLinks = m_connection->prepare("DELETE FROM YdlFolder_files WHERE folderId = ?");
    removeLinks.bind(1, id).run();
    transaction.commit();
    Q_EMIT foldersChanged({FolderChange{id, ChangeKind::removed}});
}

qint64 LibraryStore::numberOfItemsInFolder(qint64 id)
{
    // Counts only links to stored records: the join drops links to records that were removed.
    auto statement = m_connection->prepare("SELECT count(*) FROM YdlFolder_files r "
                                           "JOIN YdlFile f ON f.id = r.fileId WHERE r.folderId = ?");
    statement.bind(1, id);
    statement.step();
    return statement.integer(0);
}

QList<YdlFile> LibraryStore::getAllFileInParentFolder(qint64 id)
{
    // Records come in the folder's position order, the same order as folder.files().
    return queryFiles((std::string(kFileColumns) +
                       "JOIN YdlFolder_files r ON r.fileId = f.id WHERE r.folderId = ? ORDER BY r.position")
                          .c_str(),
                      [id](SqliteStatement &statement) { statement.bind(1, id); });
}

// ---- download options ----

std::optional<SettingDownload> LibraryStore::getSettingDownload(qint64 id)
{
    // startTime, endTime, vFormat, aFormat and isDownloadYdl are read as optional values, so a
    // NULL column stays empty instead of becoming "" or false.
    auto statement = m_connection->prepare(
        "SELECT id, startTime, endTime, useStartTime, useEndTime, dlVideo, dlAudio, dlThumbnail, dlSubtitles, "
        "vSize, aBitrate, vFormat, aFormat, sponsorBlock, isDownloadYdl FROM SettingDownload WHERE id = ?");
    statement.bind(1, id);
    if (!statement.step())
        return std::nullopt;
    SettingDownload setting;
    setting.id = statement.integer(0);
    setting.startTime = statement.optionalText(1);
    setting.endTime = statement.optionalText(2);
    setting.useStartTime = statement.boolean(3);
    setting.useEndTime = statement.boolean(4);
    setting.dlVideo = statement.boolean(5);
    setting.dlAudio = statement.boolean(6);
    setting.dlThumbnail = statement.boolean(7);
    setting.dlSubtitles = statement.boolean(8);
    setting.vSize = statement.text(9);
    setting.aBitrate = statement.text(10);
    setting.vFormat = statement.optionalText(11);
    setting.aFormat = statement.optionalText(12);
    setting.sponsorBlock = statement.boolean(13);
    setting.isDownloadYdl = statement.optionalBoolean(14);
    return setting;
}

// INSERT OR REPLACE writes a new row or replaces the row its id clashes with, so one call both
// creates and updates an option set.
void LibraryStore::putSettingDownload(const SettingDownload &setting)
{
    WriteTransaction transaction(*m_connection);
    auto statement = m_connection->prepare(
        "INSERT OR REPLACE INTO SettingDownload (id, startTime, endTime, useStartTime, useEndTime, dlVideo, "
        "dlAudio, dlThumbnail, dlSubtitles, vSize, aBitrate, vFormat, aFormat, sponsorBlock, isDownloadYdl) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)");
    statement.bind(1, setting.id).bind(2, setting.startTime).bind(3, setting.endTime);
    statement.bind(4, setting.useStartTime).bind(5, setting.useEndTime).bind(6, setting.dlVideo);
    statement.bind(7, setting.dlAudio).bind(8, setting.dlThumbnail).bind(9, setting.dlSubtitles);
    statement.bind(10, setting.vSize).bind(11, setting.aBitrate).bind(12, setting.vFormat);
    statement.bind(13, setting.aFormat).bind(14, setting.sponsorBlock).bind(15, setting.isDownloadYdl);
    statement.run();
    transaction.commit();
    // Sent after commit, the same signal readChangesElsewhere sends when another process changes
    // the settings.
    Q_EMIT settingDownloadChanged();
}
