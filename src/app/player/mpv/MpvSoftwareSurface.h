// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/mpv/MpvDrawing.h"

#include <QImage>
#include <QWidget>
#include <atomic>
#include <memory>

// The widget libmpv draws the picture into with its software renderer: each new frame is
// converted and scaled to the widget's size in memory and painted like any other widget.
// Chosen where OpenGL itself runs on the processor (no graphics driver, a virtual display):
// there a GL surface costs twice, once for the picture and again to compose the window.
class MpvSoftwareSurface final : public QWidget, public MpvDrawing
{
    Q_OBJECT
public:
    explicit MpvSoftwareSurface(mpv_handle *handle, QWidget *parent = nullptr);
    ~MpvSoftwareSurface() override;

    bool isReady() const override { return m_context != nullptr; }
    quint64 framesDrawn() const override { return m_framesDrawn; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void onUpdate();
    // Renders the current frame at the widget's size; false when there is nothing to draw.
    bool render();
    void releaseFrame();

    mpv_render_context *m_context = nullptr;
    // Rows aligned to 64 bytes, as the renderer's fast paths want.
    std::unique_ptr<uchar, void (*)(void *)> m_pixels{nullptr, nullptr};
    QImage m_frame;
    std::atomic<bool> m_updateQueued{false};
    quint64 m_framesDrawn = 0;
};
