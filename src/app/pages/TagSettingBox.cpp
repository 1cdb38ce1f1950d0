// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/TagSettingBox.h"

#include "base/Localization.h"
#include "data/StorageService.h"
#include "data/TagSettings.h"

TagSettingBox::TagSettingBox(StorageService &storage, QWidget *parent)
    : QCheckBox(l10n().writeTagsIntoFile(), parent), m_storage(storage)
{
    setObjectName(QStringLiteral("WriteTagsIntoFile"));
    setAccessibleName(l10n().writeTagsIntoFile());
    setChecked(TagSettings(m_storage).embedTags());
    connect(this, &QCheckBox::toggled, this, [this](bool on) {
        // The value is written only when it differs. The valueChanged that a write raises calls
        // setChecked with the same value, which toggles nothing, so the change loops back no
        // further.
        if (on != TagSettings(m_storage).embedTags())
            TagSettings(m_storage).setEmbedTags(on);
    });
    // Changes to this key made elsewhere are followed here; all other keys are ignored.
    connect(&m_storage, &StorageService::valueChanged, this, [this](const QString &key) {
        if (key == QLatin1String(TagSettingsKey::isEmbedTags))
            setChecked(TagSettings(m_storage).embedTags());
    });
}
