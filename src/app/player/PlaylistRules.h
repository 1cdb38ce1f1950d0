// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class YdlFile;

// Which records may enter the players' queues: finished, present on disk, and of the kind.
namespace PlaylistRules {
// mp3, m4a or wav.
bool qualifiesForMusic(const YdlFile &file);
// mp4, webm, mkv, avi or flv.
bool qualifiesForVideo(const YdlFile &file);
} // namespace PlaylistRules
