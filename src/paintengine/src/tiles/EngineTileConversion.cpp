/*
 * Converts a surface's colour space, alpha type, component count and orientation tile by tile, and
 * can pad texels with the help of a pad map. A setup method settles parameters and formats,
 * buildProgram turns them into shader defines and chooses between sharing, copying and drawing,
 * and renderRect carries that choice out for one tile. The order is setup, output, buildProgram,
 * render, because the program depends on the output's format and layout mode. When a
 * single-surface output is padded, one pass can draw everything first and the full shader then
 * redraws just the blocks that need it.
 */
#include "paintengine/src/tiles/EngineTileConversion.h"

#include "log/src/LogManager.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglProgramCache.h"
#include "oglutils/src/OglSampler.h"
#include "oglutils/src/OglStates.h"
#include "paintengine/src/core/EngineLogChannels.h"
#include "paintengine/src/core/EngineProgramText.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePin.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineTileMap.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/mirrors/EngineMeshCache.h"
#include "paintengine/src/mirrors/EngineMeshMaps.h"
#include "paintengine/src/mirrors/EnginePadMaps.h"
#include "paintengine/src/tiles/EngineBlockGridProgram.h"
#include "paintengine/src/tiles/EngineConversionText.h"
#include "paintengine/src/tiles/EngineTileCursorSet.h"
#include "paintengine/src/tiles/EngineTileReadCursor.h"

