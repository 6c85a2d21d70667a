// The texture-set operations of the pool interface, over the tests' pool of plain textures: a texture set filed
// under the combined hash of its uid and tile, a layer as a tile, pixels uploaded into a layer's level, and the
// pool's out-of-range error for what it does not hold.

#include "svt/src/SVTPool.h"

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "svt/tests/pool/PlainTexturePool.h"
#include "testsupport/src/GlTestContext.h"
#include "utils/src/HashCombine.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Qvx::SVT {
namespace {

TEST(SVTPoolTest, TextureSetsAreTexturesAndLayersAreTiles)
{
    GlTestContext gl;
    ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
    ASSERT_TRUE(OglUtils::initializeGl());
    auto context = std::make_unique<OglUtils::OglContextData>();
    PlainTexturePool pool;

    SVTTextureSetDescription set;
    set.uid = 1234;
    set.tileU = 1;
    set.tileV = 2;
    set.width = 4;
    set.height = 2;
    const uint64_t key = pool.createTextureSet(*context, set, { 0, 0 });
    EXPECT_EQ(key, hashCombined64(hashCombined64(1234, 1), 2));
    pool.addLayer(*context, key, { 77, GL_RGBA8, false });

    // Rows of 16 bytes for 4 texels: the row length is taken from the record.
    std::vector<uint32_t> pixels(8, 0xff0000ffu);
    const SVTUploadRecord upload { key, 77, 0, { 4, 2, 0, GL_RGBA8 }, 16, pixels.data() };
    pool.uploadTextures(*context, &upload, &upload + 1);
    const SVTTileRecord& tile = SVTPool::tileRecord(pool.texture(key), 77);
    std::vector<uint32_t> read(8, 0);
    glBindTexture(GL_TEXTURE_2D, tile.glTexture.id);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(read, pixels);
    EXPECT_EQ(tile.descriptor.internalFormat, GLenum(GL_RGBA8));

    EXPECT_THROW(SVTPool::tileRecord(pool.texture(key), 78), std::out_of_range);
    pool.clearTextures();
    try {
        pool.texture(key);
        FAIL() << "no error for a texture the pool does not hold";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "flat_map::at key not found");
    }
    context.reset();
}

} // namespace
} // namespace Qvx::SVT
