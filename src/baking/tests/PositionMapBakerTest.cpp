/*
 * Bakes a quad whose position is a simple function of its UVs, so the expected colour of a texel
 * follows from its column and row. The helper bake runs one complete bake with the given settings
 * and leaves the map and the recorded context in a Bake for the test to inspect. The tests cover
 * normalisation, missing positions, the one-axis format, UDIM tiles, and tiled bakes with
 * cancelling. Those that bake skip when the manager lists no bakers.
 */
#include "baking/src/PositionMapBaker.h"

#include "baking/src/AttributeSlot.h"
#include "baking/src/BakeUtilities.h"
#include "baking/src/GLMapBakerManager.h"
#include "baking/src/Scene.h"
#include "baking/tests/support/FakeBakingContext.h"
#include "baking/tests/support/LogCapture.h"

#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;

// A quad over UV [u0, u0 + 1] x [v0, v0 + 1] whose position is (-1 + 2s, 4t, 2 + s) at (s, t) of the square:
// the box (-1, 0, 2)-(1, 4, 3).
SceneMesh positionQuad(float u0, float v0)
{
    // The corners in the order (s, t) = (0, 0), (1, 0), (1, 1), (0, 1), the same as the UVs below.
    // Positions do not depend on u0 and v0, so the quad can move to another UDIM square without
    // changing its values.
    static const std::array<float, 12> positions { -1, 0, 2, 1, 0, 3, 1, 4, 3, -1, 4, 2 };
    static const std::array<std::uint32_t, 6> indices { 0, 1, 2, 0, 2, 3 };
    auto uvs = std::make_shared<std::array<float, 8>>(
        std::array<float, 8> { u0, v0, u0 + 1, v0, u0 + 1, v0 + 1, u0, v0 + 1 });
    SceneMesh mesh(4, "box");
    mesh.setAttribute(Position, positions.data(), 3, [] {});
    mesh.setAttribute(UV0, uvs->data(), 2, [uvs] {});
    mesh.setIndices(indices.data(), 6, [] {});
    mesh.setFlags(3);
    return mesh;
}

struct Bake
{
    SurfacePtr map;
    RecordingContext context;
};

// Leaves the outcome of bakeLowPoly to the caller, who checks out.map; a cancelled bake goes
// through here as well. Set out.context up before the call, as the test does with cancelAfter.
void bake(Bake& out, const SceneMesh& mesh, int sizeExponent, int mode, int axis, int normalization,
    const char* udim = "1001")
{
    Scene scene;
    scene.addMesh(mesh);
    PositionMapBaker baker;
    baker.initProperties();
    const QSharedPointer<BakerProperties> bag = baker.properties();
    bag->setValue("AbstractMapBaker.OutputSize", QSize(sizeExponent, sizeExponent));
    // Keeps texels outside the quad empty, so that alpha shows exactly what was drawn.
    bag->setValue("AbstractMapBaker.DilationWidth", 0);
    bag->setValue("AbstractMapBaker.ApplyDiffusion", false);
    bag->setValue("AbstractMapBaker.UDIMNumber", QString::fromLatin1(udim));
    bag->setValue("Mode", mode);
    bag->setValue("Axis", axis);
    bag->setValue("Normalization", normalization);
    // With a single mesh in the scene, its own box is also the box of the full scene.
    bag->setValue("NormalizationScale", 1);
    GLMapBakerManager::instance().bakeLowPoly(&out.context, &baker, &scene);
    out.map = baker.result();
}

// Steps by four floats per texel, so it does not fit the one-channel map of
// OneAxisIsAGreyFloatMap, which reads its rows directly.
const float* texel(const SurfacePtr& map, int x, int y)
{
    return reinterpret_cast<const float*>(map->row(y)) + 4 * x;
}

TEST(PositionMapBaker, NamesItself)
{
    PositionMapBaker baker;
    EXPECT_EQ(baker.identifier(), "position");
    EXPECT_EQ(baker.label(), "Position");
    EXPECT_EQ(baker.description(),
        "This baker allows you to extract the position (x,y,z world space coordinates) of all points at the surface "
        "of the mesh.");
}

TEST(PositionMapBaker, NormalisedPositionsWithTheLargestVFirst)
{
    if (GLMapBakerManager::instance().bakerIds().isEmpty())
        GTEST_SKIP() << "no OpenGL 3.3";
    struct Row
    {
        int normalization;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        std::array<float, 3> (*expected)(float s, float t);
    };
    // Type 0 scales each axis by its own extent: x = -1 + 2s gives (x + 1) / 2 = s, and z = 2 + s
    // gives s. Type 1 uses the largest extent, 4, for the three axes around the centre (0, 2,
    // 2.5). Its lower corner is (-2, 0, 0.5), so x becomes (-1 + 2s + 2) / 4 = (1 + 2s) / 4 and z
    // becomes (2 + s - 0.5) / 4 = (1.5 + s) / 4.
    for (const Row& row : std::vector<Row> {
             { 0,
                 [](float s, float t) {
                     return std::array<float, 3> { s, t, s };
                 } },
             { 1,
                 [](float s, float t) {
                     return std::array<float, 3> { (1 + 2 * s) / 4, t, (1.5f + s) / 4 };
                 } },
         }) {
        Bake result;
        bake(result, positionQuad(0, 0), 5, 0, 0, row.normalization);
        ASSERT_TRUE(result.map && result.map->size() == QSize(32, 32)) << row.normalization;
        ASSERT_EQ(result.map->format(), Image::RGBA32F);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // Values are taken at texel centres, and t runs against the rows: row 0 has t = 1
                // - 0.5/32 = 0.984.
                const float s = (float(x) + 0.5f) / 32;
                const float t = 1 - (float(y) + 0.5f) / 32;
                const std::array<float, 3> expected = row.expected(s, t);
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(texel(result.map, x, y)[c], expected[std::size_t(c)], 1e-5)
                        << row.normalization << ": " << x << "," << y << " channel " << c;
                ASSERT_EQ(texel(result.map, x, y)[3], 1.0f);
            }
        }
    }
}

