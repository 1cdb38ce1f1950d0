// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QWidget>

// A picture in a box with rounded corners; an empty box without one.
class TrackThumbnail final : public QWidget
{
    Q_OBJECT
public:
    TrackThumbnail(QSize size, int radius, QWidget *parent = nullptr);
    void setPicture(const QPixmap &picture);
    const QPixmap &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    int m_radius;
};
