// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/mpv/MpvDrawing.h"

#include <QOpenGLWidget>

// The widget libmpv draws the picture into, through its OpenGL render API. It may move
// between parents inside one window; the render context lives as long as its GL context.
// Every frame mpv announces is drawn, also while nothing shows it (the window minimised or
// on another desktop, the surface between views): Qt skips the painting then, and frames
// left undrawn stall mpv's timing.
class MpvVideoSurface final : public QOpenGLWidget, public MpvDrawing
{
    Q_OBJECT
public:
    explicit MpvVideoSurface(mpv_handle *handle, QWidget *parent = nullptr);
    ~MpvVideoSurface() override;

    bool isReady() const override { return m_context != nullptr; }
    quint64 framesDrawn() const override { return m_framesDrawn; }

Q_SIGNALS:
    void ready();

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    void onUpdate();
    // Qt paints the widget on update(): it is shown in a window on the screen.
    bool isPaintedByQt() const;
    void render();
    void releaseContext();
    void onContextDestroyed();

    mpv_handle *m_handle;
    mpv_render_context *m_context = nullptr;
    quint64 m_framesDrawn = 0;
};
