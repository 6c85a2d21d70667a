/*
 * Renders a known picture, red where uv.x is at most 0.5 and clear blue elsewhere, into a colour
 * and depth texture that stay attached for the length of one call, and reads a texture's size from
 * its description.
 */
#include "WidgetDrawing.h"

#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/ScreenQuad.h"

namespace Qvx::OglTest {

using namespace OglUtils;

void drawHalfRed(OglContextData& data, const OglTexture& color, const OglTexture& depth)
{
    data.framebufferBinder.attachTextures(color, 0, depth);
    OglStates states;
    data.framebuffer.setupStates(states);
    states.set(OglStates::DepthTest, true);
    data.setStates(states);
    data.clear({ { 0.f, 0.f, 1.f, 1.f } }, 1.0f, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Discarded fragments write neither colour nor depth, so the right half keeps the blue of the
    // clear: a fragment at uv.x 0.25 turns red, one at 0.75 stays blue.
    OglProgram* program = data.programCache.program(R"(#version 330 core
in vec3 in_position;
in vec2 in_uv0;
out vec2 uv;
void main() { uv = in_uv0; gl_Position = vec4(in_position, 1.0); }
)",
        R"(#version 330 core
in vec2 uv;
out vec4 color;
void main() { if (uv.x > 0.5) discard; color = vec4(1.0, 0.0, 0.0, 1.0); }
)",
        defaultVertexAttributes());
    {
        OglProgram::Binder binder(*program);
        OglMesh::Binder quad(*OGLHelpers::screenQuad(), program->attributeLocations());
        quad.drawElements(GL_TRIANGLES);
    }
    data.framebufferBinder.attachTextures(OglTexture {}, 0, OglTexture {});
}

int targetWidth(const OglTexture& color)
{
    return int(color.desc.width);
}

int targetHeight(const OglTexture& color)
{
    return int(color.desc.height);
}

} // namespace Qvx::OglTest
