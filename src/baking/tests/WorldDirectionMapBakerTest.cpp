/*
 * Bakes a world space direction, either constant or read from an image, into the tangent space of
 * a quad and compares each texel with a value worked out by hand. The quad's normal is +y and its
 * tangent +x, while the bitangent varies by row. A component c is stored as 0.5 + 0.5 * c, so 0.5
 * means zero. The baking test needs OpenGL and is skipped when the manager offers no bakers; the
 * test of names and properties runs without it.
 */
#include "baking/src/WorldDirectionMapBaker.h"

#include "baking/src/AttributeSlot.h"
#include "baking/src/BakeUtilities.h"
#include "baking/src/GLMapBakerManager.h"
#include "baking/src/Scene.h"
#include "baking/tests/support/FakeBakingContext.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"

#include <QVector3D>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;
using Texel = std::array<float, 4>;

// A context whose project rebuilds the bitangent per fragment as +-N x T.
class PerFragmentContext : public FakeBakingContext
{
public:
    bool perFragment = false;
    // The sign keeps the handedness of the mesh's own bitangent; only its direction is replaced by
    // one perpendicular to normal and tangent.
    std::string bitangentShaderCode() const override
    {
        return "bitangent = sign(dot(bitangent, cross(normal, tangent))) * cross(normal, tangent);";
    }
    bool tangentSpacePerFragment() const override { return perFragment; }
};

// A quad in the x-z plane facing +y over the whole UV square, with the given tangent and bitangent.
SceneMesh xzQuad(const QVector3D& tangent, const QVector3D& bitangent)
{
    // Three blocks of 12 floats, each four vertices by three components: normals from 0, tangents
    // from 12, bitangents from 24. Each release callback holds the array, so it lives until the
    // last of the three is let go.
    auto frame = std::make_shared<std::array<float, 36>>();
    for (int v = 0; v < 4; ++v) {
        const std::array<QVector3D, 3> vectors { QVector3D(0, 1, 0), tangent, bitangent };
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 3; ++i)
                (*frame)[std::size_t(12 * k + 3 * v + i)] = vectors[std::size_t(k)][i];
    }
    static const std::array<float, 8> uvs { 0, 0, 1, 0, 1, 1, 0, 1 };
    // The two triangles share a diagonal and cover the unit UV square, so no texel of the result
    // is left without a direction.
    static const std::array<std::uint32_t, 6> indices { 0, 1, 2, 0, 2, 3 };
    SceneMesh mesh(4, "xz");
    mesh.setAttribute(Normal, frame->data(), 3, [frame] {});
    mesh.setAttribute(Tangent, frame->data() + 12, 3, [frame] {});
    mesh.setAttribute(Binormal, frame->data() + 24, 3, [frame] {});
    mesh.setAttribute(UV0, uvs.data(), 2, [] {});
    mesh.setIndices(indices.data(), 6, [] {});
    mesh.setFlags(3);
    return mesh;
}

TEST(WorldDirectionMapBaker, NamesItself)
{
    WorldDirectionMapBaker baker;
    EXPECT_EQ(baker.identifier(), "worldspacedirection");
    EXPECT_EQ(baker.label(), "World Space Direction");
    EXPECT_EQ(baker.description(),
        "This baker allows you to transform vector directions from world space coordinates to tangent space "
        "coordinates.\nThe direction can come from a texture or an uniform vector.");
    baker.initProperties();
    const QSharedPointer<BakerProperties> bag = baker.properties();
    // The default direction points down.
    EXPECT_EQ(bag->value("WorldDirectionY").toDouble(), -1.0);
    EXPECT_FALSE(bag->property("DirectionMap")->isEnabled());
    // Setting 0 switches from the constant to the map, and the enabled state of the properties
    // follows.
    bag->setValue("ConstDirection", 0);
    EXPECT_TRUE(bag->property("DirectionMap")->isEnabled());
    EXPECT_FALSE(bag->property("WorldDirectionX")->isEnabled());
}

