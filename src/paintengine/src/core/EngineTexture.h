#pragma once

#include "oglutils/src/OglTexture.h"

namespace Qvx::OglUtils {
class OglTexturePool;
}

namespace Qvx::PaintEngine {

// A GL texture name and its description, bound to the texture pool of the engine's context: textures are
// taken from the pool and given back to it, never deleted. The description stays meaningful with name 0
// (a surface remembers its size and format without holding a texture). Engine thread only.
class EngineTexture
{
public:
    explicit EngineTexture(OglUtils::OglTexturePool* pool = nullptr)
        : pool_(pool)
    {
    }
    ~EngineTexture() { release(); }
    EngineTexture(const EngineTexture&) = delete;
    EngineTexture& operator=(const EngineTexture&) = delete;

    // A texture of the description from the pool (a different held name goes back first); storage is
    // defined when the pool made it new, and `data`, when given, becomes level 0 (mipmaps follow).
    void allocate(const OglUtils::OglTextureDesc& desc, const void* data = nullptr);
    // Takes ownership of `name`; a different held name goes back to the pool.
    void assign(GLuint name, const OglUtils::OglTextureDesc& desc);
    void assign(const OglUtils::OglTexture& texture) { assign(texture.id, texture.desc); }
    // Gives the texture back to the pool; the description stays.
    void release();
    // Hands the texture to the caller; the record keeps the description with name 0.
    OglUtils::OglTexture take();

    void setDesc(const OglUtils::OglTextureDesc& desc) { texture_.desc = desc; }
    void setPool(OglUtils::OglTexturePool* pool) { pool_ = pool; }

    GLuint name() const { return texture_.id; }
    const OglUtils::OglTextureDesc& desc() const { return texture_.desc; }
    const OglUtils::OglTexture& texture() const { return texture_; }
    OglUtils::OglTexturePool* pool() const { return pool_; }

private:
    OglUtils::OglTexturePool* pool_;
    OglUtils::OglTexture texture_;
};

// Bytes an engine texture charges: 0 when sparse; level 0 times 1366 / 1024 when mipmapped.
uint64_t textureBytesWithMips(const OglUtils::OglTextureDesc& desc);

} // namespace Qvx::PaintEngine
