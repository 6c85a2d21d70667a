/*
 * Blends a source over a destination under an optional mask, tile by tile. One table gives each
 * mode its GLSL text and a second one the features that text needs; blendFragmentPieces joins them
 * into a program for one output format. The node decides from mode, opacity and mask which inputs
 * matter, and its renderer turns the same settings into a program key. For each tile the renderer
 * first looks for a way to avoid drawing, by keeping, sharing or emptying the tile, and otherwise
 * runs a pass with flags that describe the blocks of the tile.
 */
#include "paintengine/src/tiles/EngineDagNodeBlend.h"

#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/tiles/EngineBlockGridProgram.h"
#include "paintengine/src/tiles/EngineTileShaderLibrary.h"

#include <algorithm>
#include <array>
#include <boost/container/small_vector.hpp>
#include <memory>

namespace Qvx::PaintEngine {

// Whole statements assign res; every other entry is an expression of sc and dc, the per-component ones
// followed by the definitions of their functions.
const std::array<const char*, 32> kBlendEquations = {
    "res = mix(dst,src,opa);",
    "res = mix(dst,src,opa);",
    "sc",
    "min(sc,dc)",
    "sc*dc",
    "QVX_SL_EACHCOLOR(qvxBMColorBurn) \n"
    "float qvxBMColorBurn(float s, float d) { return s == 0.0 ? 0.0 : max(1.0 - (1.0 - d) / s, 0.0); }",
    "sc+dc-QVX_CST(1.0)",
    "max(sc,dc)",
    "QVX_CST(1.0)-(QVX_CST(1.0)-sc)*(QVX_CST(1.0)-dc)",
    "QVX_SL_EACHCOLOR(qvxBMColorDodge) \n"
    "float qvxBMColorDodge(float s, float d) { return s == 1.0 ? 1.0 : min(d / (1.0 - s), 1.0); }",
    "sc+dc",
    "QVX_SL_EACHCOLOR(qvxBMOverlay) \n"
    "float qvxBMOverlay(float s, float d) { return d < 0.5 ? 2.0 * d * s : 1.0 - 2.0 * (1.0 - d) * (1.0 - s); }",
    "QVX_SL_EACHCOLOR(qvxBMSoftLight) \n"
    "float qvxBMSoftLight(float s, float d) { return s < 0.5 ? 2.0 * d * s + d * d * (1.0 - 2.0 * s) : sqrt(d) * "
    "(2.0 * s - 1.0) + 2.0 * d * (1.0 - s); }",
    "QVX_SL_EACHCOLOR(qvxBMHardLight) \n"
    "float qvxBMHardLight(float s, float d) { return s < 0.5 ? 2.0 * d * s : 1.0 - 2.0 * (1.0 - d) * (1.0 - s); }",
    "QVX_SL_EACHCOLOR(qvxBMVividLight) \n"
    "float qvxBMColorDodge(float s, float d) { return s == 1.0 ? 1.0 : min(d / (1.0 - s), 1.0); }\n"
    "float qvxBMColorBurn(float s, float d) { return s == 0.0 ? 0.0 : max(1.0 - (1.0 - d) / s, 0.0); }\n"
    "float qvxBMVividLight(float s, float d) { return s < 0.5 ? qvxBMColorBurn(2.0 * s, d) : qvxBMColorDodge(2.0 "
    "* s - 1.0, d); }",
    "QVX_SL_EACHCOLOR(qvxBMLinearLight) \n"
    "float qvxBMLinearLight(float s, float d) { return s < 0.5 ? max(d + 2.0 * s - 1.0, 0.0) : min(d + 2.0 * (s - "
    "0.5), 1.0); }",
    "QVX_SL_EACHCOLOR(qvxBMPinLight) \n"
    "float qvxBMPinLight(float s, float d) { return s < 0.5 ? min(d, 2.0 * s) : max(d, 2.0 * (s - 0.5)); }",
    "abs(dc-sc)",
    "QVX_CST(0.5)-QVX_CST(2.0)*(sc-QVX_CST(0.5))*(dc-QVX_CST(0.5))",
    "qvxSLHsvToRgb(vec3(qvxSLRgbToHsv(sc).x,qvxSLRgbToHsv(dc).yz))",
    "qvxSLHsvToRgb(vec3(qvxSLRgbToHsv(sc).y,qvxSLRgbToHsv(dc).xz).yxz)",
    "qvxSLHsvToRgb(vec3(qvxSLRgbToHsv(sc).xy,qvxSLRgbToHsv(dc).z))",
    "qvxSLHsvToRgb(vec3(qvxSLRgbToHsv(dc).xy,qvxSLRgbToHsv(sc).z))",
    "QVX_SL_EACHCOLOR(qvxBMDivide) \n"
    "float qvxBMDivide(float s, float d) { return s != 0.0 ? min(d / s, 1.0) : 1.0; }",
    "QVX_SL_EACHCOLOR(qvxBMInvDivide) \n"
    "float qvxBMInvDivide(float s, float d) { return d != 0.0 ? min(s / d, 1.0) : 1.0; }",
    "res = mix(dst,src,opa);",
    "res = QVX_SL_NORMALBLEND(qvxSLNormalBlendCombine,dst,src,opa);",
    "res = QVX_SL_NORMALBLEND(qvxSLNormalBlendOriented,dst,src,opa);",
    // A macro, so that grey channels, whose normal blend ignores the function, need no library.
    "res = QVX_SL_NORMALBLEND(qvxNMInvOriented,dst,src,opa); \n"
    "#define qvxNMInvOriented(d,s) qvxSLNormalBlendOriented(s,d)",
    "dc-sc",
    "sc-dc",
    "QVX_CST(2.0)*sc+dc-QVX_CST(1.0)",
};

// Value 1 marks a mode whose text assigns res itself and so skips the alpha compositing, 2 one
// that needs the HSV functions, 4 one that needs the normal blend. Entry i belongs to entry i of
// kBlendEquations, so both arrays must change together. The normal modes at 26 to 28 hold 5, that
// is 1 and 4.
const std::array<uint8_t, 32> kBlendFeatures
    = { 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 0, 0, 1, 5, 5, 5, 0, 0, 0 };

namespace {

// Input 0 is the destination and input 1 the source. With srca and dsta both 0.5, resa is 0.75,
// and the blended colour, the destination and the source each weigh 0.25, a third after the
// division. Multiplying sc 0.5 by dc 1.0 then gives (0.125 + 0.25 + 0.125) / 0.75, about 0.667. At
// resa = 0 the result stays zero, which avoids a division by zero. A one-component output has no
// alpha to composite and mixes by srca alone.
const char* const kBlendBody = R"(#if defined(QVX_SL_R) || defined(QVX_SL_RG)
#define QVX_SL_GRAYSCALE 1
#endif
#ifdef QVX_SL_GRAYSCALE
#define QVX_CST(x) (x)
#define QVX_COLOR(v) (v).r
#define QVX_ALPHA(v) (v).g
#define QVX_COLORTYPE float
#define QVX_SL_EACHCOLOR(f) f(sc,dc)
#else
#define QVX_CST(x) vec3(x)
#define QVX_COLOR(v) (v).rgb
#define QVX_ALPHA(v) (v).a
#define QVX_COLORTYPE vec3
#define QVX_SL_EACHCOLOR(f) vec3(f(sc.r,dc.r),f(sc.g,dc.g),f(sc.b,dc.b))
#endif
#ifdef QVX_SL_SATURATEBLEND
#define QVX_POST(x) clamp((x),QVX_CST(0.0),QVX_CST(1.0))
#else
#define QVX_POST(x) (x)
#endif
uniform float uopacity;
#ifdef QVX_SL_MASKRG
uniform float umskmatte;
#endif
void main()
{
    vec4 src = qvxSLFetchSrc1();
    vec4 dst = qvxSLFetchSrc0();
    float opa = uopacity;
#ifdef QVX_SL_SRC2
    vec4 msk = qvxSLFetchSrc2();
#ifdef QVX_SL_MASKRG
    opa *= mix(umskmatte, msk.r, msk.g);
#else
    opa *= msk.r;
#endif
#endif
#ifdef QVX_SL_SRCALPHA1
    QVX_ALPHA(src) = 1.0;
#endif
    vec4 res = vec4(0.0);
#ifdef QVX_SL_NOALPHABLEND
    QVX_BLENDEQ
#else
    QVX_COLORTYPE sc = QVX_COLOR(src);
    QVX_COLORTYPE dc = QVX_COLOR(dst);
    float srca = QVX_ALPHA(src) * opa;
#ifdef QVX_SL_R
    res.r = mix(dst.r, QVX_POST(QVX_BLENDEQ), srca);
#else
    float dsta = QVX_ALPHA(dst);
    float resa = srca + (1.0 - srca) * dsta;
    if (resa != 0.0) {
        QVX_COLORTYPE c = (QVX_POST(QVX_BLENDEQ) * srca * dsta + dc * (resa - srca) + sc * (resa - dsta)) / resa;
#ifdef QVX_SL_GRAYSCALE
        res = vec4(c, resa, 0.0, 0.0);
#else
        res = vec4(c, resa);
#endif
    }
#endif
#endif
    QVX_FRAGCOLOR = res;
}
)";

} // namespace