namespace Qvx::PaintEngine {

using namespace OglUtils;
namespace CS = ConversionColorSpace;
namespace AL = ConversionAlpha;

namespace {

constexpr uint8_t kExtractFlags = ExtractRed | ExtractGreen | ExtractBlue | ExtractAlpha;
constexpr uint8_t kPadFlags = PadNearestTexel | PadExtrapolate;

const OglSamplerParam kNearestEdge[4] = {
    { GL_TEXTURE_MIN_FILTER, GL_NEAREST, {} },
    { GL_TEXTURE_MAG_FILTER, GL_NEAREST, {} },
    { GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE, {} },
    { GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE, {} },
};

bool isNormalSpace(int32_t cs)
{
    return cs == CS::NormalRight || cs == CS::NormalLeft;
}

OglFormatInfo formatOf(const EngineTiledSurface* s)
{
    return s ? internalFormatInfo(s->desc().internalFormat) : OglFormatInfo {};
}

std::string define(const char* name, bool on)
{
    return ProgramText::featureDefine(name, on);
}

// Binds a caller-bound source for the per-fragment fetch at coordinates normalised over the whole image; a
// cursor without content samples the black texture.
void bindPerFragmentSource(const OglProgram::Binder& binder, uint32_t source, EngineTileReadCursor& cursor,
    EngineRenderContext& context, float imageWidth, float imageHeight)
{
    // Per-fragment positions lie inside the texture read: edge clamping costs less than a border.
    const OglSamplerParam* nearest = kNearestEdge;
    // renderRect may draw twice with the same cursor, so bindings made for the previous program
    // are dropped before new ones are made.
    cursor.samplerBinding.reset();
    cursor.layoutBinding.reset();
    EngineSurface* tile = cursor.tile();
    if (!tile || tile->isEmpty() || !tile->hasTexture()) {
        cursor.samplerBinding.emplace(
            binder, kSourceSamplerNames[source], context.blackTexture(), nearest, nearest + 4);
        // Zero scale and an offset of 0.5 send any position to the middle of the black texture.
        const GLfloat zero[4] = { 0.f, 0.f, 0.5f, 0.5f };
        setVec4(sourceUniform(binder, kSourcePosTransformNames, source), zero);
        return;
    }
    cursor.samplerBinding.emplace(binder, kSourceSamplerNames[source], tile->texture().name(), nearest, nearest + 4);
    const EngineRect b = tile->bounds();
    EngineVec2i origin {};
    if (cursor.isGrid())
        origin = cursor.tileRect().pixelOrigin();
    const float w = float(b.width());
    const float h = float(b.height());
    // Scale in the first two values, offset in the last two, from image to tile coordinates. For
    // an image 1024 wide and a tile 256 wide at pixel origin 512, with bounds starting at 0, they
    // are 4 and -2: image position 0.5 maps to 0 and 0.75 to 1.
    const GLfloat t[4] = { imageWidth / w, imageHeight / h, -float(origin.x + b.x0) / w, -float(origin.y + b.y0) / h };
    setVec4(sourceUniform(binder, kSourcePosTransformNames, source), t);
}

// Side of the square blocks the padded program redraws after the island pass.
constexpr int32_t kPadBlock = 4;
// Past these, one padded pass over everything costs less than the island pass and the redrawn blocks.
constexpr size_t kMaxPadRects = 1024;
constexpr int64_t kMaxPadAreaPercent = 50;

// Marks, per kPadBlock block of the index map, whether one of its texels is an edge texel (first word's top
// bit) or an outside texel (neither word's): the texels whose padding reads other texels.
const char* const kPadBlockFragment = R"(
uniform usampler2D uindexsmp;
uniform ivec2 usize;
out uvec4 ocolor0;
void main()
{
    ivec2 b = ivec2(gl_FragCoord.xy) * BLOCK;
    uint pads = 0u;
    for (int j = 0; j < BLOCK; ++j)
        for (int i = 0; i < BLOCK; ++i) {
            uvec2 a = texelFetch(uindexsmp, min(b + ivec2(i, j), usize - 1), 0).xy;
            pads |= ((a.x & 0x8000u) != 0u || (a.y & 0x8000u) == 0u) ? 1u : 0u;
        }
    ocolor0 = uvec4(pads, 0u, 0u, 0u);
}
)";

// The rectangles of kPadBlock blocks (output texels) holding texels to pad, found on the GPU and read back as
// one byte per block: runs of such blocks in a block row, merged down while the rows below have the same run.
// Empty when the index map cannot be read, when the rectangles would be too many or cover too much: the caller
// then pads in one pass.
std::vector<EngineRect> padBlockRects(EngineRenderContext& rc, const EngineSurface& index, bool& usable)
{
    // Tells two empty results apart: usable without rectangles means nothing needs padding, not
    // usable means the caller must pad in one pass.
    usable = false;
    std::vector<EngineRect> rects;
    if (!index.hasTexture())
        return rects;
    const OglTexture& t = index.texture().texture();
    const int32_t w = int32_t(t.desc.width);
    const int32_t h = int32_t(t.desc.height);
    if (t.desc.internalFormat != GL_RG16UI || w <= 0 || h <= 0)
        return rects;
    // Rounded up so that a partial block at the edge counts: 10 texels give (10 + 3) / 4 = 3
    // blocks, the last one two texels wide.
    const int32_t bw = (w + kPadBlock - 1) / kPadBlock;
    const int32_t bh = (h + kPadBlock - 1) / kPadBlock;
    std::vector<uint8_t> marked(size_t(bw) * size_t(bh), 0);
    {
        static const std::string fragment = std::string(ProgramText::kVersionHeader) + "#define BLOCK "
            + std::to_string(kPadBlock) + "\n" + kPadBlockFragment;
        OglProgram* p = rc.programs().program(ProgramText::fullScreenVertexSource(), fragment);
        if (!p)
            return rects;
        OglTextureDesc md;
        md.width = uint32_t(bw);
        md.height = uint32_t(bh);
        md.internalFormat = GL_R8UI;
        const OglTexture mask = rc.acquireTexture(md);
        {
            OglProgram::Binder binder(*p);
            const OglSamplerParam* nearest = nearestBorderSampler();
            OglProgram::TextureBinding indexBinding(binder, "uindexsmp", t.id, nearest, nearest + 5);
            const GLint size[2] = { w, h };
            setIVec2(binder.uniform("usize"), size);
            OglStates states;
            rc.drawFullScreen(mask, states);
        }
        glUseProgram(0);
        // Rows in `marked` are exactly bw bytes long. With the default alignment of 4, a row of 3
        // blocks would be written as 4 bytes, shifting the rows and running past the vector.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, mask.id);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RED_INTEGER, GL_UNSIGNED_BYTE, marked.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        rc.releaseTexture(mask);
    }
    std::vector<EngineRect> open; // rectangles the present block row may extend, ordered by x
    int64_t area = 0;
    // Turns a block rectangle into texels and cuts it at the map's edge: with w = 10, blocks [2,
    // 3) become texels [8, 10).
    const auto close = [&](const EngineRect& r) {
        const EngineRect px = EngineRect::make(
            r.x0 * kPadBlock, r.y0 * kPadBlock, std::min(r.x1 * kPadBlock, w), std::min(r.y1 * kPadBlock, h));
        area += int64_t(px.width()) * px.height();
        rects.push_back(px);
    };
    for (int32_t by = 0; by < bh; ++by) {
        std::vector<EngineRect> next;
        size_t o = 0;
        const uint8_t* blocks = &marked[size_t(by) * size_t(bw)];
        for (int32_t bx = 0; bx < bw;) {
            if (!blocks[bx]) {
                ++bx;
                continue;
            }
            const int32_t x0 = bx;
            while (bx < bw && blocks[bx])
                ++bx;
            while (o < open.size() && open[o].x0 < x0)
                close(open[o++]);
            // A run extends a rectangle only if both ends match. If rows 0 and 1 both hold [1, 3),
            // they merge into one rectangle two blocks high; [1, 4) in row 2 starts a new one, and
            // the old one is closed by a later run or at the end of the row.
            if (o < open.size() && open[o].x0 == x0 && open[o].x1 == bx) {
                EngineRect r = open[o++];
                r.y1 = by + 1;
                next.push_back(r);
            } else {
                next.push_back(EngineRect::make(x0, by, bx, by + 1));
            }
        }
        while (o < open.size())
            close(open[o++]);
        open.swap(next);
        // Open rectangles count too, as they all end up in the list. Stopping here saves scanning
        // a map that is already over the limit; `usable` is still false.
        if (rects.size() + open.size() > kMaxPadRects)
            return {};
    }
    for (const EngineRect& r : open)
        close(r);
    // A 100 x 100 map is given up once its rectangles cover more than 5000 texels. The products
    // are 64-bit so that large maps do not overflow.
    if (rects.size() > kMaxPadRects || area * 100 > int64_t(w) * h * kMaxPadAreaPercent)
        return {};
    usable = true;
    return rects;
}

} // namespace

