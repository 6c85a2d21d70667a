// The two GPU passes of whole-level page textures: mip regeneration and the move of the resident base level.
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglProgramCache.h"
#include "svt/src/SVTPageTexture.h"

#include <algorithm>

namespace Qvx::SVT {
namespace {

// One triangle covering the viewport; vuv0 runs over 0..1 across it.
const char* const kCopyVertex = R"(#version 330
out vec2 vuv0;
void main()
{
    vec2 uv = vec2(gl_VertexID == 2 ? 2.0 : 0.0, gl_VertexID == 1 ? 2.0 : 0.0);
    gl_Position = vec4(2.0 * uv - 1.0, 0.0, 1.0);
    vuv0 = uv;
}
)";

const char* const kCopyFragment = R"(#version 330
uniform sampler2D usrcsmp;
in vec2 vuv0;
out vec4 ocolor0;
void main()
{
    ocolor0 = texture(usrcsmp, vuv0);
}
)";

OglUtils::OglProgram& copyProgram(OglUtils::OglContextData& context)
{
    static const OglUtils::OglFragmentOutput outputs[] = { { "ocolor0", 0, 0 } };
    return *context.programCache.program(kCopyVertex, kCopyFragment, nullptr, outputs, outputs + 1);
}

// Base and maximum level of `texture`, which is bound on `unit` when direct state access is missing.
void setLevelRange(GLuint texture, GLuint unit, GLint base, GLint max)
{
    if (OglUtils::glCapabilities().directStateAccess) {
        glTextureParameteri(texture, GL_TEXTURE_BASE_LEVEL, base);
        glTextureParameteri(texture, GL_TEXTURE_MAX_LEVEL, max);
    } else {
        // Here glTexParameteri acts on the active unit, so the texture must already be bound
        // there; unit 0 is active again afterwards.
        glActiveTexture(GL_TEXTURE0 + unit);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, base);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, max);
        glActiveTexture(GL_TEXTURE0);
    }
}

// Draws the bound program's triangle into `level` of `target`.
void drawIntoLevel(OglUtils::OglContextData& context, const OglUtils::OglTexture& target, uint32_t level)
{
    context.framebufferBinder.attachTextures(target, int32_t(level), OglUtils::OglTexture {});
    OglUtils::OglStates states = context.cachedStates();
    // The triangle fills the viewport, so this must be the size of the target level. A side that
    // shifts to zero counts as one texel: level 8 of a 256 x 128 texture is 1 x 1.
    states.viewport = { { 0, 0, int32_t(std::max(target.desc.width >> level, 1u)),
        int32_t(std::max(target.desc.height >> level, 1u)) } };
    context.setStates(states);
    glBindVertexArray(context.vertexArray());
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

} // namespace

void SVTPageTexture::regenerateLevels(OglUtils::OglContextData& context, uint32_t level)
{
    if (glTexture.id == 0)
        return;
    const uint32_t m = OglUtils::levelCount(glTexture.desc);
    // From page level to GL level: with baseLevel 2, level 5 is GL level 3 and drawing starts at
    // 4. A level finer than the base gives 0 instead of wrapping around.
    const uint32_t g = level - std::min(level, baseLevel);
    OglUtils::OglProgram::Binder program(copyProgram(context));
    // Linear filtering does the averaging: a texel centre of the half-size target falls on the
    // corner shared by four source texels.
    const OglUtils::OglSamplerParam params[]
        = { { GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER, {} }, { GL_TEXTURE_MIN_FILTER, GL_LINEAR, {} } };
    OglUtils::OglProgram::TextureBinding source(program, "usrcsmp", glTexture.id, params, params + 2);
    for (uint32_t t = g + 1; t < m; ++t) {
        // Narrowing the source to level t - 1 keeps the shader from sampling the level it draws
        // into, which GL leaves undefined. Each level is made from the one before, so the order
        // must run from fine to coarse.
        setLevelRange(glTexture.id, source.unit(), GLint(t - 1), GLint(t - 1));
        drawIntoLevel(context, glTexture, t);
    }
    // These are GL's defaults; left narrowed, the texture would offer later sampling a single
    // level.
    setLevelRange(glTexture.id, source.unit(), 0, 1000);
    context.framebufferBinder.attachTextures(OglUtils::OglTexture {}, 0, OglUtils::OglTexture {});
}

void SVTPageTexture::changeBaseLevel(OglUtils::OglContextData& context, uint32_t newBaseLevel)
{
    if (newBaseLevel == baseLevel)
        return;
    OglUtils::OglTexture fresh;
    fresh.desc = glTexture.desc;
    fresh.desc.width = std::max(level0Width >> newBaseLevel, 1u);
    fresh.desc.height = std::max(level0Height >> newBaseLevel, 1u);
    fresh.id = OglUtils::createTexture(GL_TEXTURE_2D);
    OglUtils::setTextureData(fresh.id, fresh.desc);

    const uint32_t old = baseLevel;
    // k is the finest level both textures hold. With six levels, moving from base 2 to 0 gives k =
    // 2 and count = 4: GL levels 0 to 3 are drawn into 2 to 5. From 0 to 3, GL levels 3 to 5 land
    // in 0 to 2.
    const uint32_t k = std::max(newBaseLevel, old);
    const uint32_t n = levelCount();
    const uint32_t count = glTexture.id == 0 ? 0 : (k < n ? n - k : 1);
    if (count > 0) {
        OglUtils::OglProgram::Binder program(copyProgram(context));
        OglUtils::OglProgram::TextureBinding source(program, "usrcsmp", glTexture.id);
        for (uint32_t l = k; l < k + count; ++l) {
            setLevelRange(glTexture.id, source.unit(), GLint(l - old), GLint(l - old));
            drawIntoLevel(context, fresh, l - newBaseLevel);
        }
        context.framebufferBinder.attachTextures(OglUtils::OglTexture {}, 0, OglUtils::OglTexture {});
    }
    baseLevel = newBaseLevel;
    if (glTexture.id != 0 && glTexture.id != fresh.id)
        glDeleteTextures(1, &glTexture.id);
    glTexture = fresh;
    // regenerateLevels reads baseLevel and glTexture, so both must describe the new texture by
    // now. It starts from the last level copied.
    if (count > 0)
        regenerateLevels(context, k + count - 1);
}

} // namespace Qvx::SVT
