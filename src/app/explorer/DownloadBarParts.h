// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <functional>

class DownloadFlow;
class DownloadManager;
class DownloadProvider;
class LibraryStore;
class PlaylistFlow;
class QObject;
class StorageService;

// What the download bar works with, given to it whole: the flow that queues its downloads (the
// bar takes it over), how a playlist's flow is made (one per playlist, on the tools in force
// when it is listed), and the services it reads.
struct DownloadBarParts
{
    using PlaylistFlowMaker = std::function<PlaylistFlow *(DownloadFlow &downloads, QObject *parent)>;

    DownloadFlow *flow;
    PlaylistFlowMaker newPlaylistFlow;
    DownloadProvider &provider;
    LibraryStore &store;
    StorageService &storage;
    DownloadManager &downloads;
};
