// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/SponsorBlockSettings.h"

#include "data/StorageService.h"

SponsorBlockChoice SponsorBlockSettings::choice() const
{
    SponsorBlockChoice choice;
    // A missing or unreadable mode reads as off, because modeFromValue gives none for it.
    choice.mode = SponsorBlockChoice::modeFromValue(m_storage.text(SponsorBlockSettingsKey::sponsorBlockMode, QString()))
                      .value_or(SponsorBlockMode::off);
    const nlohmann::json stored = m_storage.value(SponsorBlockSettingsKey::sponsorBlockCategories);
    // Only a stored string is read. Any other JSON kind leaves the categories as
    // SponsorBlockChoice constructs them, and a string that categoriesFromText rejects gives
    // defaultCategories().
    if (stored.is_string())
        choice.categories = SponsorBlockChoice::categoriesFromText(QString::fromStdString(stored.get<std::string>()))
                                .value_or(SponsorBlockChoice::defaultCategories());
    return choice;
}

void SponsorBlockSettings::setChoice(const SponsorBlockChoice &choice)
{
    m_storage.write(SponsorBlockSettingsKey::sponsorBlockMode, SponsorBlockChoice::modeValue(choice.mode).toStdString());
    // The categories are stored as one comma-joined string, the form that choice() reads back
    // through categoriesFromText.
    m_storage.write(SponsorBlockSettingsKey::sponsorBlockCategories,
                    choice.categories.join(QLatin1Char(',')).toStdString());
}

QString SponsorBlockSettings::api() const
{
    // A blank or white-space-only value trims to empty and falls back to defaultApi().
    const QString api = m_storage.text(SponsorBlockSettingsKey::sponsorBlockApi, QString()).trimmed();
    return api.isEmpty() ? defaultApi() : api;
}
