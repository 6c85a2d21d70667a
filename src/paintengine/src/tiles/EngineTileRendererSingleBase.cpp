/*
 * Draws content that may cross tile borders and brings it into the node's output tiles. With
 * several tiles, the first renderTile call draws everything once into a scratch surface, and each
 * call then blends its marked part into its own tile; with one tile, no scratch copy is made. The
 * block mask roi is the shared record of touched pixels: it limits the copies, selects sparse
 * pages and yields the 3D bounds. Subclasses draw in drawContent, and openTarget opens the storage
 * for them. The last tile releases the scratch surface and merges the bounds into the frame.
 */
#include "paintengine/src/tiles/EngineTileRendererSingleBase.h"

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglProgramCache.h"
#include "oglutils/src/OglStates.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineTileMap.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/mirrors/EngineMeshCache.h"
#include "paintengine/src/mirrors/EngineMeshUvRaster.h"
#include "paintengine/src/tiles/EngineBlockGridProgram.h"
#include "paintengine/src/tiles/EngineTileCursorSet.h"
#include "paintengine/src/tiles/EngineTileReadCursor.h"
#include "paintengine/src/tiles/EngineTileRenderers.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace Qvx::PaintEngine {

using namespace OglUtils;

namespace {

constexpr float kFloatMax = 3.4028235e38f;
constexpr uint32_t kCommitWholeJobFlag = EngineDagNodeContext::ChainBackground; // job flag bit 22

const char* const kHeader = "#version 330\n#define QVX_SL_330 1 \n";

// Two components are a value and its coverage: the second output carries the coverage for the blend.
const OglFragmentOutput kDualSourceOutputs[2] = { { "ocolor0", 0, 0 }, { "ocolor1", 0, 1 } };

// No slot, no surface and a surface without content all count as empty.
bool slotIsEmpty(const EngineSurfaceRef* slot)
{
    return !slot || !*slot || slot->get()->isEmpty();
}

} // namespace

// Sparse storage pays below about 80% of the plain area. For 1024 x 1024 the limit is 1048576 *
// 102 / 128 = 835584 texels, so 50 pages of 128 x 128 pay and 51, exactly the limit, do not.
bool sparseTargetPays(uint64_t touchedPagePixels, const EngineRect& rect)
{
    if (rect.isEmpty())
        return false;
    const uint64_t area = uint64_t(rect.width()) * uint64_t(rect.height());
    return touchedPagePixels < area * 102 / 128;
}

// Adds each page that a marked block touches. Bits are only set, so the caller clears the mask
// when it wants a fresh one.
void reduceRoiToPages(const EngineRoiBlockMask& roi, SparsePageMask& pages)
{
    if (!roi.isValid())
        return;
    const int32_t block = int32_t(1) << roi.shift;
    const int32_t columns = int32_t(SparsePageMask::kMaxRows);
    const int32_t rows = int32_t(pages.rowCount());
    for (int32_t by = 0; by < roi.rows; ++by)
        for (int32_t bx = 0; bx < roi.columns; ++bx) {
            if (!roi.test(bx, by))
                continue;
            // The -1 gives the block's last pixel, so a block ending on a page border does not
            // mark the next page. Blocks of 64 on pages of 32: block 1 covers pixels 64 to 127 and
            // marks pages 2 and 3. The clamp keeps indices inside the mask.
            const int32_t px1 = std::min(((bx + 1) * block - 1) >> pages.log2PageWidth, columns - 1);
            const int32_t py1 = std::min(((by + 1) * block - 1) >> pages.log2PageHeight, rows - 1);
            for (int32_t py = (by * block) >> pages.log2PageHeight; py <= py1; ++py)
                for (int32_t px = (bx * block) >> pages.log2PageWidth; px <= px1; ++px)
                    pages.set(uint32_t(px), uint32_t(py));
        }
}

// Gives blocks of 16, 32 or 64 pixels, which keeps a tile edge at 128 blocks or fewer up to 8192
// pixels: 2048 / 16, 4096 / 32 and 8192 / 64 are all 128.
int32_t roiShiftForTileEdge(int32_t tileEdge)
{
    return tileEdge <= 2048 ? 4 : (tileEdge <= 4096 ? 5 : 6);
}