EngineTileConversion::EngineTileConversion() = default;
EngineTileConversion::~EngineTileConversion() = default;

// Shared first half of both setups: it reads the input format and corrects the parameters that do
// not depend on the output. The readers are kept as pointers and used again when rendering, so
// they must live until the last tile is drawn.
void EngineTileConversion::setupCommon(const EngineConversionContext& ctx, EngineSurfaceReaderBase* in,
    EngineSurfaceReaderBase* alpha, const ConversionParams& p, uint8_t f)
{
    context = ctx;
    input = in;
    alphaInput = alpha;
    params = p;
    flags = f;
    program = nullptr;
    hardwareSrgb = false;
    perFragmentFlip = false;
    inputFormat = formatOf(in ? in->surface : nullptr);
    supplementaryAlpha = alpha && alpha->surface;
    // Extracted alpha is plain data, so whatever colour or alpha conversion the caller asked for
    // is replaced by a linear, alpha-free one.
    if (flags & ExtractAlpha)
        params = ConversionParams { 0, CS::Linear, CS::Linear, 1, AL::None, AL::None, 0 };
    // A one-component image with separate alpha is handled as two components, which also keeps
    // finishSetup from dropping its alpha type.
    if (supplementaryAlpha && inputFormat.count == 1)
        inputFormat.count = 2;
    if (isNormalSpace(params.sourceColorSpace) != isNormalSpace(params.targetColorSpace)) {
        params.sourceColorSpace = CS::Linear;
        params.targetColorSpace = CS::Linear;
    }
}

// Second half of the setup, run once both component counts are known. Alpha settings without
// effect are cleared first, because the identity test compares them.
void EngineTileConversion::finishSetup()
{
    if (inputFormat.count == 1)
        params.sourceAlphaType = AL::None;
    if (outputFormat.count == 1)
        supplementaryAlpha = false;
    // These cases need no multiplication or division by alpha; None on both sides makes them
    // compare equal below.
    if (params.sourceAlphaType == AL::None
        || (params.sourceAlphaType == AL::Straight && params.targetAlphaType == AL::None)) {
        params.sourceAlphaType = AL::None;
        params.targetAlphaType = AL::None;
    }
    constexpr uint8_t kStorage = OglFormatInfo::Srgb | OglFormatInfo::Integer;
    // True when the output would hold the same values in the same kind of storage, so that
    // buildProgram may leave out the drawing. Flipping and padding change which texel goes where
    // and therefore exclude it.
    identity = !supplementaryAlpha && inputFormat.type == outputFormat.type && inputFormat.count == outputFormat.count
        && (inputFormat.flags & kStorage) == (outputFormat.flags & kStorage)
        && params.sourceAlphaType == params.targetAlphaType && params.sourceColorSpace == params.targetColorSpace
        && (flags & (FlipVertically | kPadFlags)) == 0;
}

