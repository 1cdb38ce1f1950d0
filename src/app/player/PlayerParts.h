// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

class DownloadManager;
class FileService;
class LibraryStore;
class MusicPlayerProvider;
class StorageService;
class ThumbnailCache;
class VideoPlayerProvider;

// What the players' places in the window work with, given to them whole: the players, and
// what their lists read and their rows' menus change.
struct PlayerParts
{
    std::shared_ptr<MusicPlayerProvider> music; // none: no player bar and no playing list
    std::shared_ptr<VideoPlayerProvider> video; // none: no mini player and no video screen
    std::shared_ptr<LibraryStore> store;
    std::shared_ptr<StorageService> storage;
    std::shared_ptr<FileService> files;
    std::shared_ptr<DownloadManager> downloads;
    std::shared_ptr<ThumbnailCache> thumbnails; // none: rows paint empty boxes
};
