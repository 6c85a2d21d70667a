/*
 * Compares two operands pixel by pixel and blends the outcome over the action's input. Each
 * channel branch has a compare node, whose inputs follow the chosen operands, and a blend node
 * that reads the branch's input, the comparison and the selection mask. Document edits take one of
 * three ways through the Members table: reconnect the operands, redraw, or refresh the blending
 * alone. A tile renderer copies the settings and picks its shader variant when it is built, then
 * draws tile by tile from those copies.
 */
#include "paintengine/src/mirrors/EngineActionFilterCompareOp.h"

#include "oglutils/src/OglTexture.h"
#include "paintdata/src/DataChannelType.h"
#include "paintengine/src/core/EngineProgramText.h"
#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/mirrors/EngineLayerBase.h"
#include "paintengine/src/mirrors/EngineStackActions.h"
#include "paintengine/src/tiles/EngineBlockGridProgram.h"
#include "paintengine/src/tiles/EngineTernaryPass.h"

#include <memory>

namespace Qvx::PaintEngine {

namespace {

const EngineActionFilterCompareOp::Members kMembers;

// Where the edges of a transition coincide (hardness 1) the transition is a step: smoothstep is undefined there.
const char* const kCompareMain = R"(uniform float uhardness;
uniform float uoffsdest;
uniform float uoffssrc;
#ifdef QVX_SL_OPEQ
uniform float utolerance;
#endif
float qvxCmpTransition(float e0, float e1, float x)
{
    return e0 < e1 ? smoothstep(e0, e1, x) : step(e0, x);
}
void main()
{
    vec4 dst = qvxSLFetchSrc0();
    vec4 src = qvxSLFetchSrc1();
#if defined(QVX_SL_DSTRG)
    float op0 = dst.r * dst.g + (1.0 - dst.g) * uoffsdest;
#elif defined(QVX_SL_DSTR)
    float op0 = dst.r + uoffsdest;
#else
    float op0 = (dst.r + dst.g + dst.b) * (1.0 / 3.0) * dst.a + (1.0 - dst.a) * uoffsdest;
#endif
#if defined(QVX_SL_SRCRG)
    float op1 = src.r * src.g + (1.0 - src.g) * uoffssrc;
#elif defined(QVX_SL_SRCR)
    float op1 = src.r + uoffssrc;
#else
    float op1 = (src.r + src.g + src.b) * (1.0 / 3.0) * src.a + (1.0 - src.a) * uoffssrc;
#endif
    float res;
#if defined(QVX_SL_OPEQ)
    float r = max(utolerance - abs(op0 - op1), 0.0);
    res = r > 0.0 ? qvxCmpTransition(0.0, utolerance * uhardness, r) : 0.0;
#elif defined(QVX_SL_OPGT)
    res = qvxCmpTransition(-uhardness * 0.5, uhardness * 0.5, op0 - op1);
#else
    res = qvxCmpTransition(-uhardness * 0.5, uhardness * 0.5, op1 - op0);
#endif
    QVX_FRAGCOLOR = vec4(res, 1.0, 1.0, 1.0);
}
)";

uint32_t componentsOf(const EngineDagNodeReader& reader)
{
    // An operand without a surface counts 0 components and so selects the red-only shader variant,
    // where the operand's offset is simply added to the red value. This is the way a constant
    // operand gets in.
    return reader.surface ? OglUtils::internalFormatInfo(reader.surface->desc().internalFormat).count : 0u;
}

} // namespace

float channelDefaultValue(uint32_t channelType)
{
    using namespace PaintData;
    switch (channelType) {
    case DataChannelType_BaseColor:
    case DataChannelType_Ior:
    case DataChannelType_Specularlevel:
        return 0.5f;
    case DataChannelType_Specular:
        return 0.04f;
    case DataChannelType_Opacity:
        return 1.0f;
    case DataChannelType_Glossiness:
        return 0.7f;
    case DataChannelType_Roughness:
        return 0.3f;
    case DataChannelType_Normal:
        return 2.0f / 3.0f; // the mean of (0.5, 0.5, 1.0)
    default:
        break;
    }
    // The range alone would also admit masks of several bits. Clearing the lowest set bit leaves
    // zero only for a single bit, so a combined mask gets 0.0.
    if (channelType >= uint32_t(DataChannelType_User0) && channelType <= uint32_t(DataChannelType_User7))
        return (channelType & (channelType - 1)) == 0 ? 1.0f : 0.0f;
    return 0.0f;
}

