// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/TagSettings.h"

#include "data/StorageService.h"

bool TagSettings::embedTags() const
{
    return m_storage.boolean(TagSettingsKey::isEmbedTags, true);
}

void TagSettings::setEmbedTags(bool on)
{
    // Stored as a JSON boolean, the form embedTags reads back through boolean(), whose fallback
    // true applies when the key is absent.
    m_storage.write(TagSettingsKey::isEmbedTags, on);
}
