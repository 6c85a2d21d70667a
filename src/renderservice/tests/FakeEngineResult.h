#pragma once

// An engine result with a scripted status. It may own one real GL texture, which it deletes with itself
// unless the texture was taken; `deleted` tells the test whether that happened.
#include "oglutils/src/OglInclude.h"
#include "renderservice/src/IEngineResult.h"

#include <memory>
#include <vector>

namespace RenderServiceTest {

using namespace Qvx;

class FakeEngineResult : public IEngineResult
{
public:
    explicit FakeEngineResult(int status, EngineTexture texture = EngineTexture(), bool* deleted = nullptr)
        : status_(status)
        , texture_(texture)
        , deleted_(deleted)
    {
    }
    ~FakeEngineResult() override
    {
        if (texture_.id != 0)
            glDeleteTextures(1, &texture_.id);
        if (deleted_)
            *deleted_ = true;
    }

    uint64_t id() const override { return 7; }
    int status() const override { return status_; }
    bool isDirty() const override { return false; }
    uint64_t textureBytes() const override { return 0; }
    void collectDirty(DirtyRegion&) const override { }
    EngineTexture texture() override
    {
        ++fenceWaits;
        return texture_;
    }
    EngineTexture takeTexture() override
    {
        ++fenceWaits;
        EngineTexture t = texture_;
        texture_ = EngineTexture();
        return t;
    }

    int status_;
    EngineTexture texture_;
    bool* deleted_;
    int fenceWaits = 0;
};

// A 4 x 2 RGBA8 texture of one colour, made in the current context.
inline EngineTexture makeTexture(uint32_t rgba = 0xff3366ccu)
{
    EngineTexture t;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    std::vector<uint32_t> pixels(8, rgba);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    t.width = 4;
    t.height = 2;
    t.internalFormat = GL_RGBA8;
    return t;
}

} // namespace RenderServiceTest
