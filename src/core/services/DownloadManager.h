// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/YdlFile.h"
#include "model/SettingDownloadMapper.h"
#include "model/ToolPaths.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class FileLock;
class LibraryStore;
class QueueDownloadServices;
class ShellRunner;

// The one owner of running downloads, in the window and in `lumora` alike: new downloads
// wait in a queue (at most three run at once, first come first served), resumed ones start at
// once. Each running or waiting download is owned through a lock that ends with this process,
// so another process sees it as running elsewhere and never takes it over; records that no
// living process owns any more are the interrupted ones.
class DownloadManager final : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultConcurrency = 3;
    static constexpr int releaseCheckIntervalMs = 1000;
    // With this many downloads lined up (a large playlist), new runs space their requests out
    // (DownloadJob::paced) so that YouTube does not cut the batch off halfway.
    static constexpr int pacedFromLinedUp = 20;
    // The tools to run now (they may be updated while the program runs).
    using ToolPathsSource = std::function<ToolPaths()>;
    // The folder new downloads go to; throws std::runtime_error with a message for the user
    // when it cannot be used.
    using FolderSource = std::function<QString()>;

    DownloadManager(LibraryStore &store, ToolPathsSource tools, FolderSource downloadFolder, QString lockDirectory,
                    int concurrency = defaultConcurrency, QObject *parent = nullptr);
    ~DownloadManager() override;

    // Queues a stored new record with the options it was started with, which are kept with
    // the record for every later run. Throws the store's error when they cannot be kept;
    // nothing is queued then. `skipPresent`: when its metadata shows that the library holds
    // the same media with its file in place, the record goes and nothing is downloaded
    // (alreadyInLibrary). Options already stored with the record are not written again.
    void start(const YdlFile &record, const SettingDownloadMapper &options, bool skipPresent = false);
    // Stops a download this process runs (or has queued) and leaves its record paused. False
    // when this process does not run it.
    bool pause(qint64 id);
    // Runs a paused or failed record again at once, outside the queue, with its own options and
    // work folder; a finished record whose file is gone is downloaded again from the start.
    // False when it cannot: no such record, finished with its file in place, or running here
    // or elsewhere.
    bool resume(qint64 id);
    // Stops the download if it runs here, deletes its work folder, its finished file (unless
    // another record points to that path) and the record. False, touching nothing, when
    // another process runs it. Throws std::runtime_error when the file cannot be deleted.
    QCoro::Task<bool> remove(qint64 id);
    struct Removal
    {
        QList<qint64> keptElsewhere; // another process runs them: untouched
        QStringList failures;        // files that could not be deleted (their records are gone)
    };
    // Removes these records as `remove` does each, with one write to the library (which also
    // deletes folder `folderId` when given) and one look for the files still pointed to.
    QCoro::Task<Removal> removeAll(QList<qint64> ids, std::optional<qint64> folderId = std::nullopt);

    // Runs, or waits in the queue, in this process.
    bool isRunning(qint64 id) const;
    // Another living process runs it: offer nothing that would take it over. Once watching
    // (watchAbandoned), a download found so is looked at again every second until its lock
    // is let go.
    bool isOwnedElsewhere(qint64 id) const;
    // Downloads running now (queued ones that started, and resumed ones).
    int runningCount() const { return m_runningCount; }
    // Queued downloads that have not started yet.
    int waitingCount() const;

    // Records left fetching, downloading or processing that no living process owns (their
    // program ended) become paused. Returns how many.
    int pauseAbandoned();
    // From now on, a download seen running in another process becomes paused within about a
    // second of that process ending without finishing it (killed, say), so that it can be
    // resumed here. Only the locks of downloads seen so are looked at, never the library.
    void watchAbandoned();
    // Completes when the download has ended here (at once when it does not run here).
    QCoro::Task<void> waitForEnd(qint64 id);
    // Stops every download, leaves each record paused, and completes when all have ended.
    // Nothing starts afterwards.
    QCoro::Task<void> shutdown();

Q_SIGNALS:
    // Every progress line of a running download, for live bars (the record itself is written
    // in coarse steps).
    void progress(qint64 id, double percent);
    // A new link's metadata could not be fetched; its record is gone.
    void linkUnresolved(qint64 id, const QString &error);
    // A download started with skipPresent found record `presentId` holding the same media;
    // its own record is gone.
    void alreadyInLibrary(qint64 id, qint64 presentId);
    void runningCountChanged(int count);
    // The download ended here, whatever its outcome (the record tells which).
    void ended(qint64 id);

private:
    struct Entry;

    QString lockPath(qint64 id) const;
    // Takes ownership of `id`; false when someone else has it, or when its lock cannot be
    // taken at all (the record is failed then, with the reason).
    bool claim(qint64 id);
    void failUnclaimed(qint64 id, const QString &reason);
    QCoro::Task<void> runQueued(qint64 id, std::shared_ptr<bool> cancelled);
    QCoro::Task<void> runNow(qint64 id);
    QCoro::Task<void> execute(qint64 id, bool newDownload);
    void finish(qint64 id);
    // finish() for a download whose run is left in any way, an exception included.
    void finishOnLeaving(qint64 id) noexcept;
    void checkReleasedLocks();
    // Paused when it was left running and nobody runs it now; true when it was written.
    bool pauseIfAbandoned(YdlFile &record);
    void updateRunningCount();

    LibraryStore &m_store;
    ToolPathsSource m_tools;
    FolderSource m_downloadFolder;
    QString m_lockDirectory;
    std::unique_ptr<QueueDownloadServices> m_queue;
    std::map<qint64, std::unique_ptr<Entry>> m_entries;
    int m_runningCount = 0;
    bool m_shuttingDown = false;
    bool m_watchingAbandoned = false;
    mutable QSet<qint64> m_seenElsewhere;
    mutable QTimer m_releaseCheck;
};