void EngineTileConversion::setupInto(const EngineConversionContext& ctx, EngineTiledSurface* out,
    EngineSurfaceReaderBase* in, EngineSurfaceReaderBase* alpha, const ConversionParams& p, uint8_t f)
{
    setupCommon(ctx, in, alpha, p, f);
    output = out;
    outputFormat = formatOf(out);
    finishSetup();
}

// Picks the format of an output that does not exist yet. The caller makes the surface from
// newSurfaceDescriptor and sets `output` before buildProgram.
void EngineTileConversion::setupNew(const EngineConversionContext& ctx, EngineSurfaceReaderBase* in,
    EngineSurfaceReaderBase* alpha, const ConversionParams& p, uint8_t f)
{
    setupCommon(ctx, in, alpha, p, f);
    output = nullptr;
    outputFormat = inputFormat;
    if (flags & kExtractFlags) {
        outputFormat.count = 1;
    } else {
        switch (params.layout) {
        case 1:
            outputFormat.count = 2;
            break;
        case 2:
            outputFormat.count = 1;
            break;
        case 3:
            outputFormat.count = inputFormat.count == 1 ? 1 : 2;
            break;
        case 4:
            outputFormat.count = 4;
            break;
        default:
            break;
        }
    }
    // Identity is decided before the storage changes below, so an identical conversion keeps the
    // input's format.
    finishSetup();
    if (identity)
        return;
    const int32_t inSpace = params.sourceColorSpace;
    const int32_t outSpace = params.targetColorSpace;
    const bool inputSrgbStorage = (inputFormat.flags & OglFormatInfo::Srgb) != 0;
    // sRGB storage exists for four 8-bit components only; anything else is stored plain.
    outputFormat.flags &= uint8_t(~OglFormatInfo::Srgb);
    // 8-bit RGBA going from sRGB to linear can stay 8-bit in sRGB storage, which decodes on
    // sampling. The same input with two components falls to the next branch and gets half floats.
    if (outputFormat.type == GL_UNSIGNED_BYTE && outputFormat.count == 4
        && ((inSpace == CS::Srgb && outSpace == CS::Linear)
            || (inputSrgbStorage && inSpace == CS::Linear && outSpace == CS::Linear))) {
        outputFormat.flags |= OglFormatInfo::Srgb;
    } else if (outSpace == CS::Linear) {
        // Linear values in plain 8 bits would lose dark shades, hence half floats. 16-bit storage
        // is kept unless the source space is Snorm; that case gets 32-bit floats, as a half float
        // has only 11 significant bits.
        if (outputFormat.type == GL_UNSIGNED_BYTE)
            outputFormat.type = GL_HALF_FLOAT;
        else if (outputFormat.type == GL_UNSIGNED_SHORT && inSpace == CS::Snorm)
            outputFormat.type = GL_FLOAT;
    }
}

OglTextureDesc EngineTileConversion::newSurfaceDescriptor() const
{
    OglTextureDesc d;
    if (input && input->surface) {
        d.width = input->surface->desc().width;
        d.height = input->surface->desc().height;
    }
    d.flags = (glCapabilities().invalidateTexImage ? OglTextureDesc::Immutable : 0u)
        | (params.mipmapped == 1 ? OglTextureDesc::Mipmaps : 0u);
    d.internalFormat = internalFormatFor(outputFormat);
    return d;
}