std::string EngineTileRendererSingleBase::copyVertexText()
{
    const std::vector<std::string> pieces = tileVertexPieces(true, false, false, false);
    return std::accumulate(pieces.begin(), pieces.end(), std::string());
}

std::string EngineTileRendererSingleBase::copyFragmentText(uint32_t components)
{
    // The header goes first because GLSL wants #version ahead of everything else, and the define
    // must precede the fetch body that it configures.
    std::string s = std::string(kHeader) + "#define QVX_SL_SRC0 \n" + BlockGridText::fetchFragmentBody();
    // Red is the value and green its coverage. The second output repeats the coverage in all
    // channels, so that copyTile can use it as a blend factor.
    if (components == 2)
        s += "QVX_OUT(vec4,ocolor1) \nvoid main() \n{ \nvec4 col0 = qvxSLFetchSrc0(); \n"
             "ocolor0 = col0.rggg; \nocolor1 = col0.gggg; \n} \n";
    else
        s += "void main() \n{ \nQVX_FRAGCOLOR = qvxSLFetchSrc0(); \n} \n";
    return s;
}

// The format and scratch initialisers read output, so output must be initialised before them.
EngineTileRendererSingleBase::EngineTileRendererSingleBase(
    const EngineTileRendererContext& context, const DirtyBoundsSources& bounds)
    : renderContext(context.renderContext)
    , boundsSources(bounds)
    , output(context)
    , format(OglUtils::internalFormatInfo(output.surface().desc().internalFormat))
    // One growable surface, not a whole-size one (mode 0): its storage covers the marked area only, so a stamp
    // allocates, clears and copies what it touches instead of the whole texture set.
    , scratch(output.pool(), 1, [&] {
        OglTextureDesc d;
        d.width = 1u << context.widthLog2;
        d.height = 1u << context.heightLog2;
        d.internalFormat = output.surface().desc().internalFormat;
        return d;
    }())
{
    const EngineTileGrid& g = output.grid();
    roi.shift = roiShiftForTileEdge(std::max(g.tileWidth, g.tileHeight));
    const int32_t block = int32_t(1) << roi.shift;
    // Rounded up, so a surface smaller than a block still gets one: (8 + 16 - 1) / 16 = 1.
    roi.columns = (g.columns * g.tileWidth + block - 1) / block;
    roi.rows = (g.rows * g.tileHeight + block - 1) / block;
    roi.init();

    tilesLeft = g.columns * g.rows;
    widthLog2 = context.widthLog2;
    heightLog2 = context.heightLog2;
    flags = tilesLeft > 1 ? MultiTile : 0;
    if (context.job && (context.job->flags & kCommitWholeJobFlag))
        flags |= CommitWholeTiles;
    // A single tile needs neither sparse pages nor the copy program, since renderTile does not
    // call copyTile for it.
    if (!(flags & MultiTile))
        return;
    if (glCapabilities().sparseTexture) {
        const std::pair<int, int> page = sparsePageSize(scratch.desc().internalFormat);
        if (page.first > 0 && page.second > 0) {
            const int32_t lpw = int32_t(floorLog2(uint64_t(page.first)));
            const int32_t lph = int32_t(floorLog2(uint64_t(page.second)));
            // The max keeps the result from going negative when the surface is smaller than a
            // page. Width 4096 with pages of 128 gives 12 - 7 = 5, or 32 columns; width 64 gives
            // 0, a single column.
            const int32_t columnsLog2 = std::max(context.widthLog2, lpw) - lpw;
            const int32_t rowsLog2 = std::max(context.heightLog2, lph) - lph;
            // The mask holds 128 x 128 pages; a larger scratch surface is allocated whole.
            if (columnsLog2 <= 7 && rowsLog2 <= 7) {
                pages.log2PageWidth = uint32_t(lpw);
                pages.log2PageHeight = uint32_t(lph);
                pages.log2Rows = uint32_t(rowsLog2);
            }
        }
    }
    const uint32_t components = format.count;
    const std::string vertex = copyVertexText();
    const std::string fragment = copyFragmentText(components);
    // Two-component content needs both fragment outputs bound to the same colour target, one as
    // the second blend source.
    if (components == 2)
        copyProgram
            = renderContext->programs().program(vertex, fragment, nullptr, kDualSourceOutputs, kDualSourceOutputs + 2);
    else
        copyProgram = renderContext->programs().program(vertex, fragment);
}