std::vector<std::string> blendFragmentPieces(const EngineBlendProgramKey& key)
{
    // Modes past the tables fall on the last entry, so 40 is treated as 31 and the lookups stay in
    // range.
    const uint32_t mode = key.mode > 31 ? 31 : key.mode;
    const uint8_t f = kBlendFeatures[mode];
    const uint32_t c = key.components;
    std::vector<std::string> pieces;
    // GLSL wants the version line ahead of everything but blanks and comments, so this piece stays
    // first.
    pieces.emplace_back("#version 330\n#define QVX_SL_330 1 \n");
    pieces.emplace_back(
        (f & 2) ? (c == 4 ? TileShaderText::hsvFunctions() : TileShaderText::hsvGreyFunctions()) : std::string());
    pieces.emplace_back((f & 4)
            ? (c == 4 ? TileShaderText::normalLibrary()
                      : std::string("#define QVX_SL_NORMALBLEND(func,dst,src,opa) mix(dst,src,opa) \n"))
            : std::string());
    pieces.emplace_back(c == 2 ? "#define QVX_SL_RG \n" : "");
    pieces.emplace_back(c == 1 ? "#define QVX_SL_R \n" : "");
    pieces.emplace_back((f & 1) ? "#define QVX_SL_NOALPHABLEND \n" : "");
    pieces.emplace_back(key.sourceWithoutAlpha ? "#define QVX_SL_SRCALPHA1 \n" : "");
    pieces.emplace_back(key.inputDefines ? key.inputDefines : "");
    pieces.emplace_back(key.maskIsRG ? "#define QVX_SL_MASKRG \n" : "");
    // Float targets keep blended colours outside 0 to 1. For other targets mode 10, a plain sum,
    // has 0.7 + 0.6 = 1.3 clamped to 1 before it is composited.
    const bool floatTarget = key.componentType == GL_FLOAT || key.componentType == GL_HALF_FLOAT;
    pieces.emplace_back(floatTarget ? "" : "#define QVX_SL_SATURATEBLEND \n");
    // The macro ends at the first line break in the equation text. What follows there, such as the
    // functions of a per-component mode, becomes ordinary code at global scope, which is why those
    // texts begin with the expression.
    pieces.emplace_back(std::string("#define QVX_BLENDEQ ") + kBlendEquations[mode] + "\n");
    pieces.emplace_back(BlockGridText::fetchFragmentBody() + kBlendBody);
    return pieces;
}

