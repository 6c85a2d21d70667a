/*
 * Remaps a channel from an input range to an output range by drawing tiles with a shader program.
 * The constructor fixes the component count first, then derives the zero and gamma flags and the
 * alpha treatment from it, and joins the program text last, because those members choose the
 * pieces. A render opens a pass over content and mask cursors with mergeBlockCode as its per-block
 * fold, then sets the uniforms and draws. Program text and uniform calls test the same members, so
 * changing one after construction would make them disagree.
 */
#include "paintengine/src/tiles/EngineRendererLevels.h"

#include "oglutils/src/OglProgramCache.h"
#include "oglutils/src/OglTexture.h"
#include "paintdata/src/DataSharedValues.h"
#include "paintengine/src/core/EngineProgramText.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/tiles/EngineBlockGridProgram.h"
#include "paintengine/src/tiles/EngineTernaryPass.h"
#include "paintengine/src/tiles/EngineTileCursorSet.h"

#include <boost/optional.hpp>
#include <cmath>

namespace Qvx::PaintEngine {

namespace {

float mean(const std::array<float, 3>& v)
{
    return (v[0] + v[1] + v[2]) / 3.0f;
}

std::string joined(const std::vector<std::string>& pieces)
{
    std::string s;
    for (const std::string& p : pieces)
        s += p;
    return s;
}

// Colour and alpha are r and g under QVX_SL_GRAYSCALE (one- and two-component channels), else rgb and a.
const char* const kLevelsMain = R"(#ifdef QVX_SL_GRAYSCALE
#define QVX_LVTYPE float
#define QVX_LVCOLOR(v) (v).r
#define QVX_LVALPHA(v) (v).g
#else
#define QVX_LVTYPE vec3
#define QVX_LVCOLOR(v) (v).rgb
#define QVX_LVALPHA(v) (v).a
#endif
uniform QVX_LVTYPE uinmin;
uniform QVX_LVTYPE uininvdiff;
uniform QVX_LVTYPE uinstep;
uniform QVX_LVTYPE uoutmin;
uniform QVX_LVTYPE uoutdiff;
#ifdef QVX_SL_HASGAMMA
uniform QVX_LVTYPE ugamma;
#endif
#ifdef QVX_SL_MATTEA
uniform vec4 ucolbkg;
#endif
void main()
{
    vec4 dst = qvxSLFetchSrc0();
#ifdef QVX_SL_MATTEA
    dst = mix(ucolbkg, dst, QVX_LVALPHA(dst));
    QVX_LVALPHA(dst) = 1.0;
#endif
#ifdef QVX_SL_EXTRACTA
    QVX_LVCOLOR(dst) = QVX_LVTYPE(QVX_LVALPHA(dst));
    QVX_LVALPHA(dst) = 1.0;
#endif
    vec4 res = dst;
    QVX_LVTYPE c = QVX_LVCOLOR(dst);
    // An empty input range is a step at its minimum (uininvdiff is 0 there).
    c = mix((c - uinmin) * uininvdiff, step(uinmin, c), uinstep);
#ifdef QVX_SL_HASGAMMA
    c = sign(c) * pow(abs(c), ugamma);
#endif
#ifdef QVX_SL_SATURATEIN
    c = clamp(c, QVX_LVTYPE(0.0), QVX_LVTYPE(1.0));
#endif
    c = c * uoutdiff + uoutmin;
#ifdef QVX_SL_SRC1
    c = mix(QVX_LVCOLOR(dst), c, qvxSLFetchSrc1().r);
#endif
    QVX_LVCOLOR(res) = c;
    QVX_FRAGCOLOR = res;
}
)";

// The scalar flag has to match the program's GRAYSCALE define, which makes these uniforms float
// instead of vec3; OpenGL rejects a setter of the wrong type. Only index 0 is read in the scalar
// case.
void setValues(const OglUtils::OglProgram::Binder& binder, const char* name, const std::array<float, 3>& v, bool scalar)
{
    const OglUtils::OglProgram::Uniform u = binder.uniform(name);
    if (scalar)
        OglUtils::setFloat(u, v[0]);
    else
        OglUtils::setVec3(u, v.data());
}

} // namespace

EngineLevelsParams EngineLevelsParams::fromDocument(const PaintData::DataLevels* levels)
{
    EngineLevelsParams p;
    if (!levels)
        return p;
    // The two pointer tables are paired by index, so a setting added to one needs its partner at
    // the same position in the other.
    const PaintData::Float3* from[5] = { &levels->inputMinimum, &levels->inputMaximum, &levels->gamma,
        &levels->outputMinimum, &levels->outputMaximum };
    std::array<float, 3>* to[5] = { &p.inputMinimum, &p.inputMaximum, &p.gamma, &p.outputMinimum, &p.outputMaximum };
    for (int b = 0; b < 5; ++b)
        for (int c = 0; c < 3; ++c)
            (*to[b])[std::size_t(c)] = (*from[b])[c];
    p.clamp = int32_t(levels->clamp);
    return p;
}

