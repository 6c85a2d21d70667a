/*
 * Erases by lowering the alpha of the incoming content by the stamps' coverage. For a channel, a
 * branch either passes its input straight through or routes it through a node fed by the input,
 * the stamps and the mask; rewire makes that choice at construction, after channel changes and
 * when the erase mode changes. The node's tile renderer builds its shader from fragmentPieces and
 * uses blockState to predict what a block will contain from the classes of its sources.
 */
#include "paintengine/src/EngineActionEraser.h"

#include "paintengine/src/EngineBlockGridProgram.h"
#include "paintengine/src/EngineBrushBlendNodes.h"
#include "paintengine/src/EngineBrushBlendPrograms.h"
#include "paintengine/src/EngineStampPagePools.h"
#include "paintengine/src/EngineStampsEngineLookup.h"
#include "paintengine/src/EngineTileRendererQueue.h"
#include "paintengine/src/EngineTileShaderLibrary.h"

namespace Qvx::PaintEngine {

namespace {

const EngineActionEraser::Members kMembers;

// Alpha goes down by the coverage (stamps' red, times mask, opacity and stencil), never below 0; colour is
// left as it is. One-component outputs are all alpha; two-component ones keep their alpha in green.
const char* const kEraserMain = R"(uniform float uopacity;
void main()
{
    vec4 dst = qvxSLFetchSrc0();
    float a = qvxSLFetchSrc1().r;
#ifdef QVX_SL_SRC2
    a *= qvxSLFetchSrc2().r;
#endif
    a *= uopacity;
#ifdef QVX_SL_STENCIL
    a *= qvxSLStencil();
#endif
    vec4 res = dst;
#if defined(QVX_SL_R)
    res.r = max(0.0, dst.r - a);
#elif defined(QVX_SL_RG)
    res.g = max(0.0, dst.g - a);
#else
    res.a = max(0.0, dst.a - a);
#endif
    QVX_FRAGCOLOR = res;
}
)";

} // namespace

EngineActionEraser::Members::Members()
    : MembersBase(PaintData::DataActionEraser::staticDescriptor(), &EngineActionBrushBase::Members::instance())
{
    // Re-linking moves the dirty state along the changed links: no push of its own.
    entry(EraseMode).onChange = [](EngineActionEraser& a, const MemberNotification&) { a.rewireBranches(); };
}

const EngineActionEraser::Members& EngineActionEraser::Members::instance()
{
    return kMembers;
}

