// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <functional>
#include <optional>

class LibraryStore;

// Downloads that failed because the site limits the rate of requests are started again by
// themselves after a pause that doubles with every failure in a row: 1, 2, 4 … minutes, at
// most an hour (YouTube rate-limits a session "for up to an hour", says yt-dlp). A download
// that ends otherwise is forgotten.
class RateLimitRetry final : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // Calls `fire` after `delayMs`; tests record the calls instead.
    using Timer = std::function<void(qint64 delayMs, std::function<void()> fire)>;
    // Runs the record again; false when it cannot (removed, running elsewhere).
    using Resume = std::function<bool(qint64 id)>;

    static constexpr qint64 firstPauseSeconds = 60;
    static constexpr qint64 longestPauseSeconds = 60 * 60;

    RateLimitRetry(LibraryStore &store, Resume resume, QObject *parent = nullptr);
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setTimer(Timer timer) { m_timer = std::move(timer); }

    // A download ended (DownloadManager::ended): schedules it again when it failed rate-limited.
    void onEnded(qint64 id);
    // The download is tried again by hand now: the retry that waits for it is dropped.
    void cancel(qint64 id);
    // When the download is tried again by itself; none when no retry waits.
    std::optional<QDateTime> retryAt(qint64 id) const;
    static qint64 pauseSeconds(int failuresInARow);

Q_SIGNALS:
    void scheduled(qint64 id, const QDateTime &at);

private:
    struct Pending
    {
        int failures = 0;
        QDateTime at;
        quint64 timer = 0; // the one scheduled call that may still run it
    };
    LibraryStore &m_store;
    Resume m_resume;
    Clock m_clock;
    Timer m_timer;
    QHash<qint64, Pending> m_pending;
};
