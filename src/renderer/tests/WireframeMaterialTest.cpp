// The wireframe material on llvmpipe: the edges of a quad drawn through the renderable meshes and the render-list
// driver, in the wire colour without a selection; with an ID selection the edges over the picked region in white
// or black, whichever contrasts more with the picked colour, and elsewhere in the ID map's own colour. A texel that
// differs from the picked colour by exactly the tolerance is not picked.
#include "renderer/src/WireframeMaterial.h"

#include "MeshMaterialDrawTest.h"

namespace Qvx {
namespace {

// Puts the quad's outline on pixel centres: rows and columns 16 and 47.
constexpr float kHalf = 0.484375f;

class WireframeMaterialTest : public MeshMaterialDrawTest
{
protected:
    void SetUp() override
    {
        if (!setUpGl())
            GTEST_SKIP() << "no usable OpenGL";
        makeMeshes(kHalf, true);
        material = std::make_unique<WireframeMaterial>();
        meshes->setWireframeMaterial(material.get());
    }

    void releaseResources() override
    {
        material.reset();
        if (idMap.id)
            glDeleteTextures(1, &idMap.id);
    }

    // Three blocks of 16 texels along u, in floats: black, light grey, and red at exactly the tolerance from black.
    TextureReference makeIdMap()
    {
        std::vector<float> texels;
        const float blocks[3][3] = { { 0.f, 0.f, 0.f }, { 0.9f, 0.9f, 0.9f }, { 0.1f, 0.f, 0.f } };
        for (const auto& block : blocks)
            for (int i = 0; i < 16; ++i)
                texels.insert(texels.end(), { block[0], block[1], block[2], 1.f });
        idMap = OglUtils::OglTexture { OglUtils::createTexture(GL_TEXTURE_2D), { 48, 1, 0, GL_RGBA32F } };
        idMap.setTextureData(texels.data(), GL_RGBA);
        return TextureReference(idMap);
    }

    std::unique_ptr<WireframeMaterial> material;
    OglUtils::OglTexture idMap;
};

TEST_F(WireframeMaterialTest, WithoutASelectionEveryEdgeTakesTheWireColour)
{
    material->setColor(1.f, 0.5f, 0.f, 1.f); // sRGB 0.5 is linear 0.214
    const std::vector<uint8_t> pixels = draw();
    const std::array<int, 3> wire { { 255, 55, 0 } };
    for (const auto& at :
        { std::make_pair(32, 16), std::make_pair(32, 47), std::make_pair(16, 32), std::make_pair(47, 32) }) {
        SCOPED_TRACE(testing::Message() << at.first << "," << at.second);
        EXPECT_EQ(rgb(pixels, at.first, at.second), wire);
    }
    EXPECT_EQ(rgb(pixels, 32, 32), (std::array<int, 3> { { 0, 0, 0 } })) << "only the edges are drawn";
    EXPECT_EQ(rgb(pixels, 32, 17), (std::array<int, 3> { { 0, 0, 0 } })) << "one pixel wide";
}

TEST_F(WireframeMaterialTest, AnIdSelectionContrastsThePickedRegionAndShowsTheMapElsewhere)
{
    const TextureReference map = makeIdMap();
    // Pixels of the bottom edge over the three blocks of the ID map.
    const int black = 21, light = 32, atTolerance = 42;
    const struct
    {
        const char* name;
        std::array<float, 3> picked;
        float alpha;
        std::array<int, 3> overBlack, overLight, overTolerance;
    } cases[] = {
        // A dark pick draws its region white (at the wire alpha); the rest shows the map.
        { "dark", { { 0.f, 0.f, 0.f } }, 0.5f, { { 128, 128, 128 } }, { { 230, 230, 230 } }, { { 26, 0, 0 } } },
        // A light pick draws its region black.
        { "light", { { 0.9f, 0.9f, 0.9f } }, 1.f, { { 0, 0, 0 } }, { { 0, 0, 0 } }, { { 26, 0, 0 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        material->setColor(1.f, 0.f, 0.f, c.alpha);
        material->setIdSelection(c.picked, map);
        const std::vector<uint8_t> pixels = draw();
        for (const auto& check : { std::make_pair(black, c.overBlack), std::make_pair(light, c.overLight),
                 std::make_pair(atTolerance, c.overTolerance) }) {
            SCOPED_TRACE(check.first);
            const std::array<int, 3> got = rgb(pixels, check.first, 16);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(got[size_t(k)], check.second[size_t(k)], 1);
        }
    }

    // Clearing the selection brings the wire colour back everywhere.
    material->setColor(0.f, 0.f, 1.f, 1.f);
    material->clearIdSelection();
    const std::vector<uint8_t> pixels = draw();
    for (const int x : { black, light, atTolerance })
        EXPECT_EQ(rgb(pixels, x, 16), (std::array<int, 3> { { 0, 0, 255 } }));
}

} // namespace
} // namespace Qvx
