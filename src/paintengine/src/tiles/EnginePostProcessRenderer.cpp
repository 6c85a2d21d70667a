/*
 * Builds one shader program for a set of post-process settings and draws an output tile by tile
 * with it. The constructor fixes everything that stays the same between tiles: the feature
 * defines, the optional coverage mask and advection map, and the uniform values. Each tile then
 * takes one of two paths. Without an advection map the cursor set binds source and mask itself;
 * with one, both are bound here with a transform from whole-image coordinates, because a fragment
 * may fetch far from its own position. Settings that switch a define on also decide whether the
 * matching uniform is set, so the two must change together.
 */
#include "paintengine/src/tiles/EnginePostProcessRenderer.h"

#include "oglutils/src/OglProgramCache.h"
#include "paintdata/src/DataDocument.h"
#include "paintengine/src/core/EngineDirtyTileGrid.h"
#include "paintengine/src/core/EngineProgramText.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePin.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "paintengine/src/mirrors/EngineMeshCache.h"
#include "paintengine/src/mirrors/EngineMeshCacheAccess.h"
#include "paintengine/src/mirrors/EngineMeshMaps.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"
#include "paintengine/src/tiles/EngineBlockGridProgram.h"
#include "paintengine/src/tiles/EnginePostProcessText.h"
#include "paintengine/src/tiles/EngineTileCursorSet.h"
#include "paintengine/src/tiles/EngineTileReadCursor.h"

#include <set>