EngineRendererLevels::EngineRendererLevels(EngineTiledSurface* output, EngineSurfaceReaderBase* source,
    EngineSurfaceReaderBase* mask, const EngineLevelsParams& levels, const LevelsAlpha& alpha)
    : output(output)
    , source(source)
    , mask(mask)
    , levels(levels)
    , alpha(alpha)
    , givenMode_(alpha.mode)
{
    // This has to be settled before uniforms() is called below, which branches on it. Any count
    // other than 1 or 2, such as 3, is handled as 4.
    components = OglUtils::internalFormatInfo(output->desc().internalFormat).count;
    if (components != 1 && components != 2)
        components = 4;
    const EngineLevelsUniforms u = uniforms();
    bool step = false;
    for (float s : u.inputStep)
        step = step || s != 0.0f;
    // A zero input then maps to zero. A step maps it to the output maximum instead.
    zeroPreserving = !step;
    // All three components are tested even when the program uses their mean, so a single minimum
    // of 0.02 is enough to clear the flag.
    for (int c = 0; c < 3; ++c)
        zeroPreserving = zeroPreserving && std::fabs(levels.inputMinimum[std::size_t(c)]) <= 1e-5f
            && std::fabs(levels.outputMinimum[std::size_t(c)]) <= 1e-5f;
    for (float g : levels.gamma)
        hasGamma = hasGamma || !(g == 1.0f);

    if (components == 1) {
        // A single component has no alpha: extracting it is a white matte (alpha reads 0), which the
        // extraction then copies; a matte alone changes nothing.
        if (this->alpha.mode == LevelsAlpha::Extract)
            this->alpha = { LevelsAlpha::Matte, { 1.f, 1.f, 1.f, 1.f } };
        else if (this->alpha.mode == LevelsAlpha::Matte)
            this->alpha.mode = LevelsAlpha::None;
    } else if (components == 2 && this->alpha.mode == LevelsAlpha::Matte) {
        std::array<float, 4>& b = this->alpha.background;
        // With two components the shader reads colour from r and alpha from g, so the grey goes
        // first and an opaque alpha second: (0.2, 0.4, 0.6, 0.5) becomes (0.4, 1, 0.6, 0.5).
        b = { (b[0] + b[1] + b[2]) / 3.0f, 1.0f, b[2], b[3] };
    }

    program = output->renderContext().programs().program(joined(vertexPieces()), joined(fragmentPieces()));
}

bool EngineRendererLevels::sourcePresent() const
{
    return source && source->surface;
}

bool EngineRendererLevels::maskPresent() const
{
    return mask && mask->surface;
}

std::vector<std::string> EngineRendererLevels::vertexPieces() const
{
    // The presence tests are the ones fragmentPieces uses, which keeps the coordinates of this
    // stage in step with the inputs sampled there.
    return { ProgramText::kVersionHeader, ProgramText::featureDefine("UV0", sourcePresent()),
        ProgramText::featureDefine("UV1", maskPresent()), BlockGridText::vertexBody() };
}

std::vector<std::string> EngineRendererLevels::fragmentPieces() const
{
    using ProgramText::featureDefine;
    // The version header leads because GLSL wants it first, and the defines precede the body that
    // tests them. EXTRACTA follows the requested mode but MATTEA the adjusted one, so extracting
    // from a single component turns both on and the shader mattes before it extracts.
    return { ProgramText::kVersionHeader, featureDefine("SRC0", sourcePresent()), featureDefine("SRC1", maskPresent()),
        featureDefine("GRAYSCALE", components < 4), featureDefine("HASGAMMA", hasGamma),
        featureDefine("EXTRACTA", givenMode_ == LevelsAlpha::Extract),
        featureDefine("MATTEA", alpha.mode == LevelsAlpha::Matte),
        featureDefine("SATURATEIN", levels.clamp == EngineLevelsParams::ClampInputSaturate), fragmentBody() };
}

const std::string& EngineRendererLevels::fragmentBody()
{
    static const std::string s = BlockGridText::fetchFragmentBody() + kLevelsMain;
    return s;
}

