/*
 * Recolours the parts of a tile where a source image comes close to one of a list of selected
 * colours. The constructor does the work that is the same for all tiles: it loads the source image
 * at the output's size, puts the colours into a one-row float texture, turns tolerance and
 * hardness into a ramp, and picks the program by a key. Each tile is then drawn by a pass whose
 * shader measures the source's distance to every listed colour, keeps the best match, scales it by
 * the mask if there is one, and lays the output colour over the existing content with straight
 * alpha.
 */
#include "paintengine/src/tiles/EngineRendererColorSelection.h"

#include "oglutils/src/OglProgramCache.h"
#include "paintengine/src/core/EngineProgramText.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/mirrors/EngineActionFilterColorSelection.h"
#include "paintengine/src/mirrors/EngineSourceFormat.h"
#include "paintengine/src/tiles/EngineBlockGridProgram.h"
#include "paintengine/src/tiles/EngineTernaryPass.h"
#include "paintengine/src/tiles/EngineTileCursorSet.h"

#include <boost/optional.hpp>
#include <limits>

namespace Qvx::PaintEngine {

using namespace OglUtils;

namespace {

// Colour and alpha are r and g with two components, rgb and a with four; one component has no alpha.
const char* const kColorSelectionMain = R"(uniform float uinustep;
uniform int uincount;
uniform vec3 uoutcolor;
uniform float udistmult;
uniform float udistoffset;
QVX_SAMPLER(uincolsmp)
#ifdef QVX_SL_SRC1PERFRAG
QVX_IN(vec2,vuvdst)
QVX_SAMPLER(uselsrcsmp)
uniform vec4 uuvdsttr;
vec4 qvxSLFetchSrc1() { return QVX_SAMPLELOD(uselsrcsmp, vuvdst * uuvdsttr.xy + uuvdsttr.zw, 0.0); }
#endif
void main()
{
    vec4 src = qvxSLFetchSrc1();
    vec4 dst = qvxSLFetchSrc0();
    float s = 0.0;
    for (int i = 0; i < uincount; ++i) {
        vec4 c = QVX_SAMPLELOD(uincolsmp, vec2((float(i) + 0.5) * uinustep, 0.5), 0.0);
#ifdef QVX_SL_SRCGRAYSCALE
        float d = abs(c.r - src.r);
#else
        float d = distance(c.rgb, src.rgb);
#endif
        d = clamp((d - udistoffset) * udistmult, 0.0, 1.0);
        s = max(s, 1.0 - d);
    }
#ifdef QVX_SL_SRC2
    s *= qvxSLFetchSrc2().r;
#endif
#if defined(QVX_SL_R)
    QVX_FRAGCOLOR = vec4(mix(dst.r, uoutcolor.r, s), 0.0, 0.0, 0.0);
#elif defined(QVX_SL_RG)
    float a = s + (1.0 - s) * dst.g;
    float c = a != 0.0 ? (dst.r * (1.0 - s) * dst.g + uoutcolor.r * s) / a : 0.0;
    QVX_FRAGCOLOR = vec4(c, a, 0.0, 0.0);
#else
    float a = s + (1.0 - s) * dst.a;
    vec3 c = a != 0.0 ? (dst.rgb * (1.0 - s) * dst.a + uoutcolor * s) / a : vec3(0.0);
    QVX_FRAGCOLOR = vec4(c, a);
#endif
}
)";

std::string joined(const std::vector<std::string>& pieces)
{
    std::string s;
    for (const std::string& p : pieces)
        s += p;
    return s;
}

// A three-component format counts as four, since the shader has only the R, RG and four-component
// outputs.
uint32_t outputComponentsOf(const EngineTiledSurface& surface)
{
    const uint32_t n = internalFormatInfo(surface.desc().internalFormat).count;
    return n == 1 || n == 2 ? n : 4u;
}

} // namespace

// Both stages are built from the same key, so that what the vertex stage passes on matches what
// the fragment stage declares; a new key field has to be considered in both.
std::vector<std::string> colorSelectionVertexPieces(const EngineColorSelectionKey& key)
{
    return tileVertexPieces(key.input0, key.source, key.mask, true);
}

std::vector<std::string> colorSelectionFragmentPieces(const EngineColorSelectionKey& key)
{
    using ProgramText::featureDefine;
    // The fetch functions come before the main text that calls them. With key.source set,
    // qvxSLFetchSrc1 is defined in the main text and samples the image at the output's UV.
    // SRCGRAYSCALE is also set when there is no source, which is harmless because the colour loop
    // then runs zero times.
    return { ProgramText::kVersionHeader, featureDefine("SRC0", key.input0), featureDefine("SRC1PERFRAG", key.source),
        featureDefine("SRC2", key.mask), featureDefine("RG", key.outputComponents == 2),
        featureDefine("R", key.outputComponents == 1), featureDefine("SRCGRAYSCALE", !key.rgbaSource),
        BlockGridText::fetchFragmentBody() + kColorSelectionMain };
}

