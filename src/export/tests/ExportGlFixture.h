#pragma once

// One offscreen GL context for every GL test of the export module, made on first use and kept for the whole
// run: the shared full-screen quad and the default textures live in the first context that makes them.

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "testsupport/src/GlTestContext.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace ExportTest {

struct ExportGl
{
    Qvx::GlTestContext context;
    std::unique_ptr<Qvx::OglUtils::OglContextData> data;
};

// Null when no context can be made (the test then skips).
inline ExportGl* exportGl()
{
    static ExportGl* gl = [] {
        auto made = new ExportGl;
        if (!made->context.isValid() || !Qvx::OglUtils::initializeGl())
            return static_cast<ExportGl*>(nullptr);
        made->data = std::make_unique<Qvx::OglUtils::OglContextData>();
        return made;
    }();
    if (gl)
        gl->context.makeCurrent();
    return gl;
}

class ExportGlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gl = exportGl();
        if (!gl)
            GTEST_SKIP() << "no OpenGL context";
    }
    Qvx::OglUtils::OglContextData& data() { return *gl->data; }

    // Level 0 as RGBA floats, row 0 first.
    static std::vector<float> readRgba(GLuint texture, int width, int height)
    {
        std::vector<float> texels(std::size_t(width * height * 4));
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glBindTexture(GL_TEXTURE_2D, 0);
        return texels;
    }
    static GLint internalFormatOf(GLuint texture)
    {
        GLint format = 0;
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        glBindTexture(GL_TEXTURE_2D, 0);
        return format;
    }

    ExportGl* gl = nullptr;
};

} // namespace ExportTest
