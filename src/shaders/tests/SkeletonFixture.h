#pragma once

#include "archive/src/MemoryArchive.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglProgramCache.h"
#include "oglutils/src/ShaderDescription.h"
#include "testsupport/src/GlTestContext.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx::ShadersTest {

// One vertex of the test meshes: position (as given to in_position) and UV set 0.
struct TestVertex
{
    std::array<float, 4> position;
    std::array<float, 2> uv;
};

// A GL context, a program cache, and a mounted in-memory archive holding the user's file "user.glsl".
class SkeletonTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString userUrl() const;
    // Stores the user's code and builds the variant's program in the cache; null when it does not build.
    OglUtils::OglProgram* build(int variant, bool tessellated, const QByteArray& code,
        OglUtils::OglProgramErrors* errors = nullptr, OGLHelpers::ShaderDescriptions* descriptions = nullptr);

    // Draws the vertices (patches of three when `patches`) into a fresh size x size target of the internal
    // format, cleared to `clear`, with the program bound and `setUniforms` run first; returns the target.
    GLuint draw(OglUtils::OglProgram* program, const std::vector<TestVertex>& vertices, bool patches, int size,
        GLenum internalFormat, const std::function<void(GLuint program)>& setUniforms);
    // Level 0 of a float target as RGBA floats, row 0 at the bottom.
    std::vector<std::array<float, 4>> readFloat(GLuint texture, int size);

    // Two triangles covering the clip square, UV 0 from 0 to 1.
    static std::vector<TestVertex> fullScreenQuad();

    GlTestContext context;
    std::unique_ptr<OglUtils::OglProgramCache> cache;
    std::unique_ptr<MemoryArchive> archive;
    std::vector<GLuint> textures;
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint framebuffer = 0;
};

// A user shader that writes every output; its values are uniforms of its own.
extern const char* const sampleUserShader;

} // namespace Qvx::ShadersTest
