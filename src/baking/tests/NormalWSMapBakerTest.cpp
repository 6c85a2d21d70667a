/*
 * Bakes quads with known normals and tangent frames through GLMapBakerManager and compares the
 * float map texel by texel with values worked out by hand. Each bake follows the same path: build
 * a scene, fill the baker's property bag, put a normal map into the fake context if one is wanted,
 * call bakeLowPoly and read baker.result(). Directions are stored as 0.5 + 0.5 * n, so a zero
 * component reads 0.5. The tests that need OpenGL skip when the manager lists no bakers.
 */
#include "baking/src/NormalWSMapBaker.h"

#include "baking/src/AttributeSlot.h"
#include "baking/src/BakeUtilities.h"
#include "baking/src/GLMapBakerManager.h"
#include "baking/src/Scene.h"
#include "baking/tests/support/FakeBakingContext.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"

#include <array>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;
using Texel = std::array<float, 4>;

// A quad facing +z in UV space [u0, u1] x [v0, v1], with normals and, when asked, tangents along +x and
// binormals along +y.
SceneMesh quad(float u0, float u1, float v0, float v1, bool withTangentFrame)
{
    // Static arrays outlive the meshes, so their release callbacks do nothing. The UVs differ from
    // call to call and are kept by the pointer their callback captures.
    static const std::array<float, 12> normals { 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1 };
    static const std::array<float, 12> tangents { 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0 };
    static const std::array<float, 12> binormals { 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0 };
    // Two triangles that share the diagonal from corner 0 to corner 2.
    static const std::array<std::uint32_t, 6> indices { 0, 1, 2, 0, 2, 3 };
    auto uvs = std::make_shared<std::array<float, 8>>(std::array<float, 8> { u0, v0, u1, v0, u1, v1, u0, v1 });
    SceneMesh mesh(4, "quad");
    mesh.setAttribute(Normal, normals.data(), 3, [] {});
    if (withTangentFrame) {
        mesh.setAttribute(Tangent, tangents.data(), 3, [] {});
        mesh.setAttribute(Binormal, binormals.data(), 3, [] {});
    }
    mesh.setAttribute(UV0, uvs->data(), 2, [uvs] {});
    mesh.setIndices(indices.data(), 6, [] {});
    mesh.setFlags(3);
    return mesh;
}

// Fills an 8 x 8 map with one colour. Eight bits cannot hold 0.5: 127.5 rounds to 128, which reads
// back as 0.502 and decodes to 0.004 instead of 0. The rows with a normal map therefore allow an
// error of 1e-2.
SurfacePtr flatMap(const Texel& value)
{
    auto image = SurfacePtr::create(Surfaces::Surface::allocate(Image::SurfaceDescriptor(8, 8, Image::RGBA8)));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            for (int i = 0; i < 4; ++i)
                image->row(y)[4 * x + i] = std::uint8_t(std::lround(value[std::size_t(i)] * 255.0f));
    return image;
}

// Valid for maps with four floats per texel, hence the format check before its use. The reference
// points into the image, which must outlive it.
const Texel& texelAt(const SurfacePtr& image, int x, int y)
{
    return reinterpret_cast<const Texel*>(image->row(y))[x];
}

TEST(NormalWSMapBaker, NamesItselfAndIsRegistered)
{
    NormalWSMapBaker baker;
    EXPECT_EQ(baker.identifier(), "normalworldspace");
    EXPECT_EQ(baker.label(), "World Space Normals");
    EXPECT_EQ(baker.description(),
        "This baker allows you to extract normals coordinates relative to a fixed frame in the object space.");
    GLMapBakerManager& manager = GLMapBakerManager::instance();
    if (manager.bakerIds().isEmpty())
        GTEST_SKIP() << "no OpenGL 3.3";
    // The unique_ptr takes ownership of the baker that createBaker returns.
    std::unique_ptr<AbstractMapBaker> made(manager.createBaker("GLMapBakerManager.NormalWS"));
    ASSERT_NE(qobject_cast<NormalWSMapBaker*>(made.get()), nullptr);
}

