/*
 * Checks the arithmetic that a detail bake rests on, using plain values and no baking context: how
 * an output is cut into tiles and strips, how far rays reach, how triangles are wound and how raw
 * values are mapped to 0..1. Most tests walk a table of inputs and expected outputs and print the
 * failing row's name. The ranges expected from detailNormalizationRange have the type that a later
 * test feeds through normalizeDetailMap on a tiny image.
 */
#include "baking/src/DetailBakePlan.h"

#include "baking/src/DetailMapBaker.h"

#include <QString>
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;

TEST(DetailBakePlan, Tiling)
{
    struct Row
    {
        QSize output;
        int level;
        int tileWidth, tileHeight, columns, rows, stripHeight, strips;
    };
    // Tile side times samples per side (2 to the level) stays within 512, and strips count rows of
    // samples, not texels. Level 3 takes 8 x 8 samples, so a tile of 64 x 64 texels has 512 sample
    // rows, or 32 strips of 16. A tile is no larger than the output, and one with 4 sample rows
    // gets a single strip of 4.
    const Row rows[] = {
        { { 32, 32 }, 0, 32, 32, 1, 1, 16, 2 }, { { 8192, 8192 }, 3, 64, 64, 128, 128, 16, 32 },
        { { 2048, 2048 }, 0, 512, 512, 4, 4, 16, 32 }, { { 1024, 256 }, 1, 256, 256, 4, 1, 16, 32 },
        { { 8, 4 }, 0, 8, 4, 1, 1, 4, 1 }, { { 256, 256 }, 7, 64, 64, 4, 4, 16, 32 }, // clamped to 8 x 8
        { { 256, 256 }, -2, 256, 256, 1, 1, 16, 16 }, // clamped to 1 x 1
    };
    for (const Row& r : rows) {
        const DetailTiling t = detailTiling(r.output, r.level);
        const QString name = QString("%1x%2 level %3").arg(r.output.width()).arg(r.output.height()).arg(r.level);
        EXPECT_EQ(t.tileWidth, r.tileWidth) << name.toStdString();
        EXPECT_EQ(t.tileHeight, r.tileHeight) << name.toStdString();
        EXPECT_EQ(t.columns, r.columns) << name.toStdString();
        EXPECT_EQ(t.rows, r.rows) << name.toStdString();
        EXPECT_EQ(t.stripHeight, r.stripHeight) << name.toStdString();
        EXPECT_EQ(int(t.stripRows.size()), r.strips) << name.toStdString();
        EXPECT_LE(t.tileSamples().width(), 512);
    }
    EXPECT_EQ(detailTiling({ 8192, 8192 }, 3).tileSamples(), QSize(512, 512));

    // Tile rows run from the top of the image, UV rows from the bottom.
    const DetailTiling t = detailTiling({ 1024, 512 }, 1);
    EXPECT_EQ(t.uvRow(0), 1);
    EXPECT_EQ(t.uvRow(1), 0);
    // The window is the tile's lower-left UV corner followed by the column and row counts as
    // scale. Tiles here are 256 x 256 in 4 columns and 2 rows, so column 3 of the top row starts
    // at (3/4, 1/2).
    EXPECT_EQ(t.uvWindow(3, 0), QVector4D(0.75f, 0.5f, 4.f, 2.f));
    EXPECT_EQ(t.uvWindow(1, 1), QVector4D(0.25f, 0.f, 4.f, 2.f));
    // The last argument is the image's row pitch in bytes, at 16 bytes a texel: the offset skips
    // 256 full image rows, then three tiles of 256 texels.
    EXPECT_EQ(t.tileOffset(3, 1, 1024 * 16), 256 * 1024 * 16 + 3 * 256 * 16);
}

TEST(DetailBakePlan, RayDistancesPrecedence)
{
    struct Row
    {
        const char* name;
        bool lowAsHigh, cage, relative;
        float frontal, rear;
    };
    const float g = 4.f;
    // Going down the table, one more flag is switched off per row while the later ones stay on,
    // which pins the order of precedence. Relative distances are multiplied by the scale: 0.02 x 4
    // = 0.08 and 0.03 x 4 = 0.12.
    const Row rows[] = {
        { "low as high beats everything", true, true, true, g * 1e-5f, g * 1e-5f },
        { "cage", false, true, true, 1.f, FLT_MAX },
        { "relative", false, false, true, 0.02f * g, 0.03f * g },
        { "absolute", false, false, false, 0.02f, 0.03f },
    };
    for (const Row& r : rows) {
        const RayDistances d = detailRayDistances(r.lowAsHigh, r.cage, 0.02f, 0.03f, r.relative, g);
        EXPECT_FLOAT_EQ(d.frontal, r.frontal) << r.name;
        EXPECT_FLOAT_EQ(d.rear, r.rear) << r.name;
    }
}

