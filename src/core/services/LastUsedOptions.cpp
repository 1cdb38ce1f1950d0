// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/LastUsedOptions.h"

#include "data/LibraryStore.h"

SettingDownloadMapper LastUsedOptions::load(LibraryStore &store)
{
    // The options live in the single settings record with id 1; save writes that record back whole
    // through fromSettingMapper.
    const auto stored = store.getSettingDownload(1);
    return stored ? stored->toSettingMapper() : SettingDownloadMapper{};
}

void LastUsedOptions::save(LibraryStore &store, const SettingDownloadMapper &options)
{
    store.putSettingDownload(SettingDownload::fromSettingMapper(options));
}
