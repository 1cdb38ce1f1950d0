// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/TrackThumbnail.h"

#include <QPainter>
#include <QPainterPath>

TrackThumbnail::TrackThumbnail(QSize size, int radius, QWidget *parent) : QWidget(parent), m_radius(radius)
{
    setFixedSize(size);
}

// Pixmaps that share a cache key are the same image, so setting it again causes no repaint.
void TrackThumbnail::setPicture(const QPixmap &picture)
{
    if (picture.cacheKey() == m_picture.cacheKey())
        return;
    m_picture = picture;
    update();
}

void TrackThumbnail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.setClipPath(clip);
    // The button colour fills the rounded box first, which is all that shows when there is no
    // picture.
    painter.fillRect(rect(), palette().color(QPalette::Button));
    if (!m_picture.isNull()) {
        // Fills the box, the middle of the picture cut to its shape, in the screen's pixels.
        const QSize pixels = size() * devicePixelRatioF();
        // The picture is scaled to cover the box in device pixels, then cropped to its centre. For
        // example, a 48x48 box at ratio 2 needs 96x96; a 200x100 picture scales to 192x96 and is
        // cut from x = 48.
        const QPixmap scaled = m_picture.size() == pixels
                                   ? m_picture
                                   : m_picture.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QPoint offset((scaled.width() - pixels.width()) / 2, (scaled.height() - pixels.height()) / 2);
        // The source rectangle is in device pixels while the target is the logical rect, so
        // high-DPI screens get full resolution.
        painter.drawPixmap(rect(), scaled, QRect(offset, pixels));
    }
}
