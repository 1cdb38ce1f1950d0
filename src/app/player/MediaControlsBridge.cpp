// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/MediaControlsBridge.h"

#include "platform/MediaControls.h"
#include "player/AudioPlayer.h"
#include "player/MusicPlayerProvider.h"
#include "player/VideoEngine.h"
#include "player/VideoPlayerProvider.h"
#include "widgets/ThumbnailCache.h"

#include <QUrl>
#include <algorithm>

namespace {
// Any loop type other than repeat-one or repeat-all maps to none.
MediaSession::Loop loopOf(int loopType)
{
    switch (loopType) {
    case MusicPlayerProvider::repeatOne:
        return MediaSession::Loop::track;
    case MusicPlayerProvider::repeatAll:
        return MediaSession::Loop::playlist;
    default:
        return MediaSession::Loop::none;
    }
}

// The inverse of loopOf; none falls through to noRepeat.
int loopTypeOf(MediaSession::Loop loop)
{
    switch (loop) {
    case MediaSession::Loop::track:
        return MusicPlayerProvider::repeatOne;
    case MediaSession::Loop::playlist:
        return MusicPlayerProvider::repeatAll;
    case MediaSession::Loop::none:
        break;
    }
    return MusicPlayerProvider::noRepeat;
}
} // namespace

// Any change on the music or video side rebuilds the whole session through refresh. Position ticks
// and seeks take a lighter path that only moves the position. Requests from the system's media
// controls go to the video engine while speaksForVideo holds, otherwise to the music player.
MediaControlsBridge::MediaControlsBridge(std::unique_ptr<MediaControls> controls, MusicPlayerProvider &music,
                                         VideoPlayerProvider &video, std::shared_ptr<ThumbnailCache> thumbnails,
                                         QObject *parent)
    : QObject(parent), m_controls(std::move(controls)), m_music(music), m_video(video), m_thumbnails(std::move(thumbnails))
{
    // What plays.
    connect(&m_music, &MusicPlayerProvider::currentFileChanged, this, &MediaControlsBridge::refresh);
    connect(&m_music, &MusicPlayerProvider::playListChanged, this, &MediaControlsBridge::refresh);
    connect(&m_music, &MusicPlayerProvider::playerStateChanged, this, &MediaControlsBridge::refresh);
    connect(&m_music, &MusicPlayerProvider::loopTypeChanged, this, &MediaControlsBridge::refresh);
    connect(&m_music, &MusicPlayerProvider::shuffleChanged, this, &MediaControlsBridge::refresh);
    // Position and seek signals bypass refresh, so each tick updates only the position instead of
    // rebuilding the session.
    AudioPlayer &player = m_music.player();
    connect(&player, &AudioPlayer::durationChanged, this, &MediaControlsBridge::refresh);
    connect(&player, &AudioPlayer::volumeChanged, this, &MediaControlsBridge::refresh);
    connect(&player, &AudioPlayer::positionChanged, this, [this](qint64 ms) { onPositionChanged(ms, false); });
    connect(&player, &AudioPlayer::seeked, this, [this](qint64 ms) { onSeeked(ms, false); });
    // The video engine's own signals are connected later, in connectVideoEngine, once an engine
    // exists.
    connect(&m_video, &VideoPlayerProvider::stateChanged, this, &MediaControlsBridge::refresh);
    connect(&m_video, &VideoPlayerProvider::playingFileChanged, this, &MediaControlsBridge::refresh);
    connect(&m_video, &VideoPlayerProvider::videoFilesChanged, this, &MediaControlsBridge::refresh);
    connect(&m_video, &VideoPlayerProvider::isPlayingChanged, this, &MediaControlsBridge::refresh);
    // With no cache, artUrl returns an empty string, so sessions carry no artwork.
    if (m_thumbnails) {
        // The artwork came (or another picture did: asking again keeps ours wanted).
        connect(m_thumbnails.get(), &ThumbnailCache::ready, this, &MediaControlsBridge::refresh);
        connect(m_thumbnails.get(), &ThumbnailCache::failed, this, &MediaControlsBridge::refresh);
    }

    // What the user asks for.
    MediaControls *c = m_controls.get();
    connect(c, &MediaControls::playPauseRequested, this, [this] {
        if (speaksForVideo())
            m_video.engine().setPaused(!m_video.engine().isPaused());
        else
            m_music.playPause();
    });
    // Music offers only a toggle, so play toggles only when it is not already playing; a repeated
    // play request does nothing.
    connect(c, &MediaControls::playRequested, this, [this] {
        if (speaksForVideo())
            m_video.engine().setPaused(false);
        else if (!m_music.isPlaying())
            m_music.playPause();
    });
    connect(c, &MediaControls::pauseRequested, this, [this] {
        if (speaksForVideo())
            m_video.engine().setPaused(true);
        else if (m_music.isPlaying())
            m_music.playPause();
    });
    connect(c, &MediaControls::stopRequested, this, [this] {
        if (speaksForVideo()) {
            // The screen showing the video stays; the video waits at its start.
            m_video.engine().setPaused(true);
            m_video.engine().seek(0);
        } else {
            m_music.stop();
        }
    });
    connect(c, &MediaControls::nextRequested, this, [this] { step(1); });
    connect(c, &MediaControls::previousRequested, this, [this] { step(-1); });
    connect(c, &MediaControls::seekRequested, this, &MediaControlsBridge::seekBy);
    // The first argument is ignored, and microseconds become milliseconds: 90,000,000 µs gives a
    // seek to 90,000 ms.
    connect(c, &MediaControls::setPositionRequested, this, [this](qint64, qint64 positionUs) { seekTo(positionUs / 1000); });
    connect(c, &MediaControls::loopRequested, this, [this](MediaSession::Loop loop) {
        if (speaksForVideo())
            return; // the video playlist always loops
        // handleSetLoopType steps through the modes. Up to three presses reach any of the three
        // targets, and the bound ends the loop if the target is never reached.
        for (int i = 0; i < 3 && m_music.loopType() != loopTypeOf(loop); ++i)
            m_music.handleSetLoopType();
    });
    connect(c, &MediaControls::shuffleRequested, this, [this](bool shuffle) {
        // Toggles only when the state differs, so asking for the current shuffle state changes
        // nothing.
        if (!speaksForVideo() && m_music.isShuffle() != shuffle)
            m_music.toggleShuffle();
    });
    connect(c, &MediaControls::volumeRequested, this, [this](double volume) {
        if (speaksForVideo())
            m_video.engine().setVolume(volume);
        else
            m_music.player().setVolume(volume);
    });
    connect(c, &MediaControls::raiseRequested, this, [this] {
        if (m_raise)
            m_raise();
    });
    // The controls are published before the first session is set.
    m_controls->publish();
    refresh();
}

