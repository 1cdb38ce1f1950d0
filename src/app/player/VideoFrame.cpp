// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/VideoFrame.h"

#include "base/Localization.h"
#include "player/AdaptiveVideoControls.h"
#include "player/VideoEngine.h"
#include "player/VideoPlayerProvider.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>

VideoFrame::VideoFrame(VideoPlayerProvider &video, QWidget *parent) : QWidget(parent), m_video(video)
{
    setObjectName(QStringLiteral("VideoFrame"));
    setAccessibleName(l10n().video());
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    m_controls = new AdaptiveVideoControls(m_video.engine(), this);
    connect(m_controls, &AdaptiveVideoControls::fullScreenRequested, this, &VideoFrame::toggleFullScreen);
    connect(m_controls, &AdaptiveVideoControls::shownChanged, this, [this](bool shown) {
        // In full screen the pointer goes with the controls.
        if (m_fullScreen)
            setCursor(shown ? Qt::ArrowCursor : Qt::BlankCursor);
    });
}

void VideoFrame::retranslate()
{
    setAccessibleName(l10n().video());
    m_controls->retranslate();
    m_controls->setFullScreenShown(m_fullScreen);
}

VideoFrame::~VideoFrame()
{
    if (m_fullScreen)
        setFullScreen(false);
}

bool VideoFrame::holdsSurface() const
{
    // Without making the surface: a frame that was never shown holds nothing.
    return m_video.hasEngine() && m_video.engine().hasSurface() && m_video.engine().surface()->parentWidget() == this;
}

void VideoFrame::claimSurface()
{
    QWidget *surface = m_video.engine().surface();
    if (surface->parentWidget() != this) {
        // The frame that showed it before no longer hears of it.
        if (QWidget *before = surface->parentWidget())
            surface->removeEventFilter(before);
        surface->setParent(this);
        surface->installEventFilter(this);
    }
    surface->show();
    layOut();
}

void VideoFrame::park()
{
    if (!holdsSurface())
        return;
    QWidget *surface = m_video.engine().surface();
    surface->removeEventFilter(this);
    surface->hide();
    // Kept in the same window until another frame takes it: leaving the window would take
    // its drawing context away.
    surface->setParent(window());
}

void VideoFrame::addOverlay(QWidget *overlay)
{
    m_overlays.append(overlay);
    overlay->raise();
}

void VideoFrame::layOut()
{
    if (holdsSurface()) {
        QWidget *surface = m_video.engine().surface();
        surface->setGeometry(rect());
        surface->lower();
    }
    m_controls->setGeometry(0, height() - m_controls->height(), width(), m_controls->height());
    m_controls->raise();
    for (const QPointer<QWidget> &overlay : std::as_const(m_overlays))
        if (overlay)
            overlay->raise();
}

void VideoFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    claimSurface();
}

void VideoFrame::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        m_pressedAt.reset();
        park();
    }
}

void VideoFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void VideoFrame::mouseMoveEvent(QMouseEvent *event)
{
    m_controls->wake();
    Q_EMIT pointerMoved();
    QWidget::mouseMoveEvent(event);
}

void VideoFrame::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressedAt = event->timestamp();
    QWidget::mousePressEvent(event);
}

void VideoFrame::mouseDoubleClickEvent(QMouseEvent *event)
{
    const quint64 interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    const bool firstClickHere = m_pressedAt && event->timestamp() - *m_pressedAt <= interval;
    m_pressedAt.reset();
    if (event->button() == Qt::LeftButton && firstClickHere) {
        toggleFullScreen();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void VideoFrame::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F11:
        toggleFullScreen();
        break;
    case Qt::Key_Escape:
        if (!m_fullScreen) {
            QWidget::keyPressEvent(event);
            return;
        }
        setFullScreen(false);
        break;
    case Qt::Key_Space:
        m_video.engine().setPaused(!m_video.engine().isPaused());
        m_controls->wake();
        break;
    case Qt::Key_C:
        m_controls->toggleSubtitles();
        m_controls->wake();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool VideoFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The window while in full screen: the frame covers it.
    if (m_fullScreen && watched == window() && event->type() == QEvent::Resize)
        setGeometry(window()->rect());
    // Its view went out of sight (closed, another page): the picture goes back with it.
    if (m_fullScreen && watched == m_home && event->type() == QEvent::Hide && !event->spontaneous())
        setFullScreen(false);
    // The pointer over the picture wakes the controls.
    if (event->type() == QEvent::MouseMove && watched != window())
        m_controls->wake();
    return QWidget::eventFilter(watched, event);
}

void VideoFrame::setFullScreen(bool fullScreen)
{
    if (fullScreen == m_fullScreen)
        return;
    if (fullScreen)
        enterFullScreen();
    else
        leaveFullScreen();
    m_controls->setFullScreenShown(m_fullScreen);
    m_controls->wake();
    setFocus(Qt::OtherFocusReason);
}

void VideoFrame::enterFullScreen()
{
    QWidget *top = window();
    m_home = parentWidget();
    m_windowStateBefore = top->windowState();
    m_homeGeometry = geometry();
    m_homeMinimumSize = minimumSize();
    m_homeMaximumSize = maximumSize();
    m_fullScreen = true;
    if (m_home) {
        // The stand-in takes the frame's place and size, so the view keeps its shape.
        if (QLayout *layout = m_home->layout()) {
            m_standIn = new QWidget(m_home);
            m_standIn->setObjectName(QStringLiteral("VideoFrameStandIn"));
            m_standIn->setSizePolicy(sizePolicy());
            m_standIn->setMinimumSize(m_homeMinimumSize);
            m_standIn->setMaximumSize(m_homeMaximumSize);
            delete layout->replaceWidget(this, m_standIn);
            m_standIn->show();
        }
        m_home->installEventFilter(this);
        // The view this frame belongs to may go while the frame covers the window: the frame
        // goes with it.
        connect(m_home, &QObject::destroyed, this, [this, top] {
            m_fullScreen = false;
            park();
            hide();
            deleteLater();
            // Later, and only while the window is still there.
            QTimer::singleShot(0, top, [top, state = m_windowStateBefore & ~Qt::WindowFullScreen] {
                top->setWindowState(state);
            });
        });
    }
    // Sizes the view gave the frame do not hold over the whole screen.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Laid over the whole window, in the same window: the surface keeps drawing.
    setParent(top);
    top->installEventFilter(this);
    setGeometry(top->rect());
    show();
    raise();
    top->setWindowState(m_windowStateBefore | Qt::WindowFullScreen);
}

void VideoFrame::leaveFullScreen()
{
    QWidget *top = window();
    m_fullScreen = false;
    top->removeEventFilter(this);
    unsetCursor();
    if (m_home) {
        m_home->removeEventFilter(this);
        disconnect(m_home, &QObject::destroyed, this, nullptr);
        setParent(m_home);
        setMinimumSize(m_homeMinimumSize);
        setMaximumSize(m_homeMaximumSize);
        if (m_standIn) {
            if (QLayout *layout = m_home->layout())
                delete layout->replaceWidget(m_standIn, this);
            delete m_standIn.data();
        } else {
            setGeometry(m_homeGeometry);
        }
        show();
    }
    top->setWindowState(m_windowStateBefore & ~Qt::WindowFullScreen);
}
