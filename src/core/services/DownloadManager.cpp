// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/DownloadManager.h"

#include "data/LibraryStore.h"
#include "platform/FileLock.h"
#include "services/QueueDownloadServices.h"
#include "shell/DownloadJob.h"
#include "shell/ShellRunner.h"
#include "shell/SubtitleFiles.h"
#include "shell/WorkFolder.h"
#include "util/Detached.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QScopeGuard>
#include <stdexcept>
#include <utility>

// Per-download state, kept in m_entries from claim() until finish() erases it; the entry existing
// is what isRunning() reports, and destroying it releases the lock file and completes `ended`.
struct DownloadManager::Entry
{
    // The promise is started here and finished in the destructor, so a future taken from `ended`
    // completes exactly when the entry is erased or the manager is destroyed.
    Entry() { ended.start(); }
    ~Entry() { ended.finish(); }
    Q_DISABLE_COPY_MOVE(Entry)

    std::unique_ptr<FileLock> lock;
    std::shared_ptr<ShellRunner> runner; // set once it runs
    // Shared with the queued task, which can outlive the entry; pause(), removeAll() and the
    // destructor set it so runQueued() returns without running.
    std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
    QPromise<void> ended;
    // Set by start() and read by execute() only for queued runs; resumed runs ignore it.
    bool skipPresent = false;
};

namespace {
bool isRunningStatus(qint64 status)
{
    return status == valueOf(DownloadStatus::fetching) || status == valueOf(DownloadStatus::downloading) ||
           status == valueOf(DownloadStatus::processing);
}

// Records made before downloads kept their options: the format and size they were made with,
// the whole media, and the default bitrate.
SettingDownloadMapper optionsOf(const YdlFile &record)
{
    if (const std::optional<SettingDownloadMapper> own = record.downloadOptions())
        return *own;
    SettingDownloadMapper options;
    // A record whose format parses as an audio format becomes audio-only in that format; any other
    // value gives video, falling back to mp4 when it is not a known video format either.
    if (const auto audio = optionFromValue<AudioFormat>(record.format))
        options = options.set({.aFormat = *audio, .dlAudio = true, .dlVideo = false});
    else
        options = options.set({.dlAudio = false, .dlVideo = true,
                               .vFormat = optionFromValue<VideoFormat>(record.format).value_or(VideoFormat::mp4)});
    // An unparsable quality keeps the default size of a fresh SettingDownloadMapper.
    options.vSize = optionFromValue<VideoSize>(record.videoQuality).value_or(options.vSize);
    return options;
}
} // namespace

DownloadManager::DownloadManager(LibraryStore &store, ToolPathsSource tools, FolderSource downloadFolder,
                                 QString lockDirectory, int concurrency, QObject *parent)
    : QObject(parent), m_store(store), m_tools(std::move(tools)), m_downloadFolder(std::move(downloadFolder)),
      m_lockDirectory(std::move(lockDirectory)), m_queue(std::make_unique<QueueDownloadServices>(concurrency))
{
    // The count is rebuilt from the entries rather than taken from the queue, so runs started by
    // runNow() outside the queue count too.
    connect(m_queue.get(), &QueueDownloadServices::runningCountChanged, this,
            [this] { updateRunningCount(); });
    // Only configured here; isOwnedElsewhere() starts it when it first notes an id, and
    // checkReleasedLocks() stops it.
    m_releaseCheck.setInterval(releaseCheckIntervalMs);
    connect(&m_releaseCheck, &QTimer::timeout, this, &DownloadManager::checkReleasedLocks);
}

DownloadManager::~DownloadManager()
{
    // Whatever still runs stops with its tools; the locks go with the entries.
    for (auto &[id, entry] : m_entries) {
        *entry->cancelled = true;
        // Queued entries have no runner yet; for them the cancelled flag alone keeps their task
        // from running.
        if (entry->runner)
            entry->runner->close();
    }
}

QString DownloadManager::lockPath(qint64 id) const
{
    // For id 42 this gives "<lockDirectory>/42.lock", one lock file per record.
    return m_lockDirectory + QLatin1Char('/') + QString::number(id) + QStringLiteral(".lock");
}