TEST(NormalWSMapBaker, OrientationFollowsTheMapAndTheNormalMap)
{
    GLMapBakerManager& manager = GLMapBakerManager::instance();
    if (manager.bakerIds().isEmpty())
        GTEST_SKIP() << "no OpenGL 3.3";
    // Sine and cosine of 45 degrees.
    const float turn = std::sqrt(0.5f);
    struct Row
    {
        const char* what;
        std::array<float, 16> transform;
        bool tangentFrame;
        Texel normalMapTexel; // alpha 0: no normal map
        // 1 reads the map's green as DirectX does, 0 as OpenGL does. The rows without a normal map
        // keep 1 and expect no effect from it.
        int invertGreen;
        // 0 bakes the normal, 1 the tangent and 2 the binormal.
        int bakeType;
        Texel expected;
        float tolerance;
    };
    const std::array<float, 16> identity { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    // 90 degrees about x, column-major: y goes to z, z to -y.
    const std::array<float, 16> aboutX { 1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1 };
    // 45 degrees about z and a stretch along x: the normal matrix keeps the normal on z.
    const std::array<float, 16> skewed { 2 * turn, 2 * turn, 0, 0, -turn, turn, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    // Under aboutX the normal +z becomes -y, so green is 0.5 - 0.5 = 0 while red and blue stay at
    // 0.5. In the last two rows the texel (0.5, 1, 0.5) decodes to (0, 1, 0), which is the
    // binormal +y: green stays 1 with InvertGreen 0 and drops to 0 with InvertGreen 1.
    for (const Row& row : std::vector<Row> {
             { "facing +z", identity, true, { 0, 0, 0, 0 }, 1, 0, { 0.5f, 0.5f, 1, 1 }, 1e-6f },
             // Without tangent or binormal arrays the normal still bakes.
             { "normals only", identity, false, { 0, 0, 0, 0 }, 1, 0, { 0.5f, 0.5f, 1, 1 }, 1e-6f },
             { "turned about x", aboutX, true, { 0, 0, 0, 0 }, 1, 0, { 0.5f, 0.0f, 0.5f, 1 }, 1e-6f },
             { "skewed", skewed, true, { 0, 0, 0, 0 }, 1, 0, { 0.5f, 0.5f, 1, 1 }, 1e-5f },
             { "tangent", identity, true, { 0, 0, 0, 0 }, 1, 1, { 1, 0.5f, 0.5f, 1 }, 1e-6f },
             { "binormal", identity, true, { 0, 0, 0, 0 }, 1, 2, { 0.5f, 1, 0.5f, 1 }, 1e-6f },
             { "flat normal map", identity, true, { 0.5f, 0.5f, 1, 1 }, 0, 0, { 0.5f, 0.5f, 1, 1 }, 1e-2f },
             { "DirectX points down the binormal", identity, true, { 0.5f, 1, 0.5f, 1 }, 1, 0, { 0.5f, 0, 0.5f, 1 },
                 1e-2f },
             { "OpenGL points up the binormal", identity, true, { 0.5f, 1, 0.5f, 1 }, 0, 0, { 0.5f, 1, 0.5f, 1 },
                 1e-2f },
         }) {
        // A quarter of the UV square, placed off centre so that a map flipped in u or v fails the
        // coverage check below.
        SceneMesh mesh = quad(0.0f, 0.5f, 0.5f, 1.0f, row.tangentFrame);
        mesh.setTransform(row.transform);
        Scene scene;
        scene.addMesh(mesh);
        FakeBakingContext context;
        NormalWSMapBaker baker;
        baker.initProperties();
        const QSharedPointer<BakerProperties> bag = baker.properties();
        // The size is given as powers of two: 5 means 2^5 = 32 texels a side.
        bag->setValue("AbstractMapBaker.OutputSize", QSize(5, 5));
        // Dilation and diffusion would fill texels outside the quad, which the loop below expects
        // to be zero.
        bag->setValue("AbstractMapBaker.DilationWidth", 0);
        bag->setValue("AbstractMapBaker.ApplyDiffusion", false);
        bag->setValue("InvertGreen", row.invertGreen);
        bag->setValue("BakeType", row.bakeType);
        if (row.normalMapTexel[3] > 0) {
            // The property holds a name, and the context supplies the image stored under it, so
            // the two strings must match.
            context.images.insert("normal.png", flatMap(row.normalMapTexel));
            bag->setValue("NormalMap", QStringLiteral("normal.png"));
        }
        ASSERT_TRUE(manager.bakeLowPoly(&context, &baker, &scene)) << row.what;
        const SurfacePtr map = baker.result();
        ASSERT_TRUE(map) << row.what;
        ASSERT_EQ(map->size(), QSize(32, 32)) << row.what;
        ASSERT_EQ(map->format(), Image::RGBA32F) << row.what;
        // The quad covers u < 0.5 and v > 0.5: the first rows (largest v), left half.
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // The edges at u = 0.5 and v = 0.5 fall between texels 15 and 16, so no texel
                // centre lies on them and coverage is exact.
                const bool covered = x < 16 && y < 16;
                // Uncovered texels are zero in alpha too, while covered ones have alpha 1.
                const Texel expected = covered ? row.expected : Texel { 0, 0, 0, 0 };
                for (int i = 0; i < 4; ++i)
                    ASSERT_NEAR(texelAt(map, x, y)[std::size_t(i)], expected[std::size_t(i)], row.tolerance)
                        << row.what << ": " << x << "," << y << " channel " << i;
            }
        }
    }
}

