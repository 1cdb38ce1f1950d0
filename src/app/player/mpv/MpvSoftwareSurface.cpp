// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/mpv/MpvSoftwareSurface.h"

#include "player/mpv/MpvLibrary.h"

#include <QPainter>
#include <QResizeEvent>
#include <cstdlib>

namespace {
// Each frame row starts on a multiple of this many bytes, and so does the buffer itself; render()
// uses it for both the stride and the allocation.
constexpr qsizetype kRowAlignment = 64;

// The byte order of QImage::Format_RGB32 in memory.
char *pixelFormat()
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // Static, so the pointer that render() hands to mpv stays valid after this returns, and not
    // const because mpv_render_param carries a plain void pointer.
    static char format[] = "bgr0";
#else
    static char format[] = "0rgb";
#endif
    return format;
}
} // namespace

MpvSoftwareSurface::MpvSoftwareSurface(mpv_handle *handle, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VideoSurface"));
    // Pointer movement reaches the controls laid over the picture.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The software API needs no other creation parameter; the list ends with the INVALID entry.
    // When no context is made, render() never runs, m_frame stays null and paintEvent fills black.
    mpv_render_param params[]{{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
                              {MPV_RENDER_PARAM_INVALID, nullptr}};
    m_context = createContext(handle, params);
    if (!m_context)
        return;
    mpv().renderContextSetUpdateCallback(
        m_context,
        [](void *surface) {
            // From mpv's threads, once per new frame: one queued render at a time.
            auto *self = static_cast<MpvSoftwareSurface *>(surface);
            // exchange() returns the old value, so only the call that turns the flag from false to
            // true queues onUpdate; frames announced before it runs are covered by that one call.
            if (!self->m_updateQueued.exchange(true))
                QMetaObject::invokeMethod(self, &MpvSoftwareSurface::onUpdate, Qt::QueuedConnection);
        },
        this);
}

MpvSoftwareSurface::~MpvSoftwareSurface()
{
    if (!m_context)
        return;
    // No update callback may run once the context is gone.
    mpv().renderContextSetUpdateCallback(m_context, nullptr, nullptr);
    mpv().renderContextFree(m_context);
}

void MpvSoftwareSurface::onUpdate()
{
    // Cleared before rendering, so a frame announced during this render queues another call
    // instead of being lost.
    m_updateQueued = false;
    if (!m_context)
        return;
    if ((mpv().renderContextUpdate(m_context) & MPV_RENDER_UPDATE_FRAME) && isVisible() && render())
        update();
}

bool MpvSoftwareSurface::render()
{
    const qreal ratio = devicePixelRatioF();
    // Device pixels: a 640×360 widget at ratio 1.5 gives a 960×540 frame.
    const int width = qRound(this->width() * ratio);
    const int height = qRound(this->height() * ratio);
    if (width <= 0 || height <= 0)
        return false;
    // A new buffer only when the pixel size changes; otherwise mpv draws over the old frame.
    if (m_frame.width() != width || m_frame.height() != height) {
        releaseFrame();
        // Four bytes a pixel, rounded up to 64: width 1001 gives 4004 bytes, padded to 4032. The
        // total is then a multiple of the alignment, which aligned_alloc requires.
        const qsizetype stride = (qsizetype(width) * 4 + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
        void *pixels = std::aligned_alloc(kRowAlignment, size_t(stride) * size_t(height));
        if (!pixels)
            return false;
        // Freed with std::free to match aligned_alloc. The QImage below wraps this memory without
        // copying it, so it must never outlive m_pixels.
        m_pixels = {static_cast<uchar *>(pixels), std::free};
        m_frame = QImage(m_pixels.get(), width, height, stride, QImage::Format_RGB32);
        // Lets paintEvent turn logical rectangles into pixel rectangles of the frame.
        m_frame.setDevicePixelRatio(ratio);
    }
    int size[2]{width, height};
    size_t stride = size_t(m_frame.bytesPerLine());
    mpv_render_param params[]{{MPV_RENDER_PARAM_SW_SIZE, size},
                              {MPV_RENDER_PARAM_SW_FORMAT, pixelFormat()},
                              {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                              {MPV_RENDER_PARAM_SW_POINTER, m_pixels.get()},
                              {MPV_RENDER_PARAM_INVALID, nullptr}};
    // A negative result is an mpv error; framesDrawn counts only frames that were drawn.
    if (mpv().renderContextRender(m_context, params) < 0)
        return false;
    ++m_framesDrawn;
    return true;
}

void MpvSoftwareSurface::releaseFrame()
{
    // The image goes first, since it points into the memory released next.
    m_frame = QImage();
    m_pixels.reset();
}

void MpvSoftwareSurface::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (m_frame.isNull()) {
        painter.fillRect(event->rect(), Qt::black);
        return;
    }
    // Only the damaged part is copied: an event rectangle at (10,20) of 100×50 with ratio 2 reads
    // pixels from (20,40) over 200×100.
    painter.drawImage(event->rect(), m_frame, QRectF(QPointF(event->rect().topLeft()) * m_frame.devicePixelRatio(),
                                                     QSizeF(event->rect().size()) * m_frame.devicePixelRatio()));
}

void MpvSoftwareSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The last frame again at the new size (mpv keeps it), also while paused.
    if (m_context && isVisible())
        render();
}

void MpvSoftwareSurface::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // hideEvent dropped the frame, so it is drawn again before the first paint.
    if (m_context)
        render();
}

void MpvSoftwareSurface::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Nothing shows it: its memory goes until it is shown again.
    releaseFrame();
}
