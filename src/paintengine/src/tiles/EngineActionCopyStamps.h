#pragma once

// The copy action's stamps node and the base of its leaf kinds' stamps renderers. The node reads the content
// below the action (input 0) and its renderer has the leaf kind's consumer lay the copied pixels down under
// the stamps. With an output of several tiles the stamps of the whole emission are drawn into the work
// surface first; then every output tile with coverage is prepared from two reads: inside the work surface's
// rectangle its texels, elsewhere the background premultiplied by its alpha, except where the tile already
// holds content it keeps (the tile held content when the renderer was made). Engine thread only.

#include "paintengine/src/actions/EngineActionCopyBase.h"
#include "paintengine/src/tiles/EngineDagNodeReader.h"
#include "paintengine/src/tiles/EngineDagNodeStampsTileRenderer.h"

#include <string>
#include <vector>

namespace Qvx::PaintEngine {

class EngineActionCopyBase::DagNodeStamps : public EngineDagNodeStamps
{
public:
    static constexpr uint32_t kTraits = 1088;

    DagNodeStamps(EngineActionCopyBase& action, const StampsNodeKey& key);

    uint32_t jobTraits() const override { return kTraits; }
    uint32_t traits() const { return jobTraits(); }
    // The leaf kind makes its renderer.
    void createTileRenderer(EngineNodeRenderContext& context) override;

    class TileRenderer;

    EngineActionCopyBase& copyAction;
};

class EngineActionCopyBase::DagNodeStamps::TileRenderer : public EngineDagNodeStamps::TileRenderer
{
public:
    TileRenderer(const EngineTileRendererContext& context, DagNodeStamps& node, uint64_t startPosition,
        const DirtyBoundsSources& bounds = DirtyBoundsSources {});
    // The background reader goes, then the base.
    ~TileRenderer() override;

    // Prepares an output tile with coverage within `rect` (tile-local) from the background and the work surface.
    void copyTile(EngineTileOutputWriter::Tile& tile, const EngineRect& rect) override;
    // A tile without coverage: its background tile is consumed.
    void skipTile(EngineTilePosition tile) override;
    // When the action can emit and the background holds content: the leaf kind's emission, with its consumer
    // published as the action's current copy source; the reached position is recorded either way.
    void evaluateStamps() override;
    // The leaf kind's consumer run from `position`: lays the copy down and returns the position reached.
    virtual uint64_t emitStamps(uint64_t position) = 0;

    void prepareTile(EngineTileOutputWriter::Tile& tile, const EngineRect& rect) { copyTile(tile, rect); }
    void releaseTile(EngineTilePosition tile) { skipTile(tile); }

    // The initialisation program's pieces (exposed for the reference compiler).
    static std::vector<std::string> initVertexPieces(bool background);
    static std::vector<std::string> initFragmentPieces(bool background, bool twoComponents, bool cullRoi);

    EngineDagNodeBase* dagNode;
    bool hasCullRoi = false;
    EngineDagNodeReader background;
    OglUtils::OglProgram* initProgram = nullptr;
};

// While alive, the consumer's source-renderer side is the action's current copy source.
class EngineCopySourceScope
{
public:
    EngineCopySourceScope(EngineActionCopyBase& action, EngineSourceRendererBase* source)
        : action_(action)
    {
        action_.setCurrentCopySource(source);
    }
    EngineCopySourceScope(const EngineCopySourceScope&) = delete;
    EngineCopySourceScope& operator=(const EngineCopySourceScope&) = delete;
    ~EngineCopySourceScope() { action_.setCurrentCopySource(nullptr); }

private:
    EngineActionCopyBase& action_;
};

} // namespace Qvx::PaintEngine
