#pragma once

// The mirror of a compare filter: per channel it compares two operands value by value into a grey mask (white
// where the comparison holds, black where it does not, soft in between by the hardness) and composites that
// mask over the image below with the channel's blending. An operand is one channel of the layers below the
// enclosing layer, that layer's own content (only from inside its mask stack), the image below the filter,
// or a constant. Each branch has a compare node (inputs 0 and 1 the operands) and a blend node. Operand and
// channel edits only relink and invalidate the compare node; a blending edit re-renders only the blend nodes
// whose mode or opacity changed. Engine thread only.

#include "paintdata/src/DataActions.h"
#include "paintengine/src/mirrors/EngineActionFilterBase.h"
#include "paintengine/src/tiles/EngineDagNodeBlend.h"
#include "paintengine/src/tiles/EngineTileRenderers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Qvx::PaintEngine {

// The mean of a channel type's default colour: what a transparent area of a layer operand reads as.
float channelDefaultValue(uint32_t channelType);

// The compare program's fragment pieces, in the order they are joined, from the operands' component counts
// (0 for an operand without input) and the operation.
std::vector<std::string> compareFragmentPieces(
    uint32_t leftComponents, uint32_t rightComponents, int32_t operation, const char* inputDefines);

class EngineActionFilterCompareOp : public EngineActionFilterBase
{
public:
    enum MemberIndices : uint32_t
    {
        OperandLeft = 0,
        OperandRight = 1,
        Operation = 2,
        Tolerance = 3,
        Hardness = 4,
        ConstantValue = 5,
        LayerChannel = 6,
        PerChannelBlending = 7,
    };
    class Members;
    class DagNode;
    class DagBranch;
    class TileRendererBase;

    EngineActionFilterCompareOp(EngineObjectBase* owner, PaintData::DataObjectBase* copy);
    ~EngineActionFilterCompareOp() override;

    // Its own fields all have entries; what reaches here changes nothing.
    void onUnhandledChange(const EngineChangeSet*) override { }
    const EngineObjectBase::Members* members() const override;
    EngineCompositingBase::DagBranch* createBranch(uint32_t channel) override;
    // A change of the texture set's channel list re-resolves the layer operands.
    void onChannelsChanged(EngineObjectContext& context, uint32_t bits) override;

    // The first perChannelBlending entry sharing a bit with the channel (channel 0: the first entry), else
    // Disable at 1.0.
    EngineBlending blendingFor(uint32_t channel) const;
    // `layerChannel` when the material stack has a channel of exactly that type, else 0.
    uint32_t layerChannelIfPresent() const;
    // The value an operand reads where it has no input or no alpha.
    float operandOffset(int32_t operand) const;
    void rewireOperands();
    void refreshBlending();

    const PaintData::DataActionFilterCompareOp& copy() const;
    DagBranch* compareBranch(uint32_t channel) const;
};

// The node that computes the mask of one channel from the two operands.
class EngineActionFilterCompareOp::DagNode : public EngineDagNodeBase
{
public:
    DagNode(EngineActionFilterCompareOp& action, uint32_t channel);

    // Keeps its cache over a partial input change; on the mask channel its output has one component.
    uint32_t jobTraits() const override { return 0x800018u; }
    uint32_t nodeCapabilities() const { return jobTraits(); }
    // Input 2 is never connected.
    bool usesInput(uint32_t index) const override { return index < 2; }
    void createTileRenderer(EngineNodeRenderContext& context) override;

    EngineActionFilterCompareOp* action;
};

class EngineActionFilterCompareOp::DagBranch : public EngineActionBase::DagBranch
{
public:
    DagBranch(EngineActionFilterCompareOp& action, uint32_t channel);
    ~DagBranch() override;

    // Whatever the change, the mask is redone; the blend node is left alone.
    void update(EngineChannelChange& change) override;
    // Reconnects the operands; the compare node is invalidated unless the branch is being built.
    void rewireOperands(bool invalidate = true);
    // Brings the blend node's mode and opacity in line with the document, invalidating it only when they differ.
    void refreshBlending();
    // Where an operand reads from: a bridge of the enclosing layer, this branch's input, or nothing.
    EngineDagPinBase* operandPin(int32_t operand);

    EngineActionFilterCompareOp* filter;
    DagNode compareNode;
    EngineDagNodeBlend blendNode;
};

// Draws one output tile of a compare node: every requested tile, its dirty rectangle when updated
// incrementally. The settings are read from the action's document copy when the renderer is built.
class EngineActionFilterCompareOp::TileRendererBase : public EngineTileRendererTernaryBase
{
public:
    TileRendererBase(const EngineTileRendererContext& context, const EngineActionFilterCompareOp& action);

    OglUtils::OglProgram* program = nullptr;
    int32_t operation = 0;
    float hardness = 0.0f; // 1 - the document's hardness: the width of the transition
    float tolerance = 0.0f;
    float offsetLeft = 0.0f;
    float offsetRight = 0.0f;

protected:
    void renderTileImpl(EngineTilePosition tile);
};

class EngineActionFilterCompareOp::Members : public EngineObjectBase::MembersBase<EngineActionFilterCompareOp, 8>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
