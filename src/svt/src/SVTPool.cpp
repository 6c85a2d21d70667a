/*
 * Expresses the pool's texture-set calls through its texture and tile calls, manages the GL
 * textures of a view's visibility target, and holds the process-wide factory that pools are made
 * with. The key returned by createTextureSet ties the set calls together: addLayer files a tile
 * under it, and uploadTextures finds that tile again to copy pixels into its GL texture. A set
 * must therefore be created, then given its layers, before pixels are uploaded.
 */
#include "svt/src/SVTPool.h"

#include "svt/src/SVTSparsePool.h"
#include "utils/src/HashCombine.h"
#include "utils/src/SystemInfo.h"

#include <algorithm>
#include <utility>

namespace Qvx::SVT {

SVTPool::~SVTPool() = default;

uint64_t SVTPool::createTextureSet(
    OglUtils::OglContextData& context, const SVTTextureSetDescription& description, std::pair<int32_t, int32_t>)
{
    uint64_t key = description.uid;
    hashCombine64(key, uint64_t(int64_t(description.tileU)));
    hashCombine64(key, uint64_t(int64_t(description.tileV)));
    SVTTextureDescription texture;
    texture.id = key;
    texture.tileWidth = description.width;
    texture.tileHeight = description.height;
    createTexture(context, texture, {});
    return key;
}

void SVTPool::addLayer(OglUtils::OglContextData& context, uint64_t textureSetKey, const SVTLayerDescription& layer)
{
    addTile(context, textureSetKey, { layer.layerId, layer.internalFormat, layer.streamed });
}

void SVTPool::uploadTextures(OglUtils::OglContextData&, const SVTUploadRecord* begin, const SVTUploadRecord* end)
{
    for (const SVTUploadRecord* r = begin; r != end; ++r) {
        // An unknown set or layer throws here, before the unpack state is touched; records earlier
        // in the batch have already been copied.
        const SVTTileRecord& tile = tileRecord(texture(r->textureSetKey), r->layerId);
        const OglUtils::OglFormatInfo info = OglUtils::internalFormatInfo(r->desc.internalFormat);
        const uint32_t pixelBytes = OglUtils::pixelSize(info);
        glBindTexture(GL_TEXTURE_2D, tile.glTexture.id);
        // GL counts the row length in pixels, so 1024 bytes of 4-byte pixels become 256. Alignment
        // 1 stops GL from padding rows: at the default of 4, a 15-byte row would be read as 16.
        // The pixels are a client pointer, so no pixel unpack buffer may be bound.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, pixelBytes != 0 ? GLint(r->rowBytes / pixelBytes) : 0);
        glTexSubImage2D(GL_TEXTURE_2D, GLint(r->level), 0, 0, GLsizei(r->desc.width), GLsizei(r->desc.height),
            OglUtils::pixelFormat(info), info.type, r->pixels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

uint64_t SVTPool::stagingRingBytes()
{
    const uint64_t vram = SystemInfo::vramBudgetBytes();
    return (uint64_t(1) << uploadRingLog2(vram)) + (uint64_t(1) << readbackRingLog2(vram));
}

void SVTVisibilityTarget::create(int width, int height, uint32_t shift_)
{
    shift = shift_;
    // Negative sizes count as 0 and each side keeps at least one texel: with shift 3, 1920 x 1080
    // gives 240 x 135, and a width of 5 gives 1.
    const uint32_t w = std::max(1u, uint32_t(std::max(width, 0)) >> shift);
    const uint32_t h = std::max(1u, uint32_t(std::max(height, 0)) >> shift);
    const GLuint name = OglUtils::createTexture(GL_TEXTURE_2D);
    if (texture != 0 && texture != name)
        glDeleteTextures(1, &texture);
    texture = name;
    desc = { w, h, OglUtils::OglTextureDesc::Immutable, GL_RGBA8UI };
    OglUtils::setTextureData(texture, desc);
    const GLuint depth = OglUtils::createTexture(GL_TEXTURE_2D);
    if (depthTexture != 0 && depthTexture != depth)
        glDeleteTextures(1, &depthTexture);
    depthTexture = depth;
    depthDesc = { w, h, OglUtils::OglTextureDesc::Immutable, GL_DEPTH_COMPONENT32F };
    OglUtils::setTextureData(depthTexture, depthDesc);
}

void SVTVisibilityTarget::release()
{
    for (GLuint* name : { &texture, &depthTexture }) {
        if (*name != 0)
            glDeleteTextures(1, name);
        *name = 0;
    }
    desc = {};
    depthDesc = {};
}

namespace {
SVTPoolFactory& poolFactory()
{
    static SVTPoolFactory factory;
    return factory;
}
} // namespace

std::unique_ptr<SVTPool> createSVTPool(OglUtils::OglContextData& context)
{
    // Calling an empty std::function would throw, so it is tested first.
    return poolFactory() ? poolFactory()(context) : nullptr;
}

SVTPoolFactory setSVTPoolFactory(SVTPoolFactory factory)
{
    return std::exchange(poolFactory(), std::move(factory));
}

} // namespace Qvx::SVT
