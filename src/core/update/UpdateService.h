// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/UpdateInfo.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <optional>

class HttpClient;
class StorageService;

// Settings of the update service; the defaults come from the build (empty here: no service,
// the program then relies on the tools it has).
namespace UpdateSettingsKey {
inline constexpr char serviceUrl[] = "updateServiceUrl";
inline constexpr char signingPublicKey[] = "toolSigningPublicKey";
} // namespace UpdateSettingsKey

// Asks the update service which versions are current and where the tools are. It only
// reports: the versions it hears of are recorded by whoever installs the tools.
class UpdateService final
{
public:
    UpdateService(HttpClient &http, StorageService &storage);

    QString serviceUrl() const;
    bool isConfigured() const { return !serviceUrl().isEmpty(); }
    // The request for the stored tool versions.
    QUrl requestUrl() const;

    // The answer, or none: no service configured, a status other than 200, an answer that
    // is not a JSON object with "ytdlp" and "ffmpeg" objects. A transport failure throws
    // HttpError.
    QCoro::Task<std::optional<UpdateInfo>> checkVersion();

private:
    HttpClient &m_http;
    StorageService &m_storage;
};

// What an answer means for this installation.
struct UpdateDecision
{
    std::optional<UpdateInfo> info; // with each tool's needUpdate set when its file is missing
    bool applicationUpdate = false; // a new version of the program: offer it, nothing else
    bool toolsNeeded = false;       // fetch the tools whose needUpdate is set
};

UpdateDecision decideUpdate(const std::optional<UpdateInfo> &answer, bool ytDlpPresent, bool ffmpegPresent);
