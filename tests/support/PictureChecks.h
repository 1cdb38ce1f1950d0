// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

// The share of a picture that is not black (every fourth pixel each way): a drawn video
// frame lights most of it, an empty surface none.
inline double litShare(const QImage &image)
{
    int lit = 0;
    int total = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4, ++total)
            if (qGray(image.pixel(x, y)) > 40)
                ++lit;
    return total ? double(lit) / total : 0.0;
}

// A JPEG of one colour, as a site serves a video's artwork.
inline QByteArray solidJpeg(const QColor &colour, int width = 640, int height = 360)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG");
    return jpeg;
}