// The shader's ramp is clamp((d - offset) * multiplier, 0, 1), and the selection is 1 minus it.
// Tolerance 0.4 with hardness 0.5 gives offset 0.2 and multiplier 5: colours up to 0.2 away are
// fully selected, 0.3 away by half, and from 0.4 on not at all. Outputs with one or two components
// get the mean of the colour in red.
EngineColorSelectionUniforms colorSelectionUniforms(
    const std::array<float, 3>& outputColor, float tolerance, float hardness, uint32_t outputComponents)
{
    EngineColorSelectionUniforms u;
    const float width = (1.0f - hardness) * tolerance;
    // No fall-off: every distance past the offset is beyond the tolerance.
    u.distanceMultiplier = width == 0.0f ? std::numeric_limits<float>::max() : 1.0f / width;
    u.distanceOffset = tolerance * hardness;
    if (outputComponents == 4)
        u.outputColor = outputColor;
    else
        u.outputColor = { (outputColor[0] + outputColor[1] + outputColor[2]) / 3.0f, 0.0f, 0.0f };
    return u;
}

// The width is rounded up to a multiple of 4, so 5 colours take 8 texels. The spare texels are
// zero and would match black, so the shader must loop over the colour count and not the width. A
// source without four components is compared by red alone, and its entries are therefore the mean
// of the three channels.
std::vector<float> colorSelectionTexels(const std::vector<std::array<float, 3>>& colors, bool rgba)
{
    const std::size_t w = (colors.size() + 3) / 4 * 4;
    const std::size_t stride = rgba ? 4 : 1;
    std::vector<float> texels(w * stride, 0.0f);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const std::array<float, 3>& c = colors[i];
        if (rgba) {
            texels[i * 4] = c[0];
            texels[i * 4 + 1] = c[1];
            texels[i * 4 + 2] = c[2];
        } else {
            texels[i] = (c[0] + c[1] + c[2]) / 3.0f;
        }
    }
    return texels;
}

// The order of the steps matters: the source decides key.rgbaSource, which fixes the layout of the
// colour texels, and key.outputComponents is needed for the uniforms and the program. If the
// action is of another type, or no source image can be had, no colours are loaded and the content
// is drawn through unselected.
EngineRendererColorSelection::EngineRendererColorSelection(
    const EngineTileRendererContext& context, const EngineActionFilterBase& action)
    : EngineTileRendererBinaryBase(context)
{
    // Every renderer queued before this one runs over all its tiles first.
    flags = 1;
    const auto* filter = dynamic_cast<const EngineActionFilterColorSelection*>(&action);
    const PaintData::DataActionFilterColorSelection* d = filter ? &filter->copy() : nullptr;

    // The source image at the UV of the output: bounded by the output's size, read linear and straight.
    if (const EngineBitmap* bitmap = filter ? filter->sourceBitmapMirror() : nullptr; bitmap && bitmap->available()) {
        EngineBitmapDesc desc;
        bitmap->fillBitmapDesc(desc);
        desc.width = 1 << context.widthLog2;
        desc.height = 1 << context.heightLog2;
        desc.format.layout = 0;
        desc.format.targetColorSpace = 1;
        desc.format.semantic = channelSemantic(context.node->channel());
        desc.format.targetAlphaType = 2;
        desc.format.mipmapped = 0;
        desc.format.normalize();
        // source_ points into the object held by sourceHold_, so the hold has to last as long as
        // the renderer uses the pointer.
        sourceHold_ = EngineBitmap::bitmapSurface(desc, EngineBitmap::loadContext(renderContext));
        if (sourceHold_)
            source_ = &sourceHold_->surface;
    }
    key.outputComponents = outputComponentsOf(output.surface());
    key.input0 = input0.surface != nullptr;
    key.mask = input2.surface != nullptr;
    key.source = source_ != nullptr;
    key.rgbaSource = source_ && internalFormatInfo(source_->desc().internalFormat).count == 4;

    if (d && source_ && d->selectedColors.size() > 0) {
        std::vector<std::array<float, 3>> colors;
        for (std::size_t i = 0; i < d->selectedColors.size(); ++i) {
            const PaintData::Float3& v = d->selectedColors[i].value;
            colors.push_back({ v.x(), v.y(), v.z() });
        }
        const std::vector<float> texels = colorSelectionTexels(colors, key.rgbaSource);
        OglTextureDesc desc;
        desc.width = uint32_t(texels.size() / (key.rgbaSource ? 4 : 1));
        desc.height = 1;
        desc.internalFormat = key.rgbaSource ? GL_RGBA32F : GL_R32F;
        colorTexture = UniqueTexture::create(desc, texels.data(), key.rgbaSource ? GL_RGBA : GL_RED);
        colorCount = uint32_t(colors.size());
        // The step is one texel of the rounded width, so (i + 0.5) * uinustep falls on the centre
        // of texel i.
        uinustep = 1.0f / float(desc.width);
    }
    if (d) {
        const PaintData::Float3& o = d->outputColor;
        values = colorSelectionUniforms({ o.x(), o.y(), o.z() }, d->tolerance, d->hardness, key.outputComponents);
    }
    program = renderContext->programs().program(
        joined(colorSelectionVertexPieces(key)), joined(colorSelectionFragmentPieces(key)));
}

