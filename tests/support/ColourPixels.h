// SPDX-License-Identifier: MIT
// For window tests: how many pixels of a picture show one of the scene's
// colours.
#pragma once

#include <QColor>
#include <QImage>
#include <cmath>

// Pixels of `image` of colour (r, g, b), each in 0 .. 1, to within the
// rounding of 8 bits a channel.
inline int PixelsOfColour(const QImage& image, double r, double g, double b) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += std::abs(c.red() - r * 255.0) <= 1.0 &&
                     std::abs(c.green() - g * 255.0) <= 1.0 &&
                     std::abs(c.blue() - b * 255.0) <= 1.0;
        }
    return count;
}
