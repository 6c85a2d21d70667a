/*
 * Builds the shader text that mixes a premultiplied copy into a background, and the matching rule
 * that predicts the class of each output block. The program key becomes a set of defines placed
 * before one shared body, so every variant comes from the same source. The fragment shader finds
 * the copied area through the map destinationToRect computes, which must be supplied as
 * udst2srcnrm unless the program is source-only.
 */
#include "paintengine/src/tiles/EngineActionCopyBlendProgram.h"

#include "paintengine/src/core/EngineProgramText.h"
#include "paintengine/src/tiles/EngineBlockGridProgram.h"
#include "paintengine/src/tiles/EngineTileRenderers.h"
#include "paintengine/src/tiles/EngineTileShaderLibrary.h"

namespace Qvx::PaintEngine {

namespace {

// The weight op is the product of opacity, mask and stencil: opacity 0.5 and mask 0.5 without a
// stencil give 0.25, so a quarter of the copy enters the mix, alpha included. The copy is divided
// by its alpha first, except where that is zero. Normals below full weight use op times the copy's
// alpha instead, and a product of zero returns the background untouched.
const char* const kCopyBlendMain = R"(#if defined(QVX_SL_R) || defined(QVX_SL_RG)
#define QVX_SL_GRAYSCALE 1
#endif
#ifndef QVX_SL_SRCONLY
uniform float uopacity;
uniform vec4 udst2srcnrm;
#ifndef QVX_SL_STENCIL
QVX_IN(vec2,vuvdst)
#endif
#endif
void main()
{
#ifndef QVX_SL_SRCONLY
    vec4 dst = qvxSLFetchSrc0();
    // Outside the copy tile's rectangle there is nothing copied: the background stays.
    vec2 nrmsrc = vuvdst * udst2srcnrm.xy + udst2srcnrm.zw;
    if (floor(nrmsrc) != vec2(0.0)) {
        QVX_FRAGCOLOR = dst;
        return;
    }
    float op = uopacity;
#ifdef QVX_SL_SRC2
    op *= qvxSLFetchSrc2().r;
#endif
#ifdef QVX_SL_STENCIL
    op *= qvxSLStencil();
#endif
#else
    float op = 1.0;
#endif
    vec4 src = qvxSLFetchSrc1();
    vec4 res;
#ifdef QVX_SL_NORMAL
    src.xyz = qvxSLNormalDecodePremul(src);
#ifndef QVX_SL_SRCONLY
    if (op < 1.0) {
        src.a *= op;
        if (src.a == 0.0) {
            res = dst;
        } else {
            res.xyz = qvxSLNormalPack(qvxSLNormalizeSafe(mix(qvxSLNormalDecode(dst), src.xyz, src.a)));
            res.a = sign(dst.a + src.a);
        }
        QVX_FRAGCOLOR = res;
        return;
    }
#endif
    res = vec4(qvxSLNormalPack(src.xyz), src.a);
#else
#ifdef QVX_SL_GRAYSCALE
    if (src.g != 0.0)
        src.r /= src.g;
#else
    if (src.a != 0.0)
        src.rgb /= src.a;
#endif
    res = src;
#ifndef QVX_SL_SRCONLY
    if (op < 1.0)
        res = mix(dst, src, op);
#endif
#endif
    QVX_FRAGCOLOR = res;
}
)";

} // namespace

std::vector<std::string> copyBlendVertexPieces(const EngineCopyBlendProgramKey& key)
{
    // The last argument is true for every program that is not source-only, because those test
    // vuvdst against the copy's rectangle.
    return tileVertexPieces(key.background && !key.sourceOnly, key.copy, key.mask, key.stencil || !key.sourceOnly);
}

std::vector<std::string> copyBlendFragmentPieces(const EngineCopyBlendProgramKey& key)
{
    using ProgramText::featureDefine;
    static const std::string body = BlockGridText::fetchFragmentBody() + TileShaderText::highQualitySampling()
        + "#ifdef QVX_SL_NORMAL\n" + TileShaderText::normalLibrary() + "#endif\n" + kCopyBlendMain;
    // SRC0 stays undefined in a source-only program even when a background exists, matching the
    // shader, which fetches it only without SRCONLY. The defines have to precede the body, whose
    // conditionals test them.
    return { ProgramText::kVersionHeader, featureDefine("STENCIL", key.stencil),
        featureDefine("STENCILPROJW", key.stencil && key.stencilPositions),
        featureDefine("SRC0", key.background && !key.sourceOnly), featureDefine("SRC1", key.copy),
        featureDefine("SRC2", key.mask), featureDefine("SRCONLY", key.sourceOnly),
        featureDefine("R", key.components == 1), featureDefine("RG", key.components == 2),
        featureDefine("NORMAL", key.components == 4 && key.normal), body };
}

std::array<float, 4> destinationToRect(const EngineRect& r, const std::array<float, 4>& d, float width, float height)
{
    // A zero scale with offset -1 sends every coordinate to -1, so the shader's floor test fails
    // everywhere and the background stays.
    if (r.isEmpty())
        return { 0.f, 0.f, -1.f, -1.f };
    const float rw = float(r.width());
    const float rh = float(r.height());
    // With an identity destination map, a width of 256 and a rectangle from x = 64 to 128, the
    // scale is 4 and the offset -1: coordinate 0.25 maps to 0 and 0.5 maps to 1.
    return { d[0] * width / rw, d[1] * height / rh, (d[2] * width - float(r.x0)) / rw,
        (d[3] * height - float(r.y0)) / rh };
}

uint32_t copyBlendCellState(bool sourceOnly, uint32_t d, uint32_t s, uint32_t m)
{
    if (sourceOnly)
        return s;
    // A zero mask makes the copy irrelevant, so even a varying copy leaves the background's class:
    // d = 1, s = 3 gives 1.
    if (m == 0)
        return d;
    if (m == 3)
        return (d == s && d < 2) ? d : 3u;
    // The mask is constant here, so the result is classed as varying only if an input is. The
    // value is not tracked: d = s = 1 also gives 2.
    return (d == 3 || s == 3) ? 3u : 2u;
}

} // namespace Qvx::PaintEngine