std::vector<std::string> compareFragmentPieces(
    uint32_t leftComponents, uint32_t rightComponents, int32_t operation, const char* inputDefines)
{
    using ProgramText::featureDefine;
    // The order matters: GLSL wants the version line first, and the defines must precede the body
    // that tests them. Up to one component reads red, two read red weighted by green, more read
    // the mean of red, green and blue weighted by alpha. An operation other than 0 and 2 lands in
    // the shader's last branch, the less-than comparison.
    return { ProgramText::kVersionHeader, featureDefine("DSTRG", leftComponents == 2),
        featureDefine("DSTR", leftComponents < 2), featureDefine("SRCRG", rightComponents == 2),
        featureDefine("SRCR", rightComponents < 2), featureDefine("OPEQ", operation == 0),
        featureDefine("OPLT", operation == 1), featureDefine("OPGT", operation == 2), inputDefines ? inputDefines : "",
        BlockGridText::fetchFragmentBody() + kCompareMain };
}

EngineActionFilterCompareOp::Members::Members()
    : MembersBase(PaintData::DataActionFilterCompareOp::staticDescriptor(), &EngineActionBase::Members::instance())
{
    // Rewiring also flags the compare node, so entries using this handler need no separate push.
    const auto rewire = [](EngineActionFilterCompareOp& a, const MemberNotification&) { a.rewireOperands(); };
    const auto pushDirty = [](EngineActionFilterCompareOp& a, const MemberNotification& n) { CommitPushDirty(a, n); };
    entry(OperandLeft).onChange = rewire;
    entry(OperandRight).onChange = rewire;
    // Relies on the indices from Operation to ConstantValue being consecutive. These fields are
    // read when a tile renderer is built and leave the graph's connections alone.
    for (uint32_t i = Operation; i <= ConstantValue; ++i)
        entry(i).onChange = pushDirty;
    entry(LayerChannel).onChange = rewire;
    entry(PerChannelBlending).onChange
        = [](EngineActionFilterCompareOp& a, const MemberNotification&) { a.refreshBlending(); };
}

const EngineActionFilterCompareOp::Members& EngineActionFilterCompareOp::Members::instance()
{
    return kMembers;
}

EngineActionFilterCompareOp::EngineActionFilterCompareOp(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineActionFilterBase(owner, copy)
{
}

EngineActionFilterCompareOp::~EngineActionFilterCompareOp() = default;

const EngineObjectBase::Members* EngineActionFilterCompareOp::members() const
{
    return &Members::instance();
}

const PaintData::DataActionFilterCompareOp& EngineActionFilterCompareOp::copy() const
{
    return *static_cast<const PaintData::DataActionFilterCompareOp*>(snapshot());
}

EngineActionFilterCompareOp::DagBranch* EngineActionFilterCompareOp::compareBranch(uint32_t channel) const
{
    const auto it = branches().find(channel);
    return it == branches().end() ? nullptr : static_cast<DagBranch*>(it->second);
}

EngineCompositingBase::DagBranch* EngineActionFilterCompareOp::createBranch(uint32_t channel)
{
    return new DagBranch(*this, channel); // entered into the branch map, which owns it
}

void EngineActionFilterCompareOp::onChannelsChanged(EngineObjectContext&, uint32_t bits)
{
    // The operand pins depend on the stack's channel set through layerChannelIfPresent(), so a
    // channel coming or going can turn a pin null or bring it back.
    if (bits & 1u)
        rewireOperands();
}

EngineBlending EngineActionFilterCompareOp::blendingFor(uint32_t channel) const
{
    const auto& entries = copy().perChannelBlending;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The first match wins: with entries for 0x3 and then 0x2, channel 0x2 takes the first.
        // Channel 0 takes the first entry whatever channels it names; without a match the blending
        // is disabled at full opacity.
        if (channel == 0 || (entries[i].channelTypes & channel) != 0)
            return { uint32_t(entries[i].blendingMode), entries[i].opacity };
    }
    return { BlendDisable, 1.0f };
}

uint32_t EngineActionFilterCompareOp::layerChannelIfPresent() const
{
    const uint32_t c = uint32_t(copy().layerChannel);
    // Exactly one channel bit must be set: 0x4 & 0x3 is 0 and passes, 0x6 & 0x5 is 0x4 and is
    // refused.
    if (c == 0 || (c & (c - 1)) != 0 || !materialStack())
        return 0;
    return (materialStack()->channelTypes() & c) != 0 ? c : 0;
}

