// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FolderListModel.h"

#include "data/LibraryStore.h"
#include "model/DownloadStatus.h"
#include "widgets/YdlFileItem.h"
#include "widgets/YdlFolderItem.h"

#include <QDebug>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QUrl>
#include <algorithm>

namespace {
// Rows are told apart by one number: file ids as they are, folder ids negated.
qint64 folderKey(qint64 id)
{
    // Maps each folder id to a key below zero so that file ids (zero and up) and folder ids never
    // collide and adoptKeys can split rows by sign alone: id 0 becomes -1, id 5 becomes -6.
    return -id - 1;
}

bool isRunning(qint64 status)
{
    // Only these three statuses count as running. Paused is deliberately not among them, so
    // shownPercent tests it on its own.
    return status == valueOf(DownloadStatus::fetching) || status == valueOf(DownloadStatus::downloading) ||
           status == valueOf(DownloadStatus::processing);
}

qint64 shownStatusOf(const YdlFile &file, bool exists)
{
    // A record stored as successful whose file is no longer on disk is shown as failed; the stored
    // status itself is left unchanged.
    if (file.status == valueOf(DownloadStatus::successful) && !exists)
        return valueOf(DownloadStatus::failed);
    return file.status;
}
} // namespace

FolderListModel::FolderListModel(LibraryStore &store, QObject *parent)
    : QAbstractListModel(parent), m_store(store), m_readRetry(new QTimer(this))
{
    // The retry is single-shot, so each failure window ends with one retry.
    m_readRetry->setSingleShot(true);
    m_readRetry->setInterval(readRetryMs);
    // On timeout the cached folder counts are dropped and every row is announced as changed. Rows
    // that failed to read were never cached, so views asking again now reach loadPage and the
    // store, since the timer is no longer active.
    connect(m_readRetry, &QTimer::timeout, this, [this] {
        m_folderCounts.clear();
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0), index(rowCount() - 1));
    });
}

void FolderListModel::readFailed(const std::exception &error) const
{
    // While the retry is pending, later failures neither log nor restart the timer. The retry
    // therefore comes at most readRetryMs after the first failure.
    if (m_readRetry->isActive())
        return;
    qWarning() << "Cannot read the list's records:" << error.what();
    m_readRetry->start();
}

// ---- rows ----

QList<qint64> FolderListModel::rowKeys() const
{
    // Keys in row order (file ids, then folder keys), the same layout rowCount and data use.
    QList<qint64> keys = m_fileIds;
    keys.reserve(m_fileIds.size() + m_folders.size());
    for (const YdlFolder &folder : m_folders)
        keys.append(folderKey(folder.id));
    return keys;
}

void FolderListModel::adoptKeys(const QList<qint64> &keys, const QHash<qint64, YdlFolder> &folderOf)
{
    // Files come before folders in every list handed in, and so in every step between two.
    m_fileIds.clear();
    m_folders.clear();
    for (qint64 key : keys) {
        if (key >= 0)
            m_fileIds.append(key);
        else
            m_folders.append(folderOf.value(key));
    }
    m_rowIndexValid = false;
}