MediaControlsBridge::~MediaControlsBridge() = default;

bool MediaControlsBridge::speaksForVideo() const
{
    // Video is in charge only while a video plays and its engine exists; otherwise music answers,
    // even if no track is current.
    return m_video.isPlayingVideo() && m_video.hasEngine();
}

void MediaControlsBridge::connectVideoEngine()
{
    // Runs from every refresh, but the flag makes it connect once, on the first refresh after an
    // engine appears.
    if (m_videoEngineConnected || !m_video.hasEngine())
        return;
    m_videoEngineConnected = true;
    VideoEngine &engine = m_video.engine();
    connect(&engine, &VideoEngine::durationChanged, this, &MediaControlsBridge::refresh);
    connect(&engine, &VideoEngine::volumeChanged, this, &MediaControlsBridge::refresh);
    connect(&engine, &VideoEngine::pausedChanged, this, &MediaControlsBridge::refresh);
    connect(&engine, &VideoEngine::positionChanged, this, [this](qint64 ms) { onPositionChanged(ms, true); });
    connect(&engine, &VideoEngine::seeked, this, [this](qint64 ms) { onSeeked(ms, true); });
}

void MediaControlsBridge::refresh()
{
    connectVideoEngine();
    // Each refresh replaces the whole session with a new one from whichever player is in charge.
    m_controls->setSession(speaksForVideo() ? videoSession() : musicSession());
}

MediaSession MediaControlsBridge::musicSession()
{
    MediaSession session;
    session.loop = loopOf(m_music.loopType());
    session.shuffle = m_music.isShuffle();
    session.volume = m_music.player().volume();
    const auto &file = m_music.currentFile();
    // With no current file, the session carries only loop, shuffle and volume, and status keeps
    // MediaSession's default.
    if (!file)
        return session;
    switch (m_music.playerState()) {
    case PlayerState::playing:
        session.status = MediaSession::Status::playing;
        break;
    case PlayerState::paused:
        session.status = MediaSession::Status::paused;
        break;
    default:
        session.status = MediaSession::Status::stopped;
        break;
    }
    session.trackId = file->id;
    // An empty summary title falls back to the file's own title.
    session.title = file->summary().title.isEmpty() ? file->title : file->summary().title;
    session.artists = file->summary().artists;
    session.artUrl = artUrl(*file);
    const std::optional<qint64> duration = m_music.player().duration();
    // The duration in milliseconds becomes microseconds. An unknown duration reports a length of 0
    // and turns seeking off.
    session.lengthUs = duration.value_or(0) * 1000;
    session.canPlay = session.canPause = true;
    session.canSeek = duration.has_value();
    session.canGoNext = session.canGoPrevious = !m_music.playList().isEmpty();
    return session;
}

