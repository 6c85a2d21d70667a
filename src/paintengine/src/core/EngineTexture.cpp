/*
 * Swaps one GL texture at a time between its holder and the pool, with name 0 meaning that none is
 * held.
 */
#include "paintengine/src/core/EngineTexture.h"

#include "oglutils/src/OglTexturePool.h"

#include <utility>

namespace Qvx::PaintEngine {

void EngineTexture::allocate(const OglUtils::OglTextureDesc& desc, const void* data)
{
    const OglUtils::OglTexturePool::Acquired got = pool_->acquire(desc);
    // The old texture goes back under its old description, so this has to come before desc is
    // overwritten.
    if (texture_.id != 0 && texture_.id != got.name)
        pool_->release(texture_.id, texture_.desc);
    texture_.id = got.name;
    texture_.desc = desc;
    // A reused texture already has storage and only needs new pixels; without data it is not
    // cleared here.
    if (!got.reused)
        OglUtils::setTextureData(got.name, desc, data);
    else if (data)
        texture_.setData(data);
}

void EngineTexture::assign(GLuint name, const OglUtils::OglTextureDesc& desc)
{
    if (texture_.id != 0 && texture_.id != name)
        pool_->release(texture_.id, texture_.desc);
    texture_.id = name;
    texture_.desc = desc;
}

void EngineTexture::release()
{
    if (texture_.id != 0 && pool_)
        pool_->release(texture_.id, texture_.desc);
    texture_.id = 0;
}

OglUtils::OglTexture EngineTexture::take()
{
    OglUtils::OglTexture t = texture_;
    texture_.id = 0;
    return t;
}

uint64_t textureBytesWithMips(const OglUtils::OglTextureDesc& desc)
{
    if (desc.isSparse())
        return 0;
    const uint64_t bytes = OglUtils::textureByteSize(desc);
    // 1366 / 1024 approximates the 4/3 a full mipmap chain takes: 1024 bytes are charged as 1366.
    return desc.hasMipmaps() ? (bytes * 1366) >> 10 : bytes;
}

} // namespace Qvx::PaintEngine
