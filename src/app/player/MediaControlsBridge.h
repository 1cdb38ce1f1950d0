#pragma once

#include <QObject>
#include <functional>
#include <memory>

class MediaControls;
class MusicPlayerProvider;
class VideoPlayerProvider;
struct MediaSession;

// Lets the desktop's media controls speak to the music player, and to the video player
// while a video plays: what plays is published, and what the user asks for is done.
class MediaControlsBridge final : public QObject
{
    Q_OBJECT
public:
    MediaControlsBridge(std::unique_ptr<MediaControls> controls, MusicPlayerProvider &music, VideoPlayerProvider &video,
                        QObject *parent = nullptr);
    ~MediaControlsBridge() override;

    MediaControls &controls() { return *m_controls; }
    // What "Raise" does (bring the window up).
    void setRaiseHandler(std::function<void()> raise) { m_raise = std::move(raise); }
    bool speaksForVideo() const;

private:
    void refresh();
    MediaSession musicSession() const;
    MediaSession videoSession();
    void connectVideoEngine();
    void onPositionChanged(qint64 positionMs, bool fromVideo);
    void onSeeked(qint64 positionMs, bool fromVideo);
    void seekBy(qint64 offsetUs);
    void seekTo(qint64 positionMs);
    void step(int direction);

    std::unique_ptr<MediaControls> m_controls;
    MusicPlayerProvider &m_music;
    VideoPlayerProvider &m_video;
    std::function<void()> m_raise;
    bool m_videoEngineConnected = false;
};
