/*
 * Assembles the GLSL text of the brush blend programs from a key. Each assembler returns a list
 * that starts with the version header, goes on with one define slot per feature and ends with a
 * shared body, whose preprocessor branches read those defines. The normal program has a body of
 * its own, while the colour and colourise programs share one and differ only in their defines. The
 * bodies are built once and then reused.
 */
#include "paintengine/src/tiles/EngineBrushBlendPrograms.h"

#include "paintengine/src/tiles/EngineBlockGridProgram.h"
#include "paintengine/src/tiles/EngineTileRenderers.h"
#include "paintengine/src/tiles/EngineTileShaderLibrary.h"

namespace Qvx::PaintEngine::BrushBlendText {

namespace {

// GLSL accepts only comments and white space before #version, so this piece has to stay first.
const char* const kHeader = "#version 330\n#define QVX_SL_330 1 \n";
// Fills the slot of a feature that is off, so that the number and order of pieces do not depend on
// the key.
const char* const kOff = "\n";

// Normals of the source arrive with x and y in red and green and 1 - z in alpha, or (projection) signed
// and premultiplied by their opacity. A source texel of all zeros is no source: flat, with opacity 0.
const char* const kNormalMain = R"(uniform float uopacity;
void main()
{
    vec4 src = qvxSLFetchSrc1();
    vec4 dst = qvxSLFetchSrc0();
    if (src == vec4(0.0)) {
        src = vec4(0.0, 0.0, 1.0, 0.0);
    } else {
#ifdef QVX_SL_RGANORMAL
        src.z = 1.0 - src.w;
#else
        src.xyz = qvxSLNormalDecodeSigned(src);
#endif
        src.xyz = qvxSLNormalizeSafe(src.xyz);
        src.a = uopacity;
#ifdef QVX_SL_STENCIL
        src.a *= qvxSLStencil();
#endif
#ifdef QVX_SL_SRC2
        src.a *= qvxSLFetchSrc2().r;
#endif
        if (src.a < 1.0)
            src.xyz = qvxSLNormalFadeFlat(src.xyz, src.a);
    }
    dst.xyz = qvxSLNormalDecode(dst);
    QVX_FRAGCOLOR = vec4(qvxSLNormalPack(qvxSLNormalBlendCombine(dst.xyz, src.xyz)), 1.0 - step(dst.a + src.a, 0.0));
}
)";

// Grey outputs keep the value in red and the opacity in green. The result is straight colour.
const char* const kColourMain = R"(#if defined(QVX_SL_R) || defined(QVX_SL_RG)
#define QVX_SL_GRAYSCALE 1
#endif
#ifdef QVX_SL_GRAYSCALE
#define QVX_COLORTYPE float
#define QVX_COLOR(v) (v).r
#define QVX_ALPHA(v) (v).g
#else
#define QVX_COLORTYPE vec3
#define QVX_COLOR(v) (v).rgb
#define QVX_ALPHA(v) (v).a
#endif
uniform float uopacity;
#ifdef QVX_SL_SRCALPHAONLY
uniform vec4 ucolor;
#endif
void main()
{
    vec4 src = qvxSLFetchSrc1();
    vec4 dst = qvxSLFetchSrc0();
    float srca = QVX_ALPHA(src);
#ifdef QVX_SL_SRCALPHAONLY
    srca = src.r * ucolor.a;
    QVX_COLOR(src) = QVX_COLOR(ucolor);
#endif
#ifdef QVX_SL_SRCPREMUL
#if defined(QVX_SL_GRAYSCALE) && defined(QVX_SL_SRCRG)
    srca = src.g;
#else
    srca = src.a;
#endif
    if (srca != 0.0)
        QVX_COLOR(src) /= srca;
#endif
    float a = srca;
#ifdef QVX_SL_SRC2
    a *= qvxSLFetchSrc2().r;
#endif
#ifdef QVX_SL_STENCIL
    a *= qvxSLStencil();
#endif
    a *= uopacity;
    vec4 res = vec4(0.0);
#ifdef QVX_SL_R
    res.r = mix(dst.r, src.r, a);
#else
    float f = (1.0 - a) * QVX_ALPHA(dst);
    float resa = a + f;
    if (resa != 0.0) {
        QVX_COLORTYPE c = (QVX_COLOR(dst) * f + QVX_COLOR(src) * a) / resa;
#ifdef QVX_SL_GRAYSCALE
        res = vec4(c, resa, 0.0, 0.0);
#else
        res = vec4(c, resa);
#endif
    }
#endif
    QVX_FRAGCOLOR = res;
}
)";

} // namespace