// Tells whether the output carries the input's bytes unchanged. Besides identity this holds for
// 8-bit sRGB RGBA going into sRGB storage with the same alpha type, since only the way the bytes
// are read changes.
bool EngineTileConversion::keepsBytes() const
{
    if (supplementaryAlpha || flags != 0)
        return false;
    if (identity)
        return true;
    constexpr uint8_t kStorage = OglFormatInfo::Srgb | OglFormatInfo::Integer;
    // The decode of sRGB storage only undoes the encoding of straight (or absent) alpha texels.
    return inputFormat.type == GL_UNSIGNED_BYTE && outputFormat.type == GL_UNSIGNED_BYTE && inputFormat.count == 4
        && outputFormat.count == 4 && (inputFormat.flags & kStorage) == 0
        && (outputFormat.flags & kStorage) == OglFormatInfo::Srgb && params.sourceColorSpace == CS::Srgb
        && params.targetColorSpace == CS::Linear && params.sourceAlphaType == params.targetAlphaType
        && params.targetAlphaType != AL::Premultiplied;
}

// False without an output as well, so the output must be set before the programs are built.
bool EngineTileConversion::singleOutput() const
{
    return output && output->mode() != kTileGridMode;
}

// State left from an earlier build is cleared first, including the pad blocks, since they belong
// to that build's pad map. `program` stays null for an identity between equal layouts, and
// renderRect then shares tiles.
void EngineTileConversion::buildProgram()
{
    program = nullptr;
    islandProgram_ = nullptr;
    padBlocksKnown_ = false;
    padBlocks_.clear();
    hardwareSrgb = false;
    copiesBytes_ = false;
    padding_ = false;
    nearestPadding_ = false;
    padRecords_ = nullptr;
    // A grid is flipped in the fragment shader; a single surface is flipped by the vertex stage
    // instead.
    perFragmentFlip = (flags & FlipVertically) && output && output->mode() == kTileGridMode;
    if (identity && input && input->surface && output && input->surface->mode() == output->mode())
        return;

    defineIn_ = params.sourceColorSpace;
    defineOut_ = params.targetColorSpace;
    defineInAlpha_ = params.sourceAlphaType;
    defineOutAlpha_ = params.targetAlphaType;
    if (defineIn_ == defineOut_)
        defineIn_ = defineOut_ = CS::Linear;
    // Premultiplied output is left out: the product has to be formed from linear values and
    // encoded afterwards, so its bytes differ from the source's.
    if ((outputFormat.flags & OglFormatInfo::Srgb) && defineIn_ == CS::Srgb && defineOut_ == CS::Linear
        && defineOutAlpha_ != AL::Premultiplied) {
        // The shader copies the bytes and the sRGB texture decodes them when sampled.
        hardwareSrgb = true;
        defineIn_ = CS::Linear;
    }
    // With equal colour spaces and equal alpha types, unpremultiplying and premultiplying again
    // would only cost precision. If the colour spaces differ, both steps stay, as the curve
    // applies to unpremultiplied colour.
    if (defineIn_ == defineOut_ && defineInAlpha_ == defineOutAlpha_)
        defineInAlpha_ = defineOutAlpha_ = AL::None;
    // sRGB bytes kept as they are into sRGB storage: the texels are copied, not drawn.
    copiesBytes_ = hardwareSrgb && defineIn_ == defineOut_ && defineInAlpha_ == AL::None && defineOutAlpha_ == AL::None
        && !supplementaryAlpha && inputFormat.count == 4 && outputFormat.count == 4 && flags == 0;

    if (padMap) {
        padMap.reset();
        ownsPadMap = false;
    }
    if (flags & kPadFlags) {
        const OglTextureDesc& od = output ? output->desc() : OglTextureDesc {};
        constexpr uint32_t kMaxPadSide = 1u << kPadMapMaxLog2;
        if (od.width > kMaxPadSide || od.height > kMaxPadSide) {
            // Pad maps hold 13-bit coordinates: such a target is converted without padding.
            logWarning(EngineLogChannels::kEngineOutput,
                QStringLiteral("Conversion of a %1 x %2 surface left unpadded: pad maps stop at 8192.")
                    .arg(od.width)
                    .arg(od.height));
        } else {
            // Maps given in the context take precedence over the cache. If no first map with a
            // texture is found, `padding_` stays false and the conversion is drawn without
            // padding.
            EngineMeshMaps* maps = context.padMaps;
            if (!maps && context.textureSet)
                maps = EngineMeshCache::acquirePadMaps(*context.textureSet);
            if (maps && maps->first && maps->first->hasTexture()) {
                padMap = std::make_unique<EngineTiledSurface>(maps->first.get());
                ownsPadMap = true;
                padRecords_ = maps->second.get();
                padding_ = true;
                // Semantic 4 takes nearest-texel padding even when extrapolation is requested; the
                // pad records are then not bound.
                nearestPadding_ = params.semantic == 4 || (flags & PadNearestTexel);
            }
        }
    }

    EngineRenderContext* rc
        = context.renderContext ? context.renderContext : (output ? &output->renderContext() : nullptr);
    if (!rc)
        return;
    const std::vector<std::string> v = vertexPieces();
    const std::vector<std::string> f = fragmentPieces();
    // These arrays point into the strings of `v` and `f`, which must stay alive and unchanged
    // until the programs are requested.
    std::vector<const char*> vt;
    std::vector<const char*> ft;
    for (const std::string& s : v)
        vt.push_back(s.c_str());
    for (const std::string& s : f)
        ft.push_back(s.c_str());
    program = rc->programs().program(
        OglShaderSource(vt.data(), int(vt.size())), OglShaderSource(ft.data(), int(ft.size())));
    if (padding_ && singleOutput()) {
        const std::string island = define("PADISLAND", true);
        // The extra define goes before the last piece, the shader body, as a define has no effect
        // on code above it. fragmentPieces must therefore keep the body last.
        ft.insert(ft.end() - 1, island.c_str());
        islandProgram_ = rc->programs().program(
            OglShaderSource(vt.data(), int(vt.size())), OglShaderSource(ft.data(), int(ft.size())));
    }
}