EngineTileRendererSingleBase::~EngineTileRendererSingleBase()
{
    // Also covers a renderer that goes before its last tile, when finishFrame has not run.
    scratch.releaseAll();
}

void EngineTileRendererSingleBase::renderTile(EngineTilePosition tile)
{
    EngineTileOutputWriter::Tile t = output.beginTile(tile);
    if (flags & MultiTile) {
        // An existing scratch surface is the sign that the content has been drawn, so drawContent
        // runs for the first tile alone.
        if (!scratch.firstSurface()) {
            drawContent(tile);
            // Nothing drawn: an empty surface, so the content counts as drawn.
            if (!scratch.firstSurface())
                scratch.tileAt(0, 0) = output.pool()->createSurface();
        }
        const EngineTileGrid& g = output.grid();
        const EngineRect rect = roi.markedBounds(tile.column, tile.row, g.tileWidth, g.tileHeight);
        if (!rect.isEmpty()) {
            copyTile(t, rect);
        } else {
            // Untouched tiles keep their content and report no change, but an empty slot still
            // gets a surface.
            skipTile(tile);
            if (!*t.slot)
                *t.slot = output.pool()->createSurface();
        }
    } else {
        // Must be read before drawContent, which can fill the slot; commitTile needs the earlier
        // state.
        const bool wasEmpty = slotIsEmpty(t.slot);
        if (!wasEmpty)
            output.makePrivate(t, (flags & DrawsThroughTarget) != 0);
        drawContent(tile);
        // The bounds are taken after drawing, so blocks marked by drawContent are included.
        commitTile(t, roi.markedBoundsAll(), wasEmpty);
    }
    output.endTile(t);
    // Counts on each tile of the grid being rendered once.
    if (--tilesLeft == 0)
        finishFrame();
}

void EngineTileRendererSingleBase::skipTile(EngineTilePosition) { }

// Copies the marked rectangle of one tile from scratch. The reader, cursor and set live in an
// inner block, so the source tile is unpinned before the change is reported.
void EngineTileRendererSingleBase::copyTile(EngineTileOutputWriter::Tile& t, const EngineRect& rect)
{
    const EngineTileRect tileRect = output.tileRect(t.position);
    const bool wasEmpty = slotIsEmpty(t.slot);
    if (!wasEmpty)
        output.makePrivate(t);
    {
        EngineSurfaceReader reader(&scratch);
        EngineTileReadCursor source(&reader, 0);
        EngineTileCursorSet set(EngineTilePassDesc { &output.surface(), tileRect, rect,
                                    EngineTilePassDesc::UnpackedOutput | EngineTilePassDesc::Preserve },
            { &source });
        if (copyProgram && copyProgram->isLinked() && set.output().tile()) {
            OglStates states;
            // An empty tile has nothing to blend with and takes the scratch pixels as they are.
            if (!wasEmpty) {
                // The scratch content is premultiplied by its coverage: what it covers replaces the tile.
                const uint32_t components = format.count;
                // The result is source + tile * (1 - coverage): a premultiplied 0.2 with coverage
                // 0.25 over 0.4 gives 0.2 + 0.4 * 0.75 = 0.5. A single component serves as its own
                // coverage, two use the second shader output, and otherwise alpha is used.
                const GLenum dst = components == 1
                    ? GL_ONE_MINUS_SRC_COLOR
                    : (components == 2 ? GL_ONE_MINUS_SRC1_COLOR : GL_ONE_MINUS_SRC_ALPHA);
                states.set(OglStates::Blend, true);
                states.setBlend(GL_ONE, dst);
                states.blendEquationRgb = GL_FUNC_ADD;
                states.blendEquationAlpha = GL_FUNC_ADD;
            }
            const OglProgram::Binder binder(*copyProgram);
            set.bindAndDraw(binder, states);
        }
        glUseProgram(0);
    }
    commitTile(t, rect, wasEmpty);
}