void FolderListModel::setEntries(const QList<qint64> &fileIds, const QList<YdlFolder> &folders)
{
    const QList<qint64> oldKeys = rowKeys();
    QList<qint64> newKeys = fileIds;
    newKeys.reserve(fileIds.size() + folders.size());
    for (const YdlFolder &folder : folders)
        newKeys.append(folderKey(folder.id));
    // Counts are forgotten even when the rows stay, since a folder may have been filled meanwhile.
    m_folderCounts.clear();

    // Identical keys: the file cache stays as it is and only the folder rows are repainted with
    // the new folder data.
    if (oldKeys == newKeys) {
        // The same rows; folders may have been renamed or filled meanwhile.
        m_folders = folders;
        if (!m_folders.isEmpty())
            Q_EMIT dataChanged(index(fileCount()), index(rowCount() - 1));
        return;
    }

    // Rows that stay must keep their order for an update without moves; otherwise start afresh.
    const QSet<qint64> wanted(newKeys.cbegin(), newKeys.cend());
    const QSet<qint64> had(oldKeys.cbegin(), oldKeys.cend());
    QList<qint64> staying;
    for (qint64 key : oldKeys)
        if (wanted.contains(key))
            staying.append(key);
    QList<qint64> stayingInNew;
    for (qint64 key : newKeys)
        if (had.contains(key))
            stayingInNew.append(key);
    const bool unique = wanted.size() == newKeys.size() && had.size() == oldKeys.size();
    // Resets when keys repeat, no row survives, or the surviving rows change their relative order.
    // Old [1,2,3] and new [3,1] give staying [1,3] but stayingInNew [3,1], so the model resets.
    if (!unique || staying.isEmpty() || staying != stayingInNew) {
        beginResetModel();
        m_fileIds = fileIds;
        m_folders = folders;
        m_rowIndexValid = false;
        endResetModel();
        return;
    }

    // Rows that stay show what they showed until the rows around them are in place.
    QHash<qint64, YdlFolder> folderOf;
    // New folders are inserted first and then overwritten by the old ones, so a folder present in
    // both keeps its old name through the intermediate steps.
    for (const YdlFolder &folder : folders)
        folderOf.insert(folderKey(folder.id), folder);
    for (const YdlFolder &folder : std::as_const(m_folders))
        folderOf.insert(folderKey(folder.id), folder);

    // Removals in runs, the last run first.
    QList<qint64> current = oldKeys;
    // Removing from the back keeps the row numbers of earlier rows valid. Old [1,2,3,4,5] with
    // wanted {1,4} removes row 4 (key 5), then rows 1..2 (keys 2,3), leaving [1,4].
    for (int row = int(current.size()) - 1; row >= 0;) {
        if (wanted.contains(current.at(row))) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !wanted.contains(current.at(first - 1)))
            --first;
        beginRemoveRows(QModelIndex(), first, row);
        current.remove(first, row - first + 1);
        // The stored rows must already match the shortened list when endRemoveRows tells the
        // views.
        adoptKeys(current, folderOf);
        endRemoveRows();
        row = first - 1;
    }
    // Insertions in runs, the first run first; `current` is now a subsequence of newKeys.
    int row = 0;
    // Walks newKeys against current: a match advances both, and a mismatch grows a run up to the
    // next key equal to current[row]. Current [1,4] with new [1,7,8,4,9] inserts rows 1..2 (7,8),
    // then row 4 (9).
    for (int i = 0; i < newKeys.size();) {
        if (row < current.size() && current.at(row) == newKeys.at(i)) {
            ++row;
            ++i;
            continue;
        }
        int last = i;
        // At the end of current, no key can match, so the run extends to the end of newKeys.
        while (last + 1 < newKeys.size() && !(row < current.size() && newKeys.at(last + 1) == current.at(row)))
            ++last;
        beginInsertRows(QModelIndex(), row, row + (last - i));
        for (int k = i; k <= last; ++k)
            current.insert(row + (k - i), newKeys.at(k));
        adoptKeys(current, folderOf);
        endInsertRows();
        row += last - i + 1;
        i = last + 1;
    }
    // Now that every row is in place, the new folder data replaces the old for every key.
    for (const YdlFolder &folder : folders)
        folderOf.insert(folderKey(folder.id), folder);
    adoptKeys(current, folderOf);
    // Folder rows that stayed may show a new name or count.
    if (!m_folders.isEmpty())
        Q_EMIT dataChanged(index(fileCount()), index(rowCount() - 1));
}

void FolderListModel::appendFiles(const QList<qint64> &fileIds)
{
    if (fileIds.isEmpty())
        return;
    // New files go after the existing files, so the insertion lands before any folder rows and
    // pushes them down.
    const int first = fileCount();
    beginInsertRows(QModelIndex(), first, first + int(fileIds.size()) - 1);
    m_fileIds.append(fileIds);
    // Kept up to date rather than built again: a page costs only its own rows.
    if (m_rowIndexValid)
        for (int i = 0; i < fileIds.size(); ++i)
            m_rowOfId.insert(fileIds.at(i), first + i);
    endInsertRows();
}

void FolderListModel::rebuildRowIndex() const
{
    // Only file rows are indexed. If an id repeats, the later row wins.
    m_rowOfId.clear();
    m_rowOfId.reserve(m_fileIds.size());
    for (int row = 0; row < m_fileIds.size(); ++row)
        m_rowOfId.insert(m_fileIds.at(row), row);
    m_rowIndexValid = true;
}

int FolderListModel::rowOfFile(qint64 id) const
{
    if (!m_rowIndexValid)
        rebuildRowIndex();
    // -1 for ids not listed, which includes every folder key.
    return m_rowOfId.value(id, -1);
}

int FolderListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: no item has children.
    return parent.isValid() ? 0 : int(m_fileIds.size() + m_folders.size());
}

Qt::ItemFlags FolderListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// ---- records ----