EngineActionEraser::EngineActionEraser(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineActionBrushBase(owner, copy)
{
}

EngineActionEraser::~EngineActionEraser() = default;

const EngineObjectBase::Members* EngineActionEraser::members() const
{
    return &Members::instance();
}

const PaintData::DataActionEraser& EngineActionEraser::copy() const
{
    // The cast is unchecked: the snapshot must be a DataActionEraser.
    return *static_cast<const PaintData::DataActionEraser*>(snapshot());
}

EngineCompositingBase::DagBranch* EngineActionEraser::createBranch(uint32_t channel)
{
    return new DagBranch(*this, channel); // entered into the branch map, which owns it
}

EngineStampPagePools& EngineActionEraser::stampPagePools()
{
    return engineStampPagePools(currentStampsRenderer(), ownPools_);
}

EngineStampDrawing& EngineActionEraser::stampDrawing()
{
    return engineStampDrawing(currentStampsRenderer());
}

EngineTextureSetContext* EngineActionEraser::paintContext() const
{
    return enginePaintContext(*this);
}

void EngineActionEraser::rewireBranches()
{
    // The downcast holds because createBranch makes this class's own DagBranch.
    for (auto& entry : branches())
        static_cast<DagBranch*>(entry.second)->rewire();
}

// Classes 0 and 1 name the one value a block holds, 2 is uniform with an unnamed value, and 3
// varies. s0 is the destination, s1 the stamps and s2 the mask; s3 is the content mixed in, which
// matters in mode 1.
uint32_t EngineActionEraser::blockState(int32_t mode, uint32_t s0, uint32_t s1, uint32_t s2, uint32_t s3)
{
    if (s0 >= 2 && s1 >= 2 && s2 >= 2 && s3 >= 2)
        return (s0 == 3 || s1 == 3 || s2 == 3 || s3 == 3) ? 3 : 2;
    uint32_t c = 2;
    // The class of stamps times mask. Zero is tested first because it wins over variation: s1 = 0
    // with s2 = 3 gives 0, whereas s1 = 1 with s2 = 3 gives 3 and s1 = 1 with s2 = 2 stays 2.
    if (s1 == 0 || s2 == 0)
        c = 0;
    else if (s1 == 1 && s2 == 1)
        c = 1;
    else if (s1 == 3 || s2 == 3)
        c = 3;
    // No coverage erases nothing, so the destination keeps its class, a named value included.
    if (c == 0)
        return s0;
    if (mode != 1)
        // A varying coverage makes the lowered alpha vary too.
        return (c == 3 || s1 == 3 || s0 == 3) ? 3 : 2;
    if (c == 3)
        // Mixing equal contents gives them back only where the class names the value.
        return (s0 == s3 && s0 < 2) ? s0 : 3;
    // Uniform coverage over uniform contents stays uniform, but the value is no longer named: s0 =
    // 0, s3 = 1 and full coverage give 2.
    return (s0 == 3 || s3 == 3) ? 3 : 2;
}

std::vector<std::string> EngineActionEraser::fragmentPieces(const EngineBrushBlendProgramKey& key)
{
    // Stands in for a define that is switched off, leaving a blank line in the source.
    const char* const off = "\n";
    // The version line must come first, and the defines must precede the main text whose
    // conditions read them. Component counts other than 1 and 2 get no define and so take the
    // branch that lowers the alpha component.
    return { "#version 330\n#define QVX_SL_330 1 \n", BrushBlendText::sourceDefines(key),
        key.outputComponents == 2 ? "#define QVX_SL_RG \n" : (key.outputComponents == 1 ? "#define QVX_SL_R \n" : off),
        key.stencilAtBlend ? "#define QVX_SL_STENCIL \n" : off,
        key.stencilPositions ? "#define QVX_SL_STENCILPROJW \n" : off,
        BlockGridText::fetchFragmentBody() + TileShaderText::highQualitySampling() + kEraserMain };
}

EngineActionEraser::DagNode::DagNode(EngineActionEraser& owner, uint32_t channel)
    : EngineDagNodeBase(&owner, channel)
    , action(&owner)
{
}

void EngineActionEraser::DagNode::createTileRenderer(EngineNodeRenderContext& context)
{
    auto renderer = std::make_unique<EngineTileRendererImpl<TileRendererBase>>(tileRendererContext(context, *this));
    // The queue takes ownership; without one the renderer is destroyed on return.
    if (context.queue)
        context.queue->addOwned(std::move(renderer));
}

EngineActionEraser::DagBranch::DagBranch(EngineActionEraser& action, uint32_t channel)
    : EngineActionBrushBase::DagBranch(action, channel)
    , eraser(action)
    , node(action, channel)
{
    // Inputs 0 and 2 are fixed for the branch's life. Input 1 is left to rewire, since it depends
    // on whether the channel has a source.
    node.input(0).connect(&inputBridge);
    node.input(2).connect(&maskBridge);
    rewire();
}

EngineActionEraser::DagBranch::~DagBranch()
{
    // The result may still be linked to the node, so the link is cut before the members are
    // destroyed.
    resultBridge.connect(nullptr);
}

void EngineActionEraser::DagBranch::applyChange(EngineChannelChange& change)
{
    EngineActionBrushBase::DagBranch::applyChange(change);
    // Runs after the base class has applied the change, as the channel's source may have come or
    // gone with it.
    rewire();
}

void EngineActionEraser::DagBranch::rewire()
{
    EngineSourceBase* transparency = eraser.sourceFor(channel);
    if (!transparency) {
        // With no source there is nothing to erase with: the input becomes the result directly,
        // and the node is bypassed before its stamps are released.
        resultBridge.connect(&inputBridge);
        releaseStampsNode();
        node.input(1).connect(nullptr);
        return;
    }
    acquireStampsNode({ 0, nullptr, transparency });
    // Relinks only when the stamps node differs, so a repeated rewire leaves an unchanged link
    // alone.
    if (stampsNode && node.input(1).pin() != stampsNode)
        node.input(1).connect(stampsNode);
    // Linked last, once the node's inputs are in place.
    resultBridge.connect(&node);
}

EngineActionEraser::TileRendererBase::TileRendererBase(const EngineTileRendererContext& context)
    : EngineActionBrushBase::TileRendererBase(context)
{
    program = buildTileProgram(fragmentPieces(brushBlendProgramKey(*this)), stencilActive);
}

// d, s and m are the classes of the destination, stamps and mask. With d = 1, s = 0 and m = 3 the
// result is 1 even under an active stencil, since no stamp reaches the block; with d = 0, s = 1, m
// = 1 and no stencil it is 2.
uint32_t EngineActionEraser::TileRendererBase::blockClass(uint32_t d, uint32_t s, uint32_t m) const
{
    // A sampled stencil varies inside every block the stamps reach.
    if (stencilActive && s != 0 && m != 0)
        return 3;
    // The stack input is not read here: its class never counts.
    return blockState(0, d, s, m, 0);
}

} // namespace Qvx::PaintEngine
