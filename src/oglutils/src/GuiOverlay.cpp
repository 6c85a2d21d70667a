/*
 * Blends a painted 2D image over the framebuffer, keeping it in a texture between draws.
 * drawOverlay first asks needsRepaint whether the cached texture still fits the area; if not,
 * repaint runs the caller's paint function and replaces the texture. It then draws one triangle
 * over a viewport placed at the area. The cache belongs to the caller, and its context must be
 * current for drawing and for reset or destroy.
 */
#include "oglutils/src/GuiOverlay.h"

#include "oglutils/src/OglProgram.h"

#include <algorithm>

namespace Qvx::OGLHelpers {

namespace {

// Builds a triangle from the vertex number alone, without a vertex buffer. Vertices 0, 1 and 2 get
// uv (0,0), (0,2) and (2,0), hence positions (-1,-1), (-1,3) and (3,-1), which cover the viewport
// with uv running from 0 to 1 inside it.
const char* const kOverlayVertex = "#version 330\n#define QVX_SL_330 1 \n#define QVX_SAMPLER(name) uniform sampler2D "
                                   "name; \nvec3 hnormalize(vec4 v) { return v.xyz/v.w; } \n#ifdef QVX_SL_330 "
                                   "\n#define QVX_IN(type,name) in type name; \n#define QVX_OUT(type,name) out type "
                                   "name; \n#define QVX_SAMPLE(smp,uv) texture(smp,uv) \n#else \n#define "
                                   "QVX_IN(type,name) attribute type name; \n#define QVX_OUT(type,name) varying type "
                                   "name; \n#define QVX_SAMPLE(smp,uv) texture2D(smp,uv) \n#endif "
                                   "\nQVX_OUT(vec2,vuv0) \nvoid main() \n{ \nvec2 uv0 = vec2(gl_VertexID==2 ? 2.0 : "
                                   "0.0,gl_VertexID==1 ? 2.0 : 0.0); \ngl_Position = vec4(uv0*2.0-vec2(1.0),0.0,1.0); "
                                   "\nvuv0 = uv0; \n} \n";

// The image's first row is uploaded as v = 0, while vuv0.y grows upward on screen, so v is flipped
// to show that row at the top.
const char* const kOverlayFragment
    = "#version 330\n#define QVX_SL_330 1 \n#define QVX_SAMPLER(name) uniform sampler2D name; \nvec3 hnormalize(vec4 "
      "v) { return v.xyz/v.w; } \n#define QVX_IN(type,name) in type name; \n#define QVX_OUT(type,name) out type "
      "name; \n#define QVX_SAMPLE(smp,uv) texture(smp,uv) \n#define QVX_SAMPLELOD(smp, uv, l) textureLod(smp, uv, l) "
      "\n#define QVX_SAMPLEGRAD(smp, uv0, uv1, uv2) textureGrad(smp, uv0, uv1, uv2) \nQVX_OUT(vec4,ocolor0) "
      "\n#define QVX_FRAGCOLOR ocolor0 \n\n\t\t\tQVX_SAMPLER(gui)\n\t\t\tQVX_IN(vec2, vuv0)\n\t\t\tvoid "
      "main()\n\t\t\t{\n\t\t\t\tQVX_FRAGCOLOR = QVX_SAMPLE(gui, vec2(vuv0.x, 1.0 - vuv0.y));\n\t\t\t}\n\t\t\t";

// The ratio is compared as well as the size: 200 x 100 at ratio 2 and 400 x 200 at ratio 1 give
// the same pixels but need different painting. Moving the area does not repaint, and changed
// content goes unnoticed unless the caller forces it.
bool needsRepaint(const OverlayTexture& cache, const OverlayArea& area, bool force)
{
    return force || cache.texture == 0 || uint32_t(area.width * area.pixelRatio) != cache.desc.width
        || uint32_t(area.height * area.pixelRatio) != cache.desc.height || area.pixelRatio != cache.pixelRatio;
}

void repaint(OverlayTexture& cache, const std::function<void(QImage&)>& paint, const OverlayArea& area)
{
    QImage image(area.width * area.pixelRatio, area.height * area.pixelRatio, QImage::Format_RGBA8888);
    // Lets the paint function work in logical pixels, while the image holds width times ratio
    // device pixels.
    image.setDevicePixelRatio(area.pixelRatio);
    cache.pixelRatio = area.pixelRatio;
    paint(image);
    const GLuint name = OglUtils::createTexture(GL_TEXTURE_2D);
    if (cache.texture != 0 && cache.texture != name)
        glDeleteTextures(1, &cache.texture);
    cache.texture = name;
    // The size comes from the image, which paint receives by reference and could replace.
    cache.desc = OglUtils::OglTextureDesc { uint32_t(image.width()), uint32_t(image.height()), 0, GL_RGBA8 };
    // Rows of RGBA bytes are 4-byte aligned, as the default unpack alignment wants.
    OglUtils::OglTexture { name, cache.desc }.setTextureData(image.constBits(), GL_RGBA);
}

} // namespace

void drawOverlay(OverlayTexture& cache, std::function<void(QImage&)> paint, const OverlayArea& area,
    OglUtils::OglContextData& contextData, bool force)
{
    if (needsRepaint(cache, area, force))
        repaint(cache, paint, area);

    OglUtils::OglProgram* program = contextData.programCache.program(kOverlayVertex, kOverlayFragment);
    OglUtils::OglProgram::Binder use(*program);
    // The texture is described without mipmaps, and GL's default minifying filter would need them.
    const OglUtils::OglSamplerParam linear[] = { { GL_TEXTURE_MIN_FILTER, GL_LINEAR, {} } };
    OglUtils::OglProgram::TextureBinding gui(use, "gui", cache.texture, std::begin(linear), std::end(linear));

    OglUtils::OglStates states;
    states.set(OglUtils::OglStates::Blend, true);
    // Format_RGBA8888 holds colour not multiplied by alpha, so the blend multiplies it here.
    states.setBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const auto target = contextData.framebuffer.size();
    states.viewport = { area.x * area.pixelRatio, area.y * area.pixelRatio,
        std::min(int32_t(cache.desc.width), target.first), std::min(int32_t(cache.desc.height), target.second) };
    contextData.setStates(states);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void OverlayTexture::reset()
{
    if (texture != 0)
        glDeleteTextures(1, &texture);
    // A zero name makes the next drawOverlay repaint.
    texture = 0;
    pixelRatio = 0;
    desc = OglUtils::OglTextureDesc();
}

// OverlayTexture has no destructor that frees its texture, so a plain delete would leave the
// texture in GL.
void OverlayTexture::destroy(OverlayTexture* overlay)
{
    if (!overlay)
        return;
    overlay->reset();
    delete overlay;
}

} // namespace Qvx::OGLHelpers
