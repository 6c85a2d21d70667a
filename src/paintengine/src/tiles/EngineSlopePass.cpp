/*
 * Turns a height texture into a slope texture of the same size with one full-screen draw. The
 * source's component count picks the fragment program, and the two mesh map surfaces are pinned
 * and bound beside the source until the draw is done.
 */
#include "paintengine/src/tiles/EngineSlopePass.h"

#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglProgramCache.h"
#include "oglutils/src/OglStates.h"
#include "paintengine/src/core/EngineProgramText.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePin.h"
#include "paintengine/src/mirrors/EngineMeshMaps.h"
#include "paintengine/src/tiles/EngineBlockGridProgram.h"
#include "paintengine/src/tiles/EnginePostProcessText.h"

namespace Qvx::PaintEngine {

using namespace OglUtils;

// Both feature pieces keep their place when off, so the body is the fourth piece for each count: 2
// turns on RG, 1 turns on R, and 4 leaves both off.
std::vector<std::string> slopeFragmentPieces(uint32_t components)
{
    return { ProgramText::kVersionHeader, components == 2 ? ProgramText::kFeatureRG : ProgramText::kOff,
        components == 1 ? ProgramText::kFeatureR : ProgramText::kOff, PostProcessText::slopeFragmentBody() };
}

OglTexture slopeTexture(EngineRenderContext& context, const OglTexture& source, GLenum internalFormat,
    uint32_t components, const EngineMeshMaps* maps)
{
    OglTextureDesc desc = source.desc;
    desc.internalFormat = internalFormat;
    const OglTexture target = context.acquireTexture(desc);
    // Owns the strings that texts points into, so it has to outlive the program() call.
    const std::vector<std::string> pieces = slopeFragmentPieces(components);
    const char* texts[4] = { pieces[0].c_str(), pieces[1].c_str(), pieces[2].c_str(), pieces[3].c_str() };
    OglProgram* program = context.programs().program(ProgramText::fullScreenVertexSource(), OglShaderSource(texts, 4));
    // With no program the target goes back undrawn.
    if (!program) {
        return target;
    }
    EngineSurface* advection = maps ? maps->first.get() : nullptr;
    EngineSurface* table = maps ? maps->second.get() : nullptr;
    EngineSurfacePin advPin(advection);
    EngineSurfacePin tablePin(table);
    OglProgram::Binder binder(*program);
    const OglSamplerParam* nearest = nearestBorderSampler();
    const float w = float(desc.width);
    const float h = float(desc.height);
    // Size and reciprocal: 512 x 256 gives { 512, 256, 1/512, 1/256 }.
    const GLfloat size[4] = { w, h, 1.f / w, 1.f / h };
    setVec4(binder.uniform("usize"), size);
    OglProgram::TextureBinding src(binder, "usrcsmp", source.id, nearest, nearest + 5);
    // Texture name 0 stands in for a mesh map that is absent or has no texture yet.
    OglProgram::TextureBinding adv(binder, "uadvsmp",
        advection && advection->hasTexture() ? advection->texture().name() : 0, nearest, nearest + 5);
    OglProgram::TextureBinding comp(
        binder, "upadrepeatcomp", table && table->hasTexture() ? table->texture().name() : 0, nearest, nearest + 5);
    OglStates states;
    context.drawFullScreen(target, states);
    glUseProgram(0);
    return target;
}

} // namespace Qvx::PaintEngine
