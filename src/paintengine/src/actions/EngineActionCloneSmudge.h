#pragma once

// The mirrors of the clone and smudge brush actions. They bring no colour of their own: under every stamp
// they copy pixels already in the channel, clone from the displaced source stamp written before each
// destination, smudge from under the previous stamp of the stroke. Everything else (branch, copy stamps and
// blend nodes, copy source, member table) is the copy base's; the two kinds choose the stroke evaluation
// (clone 1, ordinary 0) and the consumer of their stamps renderer.
//
// Engine thread only.

#include "paintengine/src/actions/EngineActionCopyBase.h"
#include "paintengine/src/tiles/EngineActionCopyStamps.h"

#include <memory>

namespace Qvx::PaintEngine {

class EngineFactory;

// What the two kinds share: where the stamps are evaluated and drawn.
class EngineActionCopyKind : public EngineActionCopyBase
{
public:
    EngineActionCopyKind(EngineObjectBase* owner, PaintData::DataObjectBase* snapshot);
    ~EngineActionCopyKind() override;

    EngineStampPagePools& stampPagePools() override;
    EngineStampDrawing& stampDrawing() override;
    EngineTextureSetContext* paintContext() const override;

private:
    std::unique_ptr<EngineStampPagePools> ownPools_;
};

class EngineActionClone : public EngineActionCopyKind
{
public:
    class StampsTileRenderer;

    EngineActionClone(EngineObjectBase* owner, PaintData::DataObjectBase* snapshot);

    int strokeStampParameter(const PaintData::DataStroke*) const override { return 1; }
    void createStampsTileRenderer(EngineNodeRenderContext& context, DagNodeStamps& node) override;
};

class EngineActionSmudge : public EngineActionCopyKind
{
public:
    class StampsTileRenderer;

    EngineActionSmudge(EngineObjectBase* owner, PaintData::DataObjectBase* snapshot);

    int strokeStampParameter(const PaintData::DataStroke*) const override { return 0; }
    void createStampsTileRenderer(EngineNodeRenderContext& context, DagNodeStamps& node) override;
};

class EngineActionClone::StampsTileRenderer : public EngineActionCopyBase::DagNodeStamps::TileRenderer
{
public:
    using TileRenderer::TileRenderer;
    // The walk over the action's stamp pages from `position` with a clone consumer of the stamps' space.
    uint64_t emitStamps(uint64_t position) override;
};

class EngineActionSmudge::StampsTileRenderer : public EngineActionCopyBase::DagNodeStamps::TileRenderer
{
public:
    using TileRenderer::TileRenderer;
    // The same with a smudge consumer.
    uint64_t emitStamps(uint64_t position) override;
};

void registerCopyActionTypes(EngineFactory& factory);

} // namespace Qvx::PaintEngine