// Records the progress of the bake.
class ProgressContext : public FakeBakingContext
{
public:
    // The fractions are kept in call order, so the test can check their sequence as well as their
    // number.
    std::vector<float> progress;
    int tiles = 0;
    void setProgress(float fraction) override { progress.push_back(fraction); }
    void tileBaked(const Surfaces::Surface&, int, int, bool) override { ++tiles; }
};

// Red grows with the column, green with the row from the top: a misplaced tile or a turned row shows.
SurfacePtr rampMap(int size)
{
    auto image = SurfacePtr::create(Surfaces::Surface::allocate(Image::SurfaceDescriptor(size, size, Image::RGBA8)));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            std::uint8_t* texel = image->row(y) + 4 * x;
            texel[0] = std::uint8_t(std::lround(255.0 * x / (size - 1)));
            texel[1] = std::uint8_t(std::lround(255.0 * y / (size - 1)));
            texel[2] = 255;
            texel[3] = 255;
        }
    }
    return image;
}

TEST(NormalWSMapBaker, NormalMapsOfAnotherSizeAreTiledToMatch)
{
    GLMapBakerManager& manager = GLMapBakerManager::instance();
    if (manager.bakerIds().isEmpty())
        GTEST_SKIP() << "no OpenGL 3.3";
    struct Row
    {
        // Texels a side of the normal map, while outputExponent is a power of two: 10 means an
        // output of 1024.
        int mapSize;
        int outputExponent;
        int tiles;
    };
    // A 1000-texel map is resampled to 1024; a 4096 map for a 2048 output takes 16 pairs of tiles.
    for (const Row& row : std::vector<Row> { { 1000, 10, 1 }, { 4096, 11, 16 } }) {
        Scene scene;
        // The quad fills the whole UV square, so each output texel is covered and has a ramp value
        // to compare.
        scene.addMesh(quad(0.0f, 1.0f, 0.0f, 1.0f, true));
        ProgressContext context;
        context.images.insert("ramp.png", rampMap(row.mapSize));
        NormalWSMapBaker baker;
        baker.initProperties();
        const QSharedPointer<BakerProperties> bag = baker.properties();
        bag->setValue("AbstractMapBaker.OutputSize", QSize(row.outputExponent, row.outputExponent));
        bag->setValue("AbstractMapBaker.DilationWidth", 0);
        bag->setValue("AbstractMapBaker.ApplyDiffusion", false);
        bag->setValue("NormalMap", QStringLiteral("ramp.png"));
        // Green is taken as it stands, so the expected y grows with the row just as the ramp does.
        bag->setValue("InvertGreen", 0);
        ASSERT_TRUE(manager.bakeLowPoly(&context, &baker, &scene)) << row.mapSize;
        EXPECT_EQ(context.tiles, row.tiles) << row.mapSize;
        // Progress is reported once per tile as i / tiles: with 16 tiles it runs 0, 0.0625 and so
        // on up to 0.9375, and does not reach 1.
        ASSERT_EQ(int(context.progress.size()), row.tiles) << row.mapSize;
        for (int i = 0; i < row.tiles; ++i)
            EXPECT_FLOAT_EQ(context.progress[std::size_t(i)], float(i) / float(row.tiles)) << row.mapSize;
        const SurfacePtr map = baker.result();
        const int size = 1 << row.outputExponent;
        ASSERT_TRUE(map && map->size() == QSize(size, size)) << row.mapSize;
        // The output's first row is the map's first row (largest v), and tiles meet without a seam.
        for (int y = 0; y < size; y += 3) {
            for (int x = 0; x < size; x += 3) {
                // Decodes the ramp at the texel centre. With the tangent frame along the axes the
                // normal is (tx, ty, 1) divided by its length. At the first texel tx and ty are
                // close to -1, the length is close to 1.73, and red and green come out near 0.5 -
                // 0.5 / 1.73 = 0.21.
                const float tx = 2.0f * ((float(x) + 0.5f) / float(size)) - 1.0f;
                const float ty = 2.0f * ((float(y) + 0.5f) / float(size)) - 1.0f;
                const float length = std::sqrt(tx * tx + ty * ty + 1.0f);
                ASSERT_NEAR(texelAt(map, x, y)[0], 0.5f + 0.5f * tx / length, 1e-2)
                    << row.mapSize << ": " << x << "," << y;
                ASSERT_NEAR(texelAt(map, x, y)[1], 0.5f + 0.5f * ty / length, 1e-2)
                    << row.mapSize << ": " << x << "," << y;
            }
        }
    }
}