bool DownloadManager::claim(qint64 id)
{
    // Already held by this process, running or queued, so a second start or resume of the same id
    // does nothing and takes no second lock.
    if (m_entries.count(id))
        return false;
    std::unique_ptr<FileLock> lock;
    try {
        lock = FileLock::tryAcquire(lockPath(id));
    } catch (const std::exception &error) {
        // Only a lock that cannot be taken at all marks the record failed; a lock held by another
        // process leaves it untouched.
        failUnclaimed(id, QStringLiteral("Cannot take the download lock: ") + QString::fromUtf8(error.what()));
        return false;
    }
    // No lock without an error: another process holds it.
    if (!lock)
        return false;
    auto entry = std::make_unique<Entry>();
    entry->lock = std::move(lock);
    m_entries.emplace(id, std::move(entry));
    return true;
}

void DownloadManager::failUnclaimed(qint64 id, const QString &reason)
{
    // Not held by anyone (no descriptor left, a folder that cannot be written): the record
    // says why and can be tried again, instead of waiting for a run that never comes.
    qWarning() << "Download" << id << "cannot start:" << reason;
    try {
        if (std::optional<YdlFile> record = m_store.getFile(id)) {
            record->copyWith({.error = reason, .status = valueOf(DownloadStatus::failed)});
            m_store.updateFile(*record);
        }
    } catch (const std::exception &error) {
        qWarning() << "Download" << id << "could not be marked failed:" << error.what();
    }
}

bool DownloadManager::isRunning(qint64 id) const
{
    return m_entries.count(id) > 0;
}

bool DownloadManager::isOwnedElsewhere(qint64 id) const
{
    // An id this process holds is never reported as elsewhere, whatever the lock file says.
    const bool owned = !m_entries.count(id) && FileLock::isHeldElsewhere(lockPath(id));
    // This const method updates the mutable set and timer; ids are noted only after
    // watchAbandoned(), and the first one starts the periodic check.
    if (owned && m_watchingAbandoned) {
        m_seenElsewhere.insert(id);
        if (!m_releaseCheck.isActive())
            m_releaseCheck.start();
    }
    return owned;
}

int DownloadManager::waitingCount() const
{
    return m_queue->waitingCount();
}

void DownloadManager::updateRunningCount()
{
    int running = 0;
    // Only entries with a runner count, so downloads still waiting in the queue are left out.
    for (const auto &[id, entry] : m_entries)
        running += entry->runner ? 1 : 0;
    // The signal fires only on a change: a queue change that leaves two running emits nothing.
    if (running == m_runningCount)
        return;
    m_runningCount = running;
    Q_EMIT runningCountChanged(m_runningCount);
}

void DownloadManager::start(const YdlFile &record, const SettingDownloadMapper &options, bool skipPresent)
{
    const qint64 id = record.id;
    if (m_shuttingDown || id == 0 || !claim(id))
        return;
    // Let go again when the record is gone or cannot be read or written.
    auto release = qScopeGuard([this, id] { m_entries.erase(id); });
    std::optional<YdlFile> stored = m_store.getFile(id);
    if (!stored)
        return;
    // Written only when they differ, so starting again with the same options costs no store write.
    if (stored->downloadOptions() != options) {
        stored->setDownloadOptions(options);
        m_store.updateFile(*stored);
    }
    release.dismiss();
    m_entries.at(id)->skipPresent = skipPresent;
    // The task captures the shared flag, not the entry, because pause() or removeAll() may erase
    // the entry before the queue gets to it.
    const std::shared_ptr<bool> cancelled = m_entries.at(id)->cancelled;
    QueueDownloadServices::Task task = [this, id, cancelled]() { return runQueued(id, cancelled); };
    runDetached(m_queue->enqueueRequest(std::move(task)), QStringLiteral("Download %1").arg(id));
}

QCoro::Task<void> DownloadManager::runQueued(qint64 id, std::shared_ptr<bool> cancelled)
{
    // Paused, removed or shut down while it waited.
    if (*cancelled)
        co_return;
    // Queued runs are the new downloads: only they can be paced or skip media already present.
    auto running = execute(id, true);
    co_await running;
}

