#pragma once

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
