// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/MusicPlayerProvider.h"

#include "data/LibraryStore.h"
#include "player/AudioPlayer.h"
#include "player/PlaylistRules.h"

#include <QDebug>
#include <QRandomGenerator>
#include <algorithm>

// State changes pass through setPlayerState, which filters repeats. A finished track advances the
// queue, and engine failures are re-emitted as playbackFailed.
MusicPlayerProvider::MusicPlayerProvider(LibraryStore &store, std::unique_ptr<AudioPlayer> player, QObject *parent)
    : MusicPlayback(parent), m_store(store), m_player(std::move(player))
{
    connect(m_player.get(), &AudioPlayer::stateChanged, this, &MusicPlayerProvider::setPlayerState);
    connect(m_player.get(), &AudioPlayer::playbackCompleted, this, &MusicPlayerProvider::onPlaybackCompleted);
    connect(m_player.get(), &AudioPlayer::failed, this, &MusicPlayerProvider::playbackFailed);
}

MusicPlayerProvider::~MusicPlayerProvider() = default;

void MusicPlayerProvider::play(qint64 fileId, qint64 folderId)
{
    const std::optional<YdlFile> file = m_store.getFile(fileId);
    // Stored even when the lookup fails; an empty folder disables next() and previous() until a
    // later play finds one.
    m_playListFolder = m_store.getFolderById(folderId);
    if (m_playListFolder) {
        QList<YdlFile> queue = m_store.getAllFileInParentFolder(folderId);
        queue.removeIf([](const YdlFile &entry) { return !PlaylistRules::qualifiesForMusic(entry); });
        // Shuffling comes before the reversal; without shuffle, the queue is the store's order
        // reversed.
        if (m_isShuffle)
            std::shuffle(queue.begin(), queue.end(), *QRandomGenerator::global());
        std::reverse(queue.begin(), queue.end());
        setPlayList(std::move(queue));
    }
    // A missing record leaves the current record and the playback as they were, though the queue
    // may already be replaced.
    if (!file)
        return;
    setCurrentFile(file);
    m_player->stop();
    // A record closed earlier in this run continues where it was.
    const qint64 start = m_keptPositions.take(file->id);
    m_player->play(file->path, start);
}

void MusicPlayerProvider::prepare()
{
    m_player->prepare();
}

void MusicPlayerProvider::toggleShowTrackList()
{
    m_isShowTrackList = !m_isShowTrackList;
    Q_EMIT showTrackListChanged();
}

int MusicPlayerProvider::currentIndex() const
{
    if (!m_currentFile)
        return -1;
    const qint64 id = m_currentFile->id;
    const auto it = std::find_if(m_playList.cbegin(), m_playList.cend(), [id](const YdlFile &entry) { return entry.id == id; });
    // -1 also when the current record is no longer in the queue.
    return it == m_playList.cend() ? -1 : int(it - m_playList.cbegin());
}

void MusicPlayerProvider::next()
{
    if (!m_playListFolder || m_playList.isEmpty())
        return;
    const int i = currentIndex();
    const int n = int(m_playList.size());
    switch (m_loopType) {
    case noRepeat:
        // At the last entry nothing plays. When the current record is not in the queue (i = −1),
        // this plays entry 0.
        if (i + 1 < n)
            playTarget(m_playList.at(i + 1));
        break;
    case repeatOne:
        if (m_currentFile)
            playTarget(*m_currentFile);
        break;
    case repeatAll:
        // Wraps: with 5 entries and i = 4, entry 0 plays.
        playTarget(m_playList.at(i + 1 < n ? i + 1 : 0));
        break;
    }
}

void MusicPlayerProvider::previous()
{
    if (!m_playListFolder || m_playList.isEmpty())
        return;
    const int i = currentIndex();
    const int n = int(m_playList.size());
    switch (m_loopType) {
    case noRepeat:
        if (i - 1 >= 0)
            playTarget(m_playList.at(i - 1));
        break;
    case repeatOne:
        if (m_currentFile)
            playTarget(*m_currentFile);
        break;
    case repeatAll:
        // With i = 0 or i = −1, the last entry (n − 1) plays.
        playTarget(m_playList.at(i - 1 >= 0 ? i - 1 : n - 1));
        break;
    }
}

void MusicPlayerProvider::playTarget(const YdlFile &target)
{
    // Goes back through play(), so the queue is rebuilt from the folder and any kept position is
    // used.
    play(target.id, m_playListFolder->id);
}

void MusicPlayerProvider::stop()
{
    m_player->stop();
}

void MusicPlayerProvider::setPlayList(QList<YdlFile> playList)
{
    m_playList = std::move(playList);
    Q_EMIT playListChanged();
}

void MusicPlayerProvider::handleSetLoopType()
{
    // Cycles 0 → 1 → 2 → 0.
    m_loopType = (m_loopType + 1) % 3;
    Q_EMIT loopTypeChanged(m_loopType);
}

void MusicPlayerProvider::toggleShuffle()
{
    m_isShuffle = !m_isShuffle;
    Q_EMIT shuffleChanged(m_isShuffle);
}

void MusicPlayerProvider::setPlayerState(PlayerState state)
{
    if (state == m_playerState)
        return;
    // playingChanged fires only when crossing into or out of playing: paused → stopped emits
    // playerStateChanged alone.
    const bool wasPlaying = isPlaying();
    m_playerState = state;
    Q_EMIT playerStateChanged(state);
    if (wasPlaying != isPlaying())
        Q_EMIT playingChanged();
}

void MusicPlayerProvider::playPause()
{
    if (!m_currentFile)
        return;
    // Any state other than playing resumes, including stopped.
    if (m_playerState == PlayerState::playing)
        m_player->pause();
    else
        m_player->resume();
}

void MusicPlayerProvider::close()
{
    // Must come before the current record is cleared, since keepPosition reads it.
    keepPosition();
    setCurrentFile(std::nullopt);
    if (m_isShowTrackList) {
        m_isShowTrackList = false;
        Q_EMIT showTrackListChanged();
    }
    // No track left: the engine gives back what it held until the next play.
    m_player->release();
}

void MusicPlayerProvider::clearCurrentFile()
{
    keepPosition();
    setCurrentFile(std::nullopt);
    m_player->release();
}

std::optional<qint64> MusicPlayerProvider::keptPosition(qint64 fileId) const
{
    const auto it = m_keptPositions.constFind(fileId);
    return it == m_keptPositions.constEnd() ? std::nullopt : std::optional<qint64>(it.value());
}

void MusicPlayerProvider::keepPosition()
{
    if (!m_currentFile)
        return;
    const PlayerState state = m_player->state();
    const std::optional<qint64> position = m_player->position();
    // Only a positive position taken while playing or paused is kept; otherwise the next play
    // starts from 0.
    if ((state == PlayerState::playing || state == PlayerState::paused) && position && *position > 0)
        m_keptPositions.insert(m_currentFile->id, *position);
}

void MusicPlayerProvider::setCurrentFile(std::optional<YdlFile> file)
{
    m_currentFile = std::move(file);
    Q_EMIT currentFileChanged();
}

void MusicPlayerProvider::onPlaybackCompleted()
{
    // The bar shows a stopped track at its start until the next one (if any) begins.
    setPlayerState(PlayerState::stopped);
    next();
}
