// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "update/YtDlpChannel.h"

#include <QDateTime>
#include <QString>

class StorageService;

// Settings of the tool updates. The release addresses default to the makers' release pages
// (from the build); a mirror or a test server can stand in for them.
namespace ToolSettingsKey {
inline constexpr char ytdlpReleaseUrl[] = "ytdlpReleaseUrl";
inline constexpr char ytdlpNightlyReleaseUrl[] = "ytdlpNightlyReleaseUrl";
// The channel yt-dlp updates follow: "stable" (the default) or "nightly".
inline constexpr char ytdlpChannel[] = "ytdlpChannel";
// The channel Lumora's yt-dlp came from, and that of the copy it replaced (the rollback's), so
// that a change of channel is seen by every Lumora program.
inline constexpr char ytdlpInstalledChannel[] = "ytdlpInstalledChannel";
inline constexpr char ytdlpPreviousChannel[] = "ytdlpPreviousChannel";
inline constexpr char denoReleaseUrl[] = "denoReleaseUrl";
// An armored OpenPGP public key file that replaces the shipped yt-dlp release key.
inline constexpr char ytdlpSigningKeyFile[] = "ytdlpSigningKeyFile";
inline constexpr char autoUpdateTools[] = "autoUpdateTools";
// When the tools were last checked for updates (ISO 8601, UTC).
inline constexpr char toolsCheckedAt[] = "toolsCheckedAt";
// The versions the tools reported (or why a runtime did not), by path, size and time of change.
inline constexpr char toolProbes[] = "toolProbes";
// What the yt-dlp in use said of each JavaScript runtime, by the runtime's path, with both
// files' size and time of change.
inline constexpr char runtimeVerdicts[] = "runtimeVerdicts";
} // namespace ToolSettingsKey

// Typed access to those settings.
class ToolSettings final
{
public:
    explicit ToolSettings(StorageService &storage) : m_storage(storage) {}

    // The release pages of `channel`.
    QString ytdlpReleaseUrl(YtDlpChannel channel) const;
    // Stable unless nightly is stored.
    YtDlpChannel ytdlpChannel() const;
    void setYtdlpChannel(YtDlpChannel channel);
    // Copies installed before channels existed came from stable.
    YtDlpChannel installedYtdlpChannel() const;
    YtDlpChannel previousYtdlpChannel() const;
    // A new copy from `channel` is in use; the one it replaced, if any, is now the previous one.
    void recordYtdlpInstall(YtDlpChannel channel, bool replacedACopy);
    // The previous copy and the one in use changed places.
    void swapYtdlpChannels();
    QString denoReleaseUrl() const;
    QString ytdlpSigningKeyFile() const;
    bool autoUpdateTools() const;
    void setAutoUpdateTools(bool on);
    // Invalid when the tools were never checked.
    QDateTime checkedAt() const;
    void setCheckedAt(const QDateTime &when);

    StorageService &storage() const { return m_storage; }

private:
    StorageService &m_storage;
};
