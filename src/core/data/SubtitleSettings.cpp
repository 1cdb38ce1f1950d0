// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/SubtitleSettings.h"

#include "data/StorageService.h"

SubtitleChoice SubtitleSettings::load(const StorageService &storage)
{
    // The absent case passes an empty string as the fallback, so fromJson receives empty text when
    // nothing is stored.
    return SubtitleChoice::fromJson(storage.text(key, QString()));
}

void SubtitleSettings::save(StorageService &storage, const SubtitleChoice &choice)
{
    // The choice is stored as one string value holding its JSON text, which load reads back
    // through text() and fromJson.
    storage.write(key, choice.toJson().toStdString());
}
