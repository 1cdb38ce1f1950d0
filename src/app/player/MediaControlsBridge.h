// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>
#include <memory>

class MediaControls;
class MusicPlayerProvider;
class ThumbnailCache;
class VideoPlayerProvider;
class YdlFile;
struct MediaSession;

// Lets the desktop's media controls speak to the music player, and to the video player
// while a video plays: what plays is published, and what the user asks for is done. The
// artwork is the picture the player bar shows, as the file `thumbnails` keeps of it (none
// without a cache).
class MediaControlsBridge final : public QObject
{
    Q_OBJECT
public:
    MediaControlsBridge(std::unique_ptr<MediaControls> controls, MusicPlayerProvider &music, VideoPlayerProvider &video,
                        std::shared_ptr<ThumbnailCache> thumbnails = {}, QObject *parent = nullptr);
    ~MediaControlsBridge() override;

    MediaControls &controls() { return *m_controls; }
    // What "Raise" does (bring the window up).
    void setRaiseHandler(std::function<void()> raise) { m_raise = std::move(raise); }
    bool speaksForVideo() const;

private:
    void refresh();
    MediaSession musicSession();
    MediaSession videoSession();
    // A file address once the picture is on disk; empty until then.
    QString artUrl(const YdlFile &file);
    void connectVideoEngine();
    void onPositionChanged(qint64 positionMs, bool fromVideo);
    void onSeeked(qint64 positionMs, bool fromVideo);
    void seekBy(qint64 offsetUs);
    void seekTo(qint64 positionMs);
    void step(int direction);

    std::unique_ptr<MediaControls> m_controls;
    MusicPlayerProvider &m_music;
    VideoPlayerProvider &m_video;
    std::shared_ptr<ThumbnailCache> m_thumbnails;
    std::function<void()> m_raise;
    bool m_videoEngineConnected = false;
};
