#pragma once

#include "player/mpv/MpvDrawing.h"

#include <QOpenGLWidget>

// The widget libmpv draws the picture into, through its OpenGL render API. It may move
// between parents inside one window; the render context lives as long as its GL context.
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
    void releaseContext();
    void onContextDestroyed();

    mpv_handle *m_handle;
    mpv_render_context *m_context = nullptr;
    quint64 m_framesDrawn = 0;
};
