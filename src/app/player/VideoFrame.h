// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

class AdaptiveVideoControls;
class VideoPlayerProvider;

// Where a view shows the video: the engine's one surface, taken in while this frame is
// shown (it leaves the frame that showed it before, in the same window, so playback and
// drawing go on), with our controls over it. Full screen (F11, a double click on the picture,
// the button) lays the frame over the whole window and makes the window fill the screen; a
// stand-in keeps the frame's place and size in its layout meanwhile. Esc, or its view going
// away, takes it back there.
class VideoFrame final : public QWidget
{
    Q_OBJECT
public:
    explicit VideoFrame(VideoPlayerProvider &video, QWidget *parent = nullptr);
    ~VideoFrame() override;

    // Takes the surface in (done when shown).
    void claimSurface();
    bool holdsSurface() const;
    AdaptiveVideoControls *controls() const { return m_controls; }
    // Widgets laid over the picture (kept above the surface).
    void addOverlay(QWidget *overlay);

    void setFullScreen(bool fullScreen);
    bool isFullScreen() const { return m_fullScreen; }
    void toggleFullScreen() { setFullScreen(!m_fullScreen); }
    // Says its names again in the language now in force.
    void retranslate();

Q_SIGNALS:
    void pointerMoved();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void park();
    void layOut();
    void enterFullScreen();
    void leaveFullScreen();

    VideoPlayerProvider &m_video;
    AdaptiveVideoControls *m_controls;
    QList<QPointer<QWidget>> m_overlays;
    bool m_fullScreen = false;
    // Where the frame lives when it is not laid over the whole window, and what holds its
    // place there meanwhile.
    QPointer<QWidget> m_home;
    QPointer<QWidget> m_standIn;
    QRect m_homeGeometry;
    QSize m_homeMinimumSize;
    QSize m_homeMaximumSize;
    Qt::WindowStates m_windowStateBefore;
    // When the last press on the picture was: a double click counts only when its first click
    // was here too (not the click on a row that opened this picture under the pointer).
    std::optional<quint64> m_pressedAt;
};
