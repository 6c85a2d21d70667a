/*
 * Draws checkerboards and flattens images with transparency onto an opaque ground. The flatten
 * functions share one pattern: make an ARGB32 image of the source's size, cover it with the
 * background, then draw the source over it with the painter's default blending.
 */
#include "k7widgets/src/ImageHelpers.h"

#include <QPainter>
#include <algorithm>

namespace Qvx {

QImage checkerboardImage(int size, int cell, const QColor& first, const QColor& second)
{
    QImage image(size, size, QImage::Format_ARGB32);
    // 128 / 16 gives 8 squares per side. A cell larger than the image gives 0, raised to 1, so a
    // single square covers everything.
    const int count = std::max(1, cell > 0 ? size / cell : 1);
    const int step = std::max(1, cell);
    QPainter painter(&image);
    for (int row = 0; row < count; ++row)
        for (int column = 0; column < count; ++column)
            painter.fillRect(column * step, row * step, step, step, (row + column) % 2 == 0 ? second : first);
    return image;
}

QImage transparencyCheckerboard()
{
    // Built once for the whole process; a function-local static is initialised thread-safely.
    static const QImage board = checkerboardImage(128, 16, QColor(Qt::gray), QColor(Qt::white));
    // A deep copy, so a caller that paints on the result leaves the shared board alone.
    return board.copy();
}

void luminanceToAlpha(QImage& image)
{
    // The loop reads each line as 32-bit QRgb values, which other depths do not hold.
    if (image.depth() != 32)
        return;
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const int luminance = (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3;
            // Premultiplied channels already contain the alpha, so it is not multiplied in again.
            // Straight example: (90, 120, 150) with alpha 128 has mean 120 and gets 128 * 120 /
            // 255 = 60.
            const int alpha = premultiplied ? luminance : qAlpha(pixel) * luminance / 255;
            line[x] = qRgba(255, 255, 255, alpha);
        }
    }
}

namespace {
QImage flattenOn(const QImage& image, const QColor& background)
{
    QImage result(image.size(), QImage::Format_ARGB32);
    result.fill(background);
    QPainter painter(&result);
    painter.drawImage(0, 0, image);
    return result;
}
} // namespace

QImage flattenOnBlack(const QImage& image)
{
    return flattenOn(image, Qt::black);
}

QImage flattenOnWhite(const QImage& image)
{
    return flattenOn(image, Qt::white);
}

QImage flattenOnCheckerboard(const QImage& image)
{
    QImage result(image.size(), QImage::Format_ARGB32);
    QPainter painter(&result);
    // Covers every pixel, so the new image needs no fill first. The squares stretch with it: on a
    // 256 x 128 image they are 32 x 16.
    painter.drawImage(result.rect(), transparencyCheckerboard());
    painter.drawImage(0, 0, image);
    return result;
}

} // namespace Qvx