// The source coordinates come from the vertex stage only when the fragment shader does not compute
// its own. A flipped grid passes destination coordinates on, unless the pad map supplies the
// positions.
std::vector<std::string> EngineTileConversion::vertexPieces() const
{
    const bool perFragment = padding_ || perFragmentFlip;
    return {
        ProgramText::kVersionHeader,
        define("UV0", !perFragment),
        define("UV1", supplementaryAlpha && !perFragment),
        define("UV2", padding_),
        define("VFLIP", (flags & FlipVertically) && singleOutput()),
        define("UVDST", perFragmentFlip && !padding_),
        BlockGridText::vertexBody(),
    };
}

std::vector<std::string> EngineTileConversion::fragmentPieces() const
{
    // The y axis is inverted when exactly one side is NormalLeft; left to left would invert twice
    // and needs nothing.
    const bool leftOnce = (defineIn_ == CS::NormalLeft) != (defineOut_ == CS::NormalLeft);
    return {
        ProgramText::kVersionHeader,
        define("IN_R", inputFormat.count == 1),
        define("IN_RG", inputFormat.count == 2),
        define("OUT_R", outputFormat.count == 1),
        define("OUT_RG", outputFormat.count == 2),
        define("INSRGB", defineIn_ == CS::Srgb),
        define("OUTSRGB", defineOut_ == CS::Srgb),
        define("INSNORM", defineIn_ == CS::Snorm),
        define("OUTSNORM", defineOut_ == CS::Snorm),
        define("INVERSEY", leftOnce),
        define("UNPREMUL", defineInAlpha_ == AL::Premultiplied),
        define("PREMUL", defineOutAlpha_ == AL::Premultiplied),
        define("SUPPLALPHA", supplementaryAlpha),
        define("EXTRACTR", flags & ExtractRed),
        define("EXTRACTG", flags & ExtractGreen),
        define("EXTRACTB", flags & ExtractBlue),
        define("EXTRACTA", flags & ExtractAlpha),
        define("ADVECTION", padding_),
        define("VFLIP", perFragmentFlip),
        define("ADVECTIONUVSPACE", padding_ && nearestPadding_),
        ConversionText::conversionBody(),
    };
}

