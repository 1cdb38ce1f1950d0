// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/RateLimitRetry.h"

#include "data/LibraryStore.h"
#include "model/DownloadStatus.h"
#include "shell/FailureClassifier.h"

#include <QPointer>
#include <QTimer>

RateLimitRetry::RateLimitRetry(LibraryStore &store, Resume resume, QObject *parent)
    : QObject(parent), m_store(store), m_resume(std::move(resume)),
      m_clock([] { return QDateTime::currentDateTimeUtc(); }),
      m_timer([this](qint64 delayMs, std::function<void()> fire) {
          QTimer::singleShot(std::chrono::milliseconds(delayMs), this, std::move(fire));
      })
{
}

qint64 RateLimitRetry::pauseSeconds(int failuresInARow)
{
    qint64 pause = firstPauseSeconds;
    for (int i = 1; i < failuresInARow && pause < longestPauseSeconds; ++i)
        pause *= 2;
    return qMin(pause, longestPauseSeconds);
}

void RateLimitRetry::onEnded(qint64 id)
{
    std::optional<YdlFile> record;
    try {
        record = m_store.getFile(id);
    } catch (const std::exception &) {
        // An unreadable library: no retry is scheduled; the row offers its own.
    }
    const bool rateLimited = record && record->status == valueOf(DownloadStatus::failed) &&
                             FailureClassifier::kindOf(record->error) == FailureKind::rateLimited;
    if (!rateLimited) {
        m_pending.remove(id);
        return;
    }
    Pending &pending = m_pending[id];
    ++pending.failures;
    // One timer per download: any earlier one (from before a retry by hand) no longer counts.
    const quint64 timer = ++pending.timer;
    const qint64 pause = pauseSeconds(pending.failures);
    pending.at = m_clock().addSecs(pause);
    Q_EMIT scheduled(id, pending.at);
    QPointer<RateLimitRetry> self(this);
    m_timer(pause * 1000, [self, id, timer] {
        if (!self || !self->m_pending.contains(id) || self->m_pending.value(id).timer != timer)
            return;
        // Cleared until it ends again: a download running now waits for nothing.
        self->m_pending[id].at = QDateTime();
        if (!self->m_resume(id))
            self->m_pending.remove(id);
    });
}

void RateLimitRetry::cancel(qint64 id)
{
    const auto found = m_pending.find(id);
    if (found == m_pending.end())
        return;
    // The failures in a row still count: the next rate limit waits longer.
    found->at = QDateTime();
    ++found->timer;
}

std::optional<QDateTime> RateLimitRetry::retryAt(qint64 id) const
{
    const auto found = m_pending.constFind(id);
    if (found == m_pending.constEnd() || !found->at.isValid())
        return std::nullopt;
    return found->at;
}