QCoro::Task<void> DownloadManager::runNow(qint64 id)
{
    // Resumed runs bypass the queue and are never paced or skipped as present.
    auto running = execute(id, false);
    co_await running;
}

QCoro::Task<void> DownloadManager::execute(qint64 id, bool newDownload)
{
    // The manager can be destroyed while the run is awaited; the guard and callbacks check this
    // pointer before touching members.
    QPointer<DownloadManager> self(this);
    const auto found = m_entries.find(id);
    // The entry was already finished (for example paused or removed while queued), so there is
    // nothing to run and nothing to finish.
    if (found == m_entries.end())
        co_return;
    Entry &entry = *found->second;
    // However the run is left: a store error thrown on the way (a busy database, a full disk)
    // must not keep the lock, nor keep shutdown() waiting for an end that never comes.
    const auto leave = qScopeGuard([self, id] {
        if (self)
            self->finishOnLeaving(id);
    });
    std::optional<YdlFile> record = m_store.getFile(id);
    if (!record)
        co_return;

    DownloadJob job;
    job.id = id;
    job.options = optionsOf(*record);
    job.url = record->url;
    // With 17 waiting and 2 running, 17 + 2 + 1 = 20 reaches pacedFromLinedUp, so this run is
    // paced; a resumed run never is.
    job.paced = newDownload && waitingCount() + m_runningCount + 1 >= pacedFromLinedUp;
    job.skipPresent = newDownload && entry.skipPresent;
    try {
        job.tools = m_tools();
        // A resumed record keeps its own work folder when it belongs to this id; otherwise a new
        // one is made under the download folder, whose source throws when the folder cannot be
        // used.
        job.workFolder = WorkFolder::isWorkFolderOf(record->workFolder, id)
                             ? record->workFolder
                             : WorkFolder::newPath(m_downloadFolder(), id);
    } catch (const std::exception &error) {
        // The exception text becomes the record's error; if this write throws too, the guard still
        // finishes the entry.
        record->copyWith({.error = QString::fromUtf8(error.what()), .status = valueOf(DownloadStatus::failed)});
        m_store.updateFile(*record);
        co_return;
    }

    const auto kind = newDownload ? ShellRunner::Kind::newDownload : ShellRunner::Kind::storedDownload;
    auto runner = std::make_shared<ShellRunner>(m_store, job, kind);
    // Set before updateRunningCount() so this run is counted, and so pause() and removeAll() can
    // now reach it.
    entry.runner = runner;
    connect(runner.get(), &ShellRunner::progress, this, [this, id](double percent) { Q_EMIT progress(id, percent); });
    connect(runner.get(), &ShellRunner::alreadyInLibrary, this,
            [this, id](qint64 presentId) { Q_EMIT alreadyInLibrary(id, presentId); });
    updateRunningCount();
    auto onUnresolved = [self, id](const QString &error) {
        if (self)
            Q_EMIT self->linkUnresolved(id, error);
    };
    auto run = runner->run(onUnresolved);
    // The entry stays until this await returns; only then does the guard finish it and emit
    // ended().
    co_await run;
}

void DownloadManager::finish(qint64 id)
{
    // Erased before anyone hears of the end, so that a listener may start the record again.
    m_entries.erase(id);
    updateRunningCount();
    Q_EMIT ended(id);
}

void DownloadManager::finishOnLeaving(qint64 id) noexcept
{
    // Called from scope-guard destructors, where an escaping exception would terminate the
    // program.
    try {
        finish(id);
    } catch (const std::exception &error) {
        // The owner is left already; only a listener of the end failed.
        qWarning() << "After download" << id << "ended:" << error.what();
    }
}