namespace Qvx::PaintEngine {

using namespace OglUtils;

namespace {

// Compared for equality with the whole channel type, not tested as a bit.
constexpr int32_t kNormalChannel = 0x400000;

// The transform from coordinates normalised over the whole image to the texture of the cursor's tile.
std::array<float, 4> imageToTexture(const EngineTileReadCursor& cursor, float imageWidth, float imageHeight)
{
    // The tile must exist and have non-empty bounds, since its size is the divisor below; the
    // caller checks both first.
    const EngineSurface* tile = cursor.tile();
    const EngineRect b = tile->bounds();
    EngineVec2i origin {};
    // Tiles of a grid have bounds local to the tile, so the tile's own pixel origin is added;
    // otherwise the bounds are already image positions.
    if (cursor.isGrid()) {
        origin = cursor.tileRect().pixelOrigin();
    }
    const float w = float(b.width());
    const float h = float(b.height());
    // Packed as scale in xy and offset in zw. For an image 2048 wide and a tile 256 wide starting
    // at pixel 512, the scale is 8 and the offset -2, so image coordinate 0.25 maps to 0 and 0.375
    // maps to 1.
    return { imageWidth / w, imageHeight / h, -float(origin.x + b.x0) / w, -float(origin.y + b.y0) / h };
}

// Binds a caller-bound source for the per-fragment fetch; a cursor without content samples the black
// texture, or the white one for a missing mask.
void bindPerFragment(const OglProgram::Binder& binder, uint32_t source, EngineTileReadCursor& cursor,
    EngineRenderContext& context, float imageWidth, float imageHeight, bool missingIsOne)
{
    const OglSamplerParam* nearest = nearestBorderSampler();
    // Drops what the cursor bound before, so the bindings made below are the only ones in force
    // for this source.
    cursor.samplerBinding.reset();
    cursor.layoutBinding.reset();
    EngineSurface* tile = cursor.tile();
    if (!tile || tile->isEmpty() || !tile->hasTexture()) {
        cursor.samplerBinding.emplace(binder, kSourceSamplerNames[source],
            missingIsOne ? context.whiteTexture() : context.blackTexture(), nearest, nearest + 5);
        // Scale zero and offset 0.5 send each coordinate to the centre of the fallback texture, so
        // the fetch position no longer matters.
        const GLfloat zero[4] = { 0.f, 0.f, 0.5f, 0.5f };
        setVec4(sourceUniform(binder, kSourcePosTransformNames, source), zero);
        return;
    }
    cursor.samplerBinding.emplace(binder, kSourceSamplerNames[source], tile->texture().name(), nearest, nearest + 5);
    const std::array<float, 4> t = imageToTexture(cursor, imageWidth, imageHeight);
    setVec4(sourceUniform(binder, kSourcePosTransformNames, source), t.data());
}

} // namespace

EngineMeshMaps* postProcessMeshMaps(const EngineOutputFrameContext& frame)
{
    if (frame.meshMaps) {
        return frame.meshMaps;
    }
    // The texture set's pad maps, built at its resolution; none (no padding) for a size they cannot hold.
    return frame.args ? EngineMeshCache::acquirePadMaps(*frame.args) : nullptr;
}

EngineSurface* postProcessCoverageMask(const EngineOutputFrameContext& frame)
{
    // The frame's own mask wins; without one and without args there is no texture set to look one
    // up for, and the result is null.
    if (frame.coverageMask || !frame.args) {
        return frame.coverageMask;
    }
    EngineSurfacePool* pool = frame.surfacePool();
    // A missing pool skips the cache lookup, so one null test covers both cases and the pool can
    // be dereferenced afterwards.
    EngineMeshCache* cache = pool ? EngineMeshCache::acquire(*frame.args) : nullptr;
    if (!cache) {
        return nullptr;
    }
    // The slot keeps the mask for the frame; it is redrawn when the texture-set size changed.
    return cache
        ->meshMap(*pool->renderContext(), *pool, EngineMeshCache::CoverageMap, frame.args->resolutionLog2X(),
            frame.args->resolutionLog2Y())
        .get();
}

std::vector<std::string> EngineOutput::PostProcessRenderer::vertexPieces(const PostProcessSettings& s, bool needsMask)
{
    // An absent feature keeps its slot as kOff, so there are five pieces for any settings, as the
    // constructor's array expects. UV0, UV1 and UV2 follow the cursor order in renderTile: source,
    // advection map, mask. With dilation only the map needs interpolated coordinates, because
    // source and mask are fetched per fragment.
    return { ProgramText::kVersionHeader, s.dilation == 0 ? ProgramText::kFeatureUV0 : ProgramText::kOff,
        s.dilation != 0 ? ProgramText::kFeatureUV1 : ProgramText::kOff,
        s.dilation == 0 && needsMask ? ProgramText::kFeatureUV2 : ProgramText::kOff, BlockGridText::vertexBody() };
}

std::vector<std::string> EngineOutput::PostProcessRenderer::fragmentPieces(const PostProcessSettings& s,
    uint32_t components, bool uvSpaceAdvectionUsed, std::array<int32_t, 2> uvTile, bool normalMap)
{
    using P = PostProcessSettings;
    // The order and the count of 14 must match the constructor's array. Dilation sets up to three
    // defines: -1 gives ADVECTION alone, 3 adds ADVECTIONCLAMPED, and 1 adds ADVECTIONCLAMPED1 as
    // well. NORMALMAP needs four components, as a two-component format has no alpha to test.
    return {
        ProgramText::kVersionHeader,
        components != 4 ? ProgramText::kFeatureRG : ProgramText::kOff,
        ProgramText::featureDefine("ALPHAPREMUL", s.alphaMode == P::AlphaPremultiplyTiled),
        ProgramText::featureDefine("ALPHAMATTE", s.alphaMode == P::AlphaMatte),
        ProgramText::featureDefine("PADDINGZERO", s.paddingFill == P::PaddingZero),
        ProgramText::featureDefine("PADDINGCOLOR", s.paddingFill == P::PaddingColor),
        ProgramText::featureDefine("ADVECTIONUVSPACE", uvSpaceAdvectionUsed),
        ProgramText::featureDefine("ADVECTION", s.dilation != 0),
        ProgramText::featureDefine("ADVECTIONCLAMPED", s.dilation > 0),
        ProgramText::featureDefine("ADVECTIONCLAMPED1", s.dilation == 1),
        ProgramText::featureDefine("ONEMINUSG", s.flipGreen),
        ProgramText::featureDefine("DEBUGPRINTINDICES", uvTile[0] != 0 || uvTile[1] != 0),
        ProgramText::featureDefine("NORMALMAP", normalMap && components == 4),
        PostProcessText::fragmentBody(),
    };
}

// Walks the 1,152 combinations of the loops below and keeps each different text once. A returned
// pair is a stage tag and its text, not a vertex text with its matching fragment text; the vertex
// texts come first.
std::vector<std::pair<std::string, std::string>> EngineOutput::PostProcessRenderer::allStageTexts()
{
    using P = PostProcessSettings;
    auto join = [](const std::vector<std::string>& pieces) {
        std::string s;
        for (const std::string& p : pieces)
            s += p;
        return s;
    };
    // Sets remove the many repeats: the vertex text depends only on whether dilation is zero and
    // on needsMask, which leaves at most three. They also make the output order stable.
    std::set<std::string> vertices;
    std::set<std::string> fragments;
    // The values stand for cases, not for the full range: dilations 0, -1, 1 and 3 cover each
    // outcome of the tests != 0, > 0 and == 1 in fragmentPieces. A new test there needs a new
    // value here.
    for (int alpha : { P::AlphaNone, P::AlphaPremultiplyTiled, P::AlphaMatte })
        for (int padding : { P::PaddingNone, P::PaddingColor, P::PaddingZero })
            for (int dilation : { 0, -1, 1, 3 })
                for (bool flip : { false, true })
                    for (uint32_t components : { 2u, 4u })
                        for (bool uvSpace : { false, true })
                            for (int tile : { 0, 1 })
                                for (bool normalMap : { false, true }) {
                                    P s;
                                    s.alphaMode = alpha;
                                    s.paddingFill = padding;
                                    s.dilation = dilation;
                                    s.flipGreen = flip;
                                    // Must agree with the rule in the constructor, or the texts
                                    // listed here would differ from those really built.
                                    const bool needsMask = padding != P::PaddingNone || alpha == P::AlphaMatte;
                                    vertices.insert(join(vertexPieces(s, needsMask)));
                                    // One nonzero index is enough, since the text depends only on
                                    // whether either index differs from zero.
                                    fragments.insert(
                                        join(fragmentPieces(s, components, uvSpace, { tile, 0 }, normalMap)));
                                }
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& v : vertices)
        out.emplace_back("vert", v);
    for (const std::string& f : fragments)
        out.emplace_back("frag", f);
    return out;
}

