// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/YdlFile.h"
#include "data/YdlFolder.h"
#include "player/MediaPlaylist.h"
#include "player/VideoPlayback.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class LibraryStore;
class MusicPlayerProvider;
class VideoEngine;

// The video player: the one video engine of the run (made on first use), the playlist made
// from a folder's finished videos (newest first, looping), the file playing now, and whether
// the video shows in the full screen or in the mini player. Audio and video never play
// together: a video starting takes the music player's track away.
class VideoPlayerProvider final : public VideoPlayback
{
    Q_OBJECT
public:
    using EngineFactory = std::function<std::unique_ptr<VideoEngine>()>;

    VideoPlayerProvider(LibraryStore &store, MusicPlayerProvider &music, EngineFactory engineFactory,
                        QObject *parent = nullptr);
    ~VideoPlayerProvider() override;

    // VideoPlayback.
    // Opens the folder's videos at the record and follows the folder; with either id 0 the
    // running playback goes on unchanged (the mini player's expand).
    void playingVideo(qint64 fileId, qint64 folderId) override;
    void stopPlayingVideo() override;
    bool isMiniSizePlayingVideo() const override { return m_isMiniSizePlayingVideo; }
    bool isPlayingVideo() const override { return m_isPlayingVideo; }
    qint64 playingFileId() const override { return m_playingFile ? m_playingFile->id : 0; }

    // Rebuilds the folder, its qualifying videos and the playlist that would start at the record.
    void getPlayListVideo(qint64 fileId, qint64 folderId);
    // Opens the playlist in the engine, looping over the whole list.
    void setPlayList();
    // Plays entry `index` of videoFiles().
    void jumpIndex(int index);
    void setIsPlayingVideo(bool value);
    void setIsMiniSizePlayingVideo(bool value);

    VideoEngine &engine();
    bool hasEngine() const { return m_engine != nullptr; }
    const MediaPlaylist &mediaPlaylist() const { return m_mediaPlaylist; }
    const QList<YdlFile> &videoFiles() const { return m_videoFiles; }
    const std::optional<YdlFile> &playingFile() const { return m_playingFile; }
    const std::optional<YdlFolder> &videoFolder() const { return m_videoFolder; }
    // The engine is playing (not paused, not stopped).
    bool isPlaying() const { return m_isPlaying; }

    // The full video screen showing the playback. When the last one goes while the playback
    // is active, the mini player takes over at the end of that frame.
    void attachFullView(QObject *view);
    void detachFullView(QObject *view);
    bool hasFullView() const { return !m_fullView.isNull(); }

Q_SIGNALS:
    // videoFolder, videoFiles or the playlist changed.
    void videoFilesChanged();
    void isPlayingChanged(bool playing);

private:
    void cancelSubscriptions();
    void followFolder(qint64 fileId, qint64 folderId);
    void onEngineIndexChanged(int index);
    void setPlayingFile(std::optional<YdlFile> file);

    LibraryStore &m_store;
    MusicPlayerProvider &m_music;
    EngineFactory m_engineFactory;
    std::unique_ptr<VideoEngine> m_engine;
    MediaPlaylist m_mediaPlaylist;
    QList<YdlFile> m_videoFiles;
    QSet<qint64> m_folderFileIds; // every file the folder lists, playable or not
    std::optional<YdlFile> m_playingFile;
    std::optional<YdlFolder> m_videoFolder;
    bool m_isPlaying = false;
    bool m_isPlayingVideo = false;
    bool m_isMiniSizePlayingVideo = false;
    // The folder watch and the engine's two streams of the current playback.
    QList<QMetaObject::Connection> m_subscriptions;
    bool m_folderReadPending = false;
    // A stop after a start cancels the start's end-of-frame hand-over.
    quint64 m_playbackGeneration = 0;
    QPointer<QObject> m_fullView;
};