EngineLevelsUniforms EngineRendererLevels::uniforms() const
{
    EngineLevelsUniforms u;
    // Fills one component's input range. For 0.2 to 0.7 the factor is 2, so 0.45 maps to 0.5; a
    // maximum below the minimum gives a negative factor and inverts. Equal ends would divide by
    // zero, hence the step.
    const auto range = [&u](std::size_t c, float lo, float hi) {
        u.inputMinimum[c] = lo;
        if (hi == lo) {
            u.inputStep[c] = 1.0f;
            u.inputInvDiff[c] = 0.0f;
        } else {
            u.inputInvDiff[c] = 1.0f / (hi - lo);
        }
    };
    if (components == 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            range(c, levels.inputMinimum[c], levels.inputMaximum[c]);
            u.outputMinimum[c] = levels.outputMinimum[c];
            u.outputDiff[c] = levels.outputMaximum[c] - levels.outputMinimum[c];
        }
        u.gamma = levels.gamma;
        return u;
    }
    // Emptiness is judged on the means: minima (0, 0.5, 1) with maxima (1, 0.5, 0) both average
    // 0.5 and give a step, though red's own range is not empty.
    range(0, mean(levels.inputMinimum), mean(levels.inputMaximum));
    u.outputMinimum[0] = mean(levels.outputMinimum);
    u.outputDiff[0] = mean(levels.outputMaximum) - mean(levels.outputMinimum);
    u.gamma[0] = mean(levels.gamma);
    return u;
}

uint32_t EngineRendererLevels::mergeBlockCode(uint32_t c0, uint32_t c1) const
{
    // An alpha treatment gives colour and an opaque alpha even where the content is zero or masked out.
    if (givenMode_ == LevelsAlpha::Extract || alpha.mode == LevelsAlpha::Matte)
        return (c0 == 3 || c1 == 3) ? 3u : 2u;
    // A zero mask makes the shader's mix return the content unchanged, so its class carries over.
    if (c1 == 0)
        return c0;
    // This holds for any mask class, since mixing zero with zero stays zero.
    if (zeroPreserving && c0 == 0)
        return 0;
    // A content class of 1 is not kept, as levels may move it: classes 1 and 1 give 2, while 2
    // under a varying mask gives 3.
    return (c0 == 3 || c1 == 3) ? 3u : 2u;
}

void EngineRendererLevels::render(const EngineTilePassDesc& job) const
{
    EngineTileReadCursor content(source, 0);
    // A missing mask has to count as one; read as zero, it would make mergeBlockCode pass the
    // content's class through as if levels had no effect.
    EngineTileReadCursor maskCursor(mask, EngineTileReadCursor::MissingIsOne);
    EngineTileReadCursor unused(nullptr, EngineTileReadCursor::Skip);
    boost::optional<EngineTileCursorSet> set;
    const auto fold
        = [this](const EngineRect& blockRect, uint32_t* flags, const std::array<EngineTileSourceInfo, 3>& in) {
              // Each row starts on a fresh word holding 16 two-bit classes: a width of 20 takes 2
              // words, and column 17 lands in word 1 at bit 2.
              const uint32_t wpr = uint32_t(blockRect.width() + 15) / 16;
              for (int32_t y = blockRect.y0; y < blockRect.y1; ++y)
                  for (int32_t x = blockRect.x0; x < blockRect.x1; ++x) {
                      const uint32_t f = mergeBlockCode(blockContentFlag(in[0], x, y), blockContentFlag(in[1], x, y));
                      const uint32_t lx = uint32_t(x - blockRect.x0);
                      // The OR can only set bits, so the words must be zero before the fold runs.
                      flags[uint32_t(y - blockRect.y0) * wpr + lx / 16] |= f << (2 * (lx % 16));
                  }
              return 0;
          };
    openTernaryPass(set, job, fold, content, maskCursor, unused);
    if (program) {
        OglUtils::OglProgram::Binder binder(*program);
        // Recomputed from the levels on each draw, whereas the gamma and zero flags date from
        // construction.
        const EngineLevelsUniforms u = uniforms();
        const bool scalar = components < 4;
        setValues(binder, "uinmin", u.inputMinimum, scalar);
        setValues(binder, "uininvdiff", u.inputInvDiff, scalar);
        setValues(binder, "uinstep", u.inputStep, scalar);
        setValues(binder, "uoutmin", u.outputMinimum, scalar);
        setValues(binder, "uoutdiff", u.outputDiff, scalar);
        // The uniform is declared only under HASGAMMA, which was defined from this same flag; the
        // matte colour below is paired with MATTEA likewise.
        if (hasGamma)
            setValues(binder, "ugamma", u.gamma, scalar);
        if (alpha.mode == LevelsAlpha::Matte)
            OglUtils::setVec4(binder.uniform("ucolbkg"), alpha.background.data());
        set->bindAndDraw(binder);
    }
    // Ends the set while the cursors it was opened with are still alive.
    set.reset();
}

} // namespace Qvx::PaintEngine