float EngineActionFilterCompareOp::operandOffset(int32_t operand) const
{
    // A layer operand gets its channel's default even when operandPin() finds nothing to connect,
    // so the comparison then runs against that default. The destination operand has offset 0.
    switch (operand) {
    case PaintData::DataCompareOperand_LayerDestination:
    case PaintData::DataCompareOperand_LayerSource:
        return channelDefaultValue(uint32_t(copy().layerChannel));
    case PaintData::DataCompareOperand_Value:
        return copy().constantValue;
    default:
        return 0.0f;
    }
}

void EngineActionFilterCompareOp::rewireOperands()
{
    for (auto& entry : branches())
        static_cast<DagBranch*>(entry.second)->rewireOperands();
}

void EngineActionFilterCompareOp::refreshBlending()
{
    for (auto& entry : branches())
        static_cast<DagBranch*>(entry.second)->refreshBlending();
}

EngineActionFilterCompareOp::DagNode::DagNode(EngineActionFilterCompareOp& owner, uint32_t channel)
    : EngineDagNodeBase(&owner, channel)
    , action(&owner)
{
}

void EngineActionFilterCompareOp::DagNode::createTileRenderer(EngineNodeRenderContext& context)
{
    auto renderer
        = std::make_unique<EngineTileRendererImpl<TileRendererBase>>(tileRendererContext(context, *this), *action);
    if (context.queue)
        context.queue->addOwned(std::move(renderer));
}

EngineActionFilterCompareOp::DagBranch::DagBranch(EngineActionFilterCompareOp& action, uint32_t channel)
    : EngineActionBase::DagBranch(action, channel)
    , filter(&action)
    , compareNode(action, channel)
    , blendNode(&action, channel, action.blendingFor(channel))
{
    // Input 0 is the image below, input 1 the comparison and input 2 the selection that limits it.
    blendNode.input(0).connect(&inputBridge);
    blendNode.input(1).connect(&compareNode);
    blendNode.input(2).connect(&maskBridge);
    resultBridge.connect(&blendNode);
    // Connects without flagging, as a node just built has no earlier result to discard.
    // operandPin() reads the filter member, which the initializer list has already set.
    rewireOperands(false);
}

EngineActionFilterCompareOp::DagBranch::~DagBranch()
{
    // Nothing reads the nodes once the result bridge lets go of them.
    resultBridge.connect(nullptr);
    // These inputs may be linked to bridges of the enclosing layer, which this branch does not
    // own, so the links are cut before the node goes.
    compareNode.input(0).connect(nullptr);
    compareNode.input(1).connect(nullptr);
}

void EngineActionFilterCompareOp::DagBranch::update(EngineChannelChange&)
{
    // The change's masks are ignored on purpose: an operand may read the layer channel, which can
    // differ from this branch's channel, so a test by channel could miss a change that matters.
    compareNode.setFlags(0);
}

EngineDagPinBase* EngineActionFilterCompareOp::DagBranch::operandPin(int32_t operand)
{
    if (operand == PaintData::DataCompareOperand_Destination)
        return &inputBridge;
    if (operand != PaintData::DataCompareOperand_LayerDestination
        && operand != PaintData::DataCompareOperand_LayerSource)
        return nullptr;
    // The nearest enclosing layer, and the object through which the walk reached it.
    const EngineObjectBase* before = filter;
    EngineObjectBase* up = filter->parent();
    while (up && !dynamic_cast<EngineLayerBase*>(up)) {
        before = up;
        up = up->parent();
    }
    // The loop stops at a layer or at null, so the static cast holds in both cases.
    auto* layer = static_cast<EngineLayerBase*>(up);
    const uint32_t c = filter->layerChannelIfPresent();
    if (!layer || c == 0)
        return nullptr;
    if (operand == PaintData::DataCompareOperand_LayerDestination)
        return &layer->inputBridgeOf(c);
    // The layer's content is on offer only when the walk entered the layer through its mask stack.
    // Reached any other way, the operand stays unconnected and only its offset counts.
    if (before != static_cast<const EngineObjectBase*>(layer->maskStack()))
        return nullptr;
    return &layer->contentBridgeOf(c);
}

void EngineActionFilterCompareOp::DagBranch::rewireOperands(bool invalidate)
{
    const PaintData::DataActionFilterCompareOp& d = filter->copy();
    compareNode.input(0).connect(operandPin(int32_t(d.operandLeft)));
    compareNode.input(1).connect(operandPin(int32_t(d.operandRight)));
    // Flagged even if both pins stay the same: going from an unavailable layer operand to a
    // constant leaves the pin null but changes the offset.
    if (invalidate)
        compareNode.setFlags(0);
}

