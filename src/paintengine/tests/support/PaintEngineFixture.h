#pragma once

// Shared by the GL tests of the paint engine: a real context with the GL layer started, its context data,
// a texture pool standing in for the back end's resource set, and the engine's render context bound to the
// frame, with read-back helpers.
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglTexturePool.h"
#include "oglutils/src/QGLManager_.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineResourceOwner.h"
#include "testsupport/src/GlTestContext.h"

#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx::PaintEngine::Test {

class TestResourceOwner : public EngineResourceOwner
{
public:
    TestResourceOwner()
        : pool(uint64_t(256) << 20)
    {
    }
    OglUtils::OglTexturePool& texturePool() override { return pool; }
    // The frame being rendered, for tests of renders that take their caches from it; none by default.
    EngineFrameContext* currentFrame() override { return frame; }
    OglUtils::OglTexturePool pool;
    EngineFrameContext* frame = nullptr;
};

class PaintEngineGlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OglUtils::OglContextData* glData = nullptr;
        if (useManagerContext) {
            // A context of the OpenGL manager, in the share group of the contexts it gives other threads.
            manager = std::make_unique<QGLManager_>();
            QString message;
            ASSERT_TRUE(manager->isInitialized(&message)) << message.toStdString();
            manager->createThreadContext(QThread::currentThread(), false);
            manager->runInContext([] {});
            ASSERT_TRUE(OglUtils::initializeGl());
            glData = manager->currentThreadContext().data;
            ASSERT_NE(glData, nullptr);
        } else {
            gl = std::make_unique<GlTestContext>();
            ASSERT_TRUE(gl->isValid()) << gl->error().toStdString();
            ASSERT_TRUE(OglUtils::initializeGl());
            data = std::make_unique<OglUtils::OglContextData>();
            glData = data.get();
        }
        owner = std::make_unique<TestResourceOwner>();
        context = std::make_unique<EngineRenderContext>(owner.get(), "TEST", 1u << 20);
        context->bindFrameState(glData);
    }
    void TearDown() override
    {
        context.reset();
        owner.reset();
        data.reset();
        gl.reset();
        manager.reset();
    }

    // A pool texture made from tightly packed pixels of the format's own type.
    OglUtils::OglTexture makeTexture(
        uint32_t width, uint32_t height, GLenum internalFormat, const void* pixels, uint32_t flags = 0)
    {
        OglUtils::OglTextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.flags = flags;
        desc.internalFormat = internalFormat;
        const OglUtils::OglTexture t = context->acquireTexture(desc);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        t.setData(pixels);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        return t;
    }

    // Level 0 in the given format and type, GL row 0 first, tightly packed.
    template <typename T>
    static std::vector<T> readPixels(const OglUtils::OglTexture& t, GLenum format, GLenum type, uint32_t components)
    {
        std::vector<T> pixels(size_t(t.desc.width) * t.desc.height * components);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glGetTexImage(GL_TEXTURE_2D, 0, format, type, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return pixels;
    }
    static std::vector<float> readRgba(const OglUtils::OglTexture& t)
    {
        return readPixels<float>(t, GL_RGBA, GL_FLOAT, 4);
    }
    static std::vector<uint8_t> readBytes(const OglUtils::OglTexture& t)
    {
        return readPixels<uint8_t>(t, GL_RGBA, GL_UNSIGNED_BYTE, 4);
    }

    bool useManagerContext = false;
    std::unique_ptr<QGLManager_> manager;
    std::unique_ptr<GlTestContext> gl;
    std::unique_ptr<OglUtils::OglContextData> data;
    std::unique_ptr<TestResourceOwner> owner;
    std::unique_ptr<EngineRenderContext> context;
};

} // namespace Qvx::PaintEngine::Test