MediaSession MediaControlsBridge::videoSession()
{
    MediaSession session;
    VideoEngine &engine = m_video.engine();
    // Video always reports playlist loop, matching how loopRequested is ignored for video.
    session.loop = MediaSession::Loop::playlist;
    session.volume = engine.volume();
    const auto &file = m_video.playingFile();
    if (!file)
        return session;
    // A playing engine wins; otherwise a paused engine shows as paused, and anything else as
    // stopped.
    session.status = engine.isPlaying() ? MediaSession::Status::playing
                     : engine.isPaused() ? MediaSession::Status::paused
                                         : MediaSession::Status::stopped;
    session.trackId = file->id;
    session.title = file->summary().title.isEmpty() ? file->title : file->summary().title;
    session.artists = file->summary().artists;
    session.artUrl = artUrl(*file);
    session.lengthUs = engine.duration().value_or(0) * 1000;
    session.canPlay = session.canPause = true;
    session.canSeek = engine.duration().has_value();
    session.canGoNext = session.canGoPrevious = !m_video.videoFiles().isEmpty();
    return session;
}

QString MediaControlsBridge::artUrl(const YdlFile &file)
{
    if (!m_thumbnails)
        return {};
    // The local copy of the track's thumbnail becomes a file URL; no stored copy means no artwork.
    const QString copy = m_thumbnails->storedCopy(file.summary().thumbnail);
    return copy.isEmpty() ? QString() : QUrl::fromLocalFile(copy).toString();
}

void MediaControlsBridge::onPositionChanged(qint64 positionMs, bool fromVideo)
{
    // Only the source in charge is forwarded, so audio ticks are dropped while a video speaks and
    // the reverse.
    if (fromVideo == speaksForVideo())
        m_controls->setPosition(positionMs * 1000);
}

void MediaControlsBridge::onSeeked(qint64 positionMs, bool fromVideo)
{
    if (fromVideo == speaksForVideo())
        m_controls->announceSeek(positionMs * 1000);
}

void MediaControlsBridge::seekBy(qint64 offsetUs)
{
    const bool video = speaksForVideo();
    const std::optional<qint64> position = video ? m_video.engine().position() : m_music.player().position();
    const std::optional<qint64> duration = video ? m_video.engine().duration() : m_music.player().duration();
    if (!duration)
        return;
    // An unknown position counts as 0 and the result is clamped at 0. For example, 10,000 ms with
    // an offset of -15,000,000 µs gives -5,000, which becomes 0.
    const qint64 target = std::max<qint64>(0, position.value_or(0) + offsetUs / 1000);
    // Past the end counts as the next track.
    if (target > *duration)
        step(1);
    else
        seekTo(target);
}

void MediaControlsBridge::seekTo(qint64 positionMs)
{
    if (speaksForVideo())
        m_video.engine().seek(positionMs);
    else if (m_music.currentFile())
        m_music.player().seek(positionMs);
}

void MediaControlsBridge::step(int direction)
{
    // Music keeps its own order, shuffle and repeat for next and previous.
    if (!speaksForVideo()) {
        if (direction > 0)
            m_music.next();
        else
            m_music.previous();
        return;
    }
    const QList<YdlFile> &files = m_video.videoFiles();
    if (files.isEmpty())
        return;
    const qint64 playing = m_video.playingFileId();
    const auto it = std::find_if(files.cbegin(), files.cend(), [playing](const YdlFile &file) { return file.id == playing; });
    const int n = int(files.size());
    // If the playing id is not in the list, counting starts from index 0. The double modulo wraps
    // both ways, because C++ keeps the sign: with 4 files, index 0 and direction -1 gives (-1 + 4)
    // % 4 = 3.
    const int current = it == files.cend() ? 0 : int(it - files.cbegin());
    m_video.jumpIndex(((current + direction) % n + n) % n);
}
