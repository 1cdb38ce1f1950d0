// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/PlayerState.h"

#include <QWidget>
#include <memory>
#include <optional>

class MusicPlayerProvider;
class PlayerIconButton;
class QLabel;
class QSlider;
class SeekBar;
class ThumbnailCache;
class TrackThumbnail;

// The player bar under the routed page while a track is current: the track (picture, title,
// first artist), shuffle, previous, play/pause, next and repeat, the position with the seek
// bar and the duration, the volume, the playing-list button and close. Space (on release)
// plays and pauses. The picture comes from `thumbnails` (none: an empty box).
class CurrentTrack final : public QWidget
{
    Q_OBJECT
public:
    CurrentTrack(MusicPlayerProvider &music, std::shared_ptr<ThumbnailCache> thumbnails, QWidget *parent = nullptr);

    // Parts, for tests and the accessibility tree.
    PlayerIconButton *shuffleButton() const { return m_shuffle; }
    PlayerIconButton *previousButton() const { return m_previous; }
    PlayerIconButton *playPauseButton() const { return m_playPause; }
    PlayerIconButton *nextButton() const { return m_next; }
    PlayerIconButton *loopButton() const { return m_loop; }
    QLabel *loopOneMark() const { return m_loopOne; }
    PlayerIconButton *volumeButton() const { return m_volumeButton; }
    QSlider *volumeSlider() const { return m_volume; }
    PlayerIconButton *playingListButton() const { return m_playingList; }
    PlayerIconButton *closeButton() const { return m_close; }
    SeekBar *seekBar() const { return m_seek; }
    QLabel *positionLabel() const { return m_positionText; }
    QLabel *durationLabel() const { return m_durationText; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *artistLabel() const { return m_artist; }
    TrackThumbnail *thumbnail() const { return m_thumbnail; }
    PlayerState localState() const { return m_state; }
    // The language changed.
    void retranslate();

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showTrack();
    void showThumbnail();
    void showModes();
    void showState();
    void showTimes();
    void showVolume();
    void showFailure(const QString &message);
    void setPosition(std::optional<qint64> position);

    MusicPlayerProvider &m_music;
    std::shared_ptr<ThumbnailCache> m_thumbnails;
    PlayerState m_state = PlayerState::stopped;
    std::optional<qint64> m_duration;
    std::optional<qint64> m_position;
    bool m_failed = false;

    TrackThumbnail *m_thumbnail;
    QLabel *m_title;
    QLabel *m_artist;
    PlayerIconButton *m_shuffle;
    PlayerIconButton *m_previous;
    PlayerIconButton *m_playPause;
    PlayerIconButton *m_next;
    PlayerIconButton *m_loop;
    QLabel *m_loopOne;
    QWidget *m_timeRow;
    QLabel *m_positionText;
    SeekBar *m_seek;
    QLabel *m_durationText;
    PlayerIconButton *m_volumeButton;
    QSlider *m_volume;
    PlayerIconButton *m_playingList;
    PlayerIconButton *m_close;
};