TEST(WorldDirectionMapBaker, DirectionsInTangentSpace)
{
    GLMapBakerManager& manager = GLMapBakerManager::instance();
    if (manager.bakerIds().isEmpty())
        GTEST_SKIP() << "no OpenGL 3.3";
    const QVector3D x(1, 0, 0);
    const QVector3D z(0, 0, 1);
    // Unit length, but not perpendicular to the tangent: their dot product is 0.6. The transpose
    // of such a frame is not its inverse, so this bitangent tells the two apart.
    const QVector3D slanted(0.6f, 0, 0.8f);
    // With T = x, B = (0.6, 0, 0.8): (0, 0, 1) = -0.75 T + 1.25 B, normalised.
    const float length = std::sqrt(0.75f * 0.75f + 1.25f * 1.25f);
    struct Row
    {
        const char* what;
        QVector3D bitangent;
        int constant;
        QVector3D direction;
        int invertGreen;
        bool perFragment;
        const char* directionFile;
        Texel expected;
        float tolerance;
    };
    // For the slanted frame, length is about 1.458, so red is 0.5 - 0.375 / 1.458 = 0.243 and
    // green 0.5 + 0.625 / 1.458 = 0.929. For z along B, InvertGreen turns green from 1 to 0. With
    // a file that is not found, the texel is the neutral 0.5 rather than the constant direction
    // (1, 0, 0).
    for (const Row& row :
        std::vector<Row> {
            { "down is -N", z, 1, { 0, -1, 0 }, 1, false, "", { 0.5f, 0.5f, 0, 1 }, 1e-6f },
            { "x is T", z, 1, { 1, 0, 0 }, 1, false, "", { 1, 0.5f, 0.5f, 1 }, 1e-6f },
            { "z is B, OpenGL", z, 1, { 0, 0, 1 }, 0, false, "", { 0.5f, 1, 0.5f, 1 }, 1e-6f },
            { "z is B, DirectX", z, 1, { 0, 0, 1 }, 1, false, "", { 0.5f, 0, 0.5f, 1 }, 1e-6f },
            { "a slanted frame is inverted", slanted, 1, { 0, 0, 1 }, 0, false, "",
                { 0.5f - 0.375f / length, 0.5f + 0.625f / length, 0.5f, 1 }, 1e-5f },
            { "the bitangent rebuilt per fragment", slanted, 1, { 0, 0, 1 }, 0, true, "", { 0.5f, 1, 0.5f, 1 }, 1e-5f },
            { "a missing direction file", z, 0, { 1, 0, 0 }, 1, false, "missing.png", { 0.5f, 0.5f, 0.5f, 1 }, 1e-6f },
            { "a direction file", z, 0, { 0, 0, 0 }, 1, false, "direction.png", { 1, 0.5f, 0.5f, 1 }, 1e-2f },
        }) {
        Scene scene;
        scene.addMesh(xzQuad(x, row.bitangent));
        PerFragmentContext context;
        // When set, the slanted bitangent gives way to the rebuilt one: N x T is -z, its dot
        // product with (0.6, 0, 0.8) is -0.8, and the negative sign turns it to +z. The direction
        // z then lies wholly along B.
        context.perFragment = row.perFragment;
        auto map = SurfacePtr::create(Surfaces::Surface::allocate(Image::SurfaceDescriptor(8, 8, Image::RGBA8)));
        // The image points along +x. The byte 0x80 is 128 / 255 = 0.502, not exactly 0.5, hence
        // the wider tolerance of that row.
        for (int y = 0; y < 8; ++y)
            for (int i = 0; i < 8; ++i)
                std::memcpy(map->row(y) + 4 * i, "\xff\x80\x80\xff", 4);
        // Images are found by name in the context; "missing.png" is never added.
        context.images.insert("direction.png", map);
        WorldDirectionMapBaker baker;
        baker.initProperties();
        const QSharedPointer<BakerProperties> bag = baker.properties();
        // The size is given as powers of two: 5 stands for 2^5 = 32 texels, as checked on the
        // result.
        bag->setValue("AbstractMapBaker.OutputSize", QSize(5, 5));
        // Dilation and diffusion are off, so the texels compared come from the quad alone.
        bag->setValue("AbstractMapBaker.DilationWidth", 0);
        bag->setValue("AbstractMapBaker.ApplyDiffusion", false);
        bag->setValue("ConstDirection", row.constant);
        bag->setValue("InvertGreen", row.invertGreen);
        bag->setValue("WorldDirectionX", double(row.direction.x()));
        bag->setValue("WorldDirectionY", double(row.direction.y()));
        bag->setValue("WorldDirectionZ", double(row.direction.z()));
        bag->setValue("DirectionMap", QString::fromLatin1(row.directionFile));
        ASSERT_TRUE(manager.bakeLowPoly(&context, &baker, &scene)) << row.what;
        const SurfacePtr result = baker.result();
        // Checked before any row is read, since the loops below take 32 rows of 32 texels with
        // four floats each.
        ASSERT_TRUE(result && result->size() == QSize(32, 32)) << row.what;
        for (int y = 0; y < 32; ++y)
            for (int i = 0; i < 32; ++i)
                for (int c = 0; c < 4; ++c)
                    ASSERT_NEAR(reinterpret_cast<const float*>(result->row(y))[4 * i + c], row.expected[std::size_t(c)],
                        row.tolerance)
                        << row.what << ": " << i << "," << y << " channel " << c;
    }
}

} // namespace
} // namespace Qvx::test
