/*
 * Checks the low-poly bake passes against values worked out by hand. The scenes are quads whose
 * positions equal their UVs and whose normal frame is constant, so a correct map holds one texel
 * value throughout and a single comparison covers it. Range normalisation needs no GL context and
 * runs on a three-texel row. The rendering test makes a context first and then chains the passes:
 * the position map feeds the offset pass, and the normal map from the first pass is later
 * converted to tangent space.
 */
#include "baking/src/LowPolyPasses.h"

#include "baking/src/AttributeSlot.h"
#include "baking/src/BakeSurfacesGL.h"
#include "baking/src/Scene.h"
#include "baking/tests/support/FakeBakingContext.h"
#include "testsupport/src/GlTestContext.h"

#include <array>
#include <gtest/gtest.h>
#include <memory>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;
using Texel = std::array<float, 4>;

// A quad over the UV square at positions (u, v, 0) moved by `offset`, with one normal frame.
Scene quad(const std::array<float, 3>& normal, const std::array<float, 3>& offset = { 0, 0, 0 })
{
    // One block holds the four vertices: positions at 0, normals at 12, tangents at 24, binormals
    // at 36 and UV pairs at 48, 56 floats in all. Each attribute gets a pointer into it.
    auto data = std::make_shared<std::array<float, 56>>();
    const float uv[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    for (int v = 0; v < 4; ++v) {
        const std::array<float, 3> p { uv[v][0], uv[v][1], 0 };
        for (int c = 0; c < 3; ++c) {
            (*data)[std::size_t(3 * v + c)] = p[std::size_t(c)];
            (*data)[std::size_t(12 + 3 * v + c)] = normal[std::size_t(c)];
            (*data)[std::size_t(24 + 3 * v + c)] = c == 0 ? 1.0f : 0.0f;
            (*data)[std::size_t(36 + 3 * v + c)] = c == 1 ? 1.0f : 0.0f;
        }
        (*data)[std::size_t(48 + 2 * v)] = uv[v][0];
        (*data)[std::size_t(49 + 2 * v)] = uv[v][1];
    }
    // Static, because the callback given with the indices captures nothing and so cannot keep a
    // local array alive.
    static const std::array<std::uint32_t, 6> indices { 0, 1, 2, 0, 2, 3 };
    SceneMesh mesh(4, "quad");
    // The mesh outlives this function, so each callback captures the shared pointer. The block
    // stays alive as long as one of the callbacks exists.
    mesh.setAttribute(Position, data->data(), 3, [data] {});
    mesh.setAttribute(Normal, data->data() + 12, 3, [data] {});
    mesh.setAttribute(Tangent, data->data() + 24, 3, [data] {});
    mesh.setAttribute(Binormal, data->data() + 36, 3, [data] {});
    mesh.setAttribute(UV0, data->data() + 48, 2, [data] {});
    mesh.setIndices(indices.data(), 6, [] {});
    mesh.setFlags(3);
    // The offset goes into the last four elements as a translation. The vertex data stays unmoved,
    // so a pass has to apply the transform to see it.
    mesh.setTransform({ 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, offset[0], offset[1], offset[2], 1 });
    Scene scene;
    scene.addMesh(mesh);
    return scene;
}

SurfacePtr constantMap(int size, const Texel& value)
{
    SurfacePtr map = newBakeOutput(QSize(size, size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            std::copy(value.begin(), value.end(), reinterpret_cast<float*>(map->row(y)) + 4 * x);
    return map;
}

void expectEverywhere(const SurfacePtr& map, const Texel& expected, float tolerance)
{
    // Stops before a null map is dereferenced. A failed assertion here leaves only this helper,
    // and the calling test goes on.
    ASSERT_TRUE(map && map->hasData());
    for (int y = 0; y < map->height(); ++y)
        for (int x = 0; x < map->width(); ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(reinterpret_cast<const float*>(map->row(y))[4 * x + c], expected[std::size_t(c)], tolerance)
                    << x << "," << y << " channel " << c;
}

TEST(LowPolyPasses, RangeNormalisation)
{
    // Centred rows scale by the larger magnitude of the two bounds and put zero at 0.5: with -2
    // and 1 that is 2, so 1 becomes 1 / 4 + 0.5 = 0.75. The others map min to 0 and max to 1, so 0
    // becomes 2 / 3.
    const struct
    {
        float min, max;
        bool centered;
        std::array<float, 3> in, out;
    } rows[] = {
        { -2, 1, true, { -2, 0, 1 }, { 0, 0.5f, 0.75f } },
        { -2, 1, false, { -2, 0, 1 }, { 0, 2.0f / 3.0f, 1 } },
        // An empty range leaves the map as it is.
        { 3, 3, false, { -2, 0, 1 }, { -2, 0, 1 } },
        { 0, 0, true, { -2, 0, 1 }, { -2, 0, 1 } },
    };
    for (const auto& row : rows) {
        auto map = Surfaces::Surface::allocate(Image::SurfaceDescriptor(3, 1, Image::LUM32F));
        std::copy(row.in.begin(), row.in.end(), reinterpret_cast<float*>(map.row(0)));
        normalizeRange(QSize(3, 1), row.min, row.max, row.centered, map);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(reinterpret_cast<const float*>(map.row(0))[i], row.out[std::size_t(i)])
                << row.min << " " << row.max << " " << row.centered << " " << i;
    }
}

TEST(LowPolyPasses, NormalsSkewBlendOffsetsAndTangentSpace)
{
    // Declared first so that it is destroyed last, after the surfaces and the baking context
    // below.
    GlTestContext gl;
    if (!gl.isValid())
        GTEST_SKIP() << gl.error().toStdString();
    FakeBakingContext context;
    const Scene up = quad({ 0, 0, 1 });
    const Scene side = quad({ 1, 0, 0 });
    const QVector4D whole(0, 0, 1, 1);

    SurfacePtr normals;
    ASSERT_TRUE(renderLowPolyNormals(up, QSize(8, 8), 0, false, QPoint(0, 0), whole, {}, normals));
    // Normals are stored as n * 0.5 + 0.5, so (0, 0, 1) reads (0.5, 0.5, 1).
    expectEverywhere(normals, { 0.5f, 0.5f, 1, 1 }, 1e-6f);
    SurfacePtr tiled;
    ASSERT_TRUE(renderLowPolyNormalsTiled(up, context, QSize(8, 8), 0, false, QPoint(0, 0), {}, tiled));
    expectEverywhere(tiled, { 0.5f, 0.5f, 1, 1 }, 1e-6f);

    // A quarter of the hard normals over the smooth ones.
    SurfacePtr blended;
    ASSERT_TRUE(renderSkewBlendedNormals(up, side, context, QSize(8, 8), 0, false, false, QPoint(0, 0), whole,
        constantMap(8, { 0.25f, 0.25f, 0.25f, 1 }), blended));
    // Decoded, this is (0.75, 0, 0.25): three quarters of `side` and one quarter of `up`. The
    // blend is not brought back to unit length, which would give about 0.974 and 0.658 in x and z.
    expectEverywhere(blended, { 0.875f, 0.5f, 0.625f, 1 }, 1e-5f);

    SurfacePtr reference = newBakeOutput(QSize(8, 8));
    // The offset passes below measure against this map, so it must be rendered before them.
    renderLowPolyPositions(up, 0, QPoint(0, 0), whole, reference);
    SurfacePtr same = newBakeOutput(QSize(8, 8));
    renderPositionOffsets(up, 0, QPoint(0, 0), whole, reference, same);
    expectEverywhere(same, { 0.5f, 0.5f, 0.5f, 1 }, 1e-6f);
    SurfacePtr moved = newBakeOutput(QSize(8, 8));
    renderPositionOffsets(quad({ 0, 0, 1 }, { 1, 0, -1 }), 0, QPoint(0, 0), whole, reference, moved);
    // Offsets use the same encoding as normals: (1, 0, -1) becomes (1, 0.5, 0), and no movement
    // reads 0.5.
    expectEverywhere(moved, { 1, 0.5f, 0, 1 }, 1e-6f);

    // The world-space map of a flat quad reads straight up in its own tangent space.
    SurfacePtr image = normals;
    convertToTangentSpace(up, context, 0, false, false, 0, false, QPoint(0, 0), image);
    expectEverywhere(image, { 0.5f, 0.5f, 1, 1 }, 1e-5f);
}

} // namespace
} // namespace Qvx::test