// Produces one output tile by sharing the input's, by copying bytes, or by drawing. The cursors
// are seeked and the output storage opened before a program is bound for the tile, and a tile
// whose storage does not open is skipped.
void EngineTileConversion::renderRect(const EngineTileRect& tile)
{
    if (!output)
        return;
    if (!program) {
        // Identity between equal layouts: the output tile shares the input's surface.
        if (input && input->surface) {
            output->tileAt(tile.x, tile.y) = input->surface->tileAt(tile.x, tile.y);
            input->tileConsumed(tile);
        }
        if (alphaInput && alphaInput->surface)
            alphaInput->tileConsumed(tile);
        return;
    }
    // The blocks to pad are read back from the GPU before any texture of the pass is bound.
    if (islandProgram_ && !padBlocksKnown_) {
        bool usable = false;
        // The rectangles are positions in a single surface, so a grid map is not searched.
        // `usable` then stays false and the island program is dropped in favour of one full pass.
        padBlocks_ = padMap && padMap->mode() != kTileGridMode && padMap->tileAt(0, 0)
            ? padBlockRects(output->renderContext(), *padMap->tileAt(0, 0), usable)
            : std::vector<EngineRect> {};
        padBlocksKnown_ = true;
        if (!usable)
            islandProgram_ = nullptr;
    }
    const bool perFragment = padding_ || perFragmentFlip;
    // With positions computed per fragment, the cursors leave the binding to
    // bindPerFragmentSource, which samples tile textures directly and so needs unpacked pixels.
    const uint32_t sourceOptions
        = perFragment ? EngineTileReadCursor::CallerBound | EngineTileReadCursor::UnpackedRead : 0u;
    // A tiled output flipped per fragment reads the mirrored tile of the input.
    EngineTileRect sourceTile = tile;
    // With 4 rows, output row 0 reads input row 3; the flip within the tile is left to the shader.
    if (perFragmentFlip)
        sourceTile.y = output->grid().rows - 1 - tile.y;
    EngineSurfaceReader padReader(padding_ ? padMap.get() : nullptr);
    EngineSurfacePin recordPin(padding_ && !nearestPadding_ ? padRecords_ : nullptr);
    EngineTileReadCursor source(input, sourceOptions);
    EngineTileReadCursor alpha(alphaInput, sourceOptions);
    EngineTileReadCursor pad(&padReader, EngineTileReadCursor::UnpackedRead);

    EngineTilePassDesc desc;
    desc.output = output;
    desc.tileRect = tile;
    desc.destRect = EngineRect::make(0, 0, tile.width, tile.height);
    // The destination is mirrored over the surface height: a rectangle 30 rows high starting at 0
    // on a 100 row surface lands on rows [70, 100). For a tile as high as the surface, y stays 0.
    if ((flags & FlipVertically) && singleOutput()) {
        const int32_t h = desc.destRect.height();
        const int32_t y = int32_t(output->desc().height) - h - desc.destRect.y0;
        desc.destRect = EngineRect::make(desc.destRect.x0, y, desc.destRect.x1, y + h);
    }
    desc.options = EngineTilePassDesc::UnpackedOutput;
    EngineTileCursorSet set(desc);
    set.append(&source);
    set.append(&alpha);
    if (padding_)
        set.append(&pad);
    source.seek(sourceTile);
    alpha.seek(sourceTile);
    // The pad map is addressed by output texel, so it follows the output tile and not the mirrored
    // source tile.
    if (padding_)
        pad.seek(tile);
    set.output().setFlag(EngineTileWriteCursor::PackedOutput, false);
    set.output().openStorage();
    if (!set.output().tile())
        return;
    set.finish();
    // A refused copy is no failure: the pass is already set up, and the drawing below fills the
    // tile.
    if (copiesBytes_ && copyBytes(source, set.output()))
        return;

    EngineRenderContext& rc = output->renderContext();
    const float iw = float(input && input->surface ? input->surface->desc().width : output->desc().width);
    const float ih = float(input && input->surface ? input->surface->desc().height : output->desc().height);
    const OglTexture target = set.output().targetTexture();
    // Draws the tile with `p`, or only the given output rectangles when `restricted`.
    const auto drawWith = [&](OglProgram& p, const std::vector<EngineRect>& rects, bool restricted) {
        OglProgram::Binder binder(p);
        boost::optional<OglProgram::TextureBinding> records;
        if (perFragment) {
            bindPerFragmentSource(binder, 0, source, rc, iw, ih);
            if (supplementaryAlpha)
                bindPerFragmentSource(binder, 1, alpha, rc, iw, ih);
        }
        if (padding_) {
            const float w = float(output->desc().width);
            const float h = float(output->desc().height);
            const GLfloat size[4] = { w, h, 1.f / w, 1.f / h };
            setVec4(binder.uniform("usize"), size);
            if (!nearestPadding_ && &p == program) {
                const OglSamplerParam* nearest = nearestBorderSampler();
                records.emplace(binder, "upadrepeatcomp",
                    padRecords_ && padRecords_->hasTexture() ? padRecords_->texture().name() : 0, nearest, nearest + 5);
            }
        }
        set.bindUniforms(binder);
        if (!perFragment) {
            // A plain single texture needs no transparent border: edge clamping samples faster.
            for (EngineTileReadCursor* c : { &source, &alpha })
                if (c->samplerBinding && c->tile() && c->tile()->hasTexture() && !c->packedLayout())
                    c->samplerBinding->rebind(c->tile()->texture().name(), kNearestEdge, kNearestEdge + 4);
        }
        if (perFragmentFlip && !padding_) {
            const std::array<float, 4> t = destinationUvTransform(set.output());
            setVec4(binder.uniform("udst2srcnrm"), t.data());
        }
        OglStates states;
        rc.bindRenderTarget(target, states);
        // Linear results are encoded into sRGB storage, except where the shader copies sRGB bytes as they are.
        states.set(OglStates::FramebufferSrgb, (outputFormat.flags & OglFormatInfo::Srgb) && !hardwareSrgb);
        set.output().setViewport(states);
        if (!restricted) {
            set.output().draw(states);
        } else {
            // Output texel (x, y) lies at the viewport's (x, y), or row height - 1 - y when flipped.
            std::array<int32_t, 4> vp = states.viewport;
            if (vp[2] < 0)
                vp = { 0, 0, int32_t(target.desc.width), int32_t(target.desc.height) };
            const bool flipped = (flags & FlipVertically) != 0;
            states.set(OglStates::ScissorTest, true);
            for (const EngineRect& r : rects) {
                // With a viewport 100 rows high, rows [8, 12) start at 100 - 12 = 88 when flipped.
                const int32_t y0 = flipped ? vp[3] - r.y1 : r.y0;
                // The tile is drawn again for each rectangle and the scissor cuts it, so texture
                // positions stay the same as in a draw of the whole tile.
                states.scissor = { vp[0] + r.x0, vp[1] + y0, r.width(), r.height() };
                set.output().draw(states);
            }
        }
        records.reset();
    };
    // The first pass fills the tile; the second overwrites the marked blocks with padded texels.
    // An empty list makes the second pass draw nothing, which is right when no texel needs
    // padding.
    if (islandProgram_) {
        drawWith(*islandProgram_, {}, false);
        drawWith(*program, padBlocks_, true);
    } else {
        drawWith(*program, {}, false);
    }
    glUseProgram(0);
}