EngineOutput::PostProcessRenderer::PostProcessRenderer(const EngineOutputFrameContext& frame,
    EngineTiledSurface* targetSurface, std::array<int32_t, 2> tileIndices, EngineSurfaceReaderBase* reader,
    const PostProcessSettings& s, const OglFormatInfo& format, int32_t channelType, const EngineDirtyTileGrid* grid)
    : args(frame)
    , sourceReader(reader)
    , target(targetSurface)
    , uvTile(tileIndices)
    , dirtyGrid(grid)
{
    using P = PostProcessSettings;
    // Normal data, whether stored in the channel or derived from height, takes the UV-space path
    // whatever the padding mode.
    uvSpaceAdvection = channelType == kNormalChannel || s.heightToNormal;
    int32_t paddingMode = frame.paddingMode;
    // A negative mode means the frame does not override it, so the texture set decides, with 1 as
    // the fallback when there are no args. A colour channel in that fallback case uses the
    // composite table, since only mode 0 asks for UV space.
    if (paddingMode < 0) {
        paddingMode = frame.args ? int32_t(frame.args->textureSet().settings().paddingMode) : 1;
    }
    uvSpaceAdvectionUsed = uvSpaceAdvection || paddingMode == 0;
    const bool needsMask
        = s.paddingFill == P::PaddingColor || s.paddingFill == P::PaddingZero || s.alphaMode == P::AlphaMatte;

    // The pointer arrays below refer into these vectors, so the vectors must stay alive and
    // unchanged until the program has been requested.
    const std::vector<std::string> vertex = vertexPieces(s, needsMask);
    const bool normalMap = channelType == kNormalChannel && !s.heightToNormal;
    const std::vector<std::string> fragment = fragmentPieces(s, format.count, uvSpaceAdvectionUsed, uvTile, normalMap);
    const char* vertexTexts[5];
    for (std::size_t i = 0; i < 5; ++i)
        vertexTexts[i] = vertex[i].c_str();
    const char* fragmentTexts[14];
    for (std::size_t i = 0; i < 14; ++i)
        fragmentTexts[i] = fragment[i].c_str();
    program = target->renderContext().programs().program(
        OglShaderSource(vertexTexts, 5), OglShaderSource(fragmentTexts, 14));

    // The mask is optional even when needed: if none can be had, the member stays empty and
    // renderTile's mask cursor reads as one.
    if (needsMask) {
        if (EngineSurface* m = postProcessCoverageMask(frame)) {
            mask.emplace(m);
        }
    }
    if (s.dilation != 0) {
        // The maps and the advection map inside them can each be missing. renderTile tests the
        // advection member, not the dilation setting, to choose its path.
        if (EngineMeshMaps* maps = postProcessMeshMaps(frame)) {
            if (maps->first) {
                advection.emplace(maps->first.get());
            }
            compositeTable_ = maps->second.get();
        }
        // Dilation 4 gives a distance of 3. A dilation of 1 has its own define and a negative one
        // has no clamp, so neither sets a distance.
        if (s.dilation > 1) {
            advectionDistance = float(s.dilation - 1);
        }
    }
    if (s.alphaMode == P::AlphaMatte || s.paddingFill == P::PaddingColor) {
        // Filled under the same condition that switches on ALPHAMATTE or PADDINGCOLOR. A normal
        // derived from height uses transparent black instead of the channel's default.
        backColor = s.heightToNormal ? std::array<float, 4> { 0.f, 0.f, 0.f, 0.f } : channelDefaultColor(channelType);
    }
    const float w = float(target->desc().width);
    const float h = float(target->desc().height);
    // Size and reciprocal size of the target; renderTile uses the reciprocals to normalise pixel
    // positions.
    usize = { w, h, 1.f / w, 1.f / h };
}