bool DownloadManager::pause(qint64 id)
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return false;
    Entry &entry = *found->second;
    // A running download keeps its entry; it is finished by execute()'s guard once its run
    // returns.
    if (entry.runner) {
        entry.runner->pause();
        return true;
    }
    // Still waiting in the queue: it never starts, even when the record cannot be written.
    *entry.cancelled = true;
    // The entry is finished however this returns; a store exception still propagates, after the
    // entry is gone.
    const auto leave = qScopeGuard([this, id] { finishOnLeaving(id); });
    if (std::optional<YdlFile> record = m_store.getFile(id)) {
        record->copyWith({.status = valueOf(DownloadStatus::paused)});
        m_store.updateFile(*record);
    }
    return true;
}

bool DownloadManager::resume(qint64 id)
{
    if (m_shuttingDown)
        return false;
    std::optional<YdlFile> record = m_store.getFile(id);
    if (!record)
        return false;
    // A successful record whose path no longer names a file counts as gone; with the file in place
    // the record is not resumable.
    const bool fileGone =
        record->status == valueOf(DownloadStatus::successful) && !QFileInfo(record->path).isFile();
    // The running statuses are accepted so a record left running by an ended process can be
    // resumed; claim() then refuses it when it is held here or elsewhere.
    const bool resumable = record->status == valueOf(DownloadStatus::paused) ||
                           record->status == valueOf(DownloadStatus::failed) || isRunningStatus(record->status) ||
                           fileGone;
    // The status is checked before claiming, so a record that cannot be resumed never takes a
    // lock.
    if (!resumable || !claim(id))
        return false;
    if (fileGone) {
        // Downloaded again from the start; the run names the new file.
        auto release = qScopeGuard([this, id] { m_entries.erase(id); });
        record->copyWith({.path = QString(), .percentDownloaded = 0.0});
        m_store.updateFile(*record);
        release.dismiss();
    }
    runDetached(runNow(id), QStringLiteral("Resumed download %1").arg(id));
    return true;
}

QCoro::Task<bool> DownloadManager::remove(qint64 id)
{
    auto removing = removeAll({id});
    const Removal removal = co_await removing;
    // Only the first failure is thrown, after every record has already been deleted.
    if (!removal.failures.isEmpty())
        throw std::runtime_error(removal.failures.first().toStdString());
    // False only when another process runs the download, which is then left untouched.
    co_return removal.keptElsewhere.isEmpty();
}

QCoro::Task<DownloadManager::Removal> DownloadManager::removeAll(QList<qint64> ids, std::optional<qint64> folderId)
{
    Removal removal;
    QList<qint64> removable;
    for (qint64 id : std::as_const(ids)) {
        // Checking ownership here may also register the id for watching when watchAbandoned() is
        // on.
        if (isOwnedElsewhere(id))
            removal.keptElsewhere.append(id);
        else
            removable.append(id);
    }
    // Those running here stop first, so none writes its record back or keeps its tools.
    QList<qint64> stopping;
    for (qint64 id : std::as_const(removable)) {
        const auto found = m_entries.find(id);
        if (found == m_entries.end())
            continue;
        Entry &entry = *found->second;
        // Running ones are closed and awaited; queued ones are cancelled and finished at once, as
        // they never started.
        if (entry.runner) {
            entry.runner->close();
            stopping.append(id);
        } else {
            *entry.cancelled = true;
            finish(id);
        }
    }
    QPointer<DownloadManager> self(this);
    for (qint64 id : std::as_const(stopping)) {
        auto ended = waitForEnd(id);
        co_await ended;
        // The manager went away during the wait: nothing more is read or deleted.
        if (!self)
            co_return removal;
    }

    // Read before deleting, so the work folders and file paths are still known.
    const QList<YdlFile> records = m_store.getFiles(removable);
    for (const YdlFile &record : records)
        WorkFolder::remove(record.workFolder, record.id);
    m_store.deleteFiles(removable, folderId);
    // Another record may have taken a name since (the file was deleted by hand and a newer
    // download was named the same): its file is not ours to delete.
    QStringList paths;
    for (const YdlFile &record : records)
        if (!record.path.isEmpty())
            paths.append(record.path);
    // A path another record still names, say "Song.mp4" reused by a newer download, is kept while
    // its old record is deleted.
    const QSet<QString> stillPointedTo = m_store.pathsInUse(paths);
    for (const QString &path : std::as_const(paths)) {
        if (stillPointedTo.contains(path))
            continue;
        const QFileInfo file(path);
        // Files already gone are skipped; a symlink counts, so the link itself is removed.
        if (!file.isFile() && !file.isSymLink())
            continue;
        // The subtitles beside it go with it.
        for (const QString &file : QStringList{path} + SubtitleFiles::besideOf(path)) {
            QFile media(file);
            // Failures are collected rather than thrown, so the remaining files are still tried.
            if (!media.remove())
                removal.failures.append(QStringLiteral("Cannot delete ") + file + QStringLiteral(": ") +
                                        media.errorString());
        }
    }
    co_return removal;
}

