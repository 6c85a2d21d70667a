/*
 * Wraps a pooled texture record with an ownership flag, so that a texture made in a scope goes
 * back to the pool unless it is handed on. Allocating or assigning starts the ownership; taking or
 * moving from the object ends it.
 */
#pragma once

#include "paintengine/src/core/EngineTexture.h"

namespace Qvx::PaintEngine {

// A texture record that gives its texture back to the pool at its end only while it owns it; handing the
// texture on (take) ends the ownership.
class EngineScopedTexture
{
public:
    explicit EngineScopedTexture(OglUtils::OglTexturePool* pool)
        : texture_(pool)
    {
    }
    ~EngineScopedTexture()
    {
        // Emptying the record first leaves its own destructor nothing to give back.
        if (!owned_)
            texture_.take();
    }
    EngineScopedTexture(EngineScopedTexture&& other) noexcept
        : texture_(other.texture_.pool())
        , owned_(other.owned_)
    {
        // The name is taken out of the other record before it is assigned here, so the two never
        // hold it together and it cannot go back to the pool twice.
        const OglUtils::OglTexture t = other.texture_.take();
        texture_.assign(t);
        other.owned_ = false;
    }
    EngineScopedTexture(const EngineScopedTexture&) = delete;
    EngineScopedTexture& operator=(const EngineScopedTexture&) = delete;
    EngineScopedTexture& operator=(EngineScopedTexture&&) = delete;

    void allocate(const OglUtils::OglTextureDesc& desc, const void* data = nullptr)
    {
        texture_.allocate(desc, data);
        owned_ = true;
    }
    void assign(GLuint name, const OglUtils::OglTextureDesc& desc)
    {
        texture_.assign(name, desc);
        owned_ = true;
    }
    OglUtils::OglTexture take()
    {
        owned_ = false;
        return texture_.take();
    }

    bool isOwned() const { return owned_; }
    GLuint name() const { return texture_.name(); }
    const OglUtils::OglTextureDesc& desc() const { return texture_.desc(); }
    const OglUtils::OglTexture& texture() const { return texture_.texture(); }

private:
    EngineTexture texture_;
    bool owned_ = false;
};

} // namespace Qvx::PaintEngine