EngineTileGrid EngineOutput::PostProcessRenderer::tileGrid() const
{
    // The source's grid comes first, so a pass covers one source tile; the target's grid serves
    // when there is no source surface. renderTile uses this same grid, so tile positions must be
    // counted in it.
    return sourceReader && sourceReader->surface ? sourceReader->surface->grid() : target->grid();
}

void EngineOutput::PostProcessRenderer::renderTile(EngineTilePosition tile)
{
    const EngineTileGrid grid = tileGrid();
    // Local to the tile. Without a dirty grid the whole tile is redrawn, otherwise only the part
    // the grid reports.
    EngineRect dirtyRect = EngineRect::make(0, 0, grid.tileWidth, grid.tileHeight);
    if (dirtyGrid) {
        dirtyRect = dirtyGrid->tileRect({ tile.column, tile.row, grid.tileWidth, grid.tileHeight });
    }
    const EngineTileRect tileRect { tile.column, tile.row, grid.tileWidth, grid.tileHeight };
    const bool advected = advection.has_value();
    // Per-fragment sources are read as plain textures: the fetch then needs no packed layout.
    EngineTileReadCursor srcCursor(
        sourceReader, advected ? EngineTileReadCursor::CallerBound | EngineTileReadCursor::UnpackedRead : 0u);
    // With nothing to draw, or no program, the source cursor is still moved to the tile before
    // leaving.
    if (dirtyRect.isEmpty() || !program) {
        srcCursor.seek(tileRect);
        return;
    }
    // The readers are declared before the cursors that point to them, so they are destroyed after
    // them. A missing surface gives a reader over null.
    EngineSurfaceReader maskReader(mask ? &*mask : nullptr);
    EngineSurfaceReader advReader(advected ? &*advection : nullptr);
    // Stays null in UV-space mode, where the table is not bound; the pin on the next line holds it
    // until the function returns, past the draw.
    EngineSurface* table = advected && !uvSpaceAdvectionUsed ? compositeTable_ : nullptr;
    EngineSurfacePin tablePin(table);
    EngineTileReadCursor advCursor(&advReader, EngineTileReadCursor::UnpackedRead);
    // Without a coverage mask every texel counts as inside the islands.
    EngineTileReadCursor maskCursor(&maskReader,
        EngineTileReadCursor::MissingIsOne
            | (advected ? EngineTileReadCursor::CallerBound | EngineTileReadCursor::UnpackedRead : 0u));
    EngineTilePassDesc desc;
    desc.output = target;
    desc.tileRect = tileRect;
    desc.destRect = dirtyRect;
    desc.options = EngineTilePassDesc::UnpackedOutput;
    // The order fixes the source indices: 0 for the source, 1 for the advection map and 2 for the
    // mask, the same numbers bindPerFragment is given below.
    EngineTileCursorSet set(desc, { &srcCursor, &advCursor, &maskCursor });
    EngineRenderContext& context = target->renderContext();
    {
        // The inner scope ends the binder, and the bindings made through it, before the program is
        // cleared at the end.
        OglProgram::Binder binder(*program);
        boost::optional<OglProgram::TextureBinding> tableBinding;
        if (advected) {
            bindPerFragment(binder, 0, srcCursor, context, usize[0], usize[1], false);
            if (!uvSpaceAdvectionUsed) {
                // The area of the image where the source has content, for the composite path.
                // Tile-local bounds of a grid are first moved to image pixels.
                EngineRect roi = EngineRect::empty();
                if (srcCursor.tile() && !srcCursor.tile()->isEmpty()) {
                    roi = srcCursor.tile()->bounds();
                    if (srcCursor.isGrid()) {
                        roi = tileRect.toGlobal(roi);
                    }
                }
                // Corners normalised by the target size: pixels 512 to 768 of 2048 become 0.25 to
                // 0.375. An empty area becomes 1 to 0, an inverted range that no coordinate can
                // lie inside.
                const GLfloat r[4] = { roi.isEmpty() ? 1.f : float(roi.x0) * usize[2],
                    roi.isEmpty() ? 1.f : float(roi.y0) * usize[3], roi.isEmpty() ? 0.f : float(roi.x1) * usize[2],
                    roi.isEmpty() ? 0.f : float(roi.y1) * usize[3] };
                setVec4(binder.uniform("usrcroi"), r);
                const OglSamplerParam* nearest = nearestBorderSampler();
                // Name 0 leaves the unit without a texture when the table is missing.
                tableBinding.emplace(binder, "upadrepeatcomp",
                    table && table->hasTexture() ? table->texture().name() : 0, nearest, nearest + 5);
            }
            bindPerFragment(binder, 2, maskCursor, context, usize[0], usize[1], true);
            setVec4(binder.uniform("usize"), usize.data());
        }
        if (backColor) {
            setVec4(binder.uniform("ubackcolor"), backColor->data());
        }
        // Set only for a dilation above 1, where the constructor stored a distance.
        if (advectionDistance) {
            setFloat(binder.uniform("uadvdist"), *advectionDistance);
        }
        // The same test that switches on DEBUGPRINTINDICES, so tile 0, 0 neither prints its
        // indices nor sets them.
        if (uvTile[0] != 0 || uvTile[1] != 0) {
            setIVec2(binder.uniform("uuvtileind"), uvTile.data());
        }
        // Comes after the uniforms and the manual bindings, since it issues the draw that reads
        // them.
        set.bindAndDraw(binder);
        tableBinding.reset();
    }
    glUseProgram(0);
}

} // namespace Qvx::PaintEngine
