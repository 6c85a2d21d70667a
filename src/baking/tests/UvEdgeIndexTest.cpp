#include "baking/src/UvEdgeIndex.h"

#include <functional>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;

float deepestScale(const UvQuadNode& node, float scale)
{
    float deepest = scale;
    for (const UvQuadNode& child : node.children)
        deepest = std::max(deepest, deepestScale(child, 2 * scale));
    return deepest;
}

std::size_t segmentCount(const UvQuadNode& node)
{
    std::size_t count = node.segments.size();
    for (const UvQuadNode& child : node.children)
        count += segmentCount(child);
    return count;
}

TEST(UvEdgeIndex, QuadtreeCases)
{
    // Short segments packed near one corner split the cells down to four texels of a 1024 map.
    UvEdgeIndex fine(QSize(1024, 1024), 0, 0);
    for (int k = 0; k < 64; ++k) {
        const float x = 0.001f + 0.0005f * float(k);
        fine.insert({ x, 0.001f, x + 0.0002f, 0.0012f, 0, 1, k });
    }
    EXPECT_EQ(deepestScale(fine.root, 1.0f), 256.0f);

    UvEdgeIndex index(QSize(64, 64), 1, 1);
    // Crossing the centre both ways: kept at the root, even once the root has children.
    index.insert({ 0.1f, 0.1f, 0.2f, 0.2f, 0, 1, 0 });
    index.insert({ 0.8f, 0.8f, 0.9f, 0.9f, 1, 2, 0 });
    index.insert({ 0.2f, 0.2f, 0.8f, 0.8f, 2, 0, 0 });
    ASSERT_EQ(index.root.children.size(), 4u);
    ASSERT_EQ(index.root.segments.size(), 1u);
    EXPECT_EQ(index.root.segments[0].a, 2u);
    // Wholly outside the tile's square (tile-relative coordinates): dropped.
    index.insert({ 1.2f, 0.3f, 1.5f, 0.4f, 3, 4, 1 });
    index.insert({ 0.3f, -0.5f, 0.4f, -0.1f, 3, 4, 1 });
    EXPECT_EQ(segmentCount(index.root), 3u);
    // The nearest segment along the path, within the limit only.
    const UvEdgeSegment* near = index.nearest(0.15f, 0.16f, 0.01f);
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(near->a, 0u);
    EXPECT_EQ(index.nearest(0.5f, 0.1f, 1e-4f), nullptr);
}

// A position map of 8 x 8 texels over the unit square, covered (alpha 1, position = (x, y, 7)) where asked.
struct Map
{
    std::vector<float> texels = std::vector<float>(8 * 8 * 4, 0.0f);
    Surfaces::Surface surface;
    explicit Map(const std::function<bool(int, int)>& covered)
    {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (covered(x, y)) {
                    float* t = at(x, y);
                    t[0] = float(x);
                    t[1] = float(y);
                    t[2] = 7;
                    t[3] = 1;
                }
        Image::SurfaceDescriptor descriptor(8, 8, Image::RGBA32F);
        descriptor.pitch = 8 * 16;
        surface = Surfaces::Surface::wrap(texels.data(), descriptor);
    }
    float* at(int x, int y) { return &texels[std::size_t(4 * (8 * y + x))]; }
};

TEST(UvEdgeIndex, BorderFills)
{
    // One triangle over the lower-left half of the square, positions = (10 u, 10 v, 1).
    CurvatureMeshData mesh;
    mesh.vertices = { { 0, 0, 1, 0, 0, 1, 0, 0 }, { 10, 0, 1, 0, 0, 1, 1, 0 }, { 0, 10, 1, 0, 0, 1, 0, 1 },
        // A triangle without UV area, far from the first.
        { 5, 5, 5, 0, 0, 1, 0.9f, 0.9f }, { 6, 6, 6, 0, 0, 1, 0.95f, 0.95f }, { 7, 7, 7, 0, 0, 1, 0.99f, 0.99f } };
    mesh.triangles = { { 0, 1, 2 }, { 3, 4, 5 } };
    UvEdgeIndex index(QSize(8, 8), 0, 0);
    buildUvEdgeIndex(mesh, index);
    const QVector4D window(0, 0, 1, 1);

    // Next to the hypotenuse: extrapolated from the triangle; far from every edge: the neighbours' average; the
    // empty region beyond is reached only through the cascade of the scan.
    Map diagonal([](int x, int y) { return x + y <= 6; });
    fillPositionMapBorder(window, index, diagonal.surface);
    const float* extrapolated = diagonal.at(4, 3);
    EXPECT_NEAR(extrapolated[0], 10 * 4.5f / 8, 1e-4f);
    EXPECT_NEAR(extrapolated[1], 10 * 3.5f / 8, 1e-4f);
    EXPECT_NEAR(extrapolated[2], 1.0f, 1e-5f);
    EXPECT_EQ(extrapolated[3], 1.0f);
    EXPECT_EQ(diagonal.at(7, 7)[3], 1.0f);

    // A lone covered texel in the middle, far from the edges of the first triangle: its neighbours take its
    // value, and so on outwards.
    Map lone([](int x, int y) { return x == 5 && y == 1; });
    UvEdgeIndex none(QSize(8, 8), 0, 0);
    fillPositionMapBorder(window, none, lone.surface);
    EXPECT_EQ(lone.at(6, 2)[0], 5.0f);
    EXPECT_EQ(lone.at(6, 2)[2], 7.0f);
    EXPECT_EQ(lone.at(4, 0)[3], 1.0f);

    // Beside the triangle without UV area: the average, not NaN.
    Map corner([](int x, int y) { return x == 7 && y == 7; });
    fillPositionMapBorder(window, index, corner.surface);
    const float* beside = corner.at(6, 7);
    EXPECT_EQ(beside[0], 7.0f);
    EXPECT_EQ(beside[1], 7.0f);
    EXPECT_EQ(beside[3], 1.0f);
}

} // namespace
} // namespace Qvx::test
