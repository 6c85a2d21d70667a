/*
 * Draws the texture of the last results given to setResults over the whole viewport with a plain
 * copy shader. The colour and depth arguments are ignored, so the caller must have bound the
 * framebuffer beforehand.
 */
#include "FakePreviewRenderer.h"

#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglTexture.h"
#include "oglutils/src/ScreenQuad.h"

namespace Qvx::test {

void FakePreviewRenderer::draw(
    OglUtils::OglContextData& data, const OglUtils::OglTexture&, const OglUtils::OglTexture&, float)
{
    GLuint texture = 0;
    // With several stacks, the last one in the map's order that has a result for channel 1 wins.
    for (const auto& [key, channels] : results_) {
        const auto found = channels.find(1);
        if (found != channels.end() && found->second)
            texture = found->second->texture().id;
    }
    // Without a texture nothing is drawn or counted, so drawsWithTexture counts real draws only.
    if (texture == 0)
        return;
    ++drawsWithTexture;
    OglUtils::OglProgram* program = data.programCache.program(R"(#version 330 core
in vec3 in_position;
in vec2 in_uv0;
out vec2 uv;
void main() { uv = in_uv0; gl_Position = vec4(in_position, 1.0); }
)",
        R"(#version 330 core
uniform sampler2D image;
in vec2 uv;
out vec4 color;
void main() { color = vec4(texture(image, uv).rgb, 1.0); }
)",
        OglUtils::defaultVertexAttributes());
    OglUtils::OglProgram::Binder binder(*program);
    // The sampler uniform is not set and keeps its default of 0, hence unit 0.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    {
        OglUtils::OglMesh::Binder quad(*OGLHelpers::screenQuad(), program->attributeLocations());
        quad.drawElements(GL_TRIANGLES);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

} // namespace Qvx::test
