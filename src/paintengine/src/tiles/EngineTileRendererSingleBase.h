#pragma once

// The base of the tile renderers that draw one kind of content into a node's output tiles: the stamps node's
// renderer and through it the stamp renderers, and the decal renderer. It owns the region-of-interest mask
// the stamp consumers mark. With one output tile the content is drawn straight into it; with several it is
// drawn once, at the first tile, into one scratch surface in the whole output's coordinates whose storage
// covers only the area drawn (it grows with it), and then copied tile by tile within the marked blocks,
// blended over what the tile already holds. When the last tile is
// done it reports the 3-D box of what changed to the frame. A sparse scratch texture is used on drivers
// that have one and when the marked area is small. Engine thread, engine context current.

#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglTexture.h"
#include "paintengine/src/core/EngineRect.h"
#include "paintengine/src/core/EngineTileRendererBase.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/strokes/EngineRoiBlockMask.h"
#include "paintengine/src/tiles/EngineTileOutputWriter.h"
#include "paintengine/src/tiles/EngineTileWriteCursor.h"
#include "paintengine/src/tiles/SparsePageMask.h"

#include <array>
#include <boost/optional.hpp>
#include <cstdint>
#include <string>

namespace Qvx::PaintEngine {

class EngineFrameContext;
class EngineMeshBlockBounds;
class EngineMeshCache;
class EngineRenderContext;
struct EngineMeshUvRaster;

// Whether a sparse draw target pays: the pixels of the touched pages are fewer than about 80 % (102/128,
// rounded toward zero) of the rectangle the target would otherwise need.
bool sparseTargetPays(uint64_t touchedPagePixels, const EngineRect& rect);

// Sets every page under a marked block of the region mask (each page the OR of the blocks it covers); pages
// beyond the mask's 128 columns and its rows are left out.
void reduceRoiToPages(const EngineRoiBlockMask& roi, SparsePageMask& pages);

// The block-region shift of an output whose larger tile edge is `tileEdge` pixels: 4 up to 2048, 5 up to
// 4096, 6 above.
int32_t roiShiftForTileEdge(int32_t tileEdge);

// What a renderer computes the 3-D box of its changes from, and the frame it reports the box to; all optional
// (without a frame no box is reported). The texture set's mesh cache gives the block bounds at the output's
// resolution; without one, block bounds and the raster they are drawn from may be given directly.
struct EngineDirtyBoundsSources
{
    EngineFrameContext* frame = nullptr;
    EngineMeshBlockBounds* meshBounds = nullptr;
    EngineMeshUvRaster* meshRaster = nullptr;
    EngineMeshCache* meshCache = nullptr;
};

class alignas(64) EngineTileRendererSingleBase : public EngineTileRendererBase
{
public:
    // Bits of flags.
    enum Flag : uint8_t
    {
        MultiTile = 1, // the output grid has more than one tile
        CommitWholeTiles = 2, // every written tile is reported changed whole
        TargetWasEmpty = 4, // openTarget found no storage in the draw target
        DrawsThroughTarget = 8, // drawContent writes a single-tile output only through openTarget
    };
    // Options of openTarget.
    enum TargetOption : uint32_t
    {
        WholeTarget = 1, // the whole target instead of the marked blocks
        DrawGrownArea = 2, // the pass also draws storage it adds (copy stamp consumers)
    };
    using DirtyBoundsSources = EngineDirtyBoundsSources;

    explicit EngineTileRendererSingleBase(
        const EngineTileRendererContext& context, const DirtyBoundsSources& bounds = DirtyBoundsSources {});
    // The scratch surface goes, then the output writer ends.
    ~EngineTileRendererSingleBase() override;

    EngineTileGrid tileGrid() const override { return output.grid(); }
    void renderTile(EngineTilePosition tile) override;
    // The queue renders what was queued before this renderer first.
    uint32_t queueFlags() const override { return FlushBefore; }

    // Copies the scratch surface into one output tile within rect (tile-local pixels).
    virtual void copyTile(EngineTileOutputWriter::Tile& tile, const EngineRect& rect);
    // A tile without a marked block; nothing here.
    virtual void skipTile(EngineTilePosition tile);
    // Draws the content into the current draw target.
    virtual void drawContent(EngineTilePosition tile) = 0;

    // Builds a write cursor in `slot` (destroying the one it held) over the current draw target and opens its
    // storage: over the marked blocks, or the whole target with WholeTarget. Afterwards flags tells whether
    // the target held no storage (TargetWasEmpty): the caller then clears what it draws into.
    void openTarget(boost::optional<EngineTileWriteCursor>& slot, uint32_t options);
    // Extends a sparse scratch texture's committed pages to the blocks marked since.
    void commitTouchedPages();
    // The bounds of the draw target's first surface; empty when it holds none.
    EngineRect targetBounds() const;
    // A box (minimum x, y, z, maximum x, y, z) that holds every change; preferred to the mesh's block bounds
    // where the mesh has no overlapping UVs.
    void setDirtyBounds3D(const std::array<float, 6>& box);
    // The 3-D box of the marked blocks: explicit bounds on a mesh without overlapping UVs (anywhere, or under
    // the marked blocks), else the union of the marked blocks' bounds. False when nothing says where.
    bool dirtyBounds3D(std::array<float, 6>& box);

    // The scratch surface when multi-tile, else the node's output grid.
    EngineTiledSurface& drawTarget() { return (flags & MultiTile) ? scratch : output.surface(); }
    const EngineTiledSurface& drawTarget() const { return (flags & MultiTile) ? scratch : output.surface(); }
    bool isMultiTile() const { return (flags & MultiTile) != 0; }
    bool targetWasEmpty() const { return (flags & TargetWasEmpty) != 0; }
    EngineTiledSurface& scratchSurface() { return scratch; }

    // The fragment text of the copy program for a component count (exposed for the reference compiler).
    static std::string copyFragmentText(uint32_t components);
    static std::string copyVertexText();

    EngineRenderContext* renderContext;
    DirtyBoundsSources boundsSources;
    EngineTileOutputWriter output;
    OglUtils::OglFormatInfo format;
    EngineTiledSurface scratch;
    EngineRoiBlockMask roi;
    SparsePageMask pages; // configured (page size non-zero) only where sparse targets can be used
    bool hasExplicitBounds = false;
    std::array<float, 6> explicitBounds {};
    int32_t tilesLeft = 0;
    int32_t widthLog2 = 0; // the output's size
    int32_t heightLog2 = 0;
    uint8_t flags = 0;
    OglUtils::OglProgram* copyProgram = nullptr;

protected:
    // Reports the tile's changed area (the whole tile when it was empty or with CommitWholeTiles).
    void commitTile(EngineTileOutputWriter::Tile& tile, const EngineRect& rect, bool wasEmpty);

private:
    void finishFrame();
    bool sparseAllowed() const;
    void commitPages(const SparsePageMask& mask);
};

} // namespace Qvx::PaintEngine
