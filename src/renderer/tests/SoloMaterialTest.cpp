// The solo material on llvmpipe: one texture alone on a quad that fills the target, drawn through the renderable
// meshes and the render-list driver. A fresh material shows the mesh normal map; a signed float channel shows its
// negatives in the negative colour and its positives in the positive one, an 8-bit channel grey; a transparent
// texel shows the 1/32 checkerboard; the quick mask darkens the unselected area by 80 %, and while the selection is
// edited the selected area shows a half-strength checkerboard; the composed normal turns with the normal Y axis.
// Techniques other than shading and visibility draw nothing.
#include "renderer/src/SoloMaterial.h"

#include "MeshMaterialDrawTest.h"

namespace Qvx {
namespace {

using DocumentKey = TexturesGroup::DocumentChannelKey;

class SoloMaterialTest : public MeshMaterialDrawTest
{
protected:
    void SetUp() override
    {
        if (!setUpGl())
            GTEST_SKIP() << "no usable OpenGL";
        textures.setDefaultTextures();
        makeMeshes(1.f, false);
        meshes->setMaterial(&material);
    }

    // A 64 × 1 texture whose left half holds `left` and right half `right` (the format's leading components).
    static OGLHelpers::SharedTexture halves(
        GLenum internalFormat, GLenum format, const std::vector<float>& left, const std::vector<float>& right)
    {
        std::vector<float> texels;
        for (int x = 0; x < kSize; ++x)
            texels.insert(
                texels.end(), x < kSize / 2 ? left.begin() : right.begin(), x < kSize / 2 ? left.end() : right.end());
        auto texture = OGLHelpers::SharedTexture::create(OGLHelpers::SharedTextureHandle::create(
            OglUtils::OglTextureDesc { uint32_t(kSize), 1, 0, internalFormat }));
        glBindTexture(GL_TEXTURE_2D, texture->id());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, 1, format, GL_FLOAT, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return texture;
    }

    static void expectNear(const Rgb& got, const Rgb& expected)
    {
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], expected[k], 2) << "component " << k;
    }

    SoloMaterial material;
};

TEST_F(SoloMaterialTest, ShowsOneChannelAloneOverTheCheckerboard)
{
    // A fresh material: the flat mesh normal map, unlit.
    expectNear(rgb(draw(), 32, 32), Rgb { { 128, 128, 255 } });

    textures.insert(DocumentKey { QString(), 2 }, halves(GL_R16F, GL_RED, { -0.5f }, { 0.5f }));
    textures.insert(DocumentKey { QString(), 8 }, halves(GL_R8, GL_RED, { 0.5f }, { 0.5f }));
    // A colour channel holding linear 0.214: encoded to sRGB 0.5 for the 8-bit target.
    textures.insert(DocumentKey { QString(), 1 },
        halves(GL_RGBA8, GL_RGBA, { 0.214f, 0.214f, 0.214f, 1.f }, { 0.214f, 0.214f, 0.214f, 1.f }));
    // Grey and alpha, premultiplied as the channels are stored: transparent on the left.
    textures.insert(DocumentKey { QString(), 32 }, halves(GL_RG8, GL_RG, { 0.f, 0.f }, { 0.5f, 1.f }));
    const struct
    {
        const char* name;
        TexturesGroup::Key channel;
        int x, y;
        Rgb expected;
    } cases[] = {
        { "negative", DocumentKey { QString(), 2 }, 8, 32, { { 128, 0, 0 } } },
        { "positive", DocumentKey { QString(), 2 }, 56, 32, { { 0, 128, 0 } } },
        { "8-bit", DocumentKey { QString(), 8 }, 8, 32, { { 128, 128, 128 } } },
        { "colour", DocumentKey { QString(), 1 }, 8, 32, { { 128, 128, 128 } } },
        { "checker 0.6", DocumentKey { QString(), 32 }, 0, 0, { { 153, 153, 153 } } },
        { "checker 0.9", DocumentKey { QString(), 32 }, 2, 0, { { 230, 230, 230 } } },
        { "opaque grey", DocumentKey { QString(), 32 }, 40, 0, { { 128, 128, 128 } } },
    };
    material.setLit(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        material.setChannel(c.channel);
        expectNear(rgb(draw(), c.x, c.y), c.expected);
    }
}

