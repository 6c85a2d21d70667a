// The splat material on llvmpipe, on a quad over the whole target: opaque by default without blending, blended
// with depth writes off once its colour is translucent, always blended as lines; a texture times the colour
// loaded from an image file, and the vertical gradient; techniques other than shading draw nothing.
#include "renderer/src/SplatMaterial.h"

#include "MeshMaterialDrawTest.h"
#include "oglutils/src/OglStates.h"

#include <QImage>
#include <QTemporaryDir>

namespace Qvx {
namespace {

class SplatMaterialTest : public MeshMaterialDrawTest
{
protected:
    void SetUp() override
    {
        if (!setUpGl())
            GTEST_SKIP() << "no usable OpenGL";
        makeMeshes(1.f, false);
        item.geometry = &meshes->entries()[0].gpuMesh->mesh;
    }

    std::vector<uint8_t> drawSplat(uint32_t primitive = GL_TRIANGLES)
    {
        K7Renderer::DrawList list(K7Renderer::Shading);
        item.primitive = primitive;
        splat.addItem(list, 2, parameters, item, *gl);
        EXPECT_EQ(list.buckets[2].size(), 1u);
        return target->draw(list, parameters.camera, passParameters, *gl);
    }

    // The states the prepared item asks for.
    OglUtils::OglStates statesOf(uint32_t primitive)
    {
        K7Renderer::RenderItem copy = item;
        copy.primitive = primitive;
        EXPECT_TRUE(splat.prepare(copy, parameters, K7Renderer::Shading, *gl));
        OglUtils::OglStates states;
        copy.setStates(&states);
        return states;
    }

    SplatMaterial splat;
    K7Renderer::RenderItem item;
};

TEST_F(SplatMaterialTest, BlendsOnlyWhenTranslucentOrDrawnAsLines)
{
    // Opaque black by default, neither blended nor leaving depth unwritten.
    EXPECT_FALSE(splat.isTranslucent());
    OglUtils::OglStates states = statesOf(GL_TRIANGLES);
    EXPECT_FALSE(states.has(OglUtils::OglStates::Blend));
    EXPECT_TRUE(states.depthMask);
    EXPECT_FALSE(states.has(OglUtils::OglStates::DepthTest));
    EXPECT_TRUE(states.has(OglUtils::OglStates::CullFace));
    EXPECT_EQ(rgb(drawSplat(), 32, 32), (Rgb { { 0, 0, 0 } }));

    // White at half alpha over black: encoded for the target first, then blended.
    splat.setColor({ { 1.f, 1.f, 1.f, 0.5f } });
    EXPECT_TRUE(splat.isTranslucent());
    states = statesOf(GL_TRIANGLES);
    EXPECT_TRUE(states.has(OglUtils::OglStates::Blend));
    EXPECT_FALSE(states.depthMask);
    const Rgb half = rgb(drawSplat(), 32, 32);
    EXPECT_NEAR(half[0], 128, 2);

    // Lines always blend.
    splat.setColor({ { 1.f, 1.f, 1.f, 1.f } });
    EXPECT_FALSE(statesOf(GL_TRIANGLES).has(OglUtils::OglStates::Blend));
    EXPECT_TRUE(statesOf(GL_LINES).has(OglUtils::OglStates::Blend));
    splat.setDepthTest(true);
    EXPECT_TRUE(statesOf(GL_TRIANGLES).has(OglUtils::OglStates::DepthTest));

    K7Renderer::DrawList shadow(K7Renderer::Shadow);
    splat.addItem(shadow, 2, parameters, item, *gl);
    EXPECT_TRUE(shadow.buckets[2].empty());
}

TEST_F(SplatMaterialTest, ShowsATextureTimesTheColourAndTheGradient)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("splat.png"));
    QImage image(4, 4, QImage::Format_RGBA8888);
    image.fill(QColor(255, 0, 0, 255));
    ASSERT_TRUE(image.save(path));
    splat.setCombineMode(SplatMaterial::TextureTimesColor);
    splat.setColor({ { 1.f, 0.5f, 1.f, 1.f } });
    splat.setTextureImage(path, false, false);
    EXPECT_FALSE(splat.isTranslucent());
    std::vector<uint8_t> pixels = drawSplat();
    EXPECT_NEAR(rgb(pixels, 32, 32)[0], 255, 1);
    EXPECT_NEAR(rgb(pixels, 32, 32)[1], 0, 1);
    splat.setTextureImage(path, true, false); // the same path loads nothing and keeps its alpha flag
    EXPECT_FALSE(splat.isTranslucent());

    // From the colour at v = 0 to the other at v = 1.
    splat.setCombineMode(SplatMaterial::VerticalGradient);
    splat.setColor({ { 0.f, 0.f, 0.f, 1.f } });
    splat.setAltColor({ { 0.f, 0.f, 1.f, 1.f } });
    pixels = drawSplat();
    EXPECT_LT(rgb(pixels, 32, 0)[2], 30);
    EXPECT_GT(rgb(pixels, 32, 63)[2], 250);
    EXPECT_LE(rgb(pixels, 32, 63)[0], 2);

    splat.setCombineMode(7); // unknown: transparent black
    EXPECT_FALSE(splat.isTranslucent());
    EXPECT_EQ(rgb(drawSplat(), 32, 32), (Rgb { { 0, 0, 0 } }));
}

} // namespace
} // namespace Qvx
