// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimer>
#include <QWidget>
#include <optional>

class PlayerIconButton;
class QLabel;
class QSlider;
class SeekBar;
class VideoEngine;

// Our controls laid over the picture: play/pause, the seek bar with the time, the volume,
// subtitles on or off and full screen. They show while the pointer moves over the video and hide two seconds after
// it stopped (not while the seek bar is held).
class AdaptiveVideoControls final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int hideAfterMs = 2000;

    AdaptiveVideoControls(VideoEngine &engine, QWidget *parent = nullptr);

    // The pointer moved over the video: show, and hide again after a while.
    void wake();
    void setFullScreenShown(bool fullScreen);
    // Says its names again in the language now in force.
    void retranslate();
    // Subtitles (embedded, or files beside the media) shown or hidden; shown at first.
    void toggleSubtitles();
    bool subtitlesShown() const { return m_subtitlesShown; }
    // Narrow places (the mini player) leave the volume slider out.
    void setCompact(bool compact);

    PlayerIconButton *playPauseButton() const { return m_playPause; }
    PlayerIconButton *fullScreenButton() const { return m_fullScreen; }
    PlayerIconButton *subtitlesButton() const { return m_subtitles; }
    PlayerIconButton *volumeButton() const { return m_volumeButton; }
    QSlider *volumeSlider() const { return m_volume; }
    SeekBar *seekBar() const { return m_seek; }
    QLabel *timeLabel() const { return m_time; }
    QTimer &hideTimer() { return m_hideTimer; }

Q_SIGNALS:
    void fullScreenRequested();
    // Shown or hidden (the frame hides the pointer with them in full screen).
    void shownChanged(bool shown);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showTimes();
    void showPaused();
    void showVolume();
    void showSubtitleState();

    VideoEngine &m_engine;
    QTimer m_hideTimer;
    PlayerIconButton *m_playPause;
    SeekBar *m_seek;
    QLabel *m_time;
    PlayerIconButton *m_volumeButton;
    QSlider *m_volume;
    PlayerIconButton *m_subtitles;
    bool m_subtitlesShown = true;
    PlayerIconButton *m_fullScreen;
};
