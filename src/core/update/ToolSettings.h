// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

class StorageService;

// Settings of the tool updates. The release addresses default to the makers' release pages
// (from the build); a mirror or a test server can stand in for them.
namespace ToolSettingsKey {
inline constexpr char ytdlpReleaseUrl[] = "ytdlpReleaseUrl";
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

    QString ytdlpReleaseUrl() const;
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
