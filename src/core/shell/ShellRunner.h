// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/YdlFile.h"
#include "shell/DownloadJob.h"
#include "shell/LineChannel.h"
#include "shell/TimeWindow.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class LibraryStore;
class ProcessRunner;

// Carries one download from its first step to its end: fetches the metadata with yt-dlp,
// checks the wanted time window, downloads the media while turning yt-dlp's progress lines
// into progress on the record, converts and cuts it with ffmpeg, checks the result and moves
// it into the download folder under the media's title. Every change of the record is made on
// a fresh read of it and saved at once; a record removed meanwhile is never written back.
// The work folder stays after a pause or a failure (what was downloaded is kept for the next
// run) and goes after a success.
class ShellRunner final : public QObject, public std::enable_shared_from_this<ShellRunner>
{
    Q_OBJECT
public:
    // A new download's link that cannot be resolved removes its record (unless the site asked
    // for a sign-in, limited the rate, or yt-dlp is out of date: then it stays, failed); a
    // stored download that cannot reach its site ends failed and can be tried again. A paused new download
    // counts as stored from then on.
    enum class Kind { newDownload, storedDownload };
    // Called when a new download's link cannot be resolved, with the tool's error.
    using OnUnresolved = std::function<void(const QString &error)>;

    static constexpr auto genericErrorText = "Error! An error occurred. Please try again later";
    static constexpr auto windowErrorText = "Download config start time >= duration!";
    static constexpr auto playlistErrorText =
        "The link is a playlist, not one media: its entries are downloaded as a playlist";
    static constexpr auto removedWindowErrorText =
        "The chosen part lies wholly in the segments SponsorBlock removed";
    // The last lines of yt-dlp's standard error that a failed download keeps as its error
    // when yt-dlp wrote no "ERROR:" line.
    static constexpr int keptToolLines = 5;

    ShellRunner(LibraryStore &store, DownloadJob job, Kind kind);
    ~ShellRunner() override;

    qint64 id() const { return m_job.id; }
    const DownloadJob &job() const { return m_job; }
    Kind kind() const { return m_kind; }
    LineChannel &lines() { return m_lines; }

    // Runs the download; completes when the run has ended, whatever its outcome.
    QCoro::Task<void> run(OnUnresolved onUnresolved = {});
    // Stops the running tool and leaves the record paused whatever step it was in, a link
    // still being resolved included: a later run takes it up.
    void pause();
    // Stops the running tool; the record is left to the step's failure path.
    void close();
    bool isStopped() const { return m_stop != Stop::none; }
    // The record as stored now; none when it was removed.
    std::optional<YdlFile> item() const;

    // One line of yt-dlp's standard output: progress, or one of its error lines.
    void handleLine(const QString &line);

Q_SIGNALS:
    // Every progress line of yt-dlp, for live displays (the record is written in coarser steps).
    void progress(double percent);
    // The metadata named a media the library already holds with its file in place, and the
    // job said to skip it: the record is gone and nothing was downloaded.
    void alreadyInLibrary(qint64 presentId);

private:
    enum class Stop { none, paused, closed };
    struct StepOutcome
    {
        bool ok = false;
        QString error;
    };

    QCoro::Task<void> runSteps(OnUnresolved onUnresolved);
    // One tool command through this run's process runner.
    QCoro::Task<StepOutcome> runTool(QString program, QString arguments, QString label);
    // A step failed: the log line (awaited), the record failed with `recordError` unless the
    // user paused it, then the end of the run.
    QCoro::Task<void> endFailed(QString logLine, QString recordError);
    QCoro::Task<std::optional<double>> probeDuration(QString ffprobe, QString file);
    bool write(const YdlFile::Changes &changes);
    void onErrorLine(const QString &line);
    void prepare();
    // `subtitlesBeside`: the cut subtitle files go beside the file (else they are inside it).
    QCoro::Task<bool> moveResult(bool subtitlesBeside);
    void endRun(bool keepWorkFolder);
    QCoro::Task<void> logError(QString message);

    LibraryStore &m_store;
    DownloadJob m_job;
    Kind m_kind;
    LineChannel m_lines;
    std::shared_ptr<ProcessRunner> m_shell;
    bool m_downloading = false;
    std::optional<QString> m_toolError;
    QStringList m_lastToolLines;
    // yt-dlp's warnings that tell why a later error happened (YtDlpOutput::explainsFailure).
    QStringList m_explainingWarnings;
    qint64 m_mediaLength = 0;
    TimeWindow m_window;
    Stop m_stop = Stop::none;
};