void EngineTileRendererSingleBase::commitTile(EngineTileOutputWriter::Tile& t, const EngineRect& rect, bool wasEmpty)
{
    if (!*t.slot)
        *t.slot = output.pool()->createSurface();
    const EngineTileGrid& g = output.grid();
    // A tile that was empty is new over its full area, so reporting just the drawn rectangle would
    // leave the rest unannounced.
    const EngineRect dirty
        = (wasEmpty || (flags & CommitWholeTiles)) ? EngineRect::make(0, 0, g.tileWidth, g.tileHeight) : rect;
    output.reportChanged(t, dirty);
}

void EngineTileRendererSingleBase::finishFrame()
{
    scratch.releaseAll();
    EngineFrameContext* frame = boundsSources.frame;
    if (!frame || !frame->tracksBounds())
        return;
    // The box holds the three minima first, then the three maxima.
    std::array<float, 6> box {};
    if (dirtyBounds3D(box))
        frame->mergeBounds(box);
    else if (!roi.isEmpty())
        frame->boundsTracked = false; // pixels changed where nobody can say: no box is better than a wrong one
}

// Finds the 3D box of the touched pixels from the mesh's block bounds or the explicit box. Returns
// false when neither is available, and box is then left alone.
bool EngineTileRendererSingleBase::dirtyBounds3D(std::array<float, 6>& box)
{
    EngineMeshBlockBounds* mesh = boundsSources.meshBounds;
    EngineMeshUvRaster* raster = boundsSources.meshRaster;
    // Declared at function level because raster points into it until the end.
    boost::optional<EngineMeshUvRaster> cacheRaster;
    if (EngineMeshCache* cache = boundsSources.meshCache) {
        cacheRaster.emplace(
            renderContext, output.pool(), &cache->meshBuffers().rasterElements(), widthLog2, heightLog2);
        raster = &*cacheRaster;
        mesh = &cache->boundsLevels();
    }
    if (!mesh || !raster) {
        if (hasExplicitBounds)
            box = explicitBounds;
        return hasExplicitBounds;
    }
    // Where the mesh's UVs do not overlap on this raster, the explicit box can be used without
    // walking the blocks.
    if (hasExplicitBounds && !mesh->hasOverlap(*raster)) {
        box = explicitBounds;
        return true;
    }
    // The level must have the same block size as roi, so that x and y mean the same block in both.
    const EngineMeshBoundsImage& level = roi.shift <= 4 ? mesh->level16(*raster)
        : roi.shift == 5                                ? mesh->level32(*raster)
                                                        : mesh->level64(*raster);
    // Starts inverted, so the first marked block replaces all six values.
    std::array<float, 6> u { kFloatMax, kFloatMax, kFloatMax, -kFloatMax, -kFloatMax, -kFloatMax };
    bool overlapUnder = false;
    // Each block takes two neighbouring texels, minimum then maximum, hence half the width: block
    // 3 reads texels 6 and 7.
    const int32_t blocksX = std::min(roi.columns, level.width / 2);
    const int32_t blocksY = std::min(roi.rows, level.height);
    for (int32_t y = 0; y < blocksY; ++y)
        for (int32_t x = 0; x < blocksX; ++x) {
            if (!roi.test(x, y))
                continue;
            const float* mn = level.texel(2 * x, y);
            const float* mx = level.texel(2 * x + 1, y);
            for (int c = 0; c < 3; ++c) {
                u[size_t(c)] = std::min(u[size_t(c)], mn[c]);
                u[size_t(c) + 3] = std::max(u[size_t(c) + 3], mx[c]);
            }
            overlapUnder = overlapUnder || mx[3] >= 2.f;
        }
    // One marked block whose fourth maximum component reaches 2 is enough to prefer the box
    // gathered from the mesh over the explicit one.
    box = (!overlapUnder && hasExplicitBounds) ? explicitBounds : u;
    return true;
}