EngineRendererColorSelection::~EngineRendererColorSelection() = default;

const EngineTiledSurface* EngineRendererColorSelection::sourceSurface() const
{
    return source_;
}

void EngineRendererColorSelection::renderTileImpl(EngineTilePosition tile)
{
    renderFilterTile(tile, false, [this](const EngineTilePassDesc& job) { draw(job); });
}

void EngineRendererColorSelection::draw(const EngineTilePassDesc& job)
{
    EngineTileReadCursor content(&input0, 0);
    // The second input is left empty because the source image is not read through a tile cursor;
    // the shader samples it by the output's UV.
    EngineTileReadCursor unused(nullptr, EngineTileReadCursor::Skip);
    EngineTileReadCursor mask(&input2, EngineTileReadCursor::MissingIsOne);
    boost::optional<EngineTileCursorSet> set;
    openTernaryPass(set, job, EngineTernaryFold {}, content, unused, mask);
    // The pass is already open at this point, so it is closed explicitly before leaving without a
    // draw.
    if (!program) {
        set.reset();
        return;
    }
    OglProgram::Binder binder(*program);
    setFloat(binder.uniform("uinustep"), uinustep);
    setVec3(binder.uniform("uoutcolor"), values.outputColor.data());
    setFloat(binder.uniform("udistmult"), values.distanceMultiplier);
    setFloat(binder.uniform("udistoffset"), values.distanceOffset);
    // A count of 0 leaves the selection at 0, and the blend then gives back the existing content.
    setInt(binder.uniform("uincount"), source_ ? int32_t(colorCount) : 0);
    boost::optional<OglProgram::TextureBinding> colors;
    if (colorTexture.id() != 0)
        colors.emplace(binder, "uincolsmp", colorTexture.id(), nearestBorderSampler(), nearestBorderSampler() + 5);
    // Declared outside the block below so that the binding lasts until the draw.
    boost::optional<OglProgram::TextureBinding> source;
    if (source_) {
        const EngineTileGrid& g = source_->grid();
        const EngineTileGrid& og = output.grid();
        const EngineTileRect& t = job.tileRect;
        // The source tile under the output tile: the only one, or the one at the same place in an equal grid.
        const bool single = g.columns == 1 && g.rows == 1;
        if (single || (g.columns == og.columns && g.rows == og.rows)) {
            const int32_t sc = single ? 0 : t.x;
            const int32_t sr = single ? 0 : t.y;
            if (const EngineSurface* s = source_->tileAt(sc, sr).get()) {
                const std::array<float, 4> p = destinationUvTransform(set->output());
                const float n = float(g.columns);
                const float m = float(g.rows);
                // Scales a UV over the whole image to tiles and subtracts the tile's index, which
                // gives a UV inside that tile. In a 4 x 4 grid, tile (1, 2) maps u = 0.375 to
                // 0.375 * 4 - 1 = 0.5 and v = 0.625 to 0.625 * 4 - 2 = 0.5. For a single tile it
                // leaves p as it is.
                const GLfloat tr[4] = { p[0] * n, p[1] * m, p[2] * n - float(sc), p[3] * m - float(sr) };
                setVec4(binder.uniform("uuvdsttr"), tr);
                // The image was requested at the output's size, so nearest sampling suffices and
                // no neighbouring colours are blended into the comparison; clamping stops a read
                // at the tile's border from wrapping round.
                const OglSamplerParam params[] = {
                    { GL_TEXTURE_MIN_FILTER, GL_NEAREST },
                    { GL_TEXTURE_MAG_FILTER, GL_NEAREST },
                    { GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE },
                    { GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE },
                };
                source.emplace(binder, "uselsrcsmp", s->texture().name(), std::begin(params), std::end(params));
            }
        }
    }
    set->bindAndDraw(binder);
    // Closes the pass while the program and its textures are still bound. Left to scope exit it
    // would close after them, because set is declared first.
    set.reset();
}

} // namespace Qvx::PaintEngine
