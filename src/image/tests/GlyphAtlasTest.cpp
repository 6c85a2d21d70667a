/*
 * Checks the glyph atlas through its two results, the image and the box of each character. Boxes
 * are fractions of the image size with v pointing up, while image rows run down, so the tests turn
 * them into pixels and flip them before looking at samples. One test covers size, boxes and
 * drawing for the default font, the other a size where nothing fits.
 */
#include "image/src/GlyphAtlas.h"

#include <QFont>
#include <QFontMetrics>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using Qvx::GlyphAtlas;

// A box in pixels with exclusive far edges.
struct PixelBox
{
    long x0, y0, x1, y1;
};

// Rounding undoes the division by the image size, which may leave a float slightly below the whole
// pixel. The y values still count from the bottom.
PixelBox pixels(const std::array<float, 4>& box, int size)
{
    return { std::lround(box[0] * size), std::lround(box[1] * size), std::lround(box[2] * size),
        std::lround(box[3] * size) };
}

TEST(GlyphAtlas, TheSmallestSizeThatHoldsEveryGlyph)
{
    const QFont font;
    const GlyphAtlas atlas = Qvx::buildGlyphAtlas(font);
    ASSERT_FALSE(atlas.image.isEmpty());
    const int size = atlas.image.width();
    EXPECT_EQ(atlas.image.height(), size);
    EXPECT_EQ(atlas.image.format(), Qvx::Image::LUM8);
    EXPECT_EQ(atlas.image.pitch() % 64, 0);
    EXPECT_GE(size, 64);
    // Failing at half the size is what shows that the next smaller doubling would not do.
    EXPECT_TRUE(Qvx::renderGlyphAtlas(font, size / 2, size / 2).image.isEmpty());
    EXPECT_TRUE(Qvx::renderGlyphAtlas(font, size / 2, size / 2).boxes.empty());

    const std::string glyphs = Qvx::kGlyphAtlasCharacters;
    ASSERT_EQ(atlas.boxes.size(), glyphs.size());
    EXPECT_EQ(atlas.boxes.count('A'), 0u);
    for (const char c : glyphs) {
        const auto& box = atlas.boxes.at(c);
        for (const float v : box) {
            EXPECT_GE(v, 0.0f) << c;
            EXPECT_LE(v, 1.0f) << c;
        }
        EXPECT_LT(box[0], box[2]) << c;
        EXPECT_LT(box[1], box[3]) << c;
    }
    // Neighbouring boxes share at most one pixel row or column.
    for (const char a : glyphs) {
        for (const char b : glyphs) {
            if (a >= b)
                continue;
            const PixelBox p = pixels(atlas.boxes.at(a), size);
            const PixelBox q = pixels(atlas.boxes.at(b), size);
            // Negative when there is a gap. Boxes are apart as soon as one axis separates them, so
            // a large overlap on the other is fine.
            const long overlapX = std::min(p.x1, q.x1) - std::max(p.x0, q.x0);
            const long overlapY = std::min(p.y1, q.y1) - std::max(p.y0, q.y0);
            EXPECT_TRUE(overlapX <= 1 || overlapY <= 1) << a << " and " << b;
        }
    }
    // "0" stands at the origin, the image's bottom-left corner, as large as its cell.
    QFont drawn = font;
    // Size and weight must match those the atlas is drawn with, or the cell measured here differs.
    drawn.setPointSize(96);
    drawn.setWeight(QFont::DemiBold);
    const QRect cell = QFontMetrics(drawn).boundingRect(QLatin1Char('0'));
    const auto& zero = atlas.boxes.at('0');
    EXPECT_EQ(zero[0], 0.0f);
    EXPECT_EQ(zero[1], 0.0f);
    EXPECT_FLOAT_EQ(zero[2], static_cast<float>(cell.width() + 10) / size);
    EXPECT_FLOAT_EQ(zero[3], static_cast<float>(cell.height() + 10) / size);

    // Something was drawn inside the box of "8" (rows run top-down, v upward).
    const PixelBox eight = pixels(atlas.boxes.at('8'), size);
    int covered = 0;
    // Flips the box into row numbers: in a 512 image, y from 100 to 200 covers rows 312 to 411.
    for (long y = size - eight.y1; y < size - eight.y0; ++y)
        for (long x = eight.x0; x < eight.x1; ++x)
            covered += atlas.image.row(y)[x] > 128;
    EXPECT_GT(covered, 50);
}

TEST(GlyphAtlas, NothingFitsGivesAnEmptyAtlas)
{
    const GlyphAtlas tiny = Qvx::renderGlyphAtlas(QFont(), 16, 16);
    EXPECT_TRUE(tiny.image.isEmpty());
    EXPECT_TRUE(tiny.boxes.empty());
}

} // namespace