TEST_F(SoloMaterialTest, TheQuickMaskDarkensTheUnselectedAreaOrShowsTheEditedSelection)
{
    textures.insert(DocumentKey { QString(), 8 }, halves(GL_R8, GL_RED, { 0.5f }, { 0.5f }));
    // Selected on the left.
    textures.erase(TexturesGroup::AdditionalKeys::Selection);
    textures.insert(TexturesGroup::AdditionalKeys::Selection, halves(GL_R8, GL_RED, { 1.f }, { 0.f }));
    material.setChannel(DocumentKey { QString(), 8 });
    material.setLit(false);
    const struct
    {
        int state;
        Rgb selected0, selected1, unselected;
    } cases[] = {
        { 0, { { 128, 128, 128 } }, { { 128, 128, 128 } }, { { 128, 128, 128 } } },
        // 80 % towards black outside the selection.
        { 1, { { 128, 128, 128 } }, { { 128, 128, 128 } }, { { 26, 26, 26 } } },
        // Half-way to the 0.2 / 0.7 checkerboard inside, fully masked outside.
        { 2, { { 89, 89, 89 } }, { { 153, 153, 153 } }, { { 0, 0, 0 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        material.setSelectionState(c.state);
        const std::vector<uint8_t> pixels = draw();
        expectNear(rgb(pixels, 0, 0), c.selected0);
        expectNear(rgb(pixels, 2, 0), c.selected1);
        expectNear(rgb(pixels, 48, 0), c.unselected);
    }
}

TEST_F(SoloMaterialTest, TheComposedNormalFollowsTheNormalChannelAndItsYAxis)
{
    // A normal channel tilted towards +y over the flat mesh normal map, replacing it.
    textures.insert(DocumentKey { QString(), 0x400000 },
        halves(GL_RGBA8, GL_RGBA, { 0.5f, 0.75f, 0.9f, 1.f }, { 0.5f, 0.75f, 0.9f, 1.f }));
    material.setChannel(SoloMaterial::kComposedNormal);
    material.setNormalBlendingMode(1);
    material.setLit(false);
    const Eigen::Vector3f n = Eigen::Vector3f(0.f, 0.5f, 0.8f).normalized();
    const int up = int(std::lround((n.y() * 0.5f + 0.5f) * 255.f));
    const int down = int(std::lround((-n.y() * 0.5f + 0.5f) * 255.f));
    const int z = int(std::lround((n.z() * 0.5f + 0.5f) * 255.f));
    expectNear(rgb(draw(), 32, 32), Rgb { { 128, up, z } });
    material.setNormalYInverted(1);
    expectNear(rgb(draw(), 32, 32), Rgb { { 128, down, z } });
}

TEST_F(SoloMaterialTest, DrawsOnlyInTheShadingAndVisibilityTechniques)
{
    for (const K7Renderer::RenderTechnique technique :
        { K7Renderer::Shadow, K7Renderer::Sss, K7Renderer::SssSpecularEmissive, K7Renderer::SssComposite }) {
        K7Renderer::DrawList list(technique);
        meshes->render(list, parameters, *gl);
        for (const auto& bucket : list.buckets)
            EXPECT_TRUE(bucket.empty()) << int(technique);
    }
    K7Renderer::DrawList visibility(K7Renderer::Visibility);
    meshes->render(visibility, parameters, *gl);
    ASSERT_EQ(visibility.buckets[2].size(), 1u);
    K7Renderer::DrawList shading(K7Renderer::Shading);
    meshes->render(shading, parameters, *gl);
    ASSERT_EQ(shading.buckets[2].size(), 1u);
    EXPECT_NE(visibility.buckets[2][0].program, shading.buckets[2][0].program);
    EXPECT_NE(glGetUniformLocation(visibility.buckets[2][0].program->id(), "qvx_uvtile_index"), -1);
}

} // namespace
} // namespace Qvx
