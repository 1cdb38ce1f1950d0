#pragma once

#include "data/YdlFile.h"
#include "model/SettingDownloadMapper.h"
#include "shell/LineChannel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class ServiceRegistry;
class ProcessRunner;
class LibraryStore;
class FileService;

// Carries one download from its first step to its end: fetches the metadata with yt-dlp,
// checks the wanted time window, downloads the media while turning yt-dlp's progress lines
// into progress on the record, converts and cuts it with ffmpeg, and moves the result into
// the download folder under the media's title. Every change of the record goes out through
// the caller's onUpdate, made on a fresh read of the record.
class ShellRunner final : public QObject, public std::enable_shared_from_this<ShellRunner>
{
    Q_OBJECT
public:
    using OnUpdate = std::function<void(YdlFile)>;
    // Called when the metadata step fails (the link cannot be resolved), with the tool's error.
    using OnError = std::function<void(const QString &error)>;

    static constexpr auto genericErrorText = "Error! An error occurred. Please try again later";
    static constexpr auto windowErrorText = "Download config start time >= duration!";

    ShellRunner(ServiceRegistry &registry, qint64 id, SettingDownloadMapper options, QString url,
                QString downloadDir);
    ~ShellRunner() override;

    qint64 id() const { return m_id; }
    const SettingDownloadMapper &options() const { return m_options; }
    const QString &url() const { return m_url; }
    const QString &downloadDir() const { return m_downloadDir; }
    LineChannel &lines() { return m_lines; }
    // The download's own folder inside the download folder, named by the record id.
    QString temporaryFolder() const;

    // Creates this run's process runner and registers it under the record id.
    void initShell();
    // The process runner registered under the record id; throws when there is none.
    std::shared_ptr<ProcessRunner> shell() const;

    // Arguments only, each beginning with a space.
    QString buildCommandInfo() const;
    QString buildCommandDowload() const;
    QString buildCommandFormatAndCut() const;

    // Runs the download; completes when the run has ended, whatever its outcome.
    QCoro::Task<void> run(OnUpdate onUpdate, OnError onError = {});
    QCoro::Task<void> resume(OnUpdate onUpdate);
    // Stops the running tool and marks the record paused.
    void pause(OnUpdate onUpdate);
    // Stops the running tool; the record is left to the step's failure path.
    void close();
    // The record as stored now; none when it was removed.
    std::optional<YdlFile> item() const;

    // Turns yt-dlp's output lines into record changes through onUpdate. Attached once for
    // the runner's life (by the first run that reaches the download step).
    void attachLineHandler(OnUpdate onUpdate);
    // One line of yt-dlp's standard output: progress, or one of its error lines.
    void handleLine(const QString &line);

Q_SIGNALS:
    // Every progress line of yt-dlp, for live displays (the record is written in coarser steps).
    void progress(double percent);

private:
    enum class Stop { none, paused, closed };

    QCoro::Task<void> runSteps(OnError onError);
    bool write(const YdlFile::Changes &changes);
    void onErrorLine(const QString &line);
    void failOnToolError(const QString &line);
    void prepareTools();
    QString ytDlpPath() const;
    QString ffmpegPath() const;
    QString videoExtension() const;
    QString audioExtension() const;
    void cleanup();
    QCoro::Task<void> logError(QString message);

    ServiceRegistry &m_registry;
    LibraryStore &m_store;
    FileService &m_files;
    qint64 m_id;
    SettingDownloadMapper m_options;
    QString m_url;
    QString m_downloadDir;
    LineChannel m_lines;
    bool m_handlerAttached = false;
    bool m_downloading = false;
    OnUpdate m_onUpdate;
    Stop m_stop = Stop::none;
};