void EngineActionFilterCompareOp::DagBranch::refreshBlending()
{
    const EngineBlending wanted = filter->blendingFor(channel);
    const EngineBlending& held = blendNode.blending();
    // An edit to the entry of another channel ends here, so this channel is not redrawn for it.
    if (wanted.mode == held.mode && wanted.opacity == held.opacity)
        return;
    blendNode.setBlending(wanted);
    // Only the blend node is flagged; the comparison does not depend on the blending and its
    // result stays valid.
    blendNode.setFlags(0);
}

EngineActionFilterCompareOp::TileRendererBase::TileRendererBase(
    const EngineTileRendererContext& context, const EngineActionFilterCompareOp& action)
    : EngineTileRendererTernaryBase(context)
{
    const PaintData::DataActionFilterCompareOp& d = action.copy();
    operation = int32_t(d.operation);
    // Inverted, because the shader wants the width of the transition. A document hardness of 0.75
    // gives 0.25, so greater-than rises over differences from -0.125 to 0.125 and yields 0.5 for
    // equal operands; a hardness of 1 gives width 0, a plain step.
    hardness = 1.0f - d.hardness;
    // Used by the equality test only. With tolerance 0.2 and width 0.25 the ramp is 0.05 long:
    // differences up to 0.15 give 1, those from 0.2 on give 0.
    tolerance = d.tolerance;
    offsetLeft = action.operandOffset(int32_t(d.operandLeft));
    offsetRight = action.operandOffset(int32_t(d.operandRight));
    // The component counts come from the surfaces bound to the readers, so the base must have set
    // those up first. The result may be null, which renderTileImpl() checks.
    program = buildTileProgram(
        compareFragmentPieces(componentsOf(input0), componentsOf(input1), operation, inputDefines()), false);
}

void EngineActionFilterCompareOp::TileRendererBase::renderTileImpl(EngineTilePosition tile)
{
    EngineTileOutputWriter::Tile t = output.beginTile(tile);
    const EngineTileRect tr = output.tileRect(tile);
    // The two exits that draw nothing must consume the tile on all three inputs themselves; the
    // drawing path hands the readers to the pass instead.
    const auto releaseReaders = [&] {
        input0.consumeTile(tile.column, tile.row);
        input1.consumeTile(tile.column, tile.row);
        input2.consumeTile(tile.column, tile.row);
    };
    // Nothing in this tile needs redrawing, so existing content stays. An empty slot still gets a
    // surface, which happens when output is clipped to the update area.
    if (output.incremental && t.update.isEmpty() && (*t.slot || output.clipToUpdate)) {
        releaseReaders();
        if (!*t.slot)
            *t.slot = newOutputSurface();
        output.endTile(t);
        return;
    }
    // The mask covers the whole tile: a redraw of part of it needs the rest kept.
    const bool partial = output.incremental && (*t.slot || output.clipToUpdate);
    // A first drawing without clipping covers the whole tile, whatever the update area says.
    const EngineRect r = partial ? t.update.intersected(outputTileRect()) : outputTileRect();
    // Without a program the tile is still completed: an existing surface keeps its content, an
    // empty slot gets a new one, and no change is reported.
    if (!program) {
        releaseReaders();
        if (!*t.slot)
            *t.slot = newOutputSurface();
        output.endTile(t);
        return;
    }
    // Tiled surfaces share their tiles by reference, so the surface is made private before
    // drawing; otherwise other holders would see the new pixels.
    if (*t.slot)
        output.makePrivate(t);
    {
        EngineTernaryPass pass(readers());
        beginTernaryPass(pass, { &output.surface(), tr, r, 0 }, *program, EngineTernaryFold {});
        // Declared after the pass and thus destroyed before it, at the closing brace, when the
        // uniforms below are set. Keep this order and the inner block, so that both are gone
        // before the change is reported.
        EngineFinishTileDraw draw(pass);
        const OglUtils::OglProgram::Binder& b = *pass.binder;
        OglUtils::setFloat(b.uniform("uhardness"), hardness);
        OglUtils::setFloat(b.uniform("uoffsdest"), offsetLeft);
        OglUtils::setFloat(b.uniform("uoffssrc"), offsetRight);
        // The shader declares this uniform only in the equality variant.
        if (operation == 0)
            OglUtils::setFloat(b.uniform("utolerance"), tolerance);
    }
    output.reportChanged(t, r);
    output.endTile(t);
}

} // namespace Qvx::PaintEngine