TEST(PositionMapBaker, AMeshWithoutPositionsIsNamedAndLeftOut)
{
    if (GLMapBakerManager::instance().bakerIds().isEmpty())
        GTEST_SKIP() << "no OpenGL 3.3";
    static const std::array<float, 8> uvs { 0, 0, 1, 0, 1, 1, 0, 1 };
    static const std::array<std::uint32_t, 3> indices { 0, 1, 2 };
    SceneMesh mesh(4, "cube");
    mesh.setAttribute(UV0, uvs.data(), 2, [] {});
    mesh.setIndices(indices.data(), 3, [] {});
    mesh.setFlags(3);
    Scene scene;
    scene.addMesh(mesh);
    PositionMapBaker baker;
    baker.initProperties();
    baker.properties()->setValue("AbstractMapBaker.OutputSize", QSize(5, 5));
    RecordingContext context;
    // Has to exist before the bake to catch its messages.
    LogCapture log;
    // A mesh without positions does not fail the bake: it still succeeds and yields a map of the
    // full size.
    EXPECT_TRUE(GLMapBakerManager::instance().bakeLowPoly(&context, &baker, &scene));
    // The whole list is compared, so a second message would fail the test too.
    EXPECT_EQ(log.lines, QStringList { "2||ERROR : mesh cubedoesn't have positions" });
    ASSERT_TRUE(baker.result());
    EXPECT_EQ(baker.result()->size(), QSize(32, 32));
}

TEST(PositionMapBaker, OneAxisIsAGreyFloatMap)
{
    if (GLMapBakerManager::instance().bakerIds().isEmpty())
        GTEST_SKIP() << "no OpenGL 3.3";
    Bake result;
    // Mode 1 bakes a single axis, and axis 1 is Y, whose normalised value is t.
    bake(result, positionQuad(0, 0), 5, 1, 1, 0);
    ASSERT_TRUE(result.map);
    ASSERT_EQ(result.map->format(), Image::LUM32F);
    // There is one float per texel, so index 7 is column 7; the value depends on the row alone.
    for (int y = 0; y < 32; ++y)
        EXPECT_NEAR(reinterpret_cast<const float*>(result.map->row(y))[7], 1 - (float(y) + 0.5f) / 32, 1e-5) << y;
}

TEST(PositionMapBaker, UdimTilesTakeTheirOwnSquare)
{
    if (GLMapBakerManager::instance().bakerIds().isEmpty())
        GTEST_SKIP() << "no OpenGL 3.3";
    Bake outside;
    // A UDIM number is 1001 + column + 10 * row. The quad lies in column 1, row 1, which is 1012,
    // so tile 1001 stays empty.
    bake(outside, positionQuad(1, 1), 5, 0, 0, 0, "1001");
    Bake inside;
    bake(inside, positionQuad(1, 1), 5, 0, 0, 0, "1012");
    ASSERT_TRUE(outside.map && inside.map);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(texel(outside.map, x, y)[3], 0.0f) << x << "," << y;
            ASSERT_EQ(texel(inside.map, x, y)[3], 1.0f) << x << "," << y;
        }
    }
    // The bottom left texel has s = 0.5/32, counted from the tile's own corner and not from u = 0.
    EXPECT_NEAR(texel(inside.map, 0, 31)[0], 0.5f / 32, 1e-5);
}

TEST(PositionMapBaker, LargeMapsBakeInTilesAndStopOnCancel)
{
    if (GLMapBakerManager::instance().bakerIds().isEmpty())
        GTEST_SKIP() << "no OpenGL 3.3";
    Bake whole;
    bake(whole, positionQuad(0, 0), 11, 0, 0, 0);
    ASSERT_TRUE(whole.map && whole.map->size() == QSize(2048, 2048));
    // Progress is reported as each of the four tiles begins, so the last value is 0.75.
    EXPECT_EQ(whole.context.progress, (std::vector<float> { 0.0f, 0.25f, 0.5f, 0.75f }));
    EXPECT_EQ(whole.context.tiles, 4);
    // Row 100 in the upper right quarter: t = 1 - 100.5/2048 = 0.951. A misplaced tile would give
    // another value.
    EXPECT_NEAR(texel(whole.map, 1500, 100)[1], 1 - 100.5f / 2048, 1e-5);

    Bake cancelled;
    cancelled.context.cancelAfter = 2;
    bake(cancelled, positionQuad(0, 0), 11, 0, 0, 0);
    // Cancelling still leaves a map that holds the tiles baked so far.
    ASSERT_TRUE(cancelled.map);
    EXPECT_EQ(cancelled.context.tiles, 2);
    // The first tile row (smallest v) ends at the bottom once turned; the rest stays empty.
    EXPECT_EQ(texel(cancelled.map, 100, 2000)[3], 1.0f);
    // The tiles are 1024 texels a side, so the two finished ones fill rows 1024 to 2047: row 1100
    // is covered and row 900 is not.
    EXPECT_EQ(texel(cancelled.map, 1900, 1100)[3], 1.0f);
    EXPECT_EQ(texel(cancelled.map, 100, 100)[3], 0.0f);
    EXPECT_EQ(texel(cancelled.map, 1900, 900)[3], 0.0f);
}

} // namespace
} // namespace Qvx::test