TEST(DetailBakePlan, RewindingFollowsTheNormals)
{
    // Two triangles over z = 0 with normals up: the first wound so that (p0 - p1) x (p2 - p0) points up (it is
    // turned), the second already pointing down (kept).
    const float positions[] = { 0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1 };
    // Normals take three floats a vertex while positions take four, so the two arrays are stepped
    // with different strides.
    const float normals[] = { 0, 0, 1, 0, 0, 1, 0, 0, 1 };
    std::uint32_t triangles[] = { 0, 2, 1, 0, 1, 2 };
    rewindTriangles(triangles, 2, positions, normals);
    EXPECT_EQ(std::vector<std::uint32_t>(triangles, triangles + 6), (std::vector<std::uint32_t> { 0, 1, 2, 0, 1, 2 }));
    for (int t = 0; t < 2; ++t) {
        const float* p0 = positions + 4 * triangles[3 * t];
        const float* p1 = positions + 4 * triangles[3 * t + 1];
        const float* p2 = positions + 4 * triangles[3 * t + 2];
        const float z = (p0[0] - p1[0]) * (p2[1] - p0[1]) - (p0[1] - p1[1]) * (p2[0] - p0[0]);
        // Both triangles now read (0, 1, 2), for which z is -1.
        EXPECT_LE(z, 0.f) << t;
    }
}

TEST(DetailBakePlan, NormalizationRanges)
{
    const MinMaxPair reduced { -0.2f, 0.6f };
    const RayDistances distances { 0.01f, 0.02f };
    struct Row
    {
        const char* name;
        DetailMapKind kind;
        bool maximize, soft;
        NormalizationRange expected;
    };
    // Without maximising, heights run from minus the rear distance to the frontal one, here -0.02
    // to 0.01. Hard curvature and ambient occlusion ask for maximising and still stay
    // unnormalised. The bounds are passed on or negated, so exact comparison works.
    const Row rows[] = {
        { "height, maximised", DetailMapKind::Height, true, false, { true, -0.2f, 0.6f, true } },
        { "height, distances", DetailMapKind::Height, false, false, { true, -0.02f, 0.01f, true } },
        { "thickness, maximised", DetailMapKind::Thickness, true, false, { true, -0.2f, 0.6f, false } },
        { "thickness, occluders", DetailMapKind::Thickness, false, false, { true, 0.1f, 3.f, false } },
        { "curvature, soft, maximised", DetailMapKind::Curvature, true, true, { true, -0.2f, 0.6f, true } },
        { "curvature, soft", DetailMapKind::Curvature, false, true, { true, -1.f, 1.f, true } },
        { "curvature, hard", DetailMapKind::Curvature, true, false, { false, 0.f, 0.f, false } },
        { "ambient occlusion", DetailMapKind::AmbientOcclusion, true, false, { false, 0.f, 0.f, false } },
    };
    for (const Row& r : rows) {
        const NormalizationRange got
            = detailNormalizationRange(r.kind, r.maximize, r.soft, reduced, distances, 0.1f, 3.f);
        EXPECT_EQ(got.apply, r.expected.apply) << r.name;
        EXPECT_EQ(got.low, r.expected.low) << r.name;
        EXPECT_EQ(got.high, r.expected.high) << r.name;
        EXPECT_EQ(got.symmetric, r.expected.symmetric) << r.name;
    }
}

float normalizedValue(const NormalizationRange& range, float value)
{
    // Both texels get the value and the second is returned, so a normalisation that stopped after
    // the first would show.
    Surfaces::Surface image = Surfaces::Surface::allocate(Image::SurfaceDescriptor(2, 1, Image::LUM32F));
    reinterpret_cast<float*>(image.row(0))[0] = value;
    reinterpret_cast<float*>(image.row(0))[1] = value;
    normalizeDetailMap(range, image);
    return reinterpret_cast<const float*>(image.row(0))[1];
}

TEST(DetailBakePlan, EmptyRangesWriteTheMiddleOrZero)
{
    struct Row
    {
        const char* name;
        NormalizationRange range;
        float value, expected;
    };
    // Symmetric ranges give 0.5 + 0.5 * value / the larger bound magnitude: 0.01 over 0.02 becomes
    // 0.75. Plain ranges give (value - low) / (high - low): (2.5 - 1) / 2 is 0.75 too. Where the
    // span is zero or reversed there is nothing to divide by, and the result is fixed at 0.5 or 0.
    const Row rows[] = {
        { "symmetric", { true, -0.02f, 0.01f, true }, 0.01f, 0.75f },
        { "symmetric, negative bound", { true, -0.02f, 0.01f, true }, -0.02f, 0.f },
        { "plain", { true, 1.f, 3.f, false }, 2.5f, 0.75f },
        { "heights of zero reach", { true, 0.f, 0.f, true }, 0.3f, 0.5f },
        { "a constant map, plain", { true, 0.4f, 0.4f, false }, 0.4f, 0.f },
        { "an unreduced map, plain", { true, FLT_MAX, FLT_MIN, false }, 0.7f, 0.f },
        { "a reversed range, plain", { true, 3.f, 1.f, false }, 2.f, 0.f },
        { "not normalised", { false, 0.f, 1.f, false }, 7.f, 7.f },
    };
    for (const Row& r : rows)
        EXPECT_FLOAT_EQ(normalizedValue(r.range, r.value), r.expected) << r.name;
}

} // namespace
} // namespace Qvx::test
