// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SponsorBlockChoice.h"

#include <QString>

class StorageService;

// Settings of SponsorBlock.
namespace SponsorBlockSettingsKey {
// "off", "mark" or "remove".
inline constexpr char sponsorBlockMode[] = "sponsorBlockMode";
// yt-dlp's category names, separated by commas.
inline constexpr char sponsorBlockCategories[] = "sponsorBlockCategories";
// The SponsorBlock service's base link (yt-dlp's --sponsorblock-api).
inline constexpr char sponsorBlockApi[] = "sponsorBlockApi";
} // namespace SponsorBlockSettingsKey

// Typed access to those settings: the choice new downloads are queued with, and the service
// every download asks.
class SponsorBlockSettings final
{
public:
    explicit SponsorBlockSettings(StorageService &storage) : m_storage(storage) {}

    static QString defaultApi() { return QStringLiteral("https://sponsor.ajay.app"); }

    // A stored value that cannot be read counts as its default (off, the default categories).
    SponsorBlockChoice choice() const;
    void setChoice(const SponsorBlockChoice &choice);
    QString api() const;

private:
    StorageService &m_storage;
};
