// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/YdlFile.h"
#include "data/YdlFolder.h"
#include "shell/FailureClassifier.h"
#include "widgets/FolderListRoles.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QTimer>
#include <functional>
#include <optional>

class LibraryStore;

// The rows of a folder list: download records (by id, in the order given) followed by
// sub-folders. Only ids are held for every row; whole records are read from the store in
// pages for the rows that are drawn and kept in a bounded cache, so a list of a hundred
// thousand records opens at once and stays small. Changes arrive in place: a changed record
// repaints its row, a new list of ids inserts and removes only what came and went.
class FolderListModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit FolderListModel(LibraryStore &store, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(FolderListModel)

    // The rows: these files, then these folders. Rows that stay keep their place (and the
    // view its scroll position and selection); only what came or went is inserted or removed.
    void setEntries(const QList<qint64> &fileIds, const QList<YdlFolder> &folders);
    // More files, listed after those already there (a next page of the same list).
    void appendFiles(const QList<qint64> &fileIds);
    // The stored record changed: it is read again and its row repainted. Nothing when the
    // record is not listed.
    void refreshFile(qint64 id);
    // Forgets every record read so far; rows are read again as they are drawn.
    void refreshAll();
    // Finished files may have been deleted or brought back on disk: looks again for those read.
    void recheckFiles();
    // The live percentage of a running download, between the stored steps.
    void setProgress(qint64 id, double percent);
    // The record the player plays (0: none) and whether it plays now.
    void setPlaying(qint64 fileId, bool animated);
    // Tells whether another program runs a download; asked once each time a record is read.
    void setOwnedElsewhere(std::function<bool(qint64 id)> predicate);
    // What decides the action a failed download's row offers (cookies set and given for its
    // link, yt-dlp the newest).
    using FailureContextOf = std::function<FailureClassifier::Context(const QString &link)>;
    void setFailureContext(FailureContextOf context) { m_failureContext = std::move(context); }
    // The context changed (a tool installed, a check done): the failed rows say so again.
    void refreshFailureActions();
    // When a rate-limited download retries by itself; asked each time its row is drawn.
    void setRetryTimes(std::function<std::optional<QDateTime>(qint64 id)> retryAt) { m_retryAt = std::move(retryAt); }
    // How many records are kept read at most (the rows drawn are always among them).
    void setCacheLimit(int records) { m_cacheLimit = qMax(records, 2 * pageSize); }

    int fileCount() const { return int(m_fileIds.size()); }
    int folderCount() const { return int(m_folders.size()); }
    const QList<qint64> &fileIds() const { return m_fileIds; }
    const QList<YdlFolder> &folders() const { return m_folders; }
    bool isFileRow(int row) const { return row >= 0 && row < fileCount(); }
    // The record of a file row as last read; none for a folder row or a record gone meanwhile.
    std::optional<YdlFile> fileAt(int row) const;
    std::optional<YdlFolder> folderAt(int row) const;
    // -1 when the record is not listed.
    int rowOfFile(qint64 id) const;
    int cachedRecordCount() const { return int(m_cache.size()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Records read per page around a row that is drawn.
    static constexpr int pageSize = 64;
    // After the library could not be read, rows not read yet stay empty for this long before
    // they are asked for again; painting never waits on a failing library.
    static constexpr int readRetryMs = 1000;

private:
    FailureClassifier::Context failureContext(const QString &link) const;

    struct CachedFile
    {
        std::optional<YdlFile> file; // none: removed from the store meanwhile
        bool exists = false;
        bool elsewhere = false;
        quint64 lastUse = 0;
    };

    const CachedFile &cached(int row) const;
    // Logs a failed read and holds further reads back until the retry.
    void readFailed(const std::exception &error) const;
    void loadPage(int row) const;
    CachedFile makeEntry(std::optional<YdlFile> file) const;
    void trimCache() const;
    QVariant fileData(int row, int role) const;
    QVariant folderData(int row, int role) const;
    double shownPercent(const YdlFile &file) const;
    void emitRowChanged(int row, const QList<int> &roles = {});
    QList<qint64> rowKeys() const;
    void adoptKeys(const QList<qint64> &keys, const QHash<qint64, YdlFolder> &folderOf);
    void rebuildRowIndex() const;

    LibraryStore &m_store;
    QList<qint64> m_fileIds;
    QList<YdlFolder> m_folders;
    mutable QHash<qint64, int> m_rowOfId; // built on first use
    mutable bool m_rowIndexValid = false;
    mutable QHash<qint64, CachedFile> m_cache;
    mutable QHash<qint64, qint64> m_folderCounts;
    mutable quint64 m_useClock = 0;
    int m_cacheLimit = 2000;
    QHash<qint64, double> m_liveProgress;
    qint64 m_playingId = 0;
    bool m_playingAnimated = false;
    std::function<bool(qint64)> m_ownedElsewhere;
    FailureContextOf m_failureContext;
    std::function<std::optional<QDateTime>(qint64)> m_retryAt;
    QTimer *m_readRetry;
};
