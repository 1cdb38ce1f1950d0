// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/YdlFile.h"
#include "data/YdlFolder.h"
#include "player/MusicPlayback.h"
#include "player/PlayerState.h"

#include <QHash>
#include <QList>
#include <memory>
#include <optional>

class AudioPlayer;
class LibraryStore;

// The music player: the one audio player of the run, the queue made from a folder's finished
// audio records, the repeat and shuffle modes, and whether the playing list is open. Every
// change is announced; the player bar and the playing list draw from it.
class MusicPlayerProvider final : public MusicPlayback
{
    Q_OBJECT
public:
    enum LoopType { noRepeat = 0, repeatOne = 1, repeatAll = 2 };

    MusicPlayerProvider(LibraryStore &store, std::unique_ptr<AudioPlayer> player, QObject *parent = nullptr);
    ~MusicPlayerProvider() override;

    // MusicPlayback.
    // Plays the record with the folder's qualifying audio records as the queue (newest first,
    // or in a new random order with shuffle on). A record or folder that no longer exists is
    // skipped quietly; the tapped record plays even when it does not qualify.
    void play(qint64 fileId, qint64 folderId) override;
    void prepare() override;
    qint64 currentFileId() const override { return m_currentFile ? m_currentFile->id : 0; }
    bool isPlaying() const override { return m_playerState == PlayerState::playing; }
    bool isShowTrackList() const override { return m_isShowTrackList; }
    void toggleShowTrackList() override;

    // Moves through the queue by the repeat mode.
    void next();
    void previous();
    // Stops the player; the queue and the current record stay.
    void stop();
    void setPlayList(QList<YdlFile> playList);
    // No repeat → repeat one → repeat all → no repeat.
    void handleSetLoopType();
    void toggleShuffle();
    void setPlayerState(PlayerState state);

    // The play/pause button and the space bar: pauses while playing, else plays on.
    void playPause();
    // The bar's close button: no current record (the bar goes), the list shut, the player
    // stopped and released. Where the record was is kept for the rest of the run: playing it
    // again continues from there.
    void close();
    // A video starts: no current record and the player stopped and released.
    void clearCurrentFile();

    AudioPlayer &player() { return *m_player; }
    const std::optional<YdlFile> &currentFile() const { return m_currentFile; }
    const std::optional<YdlFolder> &playListFolder() const { return m_playListFolder; }
    const QList<YdlFile> &playList() const { return m_playList; }
    int loopType() const { return m_loopType; }
    bool isShuffle() const { return m_isShuffle; }
    PlayerState playerState() const { return m_playerState; }
    // The position kept for a record closed earlier in this run.
    std::optional<qint64> keptPosition(qint64 fileId) const;

Q_SIGNALS:
    void playListChanged();
    void loopTypeChanged(int loopType);
    void shuffleChanged(bool shuffle);
    void playerStateChanged(PlayerState state);
    // The current record could not be played (its file is gone or is not playable).
    void playbackFailed(const QString &message);

private:
    void playTarget(const YdlFile &target);
    void setCurrentFile(std::optional<YdlFile> file);
    void keepPosition();
    void onPlaybackCompleted();
    int currentIndex() const;

    LibraryStore &m_store;
    std::unique_ptr<AudioPlayer> m_player;
    std::optional<YdlFile> m_currentFile;
    std::optional<YdlFolder> m_playListFolder;
    QList<YdlFile> m_playList;
    int m_loopType = noRepeat;
    bool m_isShuffle = false;
    bool m_isShowTrackList = false;
    PlayerState m_playerState = PlayerState::stopped;
    QHash<qint64, qint64> m_keptPositions;
};
