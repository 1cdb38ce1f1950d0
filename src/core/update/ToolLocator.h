#pragma once

#include "model/ToolPaths.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class StorageService;

// A tool as found on this machine.
struct ToolProbe
{
    QString path;    // empty: not found
    QString version; // what it answered; empty when it did not answer
    bool lumoraCopy = false;
    QString problem; // why it cannot be used, empty when it can

    bool usable() const { return !path.isEmpty() && problem.isEmpty(); }
};

// The JavaScript runtime yt-dlp is given.
struct JsRuntime
{
    QString kind; // "deno" or "node", as yt-dlp names them
    QString path;
    QString version;
    bool lumoraCopy = false;

    QString argument() const { return kind + QLatin1Char(':') + path; }
};

// Finds the tools a download runs: Lumora's own copies in the tool folder first, else the
// system's on PATH, and the JavaScript runtime yt-dlp needs for some sites (a Deno 2 or later,
// Lumora's Deno, or a Node 20 or later). Versions come from the tools themselves and are
// remembered by path, size and time of change, so a refresh runs a tool only when it changed.
class ToolLocator final : public QObject
{
    Q_OBJECT
public:
    // The first yt-dlp that knows --js-runtimes; older ones stop at the unknown option.
    static constexpr auto jsRuntimesSince = "2025.11.12";
    static constexpr int minimumDenoMajor = 2;
    static constexpr int minimumNodeMajor = 20;

    ToolLocator(StorageService &storage, QString toolFolder, QObject *parent = nullptr);

    // Where system tools are looked for; empty (the default) means PATH.
    void setSearchPath(QStringList folders) { m_searchPath = std::move(folders); }

    QString toolFolder() const { return m_toolFolder; }
    QString ownYtDlp() const;
    QString ownFfmpeg() const;
    QString ownDeno() const;
    // The copy in use: Lumora's when present, else the system's; empty when there is none.
    QString ytDlpPath() const;
    QString ffmpegPath() const;

    // Asks yt-dlp and the runtime candidates for their versions.
    QCoro::Task<void> refresh();
    bool isRefreshed() const { return m_refreshed; }
    const ToolProbe &ytDlp() const { return m_ytDlp; }
    const std::optional<JsRuntime> &runtime() const { return m_runtime; }
    // Runtimes that were found but cannot serve ("node 18.19.0 at /usr/bin/node is too old").
    const QStringList &runtimeNotes() const { return m_runtimeNotes; }
    QCoro::Task<ToolProbe> probeFfmpeg();

    // What a download is given: the tools in use and, for a yt-dlp that knows the option,
    // the runtime found by the last refresh (before any, the one remembered from earlier runs).
    // Runs nothing: cheap enough for every download.
    ToolPaths toolPaths() const;
    static bool knowsJsRuntimes(const QString &ytDlpVersion);

    // A tool just installed or restored answered this version.
    void remember(const QString &path, const QString &version);

Q_SIGNALS:
    void changed();

private:
    struct RuntimeCandidate
    {
        QString kind;
        QString path;
        bool lumoraCopy = false;
        int minimumMajor = 0;
    };
    QList<RuntimeCandidate> runtimeCandidates() const;
    // The runtime `candidate` is when it answered `answer`, or none (with a note why).
    static std::optional<JsRuntime> fittingRuntime(const RuntimeCandidate &candidate, const QString &answer,
                                                   QStringList *notes);
    std::optional<QString> rememberedVersion(const QString &path) const;
    QString onSearchPath(const QString &name) const;
    // The first line of `path option`, from memory when the file is unchanged; throws ShellError.
    QCoro::Task<QString> versionOf(QString path, QString option);
    QCoro::Task<std::optional<JsRuntime>> tryRuntime(RuntimeCandidate candidate);

    StorageService &m_storage;
    QString m_toolFolder;
    QStringList m_searchPath;
    bool m_refreshed = false;
    ToolProbe m_ytDlp;
    std::optional<JsRuntime> m_runtime;
    QStringList m_runtimeNotes;
};
