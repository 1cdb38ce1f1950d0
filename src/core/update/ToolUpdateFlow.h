// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "update/ToolCheck.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class HttpClient;
class StorageService;
class ToolBootstrap;
class ToolLocator;

// Check → decide → fetch for the tools, shared by the window and `lumora tools`. With an
// update service configured (updateServiceUrl) its answer decides, as it always has; without
// one the makers' release pages do: yt-dlp's signed releases, and Deno's when yt-dlp has no
// JavaScript runtime. Every check is announced with checked(); the window reacts to it.
class ToolUpdateFlow final : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // A yt-dlp older than this no longer keeps up with the sites.
    static constexpr qint64 maxYtDlpAgeDays = 30;
    // Automatic checks of the release pages come at most this often.
    static constexpr qint64 checkIntervalSeconds = 24 * 60 * 60;

    // Tools are installed into the locator's tool folder.
    ToolUpdateFlow(HttpClient &http, StorageService &storage, ToolLocator &locator, QObject *parent = nullptr);

    // The time the rules go by (tests set their own).
    void setClock(Clock clock) { m_clock = std::move(clock); }
    bool usesService() const;
    ToolLocator &locator() { return m_locator; }

    // Asks the service or the release pages now. A check asked for while one runs gets that
    // one's result instead of a second round of requests. Never throws: failures are in `error`.
    QCoro::Task<ToolCheck> check();
    // Whether the automatic rules call for a check now: automatic updates on (autoUpdateTools);
    // with a service, always; else at most once a day, and before the first check only when
    // the yt-dlp in use is older than 30 days, or missing, or no JavaScript runtime is found.
    bool isAutomaticCheckDue() const;
    // The window's automatic check: looks at the tools, then checks when the rules say so.
    // None when no check was due (or one is running).
    QCoro::Task<std::optional<ToolCheck>> checkIfDue();
    bool isChecking() const { return m_checking; }
    const std::optional<ToolCheck> &lastCheck() const { return m_lastCheck; }

    // The work that fetches what `check` found due; the splash screen and `lumora tools update`
    // run it and show its progress.
    std::unique_ptr<ToolBootstrap> makeFetch(const ToolCheck &check, std::function<void(bool)> onDone = {});
    // Goes back to the previous copy of "yt-dlp" or "deno". Returns the version now in use;
    // throws ToolVerificationError when there is none or it does not run.
    QCoro::Task<QString> rollback(QString tool);

Q_SIGNALS:
    void checked(const ToolCheck &check);
    // A tool was installed or restored.
    void toolsChanged();

private:
    QCoro::Task<ToolCheck> checkService();
    QCoro::Task<ToolCheck> checkReleases();
    QCoro::Task<void> afterInstall();
    // Brings the check's yt-dlp up to the copy in use now.
    void describeYtDlpInUse(ToolCheck &check) const;
    QByteArray ytDlpSigningKey(QString *error) const;

    HttpClient &m_http;
    StorageService &m_storage;
    ToolLocator &m_locator;
    Clock m_clock;
    bool m_checking = false;
    std::optional<ToolCheck> m_lastCheck;
};
