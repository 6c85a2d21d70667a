#pragma once

// What the tests of sparse tile updates share: the application's OpenGL manager, the tests' pool of plain textures
// with one texture, a texture group holding tiles of it, textures of one colour, and a tile's texels read back
// through the pool.
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/QGLManager_.h"
#include "renderer/src/TextureReadback.h"
#include "renderer/src/TexturesGroup.h"
#include "shaders/src/TextureCache.h"
#include "svt/tests/pool/PlainTexturePool.h"

#include <QCoreApplication>
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx {

class SparseTileFixture : public ::testing::Test
{
protected:
    using Color = std::array<float, 4>;
    static constexpr uint64_t kTexture = 7;

    void SetUp() override
    {
        manager = std::make_unique<QGLManager_>();
        ASSERT_TRUE(manager->isInitialized());
        context = manager->currentThreadContext().data;
        ASSERT_TRUE(context);
        pool = std::make_unique<SVT::PlainTexturePool>();
    }

    void TearDown() override
    {
        group.clear();
        pool.reset();
        // The cache may predate this manager, which then does not release it.
        OGLHelpers::releaseTextureCache();
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A texture of one colour.
    static OglUtils::OglTexture solid(uint32_t width, uint32_t height, GLenum format, const Color& color)
    {
        OglUtils::OglTexture texture { OglUtils::createTexture(GL_TEXTURE_2D),
            { width, height, OglUtils::OglTextureDesc::Immutable, format } };
        texture.setTextureData();
        glClearTexImage(texture.id, 0, GL_RGBA, GL_FLOAT, color.data());
        return texture;
    }

    // The pool's texture `kTexture`, without tiles.
    void makeTexture(uint32_t tileWidth, uint32_t tileHeight)
    {
        SVT::SVTTextureDescription description;
        description.id = kTexture;
        description.tileWidth = tileWidth;
        description.tileHeight = tileHeight;
        pool->createTexture(*context, description, {});
    }
    SVT::SVTTileRecord& tile(uint64_t key) const { return SVT::SVTPool::tileRecord(pool->texture(kTexture), key); }

    // Level 0 of the tile as the pool gives it back, as bytes or as 32-bit floats.
    std::vector<uint8_t> bytes(uint64_t key) const
    {
        const TextureReadResult read = readTexture(TexturesGroup::SvtTile { pool.get(), kTexture, key }, *context);
        return std::vector<uint8_t>(read.texels.begin(), read.texels.end());
    }
    std::vector<float> floats(uint64_t key) const
    {
        const std::vector<uint8_t> raw = bytes(key);
        std::vector<float> out(raw.size() / sizeof(float));
        std::memcpy(out.data(), raw.data(), out.size() * sizeof(float));
        return out;
    }

    // The group's entry of a tile of the texture, as a texture group holds it.
    TexturesGroup::Entry& tileEntry(uint64_t tileKey)
    {
        const QString key = QString::number(tileKey);
        group.insert(key, TexturesGroup::OwnedSvtTile({ pool.get(), kTexture, tileKey }));
        return *group.find(key);
    }

    std::unique_ptr<QGLManager_> manager;
    OglUtils::OglContextData* context = nullptr;
    std::unique_ptr<SVT::PlainTexturePool> pool;
    TexturesGroup group;
};

} // namespace Qvx
