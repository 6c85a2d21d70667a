// The source side of a copy: the pixel rectangle and square of a UV source stamp, the map from a destination
// stamp's unit square into a copy, and the edge of a mesh-space copy texture, all against hand-worked values.
#include "paintengine/src/strokes/EngineCopyStampRecord.h"

#include "paintengine/src/strokes/EngineStampsConsumerCopyBase.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

namespace Qvx::PaintEngine {
namespace {

EngineStampItemUV uvStamp(float u, float v, float size, float angle)
{
    EngineStampItemUV s {};
    s.position[0] = u;
    s.position[1] = v;
    s.size = size;
    s.angle = angle;
    return s;
}

TEST(EngineCopyStampRecordTest, SourceRectanglesOfUvStamps)
{
    struct Row
    {
        const char* name;
        EngineStampItemUV stamp;
        int32_t width, height;
        std::array<int32_t, 4> rect;
    };
    const Row rows[] = {
        // h = 0.05: 0.45 x 1024 = 460.8, 0.55 x 1024 + 0.5 = 563.7.
        { "centred, angle 0", uvStamp(0.5f, 0.5f, 0.1f, 0.f), 1024, 1024, { 460, 460, 563, 563 } },
        // A quarter turn has the same square.
        { "quarter turn", uvStamp(0.5f, 0.5f, 0.1f, 1.5707964f), 1024, 1024, { 460, 460, 563, 563 } },
        // h = 0.1 x sqrt(2) / 2 = 0.0707107: 0.4292893 x 1024 = 439.6, 0.5707107 x 1024 + 0.5 = 584.9.
        { "eighth turn", uvStamp(0.5f, 0.5f, 0.1f, 0.7853982f), 1024, 1024, { 439, 439, 584, 584 } },
        // Square in texels on a wide surface: 0.1 of the width is 0.2 of the height, h in v = 0.1:
        // 0.45 x 512 = 230.4, 0.55 x 512 + 0.5 = 282.1; 0.4 x 256 = 102.4, 0.6 x 256 + 0.5 = 154.1.
        { "twice as wide", uvStamp(0.5f, 0.5f, 0.1f, 0.f), 512, 256, { 230, 102, 282, 154 } },
        // Clamped at both borders: -0.03 -> 0, 0.07 x 256 + 0.5 = 18.4; v (h 0.1): 0.1 x 128 = 12.8,
        // 0.3 x 128 + 0.5 = 38.9.
        { "at the borders", uvStamp(0.02f, 0.2f, 0.1f, 0.f), 256, 128, { 0, 12, 18, 38 } },
        { "past the far border", uvStamp(0.99f, 0.99f, 0.1f, 0.f), 256, 256, { 240, 240, 256, 256 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const EngineCopyStampRecordUV r = sourceRecordUV(row.stamp, row.width, row.height);
        EXPECT_EQ(r.rect, row.rect);
        EXPECT_FALSE(r.isEmpty());
    }
    // At angle 0 the rows place the unit square on [u - s/2, u + s/2] x [v - s/2, v + s/2].
    const EngineCopyStampRecordUV r = sourceRecordUV(uvStamp(0.5f, 0.25f, 0.1f, 0.f), 1024, 1024);
    EXPECT_NEAR(r.row0[0], 0.1f, 1e-6f);
    EXPECT_NEAR(r.row0[1], 0.0f, 1e-6f);
    EXPECT_NEAR(r.row0[2], 0.45f, 1e-6f);
    EXPECT_NEAR(r.row1[0], 0.0f, 1e-6f);
    EXPECT_NEAR(r.row1[1], 0.1f, 1e-6f);
    EXPECT_NEAR(r.row1[2], 0.2f, 1e-6f);
    EXPECT_EQ(r.row2, (std::array<float, 4> { 0.f, 0.f, 1.f, 0.f }));
    // Twice as wide: the v row spans twice the size.
    const EngineCopyStampRecordUV wide = sourceRecordUV(uvStamp(0.5f, 0.25f, 0.1f, 0.f), 512, 256);
    EXPECT_NEAR(wide.row1[1], 0.2f, 1e-6f);
    EXPECT_NEAR(wide.row1[2], 0.15f, 1e-6f);
    EXPECT_NEAR(wide.row0[0], 0.1f, 1e-6f);
    EXPECT_TRUE(EngineCopyStampRecordUV {}.isEmpty()) << "a new record has the empty rectangle";
}

TEST(EngineCopyStampRecordTest, TheUnitSquareMapsOntoTheCopyRectangle)
{
    // The centred stamp copied as pixels [460, 564) of 1024: its corners 460.8 and 563.2 land at 0.8 / 104 and
    // 103.2 / 104 of the copy.
    const EngineCopyStampRecordUV r = sourceRecordUV(uvStamp(0.5f, 0.5f, 0.1f, 0.f), 1024, 1024);
    const std::array<float, 9> m = copyUvTransform(r, { 460, 460, 564, 564 }, 1024, 1024);
    const auto apply = [&](float x, float y) {
        return std::array<float, 2> { m[0] * x + m[3] * y + m[6], m[1] * x + m[4] * y + m[7] };
    };
    const std::array<float, 2> lo = apply(0.f, 0.f);
    const std::array<float, 2> hi = apply(1.f, 1.f);
    EXPECT_NEAR(lo[0], 0.8f / 104.f, 1e-5f);
    EXPECT_NEAR(lo[1], 0.8f / 104.f, 1e-5f);
    EXPECT_NEAR(hi[0], 103.2f / 104.f, 1e-5f);
    EXPECT_NEAR(hi[1], 103.2f / 104.f, 1e-5f);
    EXPECT_FLOAT_EQ(m[8], 1.f);
}

TEST(EngineCopyStampRecordTest, MeshCopyEdges)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        const char* name;
        int32_t outputEdge;
        float scale, length;
        int32_t edge;
    };
    const Row rows[] = {
        { "1024 x 0.1 x 1.5 = 153.6 -> 256", 1024, 0.1f, 1.f, 256 },
        { "a power of two stays", 1024, 0.5f / 1.5f * 0.5f, 1.f, 256 },
        { "small stamps take 16", 1024, 0.001f, 1.f, 16 },
        { "large stamps take the output edge", 1024, 10.f, 1.f, 1024 },
        { "the output edge bounds the power of two", 100, 1.f, 1.f, 100 },
        { "a longer first column shrinks the copy", 1024, 0.1f, 2.f, 128 },
        // A degenerate stamp: the size would be infinite (or NaN), whose integer conversion is undefined.
        { "zero length", 1024, 0.1f, 0.f, 1024 },
        { "zero scale over zero length", 1024, 0.f, 0.f, 1024 },
        { "infinite scale", 512, inf, 1.f, 512 },
        { "NaN length", 512, 0.1f, nan, 512 },
        { "negative scale", 512, -1.f, 1.f, 16 },
    };
    for (const Row& row : rows)
        EXPECT_EQ(copyTextureEdge(row.outputEdge, row.scale, row.length), row.edge) << row.name;
}

TEST(EngineCopyStampRecordTest, InstanceIndicesOf16OrMoreAreRefused)
{
    EXPECT_NO_THROW(checkCopyIndex(15, 16));
    try {
        checkCopyIndex(16, 16);
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "array<>: index out of range");
    }
}

} // namespace
} // namespace Qvx::PaintEngine