// Copies the source tile's texels on the GPU without a shader. Source, output and destination must
// all cover the full tile, because the copy starts at texel (0, 0) on both sides and cannot scale.
// False means nothing was written and the caller has to draw.
bool EngineTileConversion::copyBytes(EngineTileReadCursor& source, EngineTileWriteCursor& target) const
{
    EngineSurface* in = source.tile();
    if (!in || !in->hasTexture() || source.packedLayout() || target.packedOutput())
        return false;
    const EngineRect whole = EngineRect::make(0, 0, target.tileRect().width, target.tileRect().height);
    const OglTexture out = target.targetTexture();
    const OglFormatInfo inInfo = internalFormatInfo(in->texture().desc().internalFormat);
    if (in->bounds() != whole || target.tileBoundsLocal() != whole || target.destRect() != whole
        || out.desc.width != uint32_t(whole.width()) || out.desc.height != uint32_t(whole.height())
        || inInfo.type != GL_UNSIGNED_BYTE || inInfo.count != 4)
        return false;
    // The copy moves raw bits. GL allows it between RGBA8 and SRGB8_ALPHA8, as both take 32 bits a
    // texel, and the bytes gain their sRGB meaning from the target's format.
    glCopyImageSubData(in->texture().name(), GL_TEXTURE_2D, 0, 0, 0, 0, out.id, GL_TEXTURE_2D, 0, 0, 0, 0,
        whole.width(), whole.height(), 1);
    return true;
}

// Enough for a single-surface output; a grid needs renderRect for its other tiles. Without an
// output nothing happens.
void EngineTileConversion::renderFirstTile()
{
    if (output)
        renderRect(output->tileRect(0, 0));
}

} // namespace Qvx::PaintEngine