TEST(NormalWSMapBaker, ParameterRules)
{
    NormalWSMapBaker baker;
    baker.initProperties();
    const QSharedPointer<BakerProperties> bag = baker.properties();
    EXPECT_EQ(bag->value("InvertGreen").toInt(), 1);
    EXPECT_EQ(bag->value("BakeType").toInt(), 0);
    // A missing property counts as not enabled, so the checks for true also show that the key
    // exists.
    auto enabled = [&](const char* key) { return bag->property(key) && bag->property(key)->isEnabled(); };
    // A path of blanks counts as no normal map, so there is no green channel to invert.
    bag->setValue("NormalMap", QStringLiteral("  "));
    EXPECT_FALSE(enabled("InvertGreen"));
    bag->setValue("NormalMap", QStringLiteral("map.png"));
    EXPECT_TRUE(enabled("InvertGreen"));
    // Tangents and binormals are baked without the normal map, so both of its settings are
    // switched off.
    bag->setValue("BakeType", 1);
    EXPECT_FALSE(enabled("InvertGreen"));
    EXPECT_FALSE(enabled("NormalMap"));
    // The path is still "map.png", so going back to normals enables both settings again.
    bag->setValue("BakeType", 0);
    EXPECT_TRUE(enabled("InvertGreen"));
    EXPECT_TRUE(enabled("NormalMap"));
}

} // namespace
} // namespace Qvx::test