int DownloadManager::pauseAbandoned()
{
    int paused = 0;
    const QList<qint64> running{valueOf(DownloadStatus::fetching), valueOf(DownloadStatus::downloading),
                                valueOf(DownloadStatus::processing)};
    // Each record is a copy because pauseIfAbandoned() rewrites its status before storing it.
    for (YdlFile record : m_store.filesWithStatusIn(running))
        paused += pauseIfAbandoned(record) ? 1 : 0;
    return paused;
}

bool DownloadManager::pauseIfAbandoned(YdlFile &record)
{
    // Paused only when the status is still a running one, this process does not run it, and no
    // other process holds its lock.
    if (!isRunningStatus(record.status) || isRunning(record.id) || isOwnedElsewhere(record.id))
        return false;
    record.copyWith({.status = valueOf(DownloadStatus::paused)});
    return m_store.updateFile(record);
}

void DownloadManager::watchAbandoned()
{
    // Affects only later isOwnedElsewhere() calls; downloads seen elsewhere before this are not
    // watched.
    m_watchingAbandoned = true;
}

void DownloadManager::checkReleasedLocks()
{
    // The set is swapped out first because pauseIfAbandoned() calls isOwnedElsewhere(), which may
    // insert into it during the loop.
    const QSet<qint64> seen = std::exchange(m_seenElsewhere, {});
    for (qint64 id : seen) {
        // Dropped from the watch: this process owns it now.
        if (isRunning(id))
            continue; // taken over here since
        // Still held: kept for the next tick.
        if (FileLock::isHeldElsewhere(lockPath(id))) {
            m_seenElsewhere.insert(id);
            continue;
        }
        try {
            if (std::optional<YdlFile> record = m_store.getFile(id))
                pauseIfAbandoned(*record);
        } catch (const std::exception &error) {
            qWarning() << "Cannot pause the abandoned download" << id << ":" << error.what();
            m_seenElsewhere.insert(id); // tried again at the next look
        }
    }
    // With nothing left to watch the timer stops; isOwnedElsewhere() restarts it when needed.
    if (m_seenElsewhere.isEmpty())
        m_releaseCheck.stop();
}

QCoro::Task<void> DownloadManager::waitForEnd(qint64 id)
{
    const auto found = m_entries.find(id);
    // Not held here: completes at once.
    if (found == m_entries.end())
        co_return;
    // Finished when the entry goes (the download ended, or this manager did).
    QFuture<void> ended = found->second->ended.future();
    co_await ended;
}

QCoro::Task<void> DownloadManager::shutdown()
{
    // From here start() and resume() refuse, so no new entry appears while waiting.
    m_shuttingDown = true;
    m_watchingAbandoned = false;
    m_releaseCheck.stop();
    QPointer<DownloadManager> self(this);
    // The ids are copied first because pause() erases the entries of queued downloads.
    QList<qint64> ids;
    for (const auto &[id, entry] : m_entries)
        ids.append(id);
    for (qint64 id : ids) {
        try {
            pause(id);
        } catch (const std::exception &error) {
            // Its tools are stopped and it leaves anyway; only the paused mark is missing.
            qWarning() << "Cannot mark download" << id << "paused:" << error.what();
        }
    }
    for (qint64 id : ids) {
        // Checked before each await, since the manager may be destroyed while waiting.
        if (!self)
            co_return;
        // A download that already ended makes this complete at once.
        auto ended = waitForEnd(id);
        co_await ended;
    }
}
