// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ToolPaths.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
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
    QString kind; // "deno", "node" or "bun", as yt-dlp names them
    QString path;
    QString version;
    bool lumoraCopy = false;
    // Whether the yt-dlp in use said it accepts this runtime. False when it cannot say (there
    // is none, or it predates --js-runtimes): the runtime was found by its answer alone.
    bool judged = true;

    QString argument() const { return kind + QLatin1Char(':') + path; }
};

// Finds the tools a download runs: Lumora's own copies in the tool folder first, else the
// system's on PATH, and the JavaScript runtime yt-dlp needs for some sites. Which runtime
// serves is yt-dlp's own call: each runtime that answers --version is shown to the yt-dlp in
// use (its verbose header says "JS runtimes: node-20.20.2 (unsupported)" for one it refuses),
// in yt-dlp's order of preference, Lumora's Deno after the system's. Answers, failures and
// verdicts are remembered by the files' path, size and time of change, so a refresh runs a
// tool only when it or yt-dlp changed, and a runtime that hangs costs one short wait.
class ToolLocator final : public QObject
{
    Q_OBJECT
public:
    // The first yt-dlp that knows --js-runtimes; older ones stop at the unknown option.
    static constexpr auto jsRuntimesSince = "2025.11.12";
    // A runtime that has not answered --version by then is skipped.
    static constexpr int runtimeProbeSeconds = 5;

    ToolLocator(StorageService &storage, QString toolFolder, QObject *parent = nullptr);
    StorageService &storage() const { return m_storage; }

    // Where system tools are looked for; empty (the default) means PATH.
    void setSearchPath(QStringList folders) { m_searchPath = std::move(folders); }

    QString toolFolder() const { return m_toolFolder; }
    QString ownYtDlp() const;
    QString ownFfmpeg() const;
    QString ownDeno() const;
    // The copy in use: Lumora's when present, else the system's; empty when there is none.
    QString ytDlpPath() const;
    QString ffmpegPath() const;

    // Asks yt-dlp and the runtime candidates for their versions, and yt-dlp which runtime it
    // accepts.
    QCoro::Task<void> refresh();
    bool isRefreshed() const { return m_refreshed; }
    const ToolProbe &ytDlp() const { return m_ytDlp; }
    const std::optional<JsRuntime> &runtime() const { return m_runtime; }
    // Runtimes that were found but cannot serve, and why ("node at /usr/bin/node: yt-dlp
    // 2026.08.19 refuses it: node-20.20.2 (unsupported)").
    const QStringList &runtimeNotes() const { return m_runtimeNotes; }
    QCoro::Task<ToolProbe> probeFfmpeg();

    // What a download is given: the tools in use and, for a yt-dlp that knows the option, the
    // runtime that this very yt-dlp accepted (as remembered for the files as they are now).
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
    };
    struct Verdict
    {
        bool accepted = false;
        QString said;
    };
    QList<RuntimeCandidate> runtimeCandidates() const;
    // What was stored under `field` of the probe of `path`, while the file is as it was then.
    std::optional<QString> rememberedProbe(const QString &path, const char *field) const;
    std::optional<QString> rememberedVersion(const QString &path) const;
    // Why the runtime at `path` was skipped, when it failed to answer as the file is now.
    std::optional<QString> rememberedFailure(const QString &path) const;
    void rememberFailure(const QString &path, const QString &failure);
    std::optional<Verdict> rememberedVerdict(const QString &ytDlp, const QString &runtime) const;
    void rememberVerdict(const QString &ytDlp, const QString &runtime, const Verdict &verdict);
    QString onSearchPath(const QString &name) const;
    // The first line of `path option`, from memory when the file is unchanged; throws ShellError.
    QCoro::Task<QString> versionOf(QString path, QString option, std::chrono::milliseconds timeout);
    // What yt-dlp at `ytDlp` says of `candidate` alone; throws ShellError when it says nothing.
    QCoro::Task<Verdict> askYtDlp(QString ytDlp, RuntimeCandidate candidate);
    // `candidate` as a runtime for `ytDlp` (empty: a yt-dlp that cannot judge), or none with
    // a note why.
    QCoro::Task<std::optional<JsRuntime>> tryRuntime(RuntimeCandidate candidate, QString ytDlp);

    StorageService &m_storage;
    QString m_toolFolder;
    QStringList m_searchPath;
    bool m_refreshed = false;
    ToolProbe m_ytDlp;
    std::optional<JsRuntime> m_runtime;
    QStringList m_runtimeNotes;
};
