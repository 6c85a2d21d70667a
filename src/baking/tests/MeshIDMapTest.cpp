/*
 * Draws small scenes of UV quads into 8 x 8 key maps and compares texels with the hash of the
 * mesh's base name. uvQuad builds the meshes, rgba8 the target, and keyAt joins a texel's four
 * bytes into one key again. The test needs a GL context and skips when there is none.
 */
#include "baking/src/AttributeSlot.h"
#include "baking/src/MeshIDMapParameters.h"
#include "baking/src/MeshNames.h"
#include "baking/src/Scene.h"
#include "testsupport/src/GlTestContext.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;

SceneMesh uvQuad(const char* name, float u0, float u1, float v0, float v1)
{
    static const std::array<std::uint32_t, 6> indices { 0, 1, 2, 0, 2, 3 };
    // The release callback holds a copy of this pointer, so the coordinates live as long as the
    // callback does; the static indices need no release.
    auto uvs = std::make_shared<std::array<float, 8>>(std::array<float, 8> { u0, v0, u1, v0, u1, v1, u0, v1 });
    SceneMesh mesh(4, name);
    mesh.setAttribute(UV0, uvs->data(), 2, [uvs] {});
    mesh.setIndices(indices.data(), 6, [] {});
    mesh.setFlags(3);
    return mesh;
}

std::uint32_t keyAt(const SurfacePtr& map, int x, int y)
{
    // Red is the lowest byte of the key and alpha the highest.
    const std::uint8_t* texel = map->row(y) + 4 * x;
    return std::uint32_t(texel[0]) | std::uint32_t(texel[1]) << 8 | std::uint32_t(texel[2]) << 16
        | std::uint32_t(texel[3]) << 24;
}

SurfacePtr rgba8(int size)
{
    auto map = SurfacePtr::create(Surfaces::Surface::allocate(Image::SurfaceDescriptor(size, size, Image::RGBA8)));
    // A non-zero fill: a texel that reads 0 later was cleared by the render, not left over from
    // here.
    std::memset(map->data(), 0xAB, std::size_t(size) * std::size_t(size) * 4);
    return map;
}

TEST(MeshIDMap, LowAndHighMeshesShareTheKeyOfTheirBaseName)
{
    GlTestContext gl;
    if (!gl.isValid())
        GTEST_SKIP() << gl.error().toStdString();
    Scene scene;
    scene.addMesh(uvQuad("Body_low", 0.0f, 0.5f, 0.0f, 1.0f));
    scene.addMesh(uvQuad("Body_high", 0.5f, 1.0f, 0.0f, 0.5f));
    // A mesh without the UV set is skipped.
    SceneMesh bare(4, "Bare");
    bare.setFlags(3);
    scene.addMesh(bare);
    SurfacePtr map = rgba8(8);
    renderMeshIdMap(scene, QSize(8, 8), 0, QPoint(0, 0), QVector4D(0, 0, 1, 1), map);
    const std::uint32_t body = murmurHash3("Body", 4);
    // 0 stands for an uncovered texel, so a zero key could not be told from a gap.
    ASSERT_NE(body, 0u);
    // First row = largest v: the right half of the top rows is uncovered.
    EXPECT_EQ(keyAt(map, 1, 1), body);
    // Texel (6, 6) has its centre at u = 6.5/8 = 0.81 and v = 1 - 6.5/8 = 0.19, inside the second
    // quad.
    EXPECT_EQ(keyAt(map, 6, 6), body);
    EXPECT_EQ(keyAt(map, 6, 1), 0u);

    // The UDIM column 1 draws the square [1, 2] x [0, 1].
    Scene udim;
    udim.addMesh(uvQuad("Other", 1.0f, 2.0f, 0.0f, 1.0f));
    // Lies one square to the left of the tile, so its key must not show up in it.
    udim.addMesh(uvQuad("Body", 0.0f, 1.0f, 0.0f, 1.0f));
    SurfacePtr tileMap = rgba8(8);
    renderMeshIdMap(udim, QSize(8, 8), 0, QPoint(1, 0), QVector4D(0, 0, 1, 1), tileMap);
    const std::uint32_t other = murmurHash3("Other", 5);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(keyAt(tileMap, x, y), other) << x << "," << y;
}

} // namespace
} // namespace Qvx::test