// Predicts a block's state from the states of destination d, source s and mask m; a zero source or
// mask leaves the destination's. A mask state of 3 keeps d only if d and s agree, so d = 1, s = 2,
// m = 3 gives 3. Other masks give 3 if d or s is 3 and 2 otherwise, so d = 1, s = 2, m = 1 gives
// 2.
uint32_t blendCellState(uint32_t d, uint32_t s, uint32_t m)
{
    if (s == 0 || m == 0)
        return d;
    if (m == 3)
        return d == s ? d : 3;
    return (d == 3 || s == 3) ? 3 : 2;
}

// Does the same prediction for a given mode, whose feature bits decide when an empty source or
// mask really leaves the destination as it was.
uint32_t blendCellStateForMode(uint32_t mode, bool sourceWithoutAlpha, uint32_t d, uint32_t s, uint32_t m)
{
    mode = mode > 31 ? 31 : mode;
    if (mode == BlendDisable)
        return d;
    const uint8_t f = kBlendFeatures[mode];
    // The normal modes are excepted and go on to the last line even with m = 0.
    if (m == 0 && (f & 4) == 0)
        return d;
    // An empty source changes nothing where the compositing uses its alpha, as srca is then 0. A
    // mode that assigns res still mixes towards the zero source, and a source without alpha counts
    // as opaque, so neither may keep d. With d = 1, s = 0, m = 1, mode 4 gives 1 and mode 26 gives
    // 2.
    if (s == 0 && (f & 1) == 0 && !sourceWithoutAlpha)
        return d;
    return (d == 3 || s == 3 || m == 3) ? 3 : 2;
}

