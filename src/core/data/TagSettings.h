// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class StorageService;

namespace TagSettingsKey {
// Whether downloads write title, artist, date, cover and chapters into their files.
inline constexpr char isEmbedTags[] = "isEmbedTags";
} // namespace TagSettingsKey

// Typed access to that setting; on unless turned off.
class TagSettings final
{
public:
    explicit TagSettings(StorageService &storage) : m_storage(storage) {}

    bool embedTags() const;
    void setEmbedTags(bool on);

private:
    StorageService &m_storage;
};
