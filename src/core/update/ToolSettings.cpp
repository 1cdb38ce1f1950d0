// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/ToolSettings.h"

#include "data/StorageService.h"

#ifndef LUMORA_YTDLP_RELEASE_URL
// The build may define its own default release page; this one applies only when it did not, and a
// stored setting still overrides whichever the build chose.
#define LUMORA_YTDLP_RELEASE_URL "https://github.com/yt-dlp/yt-dlp/releases"
#endif
#ifndef LUMORA_YTDLP_NIGHTLY_RELEASE_URL
#define LUMORA_YTDLP_NIGHTLY_RELEASE_URL "https://github.com/yt-dlp/yt-dlp-nightly-builds/releases"
#endif
#ifndef LUMORA_DENO_RELEASE_URL
#define LUMORA_DENO_RELEASE_URL "https://github.com/denoland/deno/releases"
#endif

namespace {
// A missing, blank or unrecognized stored name falls through value_or to stable. Trimming first
// lets a name stored with stray whitespace still match.
YtDlpChannel storedChannel(const StorageService &storage, const char *key)
{
    return YtDlpChannels::fromName(storage.text(key, QString()).trimmed()).value_or(YtDlpChannel::stable);
}

void storeChannel(StorageService &storage, const char *key, YtDlpChannel channel)
{
    storage.write(key, YtDlpChannels::name(channel).toStdString());
}
} // namespace

// Each channel reads its own key, so a mirror set for one channel leaves the other at its default.
// The result is trimmed either way.
QString ToolSettings::ytdlpReleaseUrl(YtDlpChannel channel) const
{
    if (channel == YtDlpChannel::nightly)
        return m_storage.text(ToolSettingsKey::ytdlpNightlyReleaseUrl, QStringLiteral(LUMORA_YTDLP_NIGHTLY_RELEASE_URL))
            .trimmed();
    return m_storage.text(ToolSettingsKey::ytdlpReleaseUrl, QStringLiteral(LUMORA_YTDLP_RELEASE_URL)).trimmed();
}

YtDlpChannel ToolSettings::ytdlpChannel() const
{
    return storedChannel(m_storage, ToolSettingsKey::ytdlpChannel);
}

void ToolSettings::setYtdlpChannel(YtDlpChannel channel)
{
    storeChannel(m_storage, ToolSettingsKey::ytdlpChannel, channel);
}

YtDlpChannel ToolSettings::installedYtdlpChannel() const
{
    return storedChannel(m_storage, ToolSettingsKey::ytdlpInstalledChannel);
}

YtDlpChannel ToolSettings::previousYtdlpChannel() const
{
    return storedChannel(m_storage, ToolSettingsKey::ytdlpPreviousChannel);
}

// The installed channel is read before it is overwritten. Otherwise the previous channel would
// become the new one. When nothing was replaced, the previous channel keeps its old value.
void ToolSettings::recordYtdlpInstall(YtDlpChannel channel, bool replacedACopy)
{
    if (replacedACopy)
        storeChannel(m_storage, ToolSettingsKey::ytdlpPreviousChannel, installedYtdlpChannel());
    storeChannel(m_storage, ToolSettingsKey::ytdlpInstalledChannel, channel);
}

void ToolSettings::swapYtdlpChannels()
{
    // Held in a local because the next store overwrites it. For example, installed nightly and
    // previous stable become installed stable and previous nightly.
    const YtDlpChannel previous = previousYtdlpChannel();
    storeChannel(m_storage, ToolSettingsKey::ytdlpPreviousChannel, installedYtdlpChannel());
    storeChannel(m_storage, ToolSettingsKey::ytdlpInstalledChannel, previous);
}

QString ToolSettings::denoReleaseUrl() const
{
    return m_storage.text(ToolSettingsKey::denoReleaseUrl, QStringLiteral(LUMORA_DENO_RELEASE_URL)).trimmed();
}

QString ToolSettings::ytdlpSigningKeyFile() const
{
    return m_storage.text(ToolSettingsKey::ytdlpSigningKeyFile, QString()).trimmed();
}

bool ToolSettings::autoUpdateTools() const
{
    // On unless explicitly turned off.
    return m_storage.boolean(ToolSettingsKey::autoUpdateTools, true);
}

void ToolSettings::setAutoUpdateTools(bool on)
{
    m_storage.write(ToolSettingsKey::autoUpdateTools, on);
}

QDateTime ToolSettings::checkedAt() const
{
    // A missing or malformed value parses to an invalid QDateTime, which is what "never checked"
    // means to callers.
    return QDateTime::fromString(m_storage.text(ToolSettingsKey::toolsCheckedAt, QString()), Qt::ISODateWithMs);
}

void ToolSettings::setCheckedAt(const QDateTime &when)
{
    // Always stored in UTC with milliseconds, so the value reads back the same whatever the local
    // time zone.
    m_storage.write(ToolSettingsKey::toolsCheckedAt, when.toUTC().toString(Qt::ISODateWithMs).toStdString());
}