EngineDagNodeBlend::EngineDagNodeBlend(EngineCompositingBase* owner, uint32_t channel, const EngineBlending& blending)
    : EngineDagNodeBase(owner, channel)
    , blending_(blending)
{
}

bool EngineDagNodeBlend::input2Linked() const
{
    // Through bridges: a mask bridge that leads to no node (an action without a selection) is no mask.
    const EngineDagNodeInput* in = existingInput(2);
    return in && upstreamNode(*in) != nullptr;
}

// Tells whether an input can affect the result. The destination drops out if a replace or passthru
// blend covers it wholly, with opacity 1 and no linked mask; at opacity 0.5 it still counts.
// Source and mask drop out if the mode is disabled or the opacity is 0.
bool EngineDagNodeBlend::usesInput(uint32_t index) const
{
    const uint32_t mode = blending_.mode;
    if (index == 0)
        return !((mode == BlendReplace || mode == BlendPassthru) && blending_.opacity == 1.0f && !input2Linked());
    if (index == 1 || index == 2)
        return !(mode == BlendDisable || blending_.opacity == 0.0f);
    return true;
}

// The tests run from special to general, so their order matters: an unused input decides before
// the mode is looked at. The results build on 24: 25 adds bit 0, 56 adds bit 5, and 58 adds bits 5
// and 1.
uint32_t EngineDagNodeBlend::jobTraits() const
{
    if (!usesInput(1) || !usesInput(0))
        return 25;
    if (blending_.mode != BlendNormal)
        return 24;
    if (blending_.opacity == 1.0f && !input2Linked())
        return 58;
    return 56;
}

void EngineDagNodeBlend::createTileRenderer(EngineNodeRenderContext& context)
{
    auto renderer = std::make_unique<TileRenderer>(tileRendererContext(context, *this), *this);
    if (context.queue)
        context.queue->addOwned(std::move(renderer));
}

EngineDagNodeBlend::TileRendererBase::TileRendererBase(
    const EngineTileRendererContext& context, const EngineDagNodeBlend& node)
    : EngineTileRendererTernaryBase(context)
    , input2Linked_(node.input2Linked())
{
    const EngineBlending& b = node.blending();
    mode = b.mode < 31 ? b.mode : 31;
    // A two-component mask holds a value and its coverage, and the matte stands in where coverage
    // is missing. Value 0.2 at coverage 0.5 with matte 1 scales the opacity by 0.6.
    if (input2.surface && OglUtils::internalFormatInfo(input2.surface->desc().internalFormat).count == 2) {
        maskIsRG = true;
        maskMatte = node.maskMatte();
    }
    if (!input2.surface && node.maskMatte() == 0.0f && input2Linked_)
        mode = BlendDisable; // a linked mask without content is black everywhere
    const OglUtils::OglFormatInfo out = OglUtils::internalFormatInfo(output.surface().desc().internalFormat);
    EngineBlendProgramKey key;
    key.mode = mode;
    key.components = out.count;
    key.componentType = out.type;
    // An odd count, one or three components, means the source has no alpha; the shader then sets
    // it to 1.
    key.sourceWithoutAlpha
        = input1.surface && OglUtils::internalFormatInfo(input1.surface->desc().internalFormat).count % 2 == 1;
    sourceWithoutAlpha_ = key.sourceWithoutAlpha;
    key.inputDefines = inputDefines();
    key.maskIsRG = maskIsRG;
    // Built once the mode is settled, since a linked mask without content may just have changed
    // it.
    program = buildTileProgram(blendFragmentPieces(key), false);
    // Zero also keeps a disabled blend from sharing the source tile in renderTileImpl, which asks
    // for opacity 1.
    opacity = mode == BlendDisable ? 0.0f : b.opacity;
}

