// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/FileChange.h"
#include "data/FolderChange.h"
#include "data/SettingDownload.h"
#include "data/YdlFile.h"
#include "data/YdlFolder.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

class SqliteConnection;

enum class SortOrder { ascending, descending };

// Which files a list shows. Lists learn their rows' ids first and read whole records only
// for the rows they draw.
struct FileListQuery
{
    std::optional<qint64> status;       // only files with this status
    std::optional<QStringList> formats; // only files with one of these formats
    std::optional<qint64> folderId;     // only the files the folder lists, in the folder's order
    SortOrder order = SortOrder::ascending; // by id; a folder's own order is kept as it is
    bool withTitles = false;                // the records' shown titles too, for searching
    std::optional<int> limit;               // only the first ones
    std::optional<qint64> after;            // only those after this file in the list's order (a next page)
};

struct FileListEntry
{
    qint64 id = 0;
    QString title; // the shown title (YdlFile::shownTitle); empty unless asked for
};

// The library: file and folder records and the last used download options, in a SQLite
// database of its own directory inside the resource directory. Every operation runs in one
// transaction; after each commit the store says which records it added, changed or removed
// (and for a changed file, which fields). Another process writing to the same database is
// noticed within about a second: the records it changed, added or removed are told the same
// way, read by their change numbers (filesChanged), and so are new download options
// (settingDownloadChanged); changes of folders, or more than can be
// itemised, say changedElsewhere, after which readers re-read what they show. (Its own
// changes since its last look may be told again then: readers take a change twice alike.) Records handed
// out are snapshots; lists leave each file's metadata JSON and relations unread until they
// are used.
class LibraryStore final : public QObject
{
    Q_OBJECT
public:
    static QString directoryName() { return QStringLiteral("lumora_library"); }
    static QString fileName() { return QStringLiteral("library.db"); }

    static constexpr int otherProcessCheckIntervalMs = 1000;
    // More records changed elsewhere than this since the last look: changedElsewhere instead.
    static constexpr int maxItemisedChanges = 1000;

    // Opens the store in its own folder inside the resource directory, creating it when missing.
    static std::unique_ptr<LibraryStore> create(const QString &resourceDirectory);
    // Opens (or creates) the store in `directory`. Throws StoreError naming the file when
    // it cannot be opened; a damaged file is never replaced.
    static std::unique_ptr<LibraryStore> open(const QString &directory);
    ~LibraryStore() override;

    QString databasePath() const;

    // Files.
    std::optional<YdlFile> getFile(qint64 id);
    // Links the file to the folders (which must exist), inserts or saves it, and appends it
    // to each folder's files.
    void addFile(YdlFile &file, const QList<qint64> &folderIds);
    // addFile for many new files at once, in the order given, in one transaction told in one
    // notification: a batch of a thousand links is stored in one go.
    void addFiles(QList<YdlFile> &files, const QList<qint64> &folderIds);
    // Successful records of the same media, newest first, without `exceptId`: those whose
    // metadata names this extractor and media id (when `mediaId` is not empty) and those whose
    // link cleans to `cleanUrl` (when not empty). Read from the database now, so a record
    // another process wrote a moment ago counts.
    QList<YdlFile> finishedCopies(const QString &extractor, const QString &mediaId, const QString &cleanUrl,
                                  qint64 exceptId = 0);
    // Saves a stored file; a file removed meanwhile is not brought back (returns false). A
    // save that changes nothing writes nothing and signals nothing.
    bool updateFile(YdlFile &file);
    // Removes the record and its entries in every folder; files on disk are not touched.
    void deleteFile(qint64 id);
    // Removes these records as deleteFile does, and the folder `folderId` when given (its own
    // list with it), all in one transaction told in one notification of each kind.
    void deleteFiles(const QList<qint64> &ids, std::optional<qint64> folderId = std::nullopt);
    QList<YdlFile> getAllFiles(SortOrder order = SortOrder::ascending);
    QList<YdlFile> filesWithStatusIn(const QList<qint64> &statuses, SortOrder order = SortOrder::ascending);
    // Records whose finished file is at `path`.
    QList<YdlFile> filesWithPath(const QString &path);
    // Those of `paths` that a record's finished file is at.
    QSet<QString> pathsInUse(const QStringList &paths);
    QList<FileListEntry> fileEntries(const FileListQuery &query);
    // The records with these ids, in the order given; ids no longer stored are left out.
    QList<YdlFile> getFiles(const QList<qint64> &ids);

