#include "svt/src/SVTPool.h"

#include "utils/src/HashCombine.h"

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
        const SVTTileRecord& tile = tileRecord(texture(r->textureSetKey), r->layerId);
        const OglUtils::OglFormatInfo info = OglUtils::internalFormatInfo(r->desc.internalFormat);
        const uint32_t pixelBytes = OglUtils::pixelSize(info);
        glBindTexture(GL_TEXTURE_2D, tile.glTexture.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, pixelBytes != 0 ? GLint(r->rowBytes / pixelBytes) : 0);
        glTexSubImage2D(GL_TEXTURE_2D, GLint(r->level), 0, 0, GLsizei(r->desc.width), GLsizei(r->desc.height),
            OglUtils::pixelFormat(info), info.type, r->pixels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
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
    return poolFactory() ? poolFactory()(context) : nullptr;
}

SVTPoolFactory setSVTPoolFactory(SVTPoolFactory factory)
{
    return std::exchange(poolFactory(), std::move(factory));
}

} // namespace Qvx::SVT
