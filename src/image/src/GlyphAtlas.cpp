/*
 * Draws a fixed string of characters into a one-byte coverage image and records where each landed
 * as texture coordinates. buildGlyphAtlas calls renderGlyphAtlas with doubled sizes until an
 * attempt returns an image. One attempt paints with Qt, stacking rows from the bottom edge upward,
 * then copies the pixels into an aligned surface. The boxes are filled last, so a failed attempt
 * hands back neither image nor boxes.
 */
#include "image/src/GlyphAtlas.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cstring>
#include <vector>

namespace Qvx {

GlyphAtlas buildGlyphAtlas(const QFont& font)
{
    GlyphAtlas atlas;
    for (int size = 64; atlas.image.isEmpty() && size <= 4096; size *= 2)
        atlas = renderGlyphAtlas(font, size, size);
    return atlas;
}

GlyphAtlas renderGlyphAtlas(const QFont& font, int width, int height)
{
    QImage image(width, height, QImage::Format_Alpha8);
    if (image.isNull())
        return {};
    image.fill(0);
    const QRect imageRect(0, 0, width, height);
    QFont atlasFont = font;
    atlasFont.setPointSize(96);
    atlasFont.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(atlasFont);

    struct PixelBox
    {
        char c;
        int xMin, yMin, xMax, yMax;
    };
    std::vector<PixelBox> placed;
    {
        QPainter painter(&image);
        painter.setFont(atlasFont);
        painter.setPen(QColor(255, 255, 255, 255));
        QRect cursor(0, 0, 1, 1);
        cursor.moveBottomLeft(QPoint(0, height - 1));
        for (const char* p = kGlyphAtlasCharacters; *p; ++p) {
            const QString glyph = QString(QLatin1Char(*p));
            QRect cell = metrics.boundingRect(glyph.at(0));
            cell.moveBottomLeft(QPoint(0, 0));
            // The margin keeps neighbouring glyphs apart.
            cell.adjust(0, 0, 10, 10);
            QRect candidate = cell;
            // The cursor is the union of the current row's cells, so its bottom right corner is
            // where the next cell starts.
            candidate.moveBottomLeft(cursor.bottomRight());
            QRect united = cursor.united(candidate);
            if (!imageRect.contains(united)) {
                candidate = cell;
                // The row is full: the cell starts a new one, standing on the tallest cell of the
                // old row.
                candidate.moveBottomLeft(cursor.topLeft());
                QRect rowStart(0, 0, 1, 1);
                rowStart.moveBottomLeft(QPoint(0, cursor.top()));
                united = candidate.united(rowStart);
                if (!imageRect.contains(united))
                    return {};
            }
            painter.drawText(candidate, Qt::AlignCenter, glyph);
            cursor = united;
            // Qt's y runs downward, so it is negated here and 1 is added after the division below:
            // with height 64, a cell at y 20 and 44 high gets v from -64 / 64 + 1 = 0 to -20 / 64
            // + 1 = 0.6875.
            placed.push_back({ *p, candidate.x(), -(candidate.y() + candidate.height()),
                candidate.x() + candidate.width(), -candidate.y() });
        }
    }

    GlyphAtlas atlas;
    Image::SurfaceDescriptor descriptor(width, height, Image::LUM8);
    descriptor.pitch = (static_cast<std::int64_t>(width) + 63) / 64 * 64;
    atlas.image = Image::Surface::allocate(descriptor, 64);
    if (!atlas.image.hasData())
        return {};
    // Copied by row, since the two images may pad their rows differently.
    for (int y = 0; y < height; ++y)
        std::memcpy(atlas.image.row(y), image.constScanLine(y), static_cast<std::size_t>(width));
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    for (const PixelBox& box : placed)
        atlas.boxes[box.c] = { static_cast<float>(box.xMin) / w, static_cast<float>(box.yMin) / h + 1.0f,
            static_cast<float>(box.xMax) / w, static_cast<float>(box.yMax) / h + 1.0f };
    return atlas;
}

} // namespace Qvx