    // Folders.
    // Inserts a new folder (assigning its id) or saves a stored one; false when it was removed.
    bool addFolder(YdlFolder &folder);
    // Inserts the new folder and lists the stored record in it, in one transaction: on a
    // failure neither is written.
    void addFileToNewFolder(YdlFile &file, YdlFolder &folder);
    std::optional<YdlFolder> getFolderById(qint64 id);
    QList<YdlFolder> getAllFolders();
    // Folders whose parent is `parentFolderId` (0 = folders without parent), in id order.
    QList<YdlFolder> foldersWithParent(qint64 parentFolderId);
    // The first folder under the Playlist root that remembers this playlist link (compared
    // cleaned, as cleanedLink does), read now.
    std::optional<YdlFolder> folderOfPlaylist(const QString &link);
    // Removes the folder record only; its files and sub-folders stay.
    void deleteFolder(qint64 id);
    qint64 numberOfItemsInFolder(qint64 id);
    QList<YdlFile> getAllFileInParentFolder(qint64 id);

    // Download options (the record's id is the application's).
    std::optional<SettingDownload> getSettingDownload(qint64 id = 1);
    void putSettingDownload(const SettingDownload &setting);

    // Looks now for writes of other processes (a timer does it every second) and tells them.
    void checkOtherProcesses();

Q_SIGNALS:
    void filesChanged(const QList<FileChange> &changes);
    void foldersChanged(const QList<FolderChange> &changes);
    void settingDownloadChanged();
    // Another process changed folders, or more records than are itemised: re-read.
    void changedElsewhere();

private:
    explicit LibraryStore(std::shared_ptr<SqliteConnection> connection);

    // addFile's writes, inside the caller's transaction; true when the record is new.
    bool writeFileInFolders(YdlFile &file, const QList<qint64> &folderIds);
    // Tells the record written, and `folderIds` as changed.
    void tellFileAdded(YdlFile &file, bool inserted, const QList<qint64> &folderIds);
    QList<YdlFile> queryFiles(const char *sql, const std::function<void(class SqliteStatement &)> &bind);
    YdlFile readFileRow(const class SqliteStatement &row) const;
    YdlFolder readFolderRow(const class SqliteStatement &row) const;
    QList<YdlFolder> queryFolders(const char *sql, std::optional<qint64> parameter);
    void writeFile(YdlFile &file);
    void writeFileRelations(YdlFile &file);
    bool writeFolder(YdlFolder &folder);
    bool fileExists(qint64 id);
    // Throws `refusal` with the id of the first of `folderIds` that is not stored.
    void requireFolders(const QList<qint64> &folderIds, const std::string &refusal);
    // Inside a write transaction: removes the stored ones of `ids` with their entries in every
    // folder; returns them, and adds the folders that listed them to `listing`.
    QList<qint64> removeFileRows(const QList<qint64> &ids, QSet<qint64> &listing);
    FileFields differences(qint64 id, YdlFile &next);
    qint64 dataVersion();
    // The change numbers of the library (LibraryRevision).
    struct Revision
    {
        qint64 files = 0, membership = 0, folders = 0, settings = 0;
    };
    Revision revision();
    qint64 lastFileId();
    void readChangesElsewhere();

    std::shared_ptr<SqliteConnection> m_connection;
    std::shared_ptr<const LazyField<QString>::Loader> m_metaDataLoader;
    std::shared_ptr<const LazyField<QList<qint64>>::Loader> m_parentFoldersLoader;
    std::shared_ptr<const LazyField<QList<qint64>>::Loader> m_folderFilesLoader;
    QTimer m_otherProcessCheck;
    qint64 m_dataVersion = 0;
    Revision m_seen;        // as far as this store has told changes
    qint64 m_lastFileId = 0; // the newest record seen: a higher id was added since
};