FolderListModel::CachedFile FolderListModel::makeEntry(std::optional<YdlFile> file) const
{
    CachedFile entry;
    // The counter only increases, so each lastUse is unique; trimCache relies on that to rank
    // entries by use.
    entry.lastUse = ++m_useClock;
    if (file) {
        // Only a finished record has a file to look for.
        entry.exists = file->status == valueOf(DownloadStatus::successful) && !file->path.isEmpty() &&
                       QFileInfo(file->path).isFile();
        entry.elsewhere = isRunning(file->status) && m_ownedElsewhere && m_ownedElsewhere(file->id);
    }
    entry.file = std::move(file);
    return entry;
}

void FolderListModel::loadPage(int row) const
{
    // Rows around the one drawn, mostly below it: the view draws downwards.
    const int first = qMax(0, row - pageSize / 4);
    const int last = qMin(fileCount() - 1, first + pageSize - 1);
    QList<qint64> missing;
    for (int r = first; r <= last; ++r)
        if (!m_cache.contains(m_fileIds.at(r)))
            missing.append(m_fileIds.at(r));
    QList<YdlFile> files;
    try {
        files = m_store.getFiles(missing);
    } catch (const std::exception &error) {
        // These rows stay unread (empty) until the retry.
        readFailed(error);
        return;
    }
    // Ids the store did not return are cached as absent, so a deleted record is not asked for
    // again on every paint.
    QSet<qint64> found;
    for (const YdlFile &file : files) {
        found.insert(file.id);
        m_cache.insert(file.id, makeEntry(file));
    }
    for (qint64 id : std::as_const(missing))
        if (!found.contains(id))
            m_cache.insert(id, makeEntry(std::nullopt));
    trimCache();
}

void FolderListModel::trimCache() const
{
    // With a limit of 2000 and 2100 entries, 1500 are kept. nth_element puts the 1500th-largest
    // lastUse at end-keep, and all entries below it go. Since lastUse values are unique, exactly
    // 1500 remain.
    if (m_cache.size() <= m_cacheLimit)
        return;
    // Keeps the most recently used three quarters of the limit.
    std::vector<quint64> uses;
    uses.reserve(m_cache.size());
    for (const CachedFile &entry : std::as_const(m_cache))
        uses.push_back(entry.lastUse);
    const size_t keep = size_t(m_cacheLimit) * 3 / 4;
    std::nth_element(uses.begin(), uses.end() - keep, uses.end());
    const quint64 threshold = *(uses.end() - keep);
    m_cache.removeIf([threshold](const QHash<qint64, CachedFile>::iterator &it) { return it->lastUse < threshold; });
}

const FolderListModel::CachedFile &FolderListModel::cached(int row) const
{
    // Has no record, so fileData answers it with empty values.
    static const CachedFile unread;
    const qint64 id = m_fileIds.at(row);
    auto it = m_cache.find(id);
    if (it == m_cache.end()) {
        // A paint meets what is cached while the library fails.
        if (m_readRetry->isActive())
            return unread;
        // The page read may fail, and then the id is still missing.
        loadPage(row);
        it = m_cache.find(id);
        if (it == m_cache.end())
            return unread;
    }
    // Touching lastUse keeps the rows being drawn among the newest, so trimCache spares them.
    it->lastUse = ++m_useClock;
    return *it;
}

std::optional<YdlFile> FolderListModel::fileAt(int row) const
{
    if (!isFileRow(row))
        return std::nullopt;
    return cached(row).file;
}

std::optional<YdlFolder> FolderListModel::folderAt(int row) const
{
    // Folder rows come after all file rows, so the folder index is the row minus the file count.
    const int folderRow = row - fileCount();
    if (folderRow < 0 || folderRow >= m_folders.size())
        return std::nullopt;
    return m_folders.at(folderRow);
}

void FolderListModel::emitRowChanged(int row, const QList<int> &roles)
{
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, roles);
}

void FolderListModel::refreshFile(qint64 id)
{
    const int row = rowOfFile(id);
    // An unlisted record is not read. Its cached entry and live percentage are dropped so they
    // cannot show later.
    if (row < 0) {
        m_cache.remove(id);
        m_liveProgress.remove(id);
        return;
    }
    std::optional<YdlFile> file;
    try {
        file = m_store.getFile(id);
    } catch (const std::exception &error) {
        // The row is read again at the retry.
        m_cache.remove(id);
        readFailed(error);
        return;
    }
    CachedFile entry = makeEntry(std::move(file));
    // A live percentage belongs only to a running record, so it goes when the record stops or
    // disappears.
    if (!entry.file || !isRunning(entry.file->status))
        m_liveProgress.remove(id);
    m_cache.insert(id, std::move(entry));
    emitRowChanged(row);
}

