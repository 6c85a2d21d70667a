/*
 * Pads textures by recursion over ever smaller levels. On the way down each level is averaged into
 * one of half its size until a single texel is left, which is read back and divided by its
 * opacity. On the way up each level is drawn over the enlarged result of the level below, so
 * transparent places take colour from the finest level that has some. The levels must hold
 * premultiplied colour, since both averaging and compositing rely on it; maskPass prepares the
 * first one. The mask programs here also serve the output mask pass, and intermediate textures are
 * handed back to the context once they have been read.
 */
#include "paintengine/src/tiles/EnginePullPush.h"

#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglProgramCache.h"
#include "oglutils/src/OglStates.h"
#include "paintengine/src/core/EngineProgramLines.h"
#include "paintengine/src/core/EngineProgramText.h"
#include "paintengine/src/core/EngineRenderContext.h"

#include <algorithm>
#include <array>

namespace Qvx::PaintEngine {

using namespace OglUtils;

namespace {

using ProgramText::joinLines;

// Every component is scaled, alpha included, so the result is premultiplied by the mask and can
// serve as a pyramid level whose opacity is that mask.
const std::string& maskMultiplyBody()
{
    static const std::string s = std::string(ProgramText::kFragmentPrelude)
        + joinLines({ "QVX_IN(vec2,vuv0) ", "QVX_SAMPLER(usrcsmp) ", "QVX_SAMPLER(ualphasmp) ", "void main() ", "{ ",
            "vec4 srccol = QVX_SAMPLE(usrcsmp,vuv0); ", "vec4 mask = QVX_SAMPLE(ualphasmp,vuv0); ",
            "QVX_FRAGCOLOR = srccol*mask.r; ", "} " });
    return s;
}

// The new alpha is the mask, or mask times the old alpha with QVX_SL_COMBINE. With alpha 0.5 and
// mask 0.5 it becomes 0.25, and with QVX_SL_PREMULTIPLY the colour is multiplied by that same
// 0.25. Without QVX_SL_PREMULTIPLY the colour passes through as read.
const std::string& alphaCombineBody()
{
    static const std::string s = std::string(ProgramText::kFragmentPrelude)
        + joinLines({ "QVX_IN(vec2,vuv0) ", "QVX_SAMPLER(usrcsmp) ", "QVX_SAMPLER(ualphasmp) ", "void main() ", "{ ",
            "vec4 srccol = QVX_SAMPLE(usrcsmp,vuv0); ", "vec4 mask = QVX_SAMPLE(ualphasmp,vuv0); ",
            "#ifdef QVX_SL_COMBINE ", "#ifdef QVX_SL_RG ", "float repla = mask.r*srccol.g; ", "#else ",
            "float repla = mask.r*srccol.a; ", "#endif ", "#else ", "float repla = mask.r; ", "#endif ",
            "#ifdef QVX_SL_PREMULTIPLY ", "#ifdef QVX_SL_RG ",
            "QVX_FRAGCOLOR = vec4(srccol.r*repla,repla,repla,repla); ", "#else ",
            "QVX_FRAGCOLOR = vec4(srccol.rgb*repla,repla); ", "#endif ", "#else ", "#ifdef QVX_SL_RG ",
            "QVX_FRAGCOLOR = vec4(srccol.r,repla,repla,repla); ", "#else ", "QVX_FRAGCOLOR = vec4(srccol.rgb,repla); ",
            "#endif ", "#endif ", "} " });
    return s;
}

// Premultiplied "over": a source of 0.3 at opacity 0.75 on a coarse value of 0.8 gives 0.3 + 0.8 *
// 0.25 = 0.5. Opacity 1 keeps the source and opacity 0 takes the coarse level whole. With
// QVX_SL_HASMASK the opacity comes from the mask, and the source must already be multiplied by it.
const std::string& compositeBody()
{
    static const std::string s = std::string(ProgramText::kFragmentPrelude)
        + joinLines({ "QVX_IN(vec2,vuv0) ", "QVX_SAMPLER(usrcsmp) ", "QVX_SAMPLER(udstsmp) ", "#ifdef QVX_SL_HASMASK ",
            "QVX_SAMPLER(umsksmp) ", "#endif ", "void main() ", "{ ", "vec4 srccol = QVX_SAMPLE(usrcsmp,vuv0); ",
            "vec4 dstcol = QVX_SAMPLE(udstsmp,vuv0); ", "#ifdef QVX_SL_HASMASK ",
            "float opa = QVX_SAMPLE(umsksmp,vuv0).r; ", "#elif defined(QVX_SL_RG) ", "float opa = srccol.g; ", "#else ",
            "float opa = srccol.a; ", "#endif ", "QVX_FRAGCOLOR = srccol + dstcol*(1.0-opa); ", "} " });
    return s;
}

// Each half-level texel is the area-weighted mean of the level texels under its footprint: exactly the 2 x 2
// mean on even sizes, and on odd sizes the last row and column still count (a bilinear blit would drop them).
const std::string& downsampleSource()
{
    // With 5 texels reduced to 2, uscale is 2.5 and output texel 1 covers 2.5 to 5, so texels 2, 3
    // and 4 weigh 0.5, 1 and 1 and the sum is divided by 2.5. Halving with rounding down gives a
    // ratio of at most 3 (3 to 1), which is why a loop of 4 texels per axis covers every
    // footprint; a larger reduction would miss texels.
    static const std::string s = std::string(ProgramText::kVersionHeader) + ProgramText::kFragmentPrelude
        + joinLines({ "QVX_SAMPLER(usrcsmp) ", "uniform vec2 uscale; ",
            "float overlap(float a0, float a1, float b0) { return max(0.0, min(a1, b0+1.0) - max(a0, b0)); } ",
            "void main() ", "{ ", "ivec2 size = textureSize(usrcsmp, 0); ", "vec2 p0 = floor(gl_FragCoord.xy)*uscale; ",
            "vec2 p1 = p0 + uscale; ", "ivec2 first = ivec2(floor(p0)); ", "vec4 sum = vec4(0.0); ",
            "float total = 0.0; ", "for (int y = 0; y < 4; ++y) { ", "int ty = first.y + y; ",
            "if (ty >= size.y) break; ", "float wy = overlap(p0.y, p1.y, float(ty)); ",
            "for (int x = 0; x < 4; ++x) { ", "int tx = first.x + x; ", "if (tx >= size.x) break; ",
            "float w = wy*overlap(p0.x, p1.x, float(tx)); ", "sum += w*texelFetch(usrcsmp, ivec2(tx, ty), 0); ",
            "total += w; ", "} ", "} ", "QVX_FRAGCOLOR = total > 0.0 ? sum/total : vec4(0.0); ", "} " });
    return s;
}

// The defines go between the version line and the body, because GLSL wants the version first and
// the body's #ifdef tests need the defines before them.
std::string alphaCombineSource(bool rg, bool combine, bool premultiply)
{
    return std::string(ProgramText::kVersionHeader) + ProgramText::featureDefine("COMBINE", combine)
        + ProgramText::featureDefine("PREMULTIPLY", premultiply) + ProgramText::featureDefine("RG", rg)
        + alphaCombineBody();
}

std::string compositeSource(bool mask, bool rg)
{
    return std::string(ProgramText::kVersionHeader) + ProgramText::featureDefine("HASMASK", mask)
        + ProgramText::featureDefine("RG", rg) + compositeBody();
}

// True for any format with fewer than four components, so a one-component texture takes the RG
// path too.
bool isTwoComponent(GLenum internalFormat)
{
    return internalFormatInfo(internalFormat).count < 4;
}

const std::array<OglSamplerParam, 4>& linearClamp()
{
    static const std::array<OglSamplerParam, 4> params = [] {
        std::array<OglSamplerParam, 4> p;
        p[0].name = GL_TEXTURE_MIN_FILTER;
        p[0].value = GL_LINEAR;
        p[1].name = GL_TEXTURE_MAG_FILTER;
        p[1].value = GL_LINEAR;
        p[2].name = GL_TEXTURE_WRAP_S;
        p[2].value = GL_CLAMP_TO_EDGE;
        p[3].name = GL_TEXTURE_WRAP_T;
        p[3].value = GL_CLAMP_TO_EDGE;
        return p;
    }();
    return params;
}

// Mipmaps are dropped along with the format change, as the passes here write a single level.
OglTextureDesc withFormat(OglTextureDesc desc, GLenum format)
{
    desc.internalFormat = format;
    desc.flags &= ~uint32_t(OglTextureDesc::Mipmaps);
    return desc;
}

// Two textures through one fragment program into a new texture of `desc`.
OglTexture drawWithSourceAndMask(EngineRenderContext& context, const std::string& fragment, const OglTextureDesc& desc,
    const OglTexture& source, const OglTexture& mask)
{
    const OglTexture target = context.acquireTexture(desc);
    OglProgram* p = context.programs().program(ProgramText::fullScreenVertexSource(), fragment);
    OglProgram::Binder binder(*p);
    OglProgram::TextureBinding src(binder, "usrcsmp", source.id);
    OglProgram::TextureBinding msk(binder, "ualphasmp", mask.id);
    OglStates states;
    context.drawFullScreen(target, states);
    return target;
}

// Reads the whole of level 0 into four floats, so the texture must be 1 x 1; a larger one would
// write past the array. Components the format lacks come back as 0, and a missing alpha as 1. The
// readback makes the CPU wait for the GPU to finish drawing the level.
std::array<float, 4> readTop(const OglTexture& t)
{
    std::array<float, 4> v { { 0.f, 0.f, 0.f, 1.f } };
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, v.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return v;
}

} // namespace

// Averages of premultiplied colour can be tiny and are later divided by an equally small opacity,
// which would magnify the rounding of an 8-bit level. Float formats come back unchanged, and
// padTexture uses that equality to tell that a source needs no converted copy.
GLenum padWorkingFormat(GLenum internalFormat)
{
    switch (internalFormat) {
    case GL_R8:
        return GL_R16F;
    case GL_RG8:
        return GL_RG16F;
    case GL_RGBA8:
    case GL_SRGB8_ALPHA8:
        return GL_RGBA16F;
    case GL_R16:
        return GL_R32F;
    case GL_RG16:
        return GL_RG32F;
    case GL_RGBA16:
        return GL_RGBA32F;
    default:
        return internalFormat;
    }
}

OglTexture maskMultiplyTexture(EngineRenderContext& context, const OglTexture& source, const OglTexture& mask)
{
    const std::string fragment = std::string(ProgramText::kVersionHeader) + maskMultiplyBody();
    return drawWithSourceAndMask(
        context, fragment, withFormat(source.desc, padWorkingFormat(source.desc.internalFormat)), source, mask);
}

OglTexture alphaCombineTexture(
    EngineRenderContext& context, const OglTexture& source, const OglTexture& mask, bool combine, bool premultiply)
{
    return drawWithSourceAndMask(context,
        alphaCombineSource(isTwoComponent(source.desc.internalFormat), combine, premultiply),
        withFormat(source.desc, padWorkingFormat(source.desc.internalFormat)), source, mask);
}

// `source` reduced into a new texture of `desc` (half its size or 1).
OglTexture downsample(EngineRenderContext& context, const OglTextureDesc& desc, const OglTexture& source)
{
    const OglTexture target = context.acquireTexture(desc);
    // Both axes must halve exactly. A 4 x 1 level going to 2 x 1 fails on the height and takes the
    // weighted program below.
    if (source.desc.width == 2 * desc.width && source.desc.height == 2 * desc.height) {
        // Exact halves: one bilinear fetch at the centre of each 2 x 2 block is their mean.
        const auto& sampler = linearClamp();
        OglStates states;
        context.copyTexture(target, states, source, sampler.data(), sampler.data() + sampler.size());
        return target;
    }
    OglProgram* p = context.programs().program(ProgramText::fullScreenVertexSource(), downsampleSource());
    OglProgram::Binder binder(*p);
    OglProgram::TextureBinding src(binder, "usrcsmp", source.id);
    const float scale[2]
        = { float(source.desc.width) / float(desc.width), float(source.desc.height) / float(desc.height) };
    setVec2(binder.uniform("uscale"), scale);
    OglStates states;
    context.drawFullScreen(target, states);
    return target;
}

OglTexture pullPush(
    EngineRenderContext& context, const OglTextureDesc& result, const OglTexture& level, const OglTexture* mask)
{
    const bool rg = isTwoComponent(level.desc.internalFormat);
    const uint32_t w = level.desc.width;
    const uint32_t h = level.desc.height;
    // The recursion ends only when both sides are 1, so 5 x 1 goes through 2 x 1 to 1 x 1. This
    // level returns its own 32-bit float texture and does not use `result`.
    if (w <= 1 && h <= 1) {
        std::array<float, 4> top = readTop(level);
        const float opacity = mask ? readTop(*mask)[0] : (rg ? top[1] : top[3]);
        // Dividing every component by the opacity undoes the premultiplication: (0.1, 0.05, 0,
        // 0.25) becomes (0.4, 0.2, 0, 1). The fill is then opaque, and each composite above it
        // stays so. An opacity of 0 means the texture has no content at all, and the fill is zero.
        for (float& c : top)
            c = opacity != 0.f ? c / opacity : 0.f;
        OglTextureDesc desc = withFormat(level.desc, rg ? GL_RG32F : GL_RGBA32F);
        desc.width = desc.height = 1;
        const OglTexture t = context.acquireTexture(desc);
        const std::array<float, 2> rgTop { { top[0], top[1] } };
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        t.setData(rg ? static_cast<const void*>(rgTop.data()) : top.data(), 0);
        return t;
    }

    OglTextureDesc halfDesc = withFormat(level.desc, level.desc.internalFormat);
    halfDesc.width = std::max(1u, w / 2);
    halfDesc.height = std::max(1u, h / 2);
    const auto& sampler = linearClamp();
    const OglTexture half = downsample(context, halfDesc, level);
    // The mask is reduced alongside the colour, so that at every level it remains the opacity the
    // colour was multiplied by; half float keeps the fractions the averaging produces.
    const OglTexture halfMask = mask ? downsample(context, withFormat(halfDesc, GL_R16F), *mask) : OglTexture {};
    const OglTexture coarse = pullPush(context, halfDesc, half, mask ? &halfMask : nullptr);
    // These two are the inputs of the recursive call and can be given back only after it has drawn
    // from them. For the same reason coarse is held until the composite below is done.
    context.releaseTexture(half);
    context.releaseTexture(halfMask);

    const OglTexture target = context.acquireTexture(result);
    {
        OglProgram* p = context.programs().program(ProgramText::fullScreenVertexSource(), compositeSource(mask, rg));
        OglProgram::Binder binder(*p);
        OglProgram::TextureBinding src(binder, "usrcsmp", level.id);
        // The coarse level is half the size of the target, so linear filtering does the enlarging,
        // and clamping keeps the opposite border from bleeding in.
        OglProgram::TextureBinding dst(binder, "udstsmp", coarse.id, sampler.data(), sampler.data() + sampler.size());
        OglProgram::TextureBinding msk(binder, "umsksmp", mask ? mask->id : 0);
        OglStates states;
        context.drawFullScreen(target, states);
    }
    context.releaseTexture(coarse);
    return target;
}

OglTexture padTexture(EngineRenderContext& context, int mode, const OglTexture& source, const OglTexture& coverageMask)
{
    if (coverageMask.id == 0)
        mode = PadByAlpha;
    // A source already in the working format is level 0 itself: the pyramid only reads it.
    if (mode == PadByAlpha && padWorkingFormat(source.desc.internalFormat) == source.desc.internalFormat
        && !source.desc.hasMipmaps())
        return pullPush(context, source.desc, source);
    // PadByAlpha maps to 0, which makes level 0 a plain copy in the working format: the source's
    // colour is taken as already premultiplied, as it is on the direct path above.
    const int bits = mode == PadByMask ? 2 : (mode == PadByAlphaAndMask ? 3 : 0);
    const OglTexture level0 = maskPass(context, bits, source, coverageMask);
    // The mask is passed on only for PadByMask. For PadByAlphaAndMask level 0 already carries mask
    // times alpha in its last component, and that is the opacity the pyramid reads.
    const OglTexture result = pullPush(context, source.desc, level0, mode == PadByMask ? &coverageMask : nullptr);
    context.releaseTexture(level0);
    return result;
}

OglTexture maskPass(
    EngineRenderContext& context, int modeBits, const OglTexture& texture, const OglTexture& coverageMask)
{
    const GLenum working = padWorkingFormat(texture.desc.internalFormat);
    // Dropping the mask bit here lets a call with both bits but no mask fall through to plain
    // premultiplication.
    const bool byMask = (modeBits & 2) != 0 && coverageMask.id != 0;
    if (byMask && (modeBits & 1) != 0)
        return alphaCombineTexture(context, texture, coverageMask, true, true);
    if (byMask)
        return maskMultiplyTexture(context, texture, coverageMask);
    if ((modeBits & 1) != 0)
        return context.premultiplyTexture(texture, working);
    // With no bit in effect the pass still returns a separate texture, so the caller can release
    // the result in every case without touching its input.
    const OglTexture copy = context.acquireTexture(withFormat(texture.desc, working));
    OglStates states;
    context.copyTexture(copy, states, texture);
    return copy;
}

std::vector<std::pair<std::string, std::string>> pullPushProgramTexts()
{
    std::vector<std::pair<std::string, std::string>> texts;
    texts.push_back({ "frag", downsampleSource() });
    texts.push_back({ "frag", std::string(ProgramText::kVersionHeader) + maskMultiplyBody() });
    // The bits run through every define combination in the order of the function's parameters, so
    // a further flag needs a wider range here as well.
    for (int bits = 0; bits < 8; ++bits)
        texts.push_back({ "frag", alphaCombineSource(bits & 1, bits & 2, bits & 4) });
    for (int bits = 0; bits < 4; ++bits)
        texts.push_back({ "frag", compositeSource(bits & 1, bits & 2) });
    return texts;
}

} // namespace Qvx::PaintEngine