const char* sourceDefines(const EngineBrushBlendProgramKey& key)
{
    // The index is a bit set from 0 to 7: mask and destination without a source give 4 + 1 = 5.
    return kTileInputDefines[size_t((key.mask ? 4 : 0) + (key.source ? 2 : 0) + (key.destination ? 1 : 0))];
}

const std::string& normalBody()
{
    // The libraries precede main because GLSL needs a function declared before its use. In main,
    // opacity, stencil and mask multiply into one weight, so 0.5 and 0.5 give 0.25, and a weight
    // below 1 fades the normal towards flat before it is combined. The written alpha is 1 if
    // either input has any, else 0.
    static const std::string s = BlockGridText::fetchFragmentBody() + TileShaderText::highQualitySampling()
        + TileShaderText::normalLibrary() + kNormalMain;
    return s;
}

const std::string& colourBody()
{
    // Main divides the stamp colour by its alpha before blending, so 0.2 at alpha 0.4 becomes 0.5.
    // With stamp weight 0.5 over background alpha 0.5, f is 0.25 and the result alpha 0.75, by
    // which the weighted colours are divided. A total of zero skips the division and writes zeros.
    static const std::string s
        = BlockGridText::fetchFragmentBody() + TileShaderText::highQualitySampling() + kColourMain;
    return s;
}

std::vector<std::string> normalFragmentPieces(const EngineBrushBlendProgramKey& key)
{
    // The last define is inverted: it is set when there is no projection, and the body then
    // rebuilds z from alpha instead of decoding signed normals.
    return { kHeader, key.stencilAtBlend ? "#define QVX_SL_STENCIL \n" : kOff,
        key.stencilPositions ? "#define QVX_SL_STENCILPROJW \n" : kOff, sourceDefines(key),
        key.projection ? kOff : "#define QVX_SL_RGANORMAL \n", normalBody() };
}

std::vector<std::string> colourFragmentPieces(const EngineBrushBlendProgramKey& key)
{
    // A two-component source has its opacity in green, but the body honours that only for grey
    // outputs. An output count other than 1 or 2 falls through to the RGB branch.
    return { kHeader, key.stencilAtBlend ? "#define QVX_SL_STENCIL \n" : kOff,
        key.stencilPositions ? "#define QVX_SL_STENCILPROJW \n" : kOff, "#define QVX_SL_SRCPREMUL \n",
        key.source && key.sourceComponents == 2 ? "#define QVX_SL_SRCRG \n" : kOff, sourceDefines(key),
        key.outputComponents == 1 ? "#define QVX_SL_R \n" : kOff,
        key.outputComponents == 2 ? "#define QVX_SL_RG \n" : kOff, colourBody() };
}

std::vector<std::string> colorizeFragmentPieces(const EngineBrushBlendProgramKey& key)
{
    // Leaves out the premultiplied define, so the stamp is not divided by its alpha: red 0.5 with
    // a ucolor alpha of 0.8 gives coverage 0.4 before mask, stencil and opacity.
    return { kHeader, key.stencilAtBlend ? "#define QVX_SL_STENCIL \n" : kOff,
        key.stencilPositions ? "#define QVX_SL_STENCILPROJW \n" : kOff, "#define QVX_SL_SRCALPHAONLY \n",
        sourceDefines(key), key.outputComponents == 1 ? "#define QVX_SL_R \n" : kOff,
        key.outputComponents == 2 ? "#define QVX_SL_RG \n" : kOff, colourBody() };
}

} // namespace Qvx::PaintEngine::BrushBlendText
