// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/ToolSettings.h"

#include "data/StorageService.h"

#ifndef LUMORA_YTDLP_RELEASE_URL
#define LUMORA_YTDLP_RELEASE_URL "https://github.com/yt-dlp/yt-dlp/releases"
#endif
#ifndef LUMORA_DENO_RELEASE_URL
#define LUMORA_DENO_RELEASE_URL "https://github.com/denoland/deno/releases"
#endif

QString ToolSettings::ytdlpReleaseUrl() const
{
    return m_storage.text(ToolSettingsKey::ytdlpReleaseUrl, QStringLiteral(LUMORA_YTDLP_RELEASE_URL)).trimmed();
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
    return m_storage.boolean(ToolSettingsKey::autoUpdateTools, true);
}

void ToolSettings::setAutoUpdateTools(bool on)
{
    m_storage.write(ToolSettingsKey::autoUpdateTools, on);
}

QDateTime ToolSettings::checkedAt() const
{
    return QDateTime::fromString(m_storage.text(ToolSettingsKey::toolsCheckedAt, QString()), Qt::ISODateWithMs);
}

void ToolSettings::setCheckedAt(const QDateTime &when)
{
    m_storage.write(ToolSettingsKey::toolsCheckedAt, when.toUTC().toString(Qt::ISODateWithMs).toStdString());
}

