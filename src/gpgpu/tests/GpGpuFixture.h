#pragma once

#include "gpgpu/src/Context.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglTexture.h"
#include "testsupport/src/GlTestContext.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx::GpGpu {

// A GL context with its context data and a pass context, for one test.
class GpGpuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gl = std::make_unique<GlTestContext>();
        ASSERT_TRUE(gl->isValid()) << gl->error().toStdString();
        ASSERT_TRUE(OglUtils::initializeGl());
        data = std::make_unique<OglUtils::OglContextData>();
        context = createContext(*data);
    }
    void TearDown() override
    {
        context.reset();
        data.reset();
        gl.reset();
    }

    // A texture (owned by the test) made from tightly packed pixels of the format's own type.
    OglUtils::OglAutoTexture texture(uint32_t width, uint32_t height, GLenum internalFormat, const void* pixels)
    {
        OglUtils::OglTextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.internalFormat = internalFormat;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        auto t = OglUtils::OglAutoTexture::create(desc, pixels);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        return t;
    }

    // Level 0 as RGBA floats, GL row 0 first.
    static std::vector<float> readRgba(const OglUtils::OglTexture& t)
    {
        std::vector<float> pixels(size_t(t.desc.width) * t.desc.height * 4);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return pixels;
    }

    std::unique_ptr<GlTestContext> gl;
    std::unique_ptr<OglUtils::OglContextData> data;
    std::shared_ptr<Context> context;
};

} // namespace Qvx::GpGpu
