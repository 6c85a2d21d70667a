// The wireframe material on llvmpipe: the edges of a quad drawn through the renderable meshes and the render-list
// driver, in the wire colour without a selection; with an ID selection the edges over the picked region in white
// or black, whichever contrasts more with the picked colour, and elsewhere in the ID map's own colour. A texel that
// differs from the picked colour by exactly the tolerance is not picked.
#include "renderer/src/WireframeMaterial.h"

#include "MeshFixtures.h"
#include "OffscreenTarget.h"
#include "oglutils/src/MeshWithLayout.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/QGLManager_.h"
#include "renderer/src/DrawParameters.h"
#include "shaders/src/ShaderResources.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

constexpr int kSize = 64;
// Puts the quad's outline on pixel centres: rows and columns 16 and 47.
constexpr float kHalf = 0.484375f;

class WireframeMaterialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initShaderResources();
        manager = std::make_unique<QGLManager_>();
        if (!manager->isInitialized())
            GTEST_SKIP() << "no usable OpenGL";
        gl = manager->currentThreadContext().data;
        ASSERT_NE(gl, nullptr);

        const auto quad = makeMesh({ { Eigen::Vector3f(-kHalf, -kHalf, 0), Eigen::Vector3f(kHalf, -kHalf, 0),
                                         Eigen::Vector3f(kHalf, kHalf, 0), Eigen::Vector3f(-kHalf, kHalf, 0) },
            { { 0, 1, 2 }, { 0, 2, 3 } },
            { Eigen::Vector2f(0, 0), Eigen::Vector2f(1, 0), Eigen::Vector2f(1, 1), Eigen::Vector2f(0, 1) },
            std::vector<Eigen::Vector3f>(4, Eigen::Vector3f(0, 0, 1)),
            std::vector<Eigen::Vector3f>(4, Eigen::Vector3f(1, 0, 0)),
            std::vector<Eigen::Vector3f>(4, Eigen::Vector3f(0, 1, 0)) });
        std::vector<RenderableMeshes::MeshEntry> entries(1);
        entries[0].gpuMesh = OGLHelpers::createImportedMesh(quad.get(), entries[0].bounds);
        entries[0].bounds = { { -kHalf, -kHalf, 0.f, kHalf, kHalf, 0.f } };
        entries[0].edges = std::make_unique<OGLHelpers::OglMesh>(&entries[0].gpuMesh->mesh.vertices(), 8);
        const uint32_t lines[8] = { 0, 1, 1, 2, 2, 3, 3, 0 };
        entries[0].edges->uploadIndices(lines, GL_STATIC_DRAW);
        meshes = std::make_unique<RenderableMeshes>(std::move(entries), &textureSet);
        material = std::make_unique<WireframeMaterial>();
        meshes->setWireframeMaterial(material.get());

        target = std::make_unique<OffscreenTarget>(kSize);
        parameters.camera.viewport = K7Renderer::Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(kSize, kSize));
        parameters.frame = &target->frame;
        parameters.camera.visibilityMask = 1;
    }

    void TearDown() override
    {
        if (!manager || !manager->isInitialized())
            return;
        meshes.reset();
        material.reset();
        target.reset();
        if (idMap.id)
            glDeleteTextures(1, &idMap.id);
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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

    std::vector<uint8_t> draw()
    {
        K7Renderer::DrawList list(K7Renderer::Shading);
        meshes->render(list, parameters, *gl);
        EXPECT_EQ(list.buckets[4].size(), 1u);
        return target->draw(list, parameters.camera, passParameters, *gl);
    }

    static std::array<int, 3> rgb(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const size_t i = size_t((y * kSize + x) * 4);
        return { { pixels[i], pixels[i + 1], pixels[i + 2] } };
    }

    std::unique_ptr<QGLManager_> manager;
    OglUtils::OglContextData* gl = nullptr;
    TexturesGroup textures;
    UvTileComponent textureSet { 0x77ull, &textures };
    std::unique_ptr<RenderableMeshes> meshes;
    std::unique_ptr<WireframeMaterial> material;
    std::unique_ptr<OffscreenTarget> target;
    OglUtils::OglTexture idMap;
    K7Renderer::FrameRenderParameters passParameters;
    K7Renderer::DrawParameters parameters;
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