FailureClassifier::Context FolderListModel::failureContext(const QString &link) const
{
    // Without a provider, a default Context is used.
    return m_failureContext ? m_failureContext(link) : FailureClassifier::Context{};
}

void FolderListModel::refreshFailureActions()
{
    // Only file rows can fail, and only the three roles that depend on the context are announced.
    if (fileCount() > 0)
        Q_EMIT dataChanged(index(0), index(fileCount() - 1),
                           {FolderListRole::failureAction, FolderListRole::cookieSiteToAdd, Qt::AccessibleTextRole});
}

void FolderListModel::refreshAll()
{
    // Live percentages survive, since they come from the running downloads and not from the store.
    m_cache.clear();
    m_folderCounts.clear();
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

void FolderListModel::recheckFiles()
{
    // Only records already read and marked successful are checked, and a row is repainted only
    // when the on-disk answer changed.
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (!it->file || it->file->status != valueOf(DownloadStatus::successful))
            continue;
        const bool exists = !it->file->path.isEmpty() && QFileInfo(it->file->path).isFile();
        if (exists == it->exists)
            continue;
        it->exists = exists;
        if (const int row = rowOfFile(it.key()); row >= 0)
            emitRowChanged(row);
    }
}

void FolderListModel::setProgress(qint64 id, double percent)
{
    // Clamped to 0..100 before it is kept.
    m_liveProgress.insert(id, qBound(0.0, percent, 100.0));
    if (const int row = rowOfFile(id); row >= 0)
        emitRowChanged(row, {FolderListRole::percent, Qt::AccessibleTextRole});
}

void FolderListModel::setPlaying(qint64 fileId, bool animated)
{
    // Both the row that stopped playing and the one that started are told; a repeat call with the
    // same values does nothing.
    if (fileId == m_playingId && animated == m_playingAnimated)
        return;
    const qint64 before = m_playingId;
    m_playingId = fileId;
    m_playingAnimated = animated;
    const QList<int> roles{FolderListRole::playing, FolderListRole::playingAnimated};
    if (const int row = rowOfFile(before); row >= 0)
        emitRowChanged(row, roles);
    if (fileId != before)
        if (const int row = rowOfFile(fileId); row >= 0)
            emitRowChanged(row, roles);
}

void FolderListModel::setOwnedElsewhere(std::function<bool(qint64)> predicate)
{
    m_ownedElsewhere = std::move(predicate);
    refreshAll();
}

double FolderListModel::shownPercent(const YdlFile &file) const
{
    // A live value counts only while running, not while paused. max keeps the bar from going back
    // when the store is ahead: live 42.5 with stored 40 shows 42.5.
    if (isRunning(file.status) || file.status == valueOf(DownloadStatus::paused)) {
        auto live = m_liveProgress.constFind(file.id);
        if (live != m_liveProgress.constEnd() && file.status != valueOf(DownloadStatus::paused))
            return std::max(live.value(), file.percentDownloaded);
    }
    return qBound(0.0, file.percentDownloaded, 100.0);
}

// ---- data ----

QVariant FolderListModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end give nothing, so a view holding an index from before a removal gets empty
    // values.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    switch (role) {
    // Kind and number need no record, so they never touch the store; number is one-based.
    case FolderListRole::kind:
        return int(isFileRow(row) ? FolderListRowKind::file : FolderListRowKind::folder);
    case FolderListRole::number:
        return row + 1;
    default:
        break;
    }
    return isFileRow(row) ? fileData(row, role) : folderData(row, role);
}

