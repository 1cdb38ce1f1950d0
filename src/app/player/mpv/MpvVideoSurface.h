#pragma once

#include <QOpenGLWidget>

struct mpv_handle;
struct mpv_render_context;

// The widget libmpv draws the picture into, through its OpenGL render API. It may move
// between parents inside one window; the render context lives as long as its GL context.
class MpvVideoSurface final : public QOpenGLWidget
{
    Q_OBJECT
public:
    explicit MpvVideoSurface(mpv_handle *handle, QWidget *parent = nullptr);
    ~MpvVideoSurface() override;

    // The render context exists: files with a picture can start.
    bool isReady() const { return m_context != nullptr; }
    // Frames drawn so far (for tests and benchmarks).
    quint64 framesDrawn() const { return m_framesDrawn; }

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
