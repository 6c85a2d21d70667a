#pragma once

// An engine result as a test sets it up: ready or not, consumed or not, finished without a texture or not, with
// a texture name and description of the test's choosing.
#include "oglutils/src/OglTexture.h"
#include "renderer/src/ITextureSource.h"

namespace Qvx {

class FakeTextureSource : public ITextureSource
{
public:
    explicit FakeTextureSource(
        GLuint name = 0, bool ready = true, OglUtils::OglTextureDesc desc = { 8, 4, 0, GL_RGBA8 })
        : ready_(ready)
    {
        texture_.id = name;
        texture_.desc = desc;
    }
    bool hasNewTexture() const override { return ready_ && !taken_; }
    void markTaken() override { taken_ = true; }
    bool finishedWithoutTexture() const override { return noTexture_; }
    OglUtils::OglTexture texture() const override { return texture_; }

    bool ready_;
    bool taken_ = false;
    bool noTexture_ = false;
    OglUtils::OglTexture texture_;
};

inline TextureSourcePtr fakeSource(
    GLuint name, bool ready = true, OglUtils::OglTextureDesc desc = { 8, 4, 0, GL_RGBA8 })
{
    return TextureSourcePtr(new FakeTextureSource(name, ready, desc));
}

} // namespace Qvx