QVariant FolderListModel::fileData(int row, int role) const
{
    // The id comes from the id list, so asking for it never reads the store.
    if (role == FolderListRole::id)
        return m_fileIds.at(row);
    const CachedFile &entry = cached(row);
    // Unread or removed records answer every other role with an empty value.
    if (!entry.file)
        return {};
    const YdlFile &file = *entry.file;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return YdlFileItem::shownTitle(file.shownTitle());
    case Qt::AccessibleTextRole:
        // Built from this same row's roles through the model index, so it reads through data()
        // again.
        return YdlFileItem::accessibleText(FileRowData::from(index(row)));
    case Qt::AccessibleDescriptionRole:
        return YdlFileItem::accessibleDescription(FileRowData::from(index(row)));
    case FolderListRole::title:
        return file.shownTitle();
    case FolderListRole::status:
        return file.status;
    case FolderListRole::shownStatus:
        return shownStatusOf(file, entry.exists);
    case FolderListRole::percent:
        return shownPercent(file);
    case FolderListRole::format:
        return file.format;
    case FolderListRole::updatedAt:
        return file.updatedAt;
    case FolderListRole::error:
        return file.error;
    case FolderListRole::thumbnailUrl:
        return file.summary().thumbnail;
    case FolderListRole::duration:
        return file.duration;
    case FolderListRole::path:
        return file.path;
    case FolderListRole::url:
        return file.url;
    case FolderListRole::fileExists:
        return entry.exists;
    case FolderListRole::runningElsewhere:
        return entry.elsewhere;
    case FolderListRole::playing:
        // An id of 0 means nothing plays, so no row matches it.
        return m_playingId != 0 && file.id == m_playingId;
    case FolderListRole::playingAnimated:
        return m_playingId != 0 && file.id == m_playingId && m_playingAnimated;
    case FolderListRole::failureKind:
        return int(FailureClassifier::kindOf(file.error));
    case FolderListRole::failureAction:
        return int(FailureClassifier::actionFor(FailureClassifier::kindOf(file.error), failureContext(file.url)));
    case FolderListRole::cookieSiteToAdd:
        // The host of the link, given only when the failure calls for cookies for that site;
        // otherwise an empty string.
        return FailureClassifier::needsCookieSite(FailureClassifier::kindOf(file.error), failureContext(file.url))
                   ? QUrl(file.url).host()
                   : QString();
    case FolderListRole::retryAt: {
        // Shown as a short local time of day; empty when there is no provider or no retry is set.
        const std::optional<QDateTime> at = m_retryAt ? m_retryAt(file.id) : std::nullopt;
        return at ? QLocale().toString(at->toLocalTime().time(), QLocale::ShortFormat) : QString();
    }
    default:
        return {};
    }
}

QVariant FolderListModel::folderData(int row, int role) const
{
    const YdlFolder &folder = m_folders.at(row - fileCount());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case FolderListRole::title:
        return folder.name;
    case Qt::AccessibleTextRole:
    case FolderListRole::folderFileCount: {
        // Counts are read once per folder and kept until setEntries, refreshAll or the retry
        // clears them.
        auto it = m_folderCounts.constFind(folder.id);
        if (it == m_folderCounts.constEnd()) {
            // While the retry is pending the store is not asked, and the count stays empty.
            if (m_readRetry->isActive())
                return {};
            try {
                it = m_folderCounts.insert(folder.id, m_store.numberOfItemsInFolder(folder.id));
            } catch (const std::exception &error) {
                readFailed(error);
                return {};
            }
        }
        if (role == FolderListRole::folderFileCount)
            return it.value();
        // The accessible text is the name followed by the count text, separated by a comma.
        return QString(folder.name + QStringLiteral(", ") + YdlFolderItem::countText(it.value()));
    }
    case FolderListRole::id:
        return folder.id;
    case FolderListRole::folderIcon:
        return folder.imageUrl;
    default:
        return {};
    }
}

QHash<int, QByteArray> FolderListModel::roleNames() const
{
    // The base role names are kept, and every custom role is added under its own name for views
    // that look roles up by name.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(FolderListRole::kind, "kind");
    names.insert(FolderListRole::id, "id");
    names.insert(FolderListRole::number, "number");
    names.insert(FolderListRole::title, "title");
    names.insert(FolderListRole::status, "status");
    names.insert(FolderListRole::shownStatus, "shownStatus");
    names.insert(FolderListRole::percent, "percent");
    names.insert(FolderListRole::format, "format");
    names.insert(FolderListRole::updatedAt, "updatedAt");
    names.insert(FolderListRole::error, "error");
    names.insert(FolderListRole::thumbnailUrl, "thumbnailUrl");
    names.insert(FolderListRole::duration, "duration");
    names.insert(FolderListRole::path, "path");
    names.insert(FolderListRole::url, "url");
    names.insert(FolderListRole::fileExists, "fileExists");
    names.insert(FolderListRole::runningElsewhere, "runningElsewhere");
    names.insert(FolderListRole::playing, "playing");
    names.insert(FolderListRole::playingAnimated, "playingAnimated");
    names.insert(FolderListRole::folderIcon, "folderIcon");
    names.insert(FolderListRole::folderFileCount, "folderFileCount");
    names.insert(FolderListRole::failureKind, "failureKind");
    names.insert(FolderListRole::failureAction, "failureAction");
    names.insert(FolderListRole::retryAt, "retryAt");
    names.insert(FolderListRole::cookieSiteToAdd, "cookieSiteToAdd");
    return names;
}