// Works out where the inputs have content, then tries to leave, share or empty the tile before it
// draws. Each way out ends the tile exactly once, and those that draw nothing must release the
// readers themselves, as no pass has taken them over.
void EngineDagNodeBlend::TileRendererBase::renderTileImpl(EngineTilePosition tile)
{
    EngineTileOutputWriter::Tile t = output.beginTile(tile);
    const EngineTileRect tr = output.tileRect(tile);
    const EngineRect all = outputTileRect();
    const EngineRect update = output.incremental ? t.update : all;
    const auto releaseReaders = [&] {
        input0.consumeTile(tile.column, tile.row);
        input1.consumeTile(tile.column, tile.row);
        input2.consumeTile(tile.column, tile.row);
    };
    const auto finish = [&](const EngineRect& changed) {
        output.reportChanged(t, changed.intersected(update));
        output.endTile(t);
    };
    // Nothing is due for update. A tile that has no surface yet is still computed, unless
    // clipToUpdate would cut all of it away; in that case it gets an empty surface, so that the
    // slot does not stay null.
    if (output.incremental && update.isEmpty() && (*t.slot || output.clipToUpdate)) {
        releaseReaders();
        if (!*t.slot)
            *t.slot = newOutputSurface();
        output.endTile(t);
        return;
    }

    const EngineRect d = input0.tileBounds(tr);
    EngineRect s = input1Bounds(tile);
    // The source counts only where the mask has content. A source over x 20 to 60 and a mask over
    // 0 to 40 leave 20 to 40; with a destination over 0 to 10 the union r then spans 0 to 40.
    if (input2.surface)
        s = s.intersected(input2.tileBounds(tr));
    EngineRect r = d;
    r.unite(s);

    // A tile whose result is an input tile is shared, not drawn.
    const int32_t outMode = output.surface().mode();
    const EngineSurfaceRef* share = nullptr;
    if (s.isEmpty() && input0.surface && input0.surface->mode() == outMode) {
        share = &input0.surface->tileAt(tile.column, tile.row);
    } else if (!input2.surface && d.isEmpty() && input1.surface && opacity == 1.0f
        && input1.surface->desc().internalFormat == output.surface().desc().internalFormat
        && input1.surface->mode() == outMode) {
        // Over an empty destination dsta is 0, so for an output with alpha resa equals srca and
        // the compositing gives sc back. Opacity 1 and the lack of a mask keep srca at the
        // source's own alpha.
        share = &input1.surface->tileAt(tile.column, tile.row);
    }
    if (share) {
        // If the slot already holds the shared surface, comparing pointers cannot tell what
        // changed inside it, so the whole update area is reported.
        EngineRect changed = update;
        if (t.slot->get() != share->get() || !*share) {
            changed = r;
            // The former surface's area is added so that places whose content has gone are
            // reported too.
            if (t.surface)
                changed.unite(t.surface->bounds());
            *t.slot = *share ? *share : newOutputSurface();
        }
        // share points into an input surface, so the slot takes its copy before the inputs are
        // told that the tile is consumed.
        releaseReaders();
        touchSurfaceRef(*t.slot);
        finish(changed);
        return;
    }

    if (!r.isEmpty() && *t.slot) {
        // The slot may hold an input's tile, taken over by the sharing above in an earlier run;
        // drawing into it directly would change that input as well.
        output.makePrivate(t);
        // Old content outside the new bounds has to be overwritten: with old bounds over x 0 to 50
        // and new content over 0 to 30, the draw covers 0 to 50 and so clears 30 to 50.
        r.unite(t.slot->get()->bounds());
        if (output.clipToUpdate)
            r = r.intersected(update);
    } else if (r.isEmpty() && *t.slot && !t.slot->get()->isEmpty()) {
        // Nothing has content here any more: an empty surface reads as the transparent black a redraw
        // would write, and other holders of the old surface keep it.
        const EngineRect old = t.slot->get()->bounds();
        *t.slot = newOutputSurface();
        releaseReaders();
        finish(old);
        return;
    }
    // Reached with a null slot, with an empty surface in it, or with r cut to nothing by
    // clipToUpdate. The null slot alone needs a new surface; the others keep what they hold.
    if (r.isEmpty()) {
        if (!*t.slot)
            *t.slot = newOutputSurface();
        releaseReaders();
        finish(r);
        return;
    }
    {
        const bool noAlpha = sourceWithoutAlpha_;
        const uint32_t m = mode;
        EngineTernaryPass pass(readers());
        // The blend reads nothing but its inputs' values: blocks reading the same texels share one.
        beginTernaryPass(pass, { &output.surface(), tr, r, EngineTilePassDesc::ShareSingleValues }, *program,
            [noAlpha, m](const EngineRect& blockRect, uint32_t* flags, const std::array<EngineTileSourceInfo, 3>& in) {
                const int32_t width = blockRect.width();
                if (width <= 0)
                    return 0;
                // Each block takes two bits, so a 32-bit word holds 16 of them and a row is
                // rounded up to whole words: 40 blocks need 3.
                const uint32_t wpr = uint32_t(width + 15) / 16;
                // The cell state of every (d, s, m) flag triple, then a row of each input's flags at a time.
                std::array<uint8_t, 64> states;
                // The index is d, s and m in two bits each: 27 is binary 01 10 11, so d = 1, s =
                // 2, m = 3. Computing the 64 answers once spares the mode tests for each block.
                // The lookup below stays inside the table only while flags lie in 0 to 3.
                for (uint32_t i = 0; i < 64; ++i)
                    states[i] = uint8_t(blendCellStateForMode(m, noAlpha, i >> 4, (i >> 2) & 3u, i & 3u));
                // Rows of up to 128 blocks fit in the vector's inline storage; wider ones go to
                // the heap.
                boost::container::small_vector<uint8_t, 3 * 128> rows(3 * std::size_t(width));
                // Inside this callback d and s are rows of flags, not the content rectangles of
                // the same names outside.
                uint8_t* const d = rows.data();
                uint8_t* const s = d + width;
                uint8_t* const k = s + width;
                for (int32_t y = blockRect.y0; y < blockRect.y1; ++y) {
                    blockContentFlagsOfRow(in[0], y, blockRect.x0, blockRect.x1, d);
                    blockContentFlagsOfRow(in[1], y, blockRect.x0, blockRect.x1, s);
                    blockContentFlagsOfRow(in[2], y, blockRect.x0, blockRect.x1, k);
                    // Rows are counted from the top of blockRect, so its first row starts at word
                    // 0 whatever y0 is.
                    uint32_t* words = flags + uint32_t(y - blockRect.y0) * wpr;
                    for (int32_t x0 = 0; x0 < width; x0 += 16) {
                        uint32_t word = 0;
                        // The first block of a word lands in the lowest bits; the sixth, at x - x0
                        // = 5, in bits 10 and 11. The min stops a last group that is not full.
                        for (int32_t x = x0; x < std::min(x0 + 16, width); ++x)
                            word |= uint32_t(states[(d[x] << 4) | (s[x] << 2) | k[x]]) << (2 * (x - x0));
                        // The word is merged into what the buffer holds, not written over it, so
                        // bits already set there survive.
                        words[x0 / 16] |= word;
                    }
                }
                return 0;
            });
        // At the closing brace draw is destroyed before pass, and both are gone before finish
        // reports the tile. The uniforms therefore have to be set inside this block, while the
        // pass's binder exists.
        EngineFinishTileDraw draw(pass);
        setFloat(pass.binder->uniform("uopacity"), opacity);
        if (maskIsRG)
            setFloat(pass.binder->uniform("umskmatte"), maskMatte);
    }
    // Where an earlier surface was redrawn, r also takes in its old bounds, so cleared pixels are
    // reported along with new ones.
    finish(r);
}

} // namespace Qvx::PaintEngine
