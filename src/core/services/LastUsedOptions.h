// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SettingDownloadMapper.h"

class LibraryStore;

// The download options used last (stored as record 1): what the next new download starts with.
class LastUsedOptions final
{
public:
    // Record 1 of the store, or the default options when there is none.
    static SettingDownloadMapper load(LibraryStore &store);
    static void save(LibraryStore &store, const SettingDownloadMapper &options);

private:
    LastUsedOptions() = delete;
};
