// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/PlaylistRules.h"

#include "data/YdlFile.h"
#include "model/OptionEnums.h"

#include <QFileInfo>

namespace {
// A record must be marked successful, have a non-empty path and have that path be an existing
// regular file. A missing file or a directory fails, and an empty path fails before the disk is
// consulted.
bool finishedAndPresent(const YdlFile &file)
{
    return file.status == valueOf(DownloadStatus::successful) && !file.path.isEmpty() && QFileInfo(file.path).isFile();
}
} // namespace

bool PlaylistRules::qualifiesForMusic(const YdlFile &file)
{
    // The format must parse as an AudioFormat value. The disk check runs only after that passes.
    return optionFromValue<AudioFormat>(file.format).has_value() && finishedAndPresent(file);
}

bool PlaylistRules::qualifiesForVideo(const YdlFile &file)
{
    return optionFromValue<VideoFormat>(file.format).has_value() && finishedAndPresent(file);
}
