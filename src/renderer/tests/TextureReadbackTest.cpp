// Level 0 of a texture group's texture on the CPU: plain GL textures of the formats whose rows are not a multiple
// of four bytes come back exactly as an independent glGetTexImage at pack alignment 1 gives them, without touching
// the caller's pack alignment or leaving a texture bound; a pool texture comes back through the pool's fetch with
// flags 3.
#include "renderer/src/TextureReadback.h"

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "svt/tests/pool/PlainTexturePool.h"
#include "testsupport/src/GlTestContext.h"

#include <gtest/gtest.h>

namespace Qvx {
namespace {

class TextureReadbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
        ASSERT_TRUE(OglUtils::initializeGl());
    }

    // A texture of `width` × `height` filled with bytes 1, 2, 3, ... (as bytes of its own component type).
    static OglUtils::OglTexture filled(uint32_t width, uint32_t height, GLenum internalFormat)
    {
        OglUtils::OglTexture texture { OglUtils::createTexture(GL_TEXTURE_2D),
            { width, height, OglUtils::OglTextureDesc::Immutable, internalFormat } };
        std::vector<uint8_t> bytes(size_t(OglUtils::textureByteSize(texture.desc)));
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i + 1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        texture.setTextureData(bytes.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        return texture;
    }

    static std::vector<uint8_t> independentRead(const OglUtils::OglTexture& texture)
    {
        const OglUtils::OglFormatInfo info = OglUtils::internalFormatInfo(texture.desc.internalFormat);
        std::vector<uint8_t> out(size_t(OglUtils::textureByteSize(texture.desc)) + 64, 0xEE);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, texture.id);
        glGetTexImage(GL_TEXTURE_2D, 0, OglUtils::pixelFormat(info), info.type, out.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        out.resize(size_t(OglUtils::textureByteSize(texture.desc)));
        return out;
    }

    GlTestContext gl;
    OglUtils::OglContextData context;
};

TEST_F(TextureReadbackTest, GlTexturesReadAsGlGivesThemRowsEndToEnd)
{
    const struct
    {
        uint32_t width, height;
        GLenum format;
        size_t bytes;
    } cases[] = {
        { 4, 2, GL_RGBA8, 32 },
        { 4, 2, GL_R32F, 32 },
        { 3, 3, GL_R8, 9 },
        { 5, 3, GL_RG8, 30 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const OglUtils::OglTexture texture = filled(c.width, c.height, c.format);
        const std::vector<uint8_t> expected = independentRead(texture);

        std::vector<uint8_t> into(100, 0xAB); // longer than the level: shrunk to it
        const OglUtils::OglTextureDesc desc = readTextureInto(TextureReference(texture), context, &into);
        EXPECT_EQ(desc, texture.desc);
        EXPECT_EQ(into.size(), c.bytes);
        EXPECT_EQ(into, expected);

        const TextureReadResult result = readTexture(TextureReference(texture), context);
        EXPECT_EQ(std::vector<uint8_t>(result.texels.begin(), result.texels.end()), expected);

        GLint alignment = 0;
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, 4) << "the caller's pack alignment is restored";
        GLint bound = -1;
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0);
        glDeleteTextures(1, &texture.id);
    }
}

TEST_F(TextureReadbackTest, APoolTextureIsFetchedThroughThePool)
{
    SVT::PlainTexturePool pool;
    pool.addTextureWithTile(context, 9, 5, 2, 77, GL_RG8);
    const OglUtils::OglTexture& tile = SVT::SVTPool::tileRecord(pool.texture(9), 77).glTexture;
    const std::vector<uint8_t> bytes = [&] {
        const OglUtils::OglTexture filledTile = filled(5, 2, GL_RG8);
        glCopyImageSubData(filledTile.id, GL_TEXTURE_2D, 0, 0, 0, 0, tile.id, GL_TEXTURE_2D, 0, 0, 0, 0, 5, 2, 1);
        std::vector<uint8_t> expected = independentRead(tile);
        glDeleteTextures(1, &filledTile.id);
        return expected;
    }();
    const TextureReference reference(TexturesGroup::SvtTile { &pool, 9, 77 });
    const TextureReadResult result = readTexture(reference, context);
    EXPECT_EQ(result.desc.width, 5u);
    EXPECT_EQ(result.desc.height, 2u);
    EXPECT_EQ(result.desc.flags, 3u);
    EXPECT_EQ(result.desc.internalFormat, GLenum(GL_RG8));
    ASSERT_EQ(result.texels.size(), 20); // rows of 10 bytes, end to end
    EXPECT_EQ(std::vector<uint8_t>(result.texels.begin(), result.texels.end()), bytes);
    EXPECT_EQ(bytes[0], 1);
}

} // namespace
} // namespace Qvx
