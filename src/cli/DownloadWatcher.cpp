// SPDX-License-Identifier: GPL-3.0-or-later
#include "DownloadWatcher.h"

#include "CliContext.h"
#include "FailureAdvice.h"
#include "ProgressDisplay.h"
#include "RecordText.h"
#include "data/LibraryStore.h"
#include "model/DownloadNotice.h"
#include "services/DownloadManager.h"
#include "services/FailureContext.h"
#include "shell/ShellRunner.h"
#include "shell/YtDlpOutput.h"
#include "util/ShellQuoting.h"

#include <QUrl>

// Tracks the downloads that one command queued. The constructor connects store and DownloadManager
// signals that update the ProgressDisplay for watched ids, and that record links that could not be
// resolved and records already holding the media. watch and watchPresent must be called before
// waitForAll, which waits on each id in watch order and then finishes the display. report reads
// each final record from the store and prints either a path or a failure. reportFailure builds the
// advice for a failure from FailureClassifier and FailureAdvice.
DownloadWatcher::DownloadWatcher(LibraryStore &store, DownloadManager &downloads, ProgressDisplay &display)
    : m_store(store), m_downloads(downloads), m_display(display)
{
    connect(&store, &LibraryStore::filesChanged, this, [this](const QList<FileChange> &changes) {
        for (const FileChange &change : changes) {
            // Changes for ids this watcher does not follow are ignored, and so are removals, since
            // a removed record has nothing left to read.
            if (!m_ids.contains(change.id) || change.kind == ChangeKind::removed)
                continue;
            if (const std::optional<YdlFile> file = m_store.getFile(change.id)) {
                m_display.setLabel(file->id, RecordText::title(*file));
                m_display.setStatus(file->id, RecordText::statusName(file->status));
            }
        }
    });
    connect(&downloads, &DownloadManager::progress, this, [this](qint64 id, double percent) {
        if (m_ids.contains(id))
            m_display.setProgress(id, percent);
    });
    // These two maps are filled for any id, watched or not; report looks up only watched ids.
    connect(&downloads, &DownloadManager::linkUnresolved, this,
            [this](qint64 id, const QString &error) { m_unresolved.insert(id, error); });
    connect(&downloads, &DownloadManager::alreadyInLibrary, this,
            [this](qint64 id, qint64 presentId) { m_present.insert(id, presentId); });
}

void DownloadWatcher::watchPresent(qint64 presentId)
{
    m_presentRecords.append(presentId);
}

void DownloadWatcher::watch(qint64 id, const QString &label, const QString &link)
{
    m_ids.append(id);
    if (!link.isEmpty())
        m_links.insert(id, link);
    m_display.add(id, label);
}

QCoro::Task<void> DownloadWatcher::waitForAll()
{
    for (qint64 id : std::as_const(m_ids)) {
        auto ended = m_downloads.waitForEnd(id);
        co_await ended;
    }
    // The display is finished only after every wait has completed.
    m_display.finish();
}

void DownloadWatcher::reportFailure(QTextStream &err, qint64 id, const QString &error, const QString &link,
                                    bool kept) const
{
    // A kept record is resumed by its id, for example id 12 gives "lumora resume 12"; without a
    // record, the quoted link is downloaded anew.
    const QString again = kept ? QStringLiteral("lumora resume %1").arg(id)
                               : QStringLiteral("lumora download ") + ShellQuoting::quote(link);
    const FailureKind kind = FailureClassifier::kindOf(error);
    // Without a context callback, a default context is used.
    const FailureClassifier::Context context = m_context ? m_context(link) : FailureClassifier::Context{};
    const FailureAction action = FailureClassifier::actionFor(kind, context);
    const QString cookieSite = FailureClassifier::needsCookieSite(kind, context) ? QUrl(link).host() : QString();
    // yt-dlp's error first: a warning printed before it explains little by itself.
    const QString toolsSaid = YtDlpOutput::errorFirst(error);
    const QString sentence = FailureAdvice::sentence(kind);
    // An unknown failure has nothing but the tools' own words to tell.
    err << CliContext::program() << ": download " << id << " failed: " << (sentence.isEmpty() ? toolsSaid : sentence)
        << Qt::endl;
    if (!cookieSite.isEmpty())
        err << "  " << FailureAdvice::cookieSiteNote(cookieSite) << Qt::endl;
    if (!sentence.isEmpty() && CliContext::verbose())
        err << "  the tools said: " << toolsSaid << Qt::endl;
    // A playlist is downloaded entry by entry, never again as one link.
    if (error == QLatin1String(ShellRunner::playlistErrorText))
        err << "  to fix it: lumora playlist " << ShellQuoting::quote(link) << " --all" << Qt::endl;
    else if (const QString fix = FailureAdvice::fixCommand(
                 kind, action,
                 {.again = again, .link = ShellQuoting::quote(link), .cookieSite = cookieSite, .cookiesSet = context.cookiesSet});
             !fix.isEmpty())
        err << "  to fix it: " << fix << Qt::endl;
}

int DownloadWatcher::report(QTextStream &out, QTextStream &err)
{
    int failures = 0;
    for (qint64 id : std::as_const(m_presentRecords))
        if (const std::optional<YdlFile> record = m_store.getFile(id))
            out << record->path << Qt::endl;
    for (qint64 id : std::as_const(m_ids)) {
        // A download whose media was already in the library is judged by the record that holds it,
        // found through m_present; otherwise the download's own id is looked up.
        const std::optional<YdlFile> record = m_store.getFile(m_present.value(id, id));
        if (record && record->status == valueOf(DownloadStatus::successful)) {
            out << record->path << Qt::endl;
            // What the file lacks of what was asked for; the download itself succeeded.
            for (const DownloadNotice &notice : DownloadNotice::read(record->error))
                err << CliContext::program() << ": download " << id << ": " << notice.text() << Qt::endl;
            continue;
        }
        // Anything that did not succeed counts as a failure, paused downloads included, so a
        // paused download makes the exit status 1.
        ++failures;
        if (record && record->status == valueOf(DownloadStatus::paused)) {
            err << CliContext::program() << ": download " << id << " paused; 'lumora resume " << id
                << "' finishes it" << Qt::endl;
            continue;
        }
        QString error;
        // With no record, the unresolved-link error is used, or "the record was removed" when none
        // was signalled. With a record, its own error is used, or its status name when the error
        // is empty.
        if (!record)
            error = m_unresolved.value(id, QStringLiteral("the record was removed"));
        else
            error = record->error.isEmpty() ? RecordText::statusName(record->status) : record->error;
        // The record's url is used while the record exists; the link stored by watch serves only
        // once the record is gone.
        reportFailure(err, id, error, record ? record->url : m_links.value(id), record.has_value());
    }
    return failures == 0 ? 0 : 1;
}