void EngineTileRendererSingleBase::setDirtyBounds3D(const std::array<float, 6>& box)
{
    explicitBounds = box;
    hasExplicitBounds = true;
}

EngineRect EngineTileRendererSingleBase::targetBounds() const
{
    const EngineSurface* s = drawTarget().firstSurface();
    return s ? s->bounds() : EngineRect::empty();
}

// TargetWasEmpty is required because the sparse path in openTarget gives up Preserve, which would
// lose earlier content. The flag is current only after openTarget has refreshed it. A positive
// page width shows that the constructor found a usable page size.
bool EngineTileRendererSingleBase::sparseAllowed() const
{
    const GlCapabilities& caps = glCapabilities();
    return (flags & MultiTile) && (flags & TargetWasEmpty) && engineConfiguration().vendorFastPath != 0
        && caps.sparseTexture && caps.clearTexture && pages.log2PageWidth > 0;
}

// Opens the draw target over the marked area, or over all of it with WholeTarget. The blocks to be
// drawn should be marked beforehand, since both the rectangle and the page choice come from roi.
void EngineTileRendererSingleBase::openTarget(boost::optional<EngineTileWriteCursor>& slot, uint32_t options)
{
    EngineTiledSurface& target = drawTarget();
    const EngineTileRect tile0 = target.tileRect(0, 0);
    const EngineRect whole = EngineRect::make(0, 0, tile0.width, tile0.height);
    EngineRect rect = (options & WholeTarget) ? whole : roi.markedBoundsAll();
    // Refreshed on each opening and before sparseAllowed, which reads it.
    flags = target.isEmpty() ? uint8_t(flags | TargetWasEmpty) : uint8_t(flags & ~TargetWasEmpty);
    int32_t c = EngineTilePassDesc::UnpackedOutput | EngineTilePassDesc::Preserve;
    if (options & DrawGrownArea)
        c |= EngineTilePassDesc::DrawGrownArea;
    uint64_t touched = 0;
    if (!(options & DrawGrownArea) && sparseAllowed()) {
        // Pages of an earlier opening are dropped, so the mask describes this storage alone.
        pages.rows = {};
        reduceRoiToPages(roi, pages);
        touched = pages.committedTexels();
        if (sparseTargetPays(touched, rect)) {
            c = (c & ~EngineTilePassDesc::Preserve) | EngineTilePassDesc::Sparse;
            // Sparse storage spans the whole target, and memory is spent just on the committed
            // pages.
            rect = whole;
        }
    }
    slot.reset();
    slot.emplace(EngineTilePassDesc { &target, tile0, rect, c });
    slot->openStorage();
    // Pages can be committed only once openStorage has created the texture.
    if (c & EngineTilePassDesc::Sparse)
        commitPages(pages);
}

void EngineTileRendererSingleBase::commitPages(const SparsePageMask& mask)
{
    EngineSurface* s = scratch.firstSurface();
    if (!s || !s->isSparse())
        return;
    mask.commitPages(s->texture().name(), scratch.desc().internalFormat, true, false);
}

// Call after marking more of roi and before drawing there, because sparse texels need committed
// memory to hold what is drawn.
void EngineTileRendererSingleBase::commitTouchedPages()
{
    EngineSurface* s = scratch.firstSurface();
    if (!(flags & MultiTile) || !s || !s->isSparse())
        return;
    // The copy keeps the page sizes and clears the bits. If pages 1 and 2 are committed and roi
    // now touches 2 and 3, only 3 is committed and the record becomes 1, 2 and 3.
    SparsePageMask fresh = pages;
    fresh.rows = {};
    reduceRoiToPages(roi, fresh);
    fresh.subtract(pages);
    commitPages(fresh);
    pages.merge(fresh);
}

} // namespace Qvx::PaintEngine
