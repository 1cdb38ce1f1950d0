// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SubtitleChoice.h"

class StorageService;

// The subtitle choice each new download starts with, kept in the settings file (shared by the
// window and `lumora`).
namespace SubtitleSettings {
inline constexpr char key[] = "subtitles";

// No subtitles when nothing (or nothing readable) is stored.
SubtitleChoice load(const StorageService &storage);
void save(StorageService &storage, const SubtitleChoice &choice);
} // namespace SubtitleSettings
