// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/mpv/MpvVideoSurface.h"

#include "player/mpv/MpvLibrary.h"

#include <QOpenGLContext>
#include <QWindow>
#include <mpv/render_gl.h>

namespace {
void *procAddress(void *context, const char *name)
{
    Q_UNUSED(context)
    QOpenGLContext *current = QOpenGLContext::currentContext();
    return current ? reinterpret_cast<void *>(current->getProcAddress(name)) : nullptr;
}
} // namespace

MpvVideoSurface::MpvVideoSurface(mpv_handle *handle, QWidget *parent) : QOpenGLWidget(parent), m_handle(handle)
{
    setObjectName(QStringLiteral("VideoSurface"));
    // Pointer movement reaches the controls laid over the picture.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(this, &QOpenGLWidget::frameSwapped, this, [this] {
        if (m_context)
            mpv().renderContextReportSwap(m_context);
    });
}

MpvVideoSurface::~MpvVideoSurface()
{
    // The GL context goes in QOpenGLWidget's destructor, when this part is gone already.
    if (QOpenGLContext *glContext = context())
        disconnect(glContext, nullptr, this, nullptr);
    makeCurrent();
    releaseContext();
    doneCurrent();
}

void MpvVideoSurface::releaseContext()
{
    if (!m_context)
        return;
    // No update callback may run once the context is gone.
    mpv().renderContextSetUpdateCallback(m_context, nullptr, nullptr);
    mpv().renderContextFree(m_context);
    m_context = nullptr;
}

void MpvVideoSurface::onContextDestroyed()
{
    makeCurrent();
    releaseContext();
    doneCurrent();
}

void MpvVideoSurface::initializeGL()
{
    // A new GL context (first show, or the window changed): the old render context went with
    // the old GL context.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &MpvVideoSurface::onContextDestroyed,
            Qt::UniqueConnection);
    if (m_context)
        return;
    mpv_opengl_init_params glParams{procAddress, nullptr};
    int advanced = 0;
    mpv_render_param params[]{{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
                              {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glParams},
                              {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
                              {MPV_RENDER_PARAM_INVALID, nullptr}};
    m_context = createContext(m_handle, params);
    if (!m_context)
        return;
    mpv().renderContextSetUpdateCallback(
        m_context,
        [](void *surface) {
            // From mpv's threads: the drawing itself happens on the GUI thread.
            QMetaObject::invokeMethod(static_cast<MpvVideoSurface *>(surface), &MpvVideoSurface::onUpdate,
                                      Qt::QueuedConnection);
        },
        this);
    Q_EMIT ready();
}

bool MpvVideoSurface::isPaintedByQt() const
{
    const QWindow *shownIn = window()->windowHandle();
    return isVisible() && shownIn && shownIn->isExposed();
}

void MpvVideoSurface::onUpdate()
{
    if (!m_context)
        return;
    if (isPaintedByQt()) {
        update();
        return;
    }
    // Drawn here, as Qt will not: into the widget's own framebuffer, ready when it shows again.
    makeCurrent();
    render();
    doneCurrent();
    mpv().renderContextReportSwap(m_context);
}

void MpvVideoSurface::paintGL()
{
    render();
}

void MpvVideoSurface::render()
{
    if (!m_context)
        return;
    const qreal ratio = devicePixelRatioF();
    mpv_opengl_fbo fbo{int(defaultFramebufferObject()), int(width() * ratio), int(height() * ratio), 0};
    int flipY = 1;
    mpv_render_param params[]{{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                              {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                              {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv().renderContextRender(m_context, params);
    ++m_framesDrawn;
}
