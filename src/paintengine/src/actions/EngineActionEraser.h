#pragma once

// The mirror of an eraser action: brush strokes that take paint away from the channels of a layer or mask.
// Per channel with a transparency source, one node lays the stamps' coverage (a stamps node keyed by the
// transparency source alone, shared by every such channel) over the content below, under the selection and
// the stencil. In mode 0 (and any mode but 1) it lowers alpha by the coverage times the opacity and leaves
// colour as it is; in mode 1 it blends the content back, by the same amount, towards what entered the
// enclosing action stack (its fourth input), in straight alpha. A channel without a transparency source passes
// through. Tiles the stamps do not reach keep the background's tile by reference. Engine thread only.

#include "paintdata/src/DataBrushActions.h"
#include "paintengine/src/actions/EngineActionBrushBase.h"
#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/tiles/EngineBrushTileRenderer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Qvx::PaintEngine {

struct EngineBrushBlendProgramKey;
class EngineStackActions;

class EngineActionEraser : public EngineActionBrushBase
{
public:
    enum MemberIndices : uint32_t
    {
        EraseMode = 0,
    };
    class Members;
    class DagBranch;
    class DagNode;
    class TileRendererBase;

    EngineActionEraser(EngineObjectBase* owner, PaintData::DataObjectBase* copy);
    ~EngineActionEraser() override;

    void onUnhandledChange(const EngineChangeSet*) override { }
    const EngineObjectBase::Members* members() const override;
    EngineCompositingBase::DagBranch* createBranch(uint32_t channel) override;

    EngineStampPagePools& stampPagePools() override;
    EngineStampDrawing& stampDrawing() override;
    EngineTextureSetContext* paintContext() const override;

    // The afterChange of "eraseMode": every branch is wired again.
    void rewireBranches();
    const PaintData::DataActionEraser& copy() const;
    int32_t eraseMode() const { return int32_t(copy().eraseMode); }

    // The content class of an output block (0 all zero, 1 all one, 2 one other value, 3 varying) from the
    // classes of background s0, stamps s1, mask s2 and stack input s3, in erase mode `mode` (any value but 1
    // erases like 0).
    static uint32_t blockState(int32_t mode, uint32_t s0, uint32_t s1, uint32_t s2, uint32_t s3);
    // The fragment pieces of the eraser program, in order: header, source defines of inputs 0 to 2, the stack
    // input (`stackInput`: input 3 is read), output components, a one-component stack input, stencil, stencil
    // projection, body.
    static std::vector<std::string> fragmentPieces(
        const EngineBrushBlendProgramKey& key, bool stackInput = false, bool oneComponentStackInput = false);
    // The action stack whose input a mode-1 eraser blends back to: the first one among the action's owners.
    EngineStackActions* enclosingStack() const;

private:
    std::unique_ptr<EngineStampPagePools> ownPools_;
};

// The eraser's node of one channel: input 0 the content below, 1 the stamps' coverage, 2 the selection, 3 the
// enclosing action stack's input (connected in mode 1 only).
class EngineActionEraser::DagNode : public EngineDagNodeBase
{
public:
    static constexpr uint32_t kCapabilities = 24;
    static constexpr uint32_t kInputs = 4;

    DagNode(EngineActionEraser& action, uint32_t channel);

    uint32_t jobTraits() const override { return kCapabilities; }
    uint32_t nodeCapabilities() const { return jobTraits(); }
    void createTileRenderer(EngineNodeRenderContext& context) override;

    EngineActionEraser* action;
};

class EngineActionEraser::DagBranch : public EngineActionBrushBase::DagBranch
{
public:
    DagBranch(EngineActionEraser& action, uint32_t channel);
    // The result bridge lets go of the node before it goes.
    ~DagBranch() override;

    // The stamps node takes the change, then the branch is wired again.
    void applyChange(EngineChannelChange& change) override;
    // No transparency source for the channel: the input passes through and no stamps node is read. Else the
    // node reads the stamps node {0, no colour, that source} and is the branch's result; in mode 1 its input 3
    // reads the enclosing stack's input of the channel (disconnected otherwise or without such a stack).
    void rewire();

    EngineActionEraser& eraser;
    DagNode node;
};

class EngineActionEraser::TileRendererBase : public EngineActionBrushBase::TileRendererBase
{
public:
    explicit TileRendererBase(const EngineTileRendererContext& context);

    EngineBrushBlockRule blockRule() const override { return { false, false, stencilActive }; }
    uint32_t blockClass(uint32_t d, uint32_t s, uint32_t m, uint32_t t) const override;

    // Input 3, the stack input; no surface unless the node blends back to it.
    EngineDagNodeReader input3;
    // 1 when the stack input is read, else 0 (what the block rule and the program follow).
    int32_t mode = 0;

protected:
    EngineTernaryReaders passReaders() override { return { &input0, &input1, &input2, &input3 }; }
    void consumeOtherInputs(EngineTilePosition tile) override { input3.consumeTile(tile.column, tile.row); }
};

class EngineActionEraser::Members : public EngineObjectBase::MembersBase<EngineActionEraser, 1>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
