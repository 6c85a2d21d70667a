/*
 * Takes paint away along a brush stroke, either by lowering alpha or by mixing the content back
 * towards the enclosing action stack's input. Each channel has a branch whose rewire() decides
 * whether content passes straight through or goes through the eraser node, and what that node
 * reads. On rendering, the node queues a tile renderer that takes its mode from whether input 3
 * delivers a surface, not from the erase mode itself. The wiring must therefore be settled before
 * a renderer is created.
 */
#include "paintengine/src/actions/EngineActionEraser.h"

#include "oglutils/src/OglTexture.h"
#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/mirrors/EngineStackActions.h"
#include "paintengine/src/strokes/EngineStampPagePools.h"
#include "paintengine/src/strokes/EngineStampsEngineLookup.h"
#include "paintengine/src/tiles/EngineBlockGridProgram.h"
#include "paintengine/src/tiles/EngineBrushBlendNodes.h"
#include "paintengine/src/tiles/EngineBrushBlendPrograms.h"
#include "paintengine/src/tiles/EngineTileShaderLibrary.h"

namespace Qvx::PaintEngine {

namespace {

const EngineActionEraser::Members kMembers;

// The coverage is the stamps' red, times mask, opacity and stencil. Without the stack input alpha goes down by
// it, never below 0, and colour is left as it is. With it the content is mixed towards the stack input by the
// coverage in straight alpha (a one-component stack input counts as opaque). One-component outputs are all
// alpha; two-component ones keep their alpha in green.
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
#if defined(QVX_SL_SRC3)
    vec4 back = qvxSLFetchSrc3();
#if defined(QVX_SL_R)
    res.r = mix(dst.r, back.r, a);
#else
#if defined(QVX_SL_STACKINPUT_R)
    back = vec4(back.r, back.r, back.r, 1.0);
#elif defined(QVX_SL_RG)
    back = vec4(back.r, back.r, back.r, back.g);
#endif
#if defined(QVX_SL_RG)
    dst = vec4(dst.r, dst.r, dst.r, dst.g);
#endif
    float ra = mix(dst.a, back.a, a);
    vec3 rc = ra != 0.0 ? mix(dst.rgb * dst.a, back.rgb * back.a, a) / ra : vec3(0.0);
#if defined(QVX_SL_RG)
    res = vec4(rc.r, ra, 0.0, 0.0);
#else
    res = vec4(rc, ra);
#endif
#endif
#elif defined(QVX_SL_R)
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
    // The cast is unchecked: the data object given to the constructor has to be a
    // DataActionEraser.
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
    // The cast relies on createBranch(), which makes the eraser's own branch type.
    for (auto& entry : branches())
        static_cast<DagBranch*>(entry.second)->rewire();
}

// Merges stamps and mask into one coverage class c, then applies c to the background. Opacity is
// not an argument, so full coverage proves little: mode 0 with s0 = s1 = s2 = 1 gives 2, not 0.
uint32_t EngineActionEraser::blockState(int32_t mode, uint32_t s0, uint32_t s1, uint32_t s2, uint32_t s3)
{
    // With no operand known to be 0 or 1, one varying operand makes the result varying. In mode 0
    // blockClass() passes 0 for s3, so this exit is not taken then.
    if (s0 >= 2 && s1 >= 2 && s2 >= 2 && s3 >= 2)
        return (s0 == 3 || s1 == 3 || s2 == 3 || s3 == 3) ? 3 : 2;
    // The zero test comes first because a zero factor wins even over a varying one: s1 = 3, s2 = 0
    // gives c = 0. A one is neutral: s1 = 1, s2 = 2 stays 2.
    uint32_t c = 2;
    if (s1 == 0 || s2 == 0)
        c = 0;
    else if (s1 == 1 && s2 == 1)
        c = 1;
    else if (s1 == 3 || s2 == 3)
        c = 3;
    if (c == 0)
        return s0;
    if (mode != 1)
        // A varying coverage makes the lowered alpha vary too.
        return (c == 3 || s1 == 3 || s0 == 3) ? 3 : 2;
    // With s1 = 3 and s2 = 1, s0 = s3 = 1 gives 1, while s0 = s3 = 2 gives 3: two blocks of class
    // 2 may hold different values.
    if (c == 3)
        // Mixing equal contents gives them back only where the class names the value.
        return (s0 == s3 && s0 < 2) ? s0 : 3;
    // The coverage is one value across the block here, so variation can come just from the two
    // contents being mixed.
    return (s0 == 3 || s3 == 3) ? 3 : 2;
}

EngineStackActions* EngineActionEraser::enclosingStack() const
{
    // Starts at the owner, so nested stacks resolve to the innermost one. On null, rewire() leaves
    // input 3 empty and the eraser lowers alpha even in mode 1.
    for (EngineObjectBase* o = owner(); o; o = o->owner())
        if (auto* stack = dynamic_cast<EngineStackActions*>(o))
            return stack;
    return nullptr;
}

std::vector<std::string> EngineActionEraser::fragmentPieces(
    const EngineBrushBlendProgramKey& key, bool stackInput, bool oneComponentStackInput)
{
    // A switched-off option adds a bare newline, so the list has eight pieces for any key and each
    // option keeps its position.
    const char* const off = "\n";
    return { "#version 330\n#define QVX_SL_330 1 \n", BrushBlendText::sourceDefines(key),
        stackInput ? "#define QVX_SL_SRC3 \n" : off,
        key.outputComponents == 2 ? "#define QVX_SL_RG \n" : (key.outputComponents == 1 ? "#define QVX_SL_R \n" : off),
        stackInput && oneComponentStackInput ? "#define QVX_SL_STACKINPUT_R \n" : off,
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
    // The queue takes ownership; without one the renderer is destroyed on return.
    auto renderer = std::make_unique<EngineTileRendererImpl<TileRendererBase>>(tileRendererContext(context, *this));
    if (context.queue)
        context.queue->addOwned(std::move(renderer));
}

EngineActionEraser::DagBranch::DagBranch(EngineActionEraser& action, uint32_t channel)
    : EngineActionBrushBase::DagBranch(action, channel)
    , eraser(action)
    , node(action, channel)
{
    node.input(0).connect(&inputBridge);
    node.input(2).connect(&maskBridge);
    node.input(DagNode::kInputs - 1); // the stack input's slot, unconnected until mode 1
    rewire();
}

EngineActionEraser::DagBranch::~DagBranch()
{
    // The node is a member of this class and dies before the base class that holds the bridge, so
    // the link has to be cut here.
    resultBridge.connect(nullptr);
}

void EngineActionEraser::DagBranch::applyChange(EngineChannelChange& change)
{
    EngineActionBrushBase::DagBranch::applyChange(change);
    rewire();
}

void EngineActionEraser::DagBranch::rewire()
{
    EngineSourceBase* transparency = eraser.sourceFor(channel);
    if (!transparency) {
        // The result moves off the node before the node loses its stamps and stack links, so
        // readers of the branch go straight to the input.
        resultBridge.connect(&inputBridge);
        releaseStampsNode();
        node.input(1).connect(nullptr);
        node.input(3).connect(nullptr);
        return;
    }
    acquireStampsNode({ 0, nullptr, transparency });
    // A link that already fits is left alone, so no dirty state travels along it.
    if (stampsNode && node.input(1).pin() != stampsNode)
        node.input(1).connect(stampsNode);
    EngineStackActions* stack = eraser.eraseMode() == 1 ? eraser.enclosingStack() : nullptr;
    EngineDagBridge* back = stack ? stack->stackInput(channel) : nullptr;
    if (node.input(3).pin() != back)
        node.input(3).connect(back);
    resultBridge.connect(&node);
}

EngineActionEraser::TileRendererBase::TileRendererBase(const EngineTileRendererContext& context)
    : EngineActionBrushBase::TileRendererBase(context)
    , input3(*context.node, 3)
{
    // Without a producer of the stack input (mode 0, or no enclosing stack) the eraser lowers alpha.
    mode = input3.surface ? 1 : 0;
    // A one-component stack input has no alpha, so the shader must be told to take it as opaque.
    // With a one-component output the flag changes nothing, as red is mixed directly.
    const bool oneComponent
        = input3.surface && OglUtils::internalFormatInfo(input3.surface->desc().internalFormat).count == 1;
    program = buildTileProgram(
        fragmentPieces(brushBlendProgramKey(*this), mode == 1, oneComponent), stencilActive, mode == 1);
}

uint32_t EngineActionEraser::TileRendererBase::blockClass(uint32_t d, uint32_t s, uint32_t m, uint32_t t) const
{
    // A sampled stencil varies inside every block the stamps reach.
    if (stencilActive && s != 0 && m != 0)
        return 3;
    return blockState(mode, d, s, m, mode == 1 ? t : 0);
}

} // namespace Qvx::PaintEngine
