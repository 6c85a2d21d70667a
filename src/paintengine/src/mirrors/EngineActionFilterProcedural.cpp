/*
 * Runs a procedural graph as a filter over the image below and writes its result into the layer
 * stack's tiles. A branch's connect() asks the action for a filter node, which borrows a
 * FilterSetup holding the graph's input and output bindings; setups are kept by key and can serve
 * several channels. When a node is asked for a renderer it runs the graph at once, then queues a
 * PostRenderer that converts the surfaces tile by tile. Nodes hold plain pointers into the setups,
 * so after the setups are cleared the branches must be connected again before anything renders.
 */
#include "paintengine/src/mirrors/EngineActionFilterProcedural.h"

#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineResourceOwner.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineSurfaceResample.h"
#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/tiles/EngineTileMerger.h"
#include "resources/src/InstanceHandle.h"
#include "tavrelair/src/GraphDesc.h"
#include "tavrelair/src/InputDescBase.h"

#include <unordered_map>

namespace Qvx::PaintEngine {

namespace {

const EngineActionFilterProcedural::Members kMembers;

// Outputs of another type are skipped when the channel dependencies are worked out.
constexpr int32_t kImageOutputType = 5;
// Given as the colour space of alpha and mask images, in place of the one the document sets for
// colour images.
constexpr int32_t kPassthru = 3;

// The node input an image reads: the image below for channel 0, else the input of the highest channel bit.
uint32_t slotForChannel(uint32_t channelType)
{
    if (channelType == 0)
        return EngineActionFilterProcedural::InputBelow;
    // Zero has already returned, so a set bit exists and the loop ends. With several bits the
    // highest wins: 0x6 gives bit 2, hence FirstChannelInput + 2.
    uint32_t bit = 31;
    while (!(channelType & (1u << bit)))
        --bit;
    return EngineActionFilterProcedural::FirstChannelInput + bit;
}

// True when bit 4 or bit 8 of the format is set: 24 & 12 is 8, so 24 counts as grey, while 16 & 12
// is 0 and does not.
bool isLuminance(int32_t format)
{
    return (uint32_t(format) & 0xCu) != 0;
}

// A render of another size than the job's, resampled to the job's size on the GPU.
EngineSurfaceRef scaledToJob(const EngineTileRendererContext& job, EngineSurfaceRef surface)
{
    EngineSurfaceRef scaled
        = resampledSurface(job.renderContext, job.pool, surface.get(), job.widthLog2, job.heightLog2);
    // If resampling yields nothing, the surface goes on at the size it has.
    return scaled ? scaled : surface;
}

// Whether the image is bound to an image input of the graph that takes grey images (not marked colour).
bool boundToGreyInput(
    const EngineProcedural& procedural, const EngineActionFilterProcedural::FilterSetup::InputImage& image)
{
    // An unbound image or a missing graph counts as not grey, which keeps the caller on the single
    // render path.
    if (!image.bound() || !procedural.graph() || !procedural.graph()->graphDesc())
        return false;
    for (const auto& input : procedural.graph()->graphDesc()->inputs) {
        if (input && input->uid == image.binding.inputUid)
            return (EngineProceduralBindingTypes::imageInputFlags(*input) & 1u) == 0;
    }
    return false;
}

// The intermediate four-component image the merge stage writes: as deep as the grey outputs it packs.
GLenum mergedFormatFor(int32_t outputFormat)
{
    // Bit 64 is tested first, so a format with both bits, such as 80, gets the floating point
    // image and not the 16 bit one.
    if (uint32_t(outputFormat) & 64u)
        return GL_RGBA32F;
    return (uint32_t(outputFormat) & 16u) ? GL_RGBA16 : GL_RGBA8;
}

EngineFrameContext* frameOf(EngineRenderContext* context)
{
    return context && context->owner() ? context->owner()->currentFrame() : nullptr;
}

} // namespace

EngineActionFilterProcedural::Members::Members()
    : MembersBase(PaintData::DataActionFilterProcedural::staticDescriptor(), &EngineActionBase::Members::instance())
{
    // The child mirror is synced with the action as its owner; filterNodeFor() later takes the
    // graph from it.
    entry(Procedural).setter = [](EngineActionFilterProcedural& a, EngineObjectContext& c) {
        syncChildObject(a.proceduralMirror_, a.copy().procedural, c, &a);
    };
    for (uint32_t i : { Procedural, Inputs, InputMask })
        entry(i).onChange = [](EngineActionFilterProcedural& a, const MemberNotification& n) { CommitPushDirty(a, n); };
}

const EngineActionFilterProcedural::Members& EngineActionFilterProcedural::Members::instance()
{
    return kMembers;
}

EngineActionFilterProcedural::EngineActionFilterProcedural(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineActionFilterBase(owner, copy)
{
}

// Clears the branches' nodes by hand, since the branch objects themselves stay in the map until
// the base class is destroyed.
EngineActionFilterProcedural::~EngineActionFilterProcedural()
{
    // The nodes point into the setups: they go with their branches first.
    for (const auto& branch : branches()) {
        auto* b = static_cast<DagBranch*>(branch.second);
        // The result bridge may point at either node and the blend node reads the filter node, so
        // links are taken down from the result end towards the input.
        b->resultBridge.connect(nullptr);
        b->blendNode.reset();
        b->filterNode.reset();
    }
    setups_.clear();
    proceduralMirror_.reset();
}

const EngineObjectBase::Members* EngineActionFilterProcedural::members() const
{
    return &Members::instance();
}

const PaintData::DataActionFilterProcedural& EngineActionFilterProcedural::copy() const
{
    return *static_cast<const PaintData::DataActionFilterProcedural*>(snapshot());
}

// The first input alone decides: channel type 0 there means the graph is run on whatever channel
// is being filtered. Without inputs the mode is off.
bool EngineActionFilterProcedural::monoChannelMode() const
{
    const auto& inputs = copy().inputs;
    return !inputs.empty() && uint32_t(inputs[0].channelType) == 0;
}

EngineActionFilterProcedural::DagBranch* EngineActionFilterProcedural::filterBranch(uint32_t channel) const
{
    // The cast holds because createBranch() makes branches of this type only. A channel without a
    // branch gives null.
    const auto it = branches().find(channel);
    return it == branches().end() ? nullptr : static_cast<DagBranch*>(it->second);
}

// Only bit 0 matters here. The setups stay as they are; existing nodes just look up their channel
// pins again, and branches without a node are skipped.
void EngineActionFilterProcedural::onChannelsChanged(EngineObjectContext&, uint32_t bits)
{
    if (!(bits & 1u))
        return;
    for (const auto& branch : branches()) {
        if (DagNodeFilter* node = static_cast<DagBranch*>(branch.second)->filterNode.get())
            node->connectChannelInputs();
    }
}

EngineCompositingBase::DagBranch* EngineActionFilterProcedural::createBranch(uint32_t channel)
{
    auto* branch = new DagBranch(*this, channel); // entered into the branch map, which owns it
    branch->connect();
    return branch;
}

// The setups were built from the previous document state, so they are dropped and made again on
// demand. Reconnecting all branches straight afterwards is required, because a surviving node
// would still point into a cleared setup.
void EngineActionFilterProcedural::applyChanges(EngineUpdateContext& context)
{
    EngineActionFilterBase::applyChanges(context);
    setups_.clear();
    for (const auto& branch : branches())
        static_cast<DagBranch*>(branch.second)->connect();
}

// Returns null when there is no loaded graph or the graph has no output for the channel; the
// branch then passes its input through.
std::unique_ptr<EngineActionFilterProcedural::DagNodeFilter> EngineActionFilterProcedural::filterNodeFor(
    uint32_t channel)
{
    if (!proceduralMirror_ || !proceduralMirror_->graph() || !proceduralMirror_->graph()->graphDesc())
        return nullptr;
    const int32_t key = setupKey(channel);
    // Channels with the same key share one setup, built by the first of them. It stays in the map
    // even if no output is found for this channel.
    std::unique_ptr<FilterSetup>& setup = setups_[key];
    if (!setup)
        setup = std::make_unique<FilterSetup>(*this, key);
    // In mono mode the output is looked up under channel 0, whatever channel the branch is for.
    const EngineProcedural::OutputBinding* output = setup->findOutput(monoChannelMode() ? 0u : channel);
    if (!output)
        return nullptr;
    auto node = std::make_unique<DagNodeFilter>(*this, channel, *setup, *output);
    node->connectChannelInputs();
    attachNode(*node, uint32_t(-1));
    return node;
}

// The setup.

EngineActionFilterProcedural::FilterSetup::FilterSetup(EngineActionFilterProcedural& action, int32_t key)
    : owner(&action)
{
    using EngineProceduralBindingTypes::TweakImageDagNode;
    using EngineProceduralBindingTypes::TweakImageDescription;
    // First lists the images the document names, then has the procedural bind them to graph
    // inputs, and last derives which channels feed each output.
    const PaintData::DataActionFilterProcedural& d = action.copy();
    const bool mono = action.monoChannelMode();
    std::vector<TweakBinding*> callers { outputSize.slot() };
    const auto add = [this, &callers](const TweakImageDescription& description, uint32_t slot, uint32_t readChannel) {
        // The caller list and the companion links keep addresses of these entries, so the
        // container must not move them as it grows.
        inputImages.emplace_back();
        InputImage& i = inputImages.back();
        i.image = std::make_unique<TweakImageDagNode>(description, slot);
        i.binding = TweakBinding::forImage(i.image.get());
        i.readChannel = readChannel;
        callers.push_back(&i.binding);
        return &i;
    };
    for (const PaintData::DataProceduralInput& input : d.inputs) {
        const uint32_t channelType = uint32_t(input.channelType);
        // In mono mode the setup's key is the channel to read, for all inputs; otherwise each
        // input names its own channel.
        const uint32_t read = mono ? uint32_t(key) : channelType;
        const uint32_t slot = slotForChannel(channelType);
        // One document input can give two images, colour and alpha, reading the same slot and
        // channel. They are linked only when both identifiers are set, so that the renderer can
        // account for the second read.
        InputImage* colour = nullptr;
        if (!input.identifier.empty())
            colour = add({ input.identifier, int32_t(input.colorSpace), int32_t(read), 7 }, slot, read);
        if (!input.identifierAlpha.empty()) {
            InputImage* alpha = add({ input.identifierAlpha, kPassthru, int32_t(read), 8 }, slot, read);
            if (colour)
                colour->companion = alpha;
        }
    }
    // The mask image is kept apart from the input images, so it adds no channel dependency below.
    // Whether it gets bound decides in connect() who applies the mask.
    if (!d.inputMask.empty()) {
        maskImage = std::make_unique<InputImage>();
        maskImage->image = std::make_unique<TweakImageDagNode>(
            TweakImageDescription { d.inputMask, kPassthru, 0, 7 }, EngineActionFilterProcedural::InputMaskImage);
        maskImage->binding = TweakBinding::forImage(maskImage->image.get());
        callers.push_back(&maskImage->binding);
    }
    // Has to come after the list is complete: the bound() tests and the outputs read below depend
    // on what is collected here.
    action.proceduralMirror()->collectBindings(*this, callers);
    // Leaves outputChannels empty, so in mono mode connectChannelInputs() finds no entry and
    // connects no channel input.
    if (mono)
        return;

    // Which channels each output's images depend on, through the inputs that alter it.
    std::unordered_map<uint32_t, uint32_t> inputChannel;
    for (const InputImage& i : inputImages) {
        if (i.bound())
            inputChannel.emplace(i.binding.inputUid, i.readChannel);
    }
    std::unordered_map<uint32_t, uint32_t> outputChannel;
    for (const TavrelAir::OutputDesc& o : action.proceduralMirror()->graph()->graphDesc()->outputs) {
        if (o.type != kImageOutputType)
            continue;
        // Joins the channels of the bound images that alter this output. If it is altered by
        // images reading channels 2 and 4, the mask is 6; inputs without a bound image add
        // nothing.
        uint32_t mask = 0;
        for (uint32_t uid : o.alteringInputUids) {
            const auto it = inputChannel.find(uid);
            if (it != inputChannel.end())
                mask |= it->second;
        }
        outputChannel.emplace(o.uid, mask);
    }
    const auto channelsOf = [&outputChannel](uint32_t uid) {
        const auto it = outputChannel.find(uid);
        return it == outputChannel.end() ? 0u : it->second;
    };
    for (const EngineProcedural::OutputBinding& o : outputs) {
        uint32_t w = channelsOf(o.outputUid);
        // The alpha output is a graph output of its own with its own dependencies: colour mask 6
        // and alpha mask 8 give 14.
        if (o.hasAlpha)
            w |= channelsOf(o.alphaOutputUid);
        outputChannels.push_back({ o.channelTypes, w });
    }
}

// The first output sharing a bit with the mask answers. No match gives 0, which is also the answer
// in mono mode.
uint32_t EngineActionFilterProcedural::FilterSetup::inputChannelsFor(uint32_t channelMask) const
{
    for (const OutputChannels& o : outputChannels) {
        if (o.channelTypes & channelMask)
            return o.inputChannels;
    }
    return 0;
}

// Draws the input images, runs the graph once and returns the colour and alpha surfaces at the
// job's size. The per-component path calls it several times for one job, changing the image
// selection in between.
EngineActionFilterProcedural::FilterSetup::Surfaces EngineActionFilterProcedural::FilterSetup::renderOutput(
    const EngineTileRendererContext& job, DagNodeFilter& node, const EngineProcedural::OutputBinding& output)
{
    // The size is passed as powers of two: a job of 1024 by 512 sets (10, 9). The graph gets it
    // through the slot put first in the caller list.
    outputSize.value = PaintData::Int2(job.widthLog2, job.heightLog2);
    EngineTileRendererQueue queue("procedural filter inputs");
    EngineProcedural::RenderContext context;
    context.surfaces = job.pool;
    context.imageJob.conversion.renderContext = job.renderContext;
    context.imageJob.conversion.pool = job.pool;
    context.imageJob.queue = &queue;
    context.imageJob.log2Width = job.widthLog2;
    context.imageJob.log2Height = job.heightLog2;
    // Images that are inactive or unbound are not drawn. That is how the per-component path leaves
    // out the alpha companion after its alpha pass.
    const auto prepare = [&](InputImage& i) {
        if (!i.active || !i.bound())
            return;
        // The alpha companion reads the same node input once more.
        if (i.companion && i.companion->active && i.companion->bound() && job.job)
            job.job->raiseReadCount(i.image->input, 1);
        i.image->updateFromNode(context.imageJob, node);
    };
    for (InputImage& i : inputImages)
        prepare(i);
    if (maskImage)
        prepare(*maskImage);
    // The input images are queued on a local queue and must be drawn before the graph reads them
    // in render() below.
    queue.flush();
    node.dirtyTiles().markAll();

    EngineProcedural::OutputRequest colour { output.outputUid, {} };
    // Without an alpha output the request carries uid 0.
    EngineProcedural::OutputRequest alpha { output.hasAlpha ? output.alphaOutputUid : 0u, {} };
    render(context, *owner->proceduralMirror(), { &colour, &alpha });
    return { scaledToJob(job, std::move(colour.surface)), scaledToJob(job, std::move(alpha.surface)) };
}

// The node.

EngineActionFilterProcedural::DagNodeFilter::DagNodeFilter(EngineActionFilterProcedural& action, uint32_t channel,
    FilterSetup& setup, const EngineProcedural::OutputBinding& output)
    : EngineDagNodeBase(&action, channel)
    , action(&action)
    , setup(&setup)
    , output(output)
{
}

uint32_t EngineActionFilterProcedural::DagNodeFilter::nodeCapabilities() const
{
    // Reported only for channel 0 with a grey output and no alpha output, since an alpha would
    // need a further component.
    return channel() == 0 && isLuminance(output.format) && !output.hasAlpha ? kLuminanceOutput : 0u;
}

// Connects one input per channel bit that the node's output depends on. The first output entry
// sharing a bit with the channel is used; bits it does not depend on are left untouched.
void EngineActionFilterProcedural::DagNodeFilter::connectChannelInputs()
{
    const uint32_t c = channel();
    uint32_t wanted = 0;
    bool found = false;
    for (const FilterSetup::OutputChannels& o : setup->outputChannels) {
        if (o.channelTypes & c) {
            wanted = o.inputChannels;
            found = true;
            break;
        }
    }
    if (!found)
        return;
    const uint32_t stackChannels = action->materialStack() ? action->materialStack()->channelTypes() : 0u;
    for (int32_t bit = 31; bit >= 0; --bit) {
        const uint32_t m = 1u << uint32_t(bit);
        if (!(wanted & m))
            continue;
        EngineDagPinBase* pin = nullptr;
        // The node's own channel is accepted even if the material stack does not list it. Any
        // other channel must be in the stack, or the null pin disconnects the input.
        if (m == c || (stackChannels & m)) {
            // A channel this action also filters is read from that branch's input, so the graph
            // sees the image before the filter and not another branch's result.
            if (DagBranch* b = action->filterBranch(m))
                pin = &b->inputBridge;
            else
                pin = action->channelPin(m).first;
        }
        input(FirstChannelInput + uint32_t(bit)).connect(pin);
    }
}

void EngineActionFilterProcedural::DagNodeFilter::createTileRenderer(EngineNodeRenderContext& renderContext)
{
    // The graph reads the images below within this call: what the frame queued for them is rendered first.
    if (renderContext.queue)
        renderContext.queue->flush();
    dirtyTiles().markAll();
    const EngineTileRendererContext job = tileRendererContext(renderContext, *this);
    std::array<EngineSurfaceRef, 4> surfaces;
    EngineProcedural::OutputBinding o = output;
    const uint32_t n = job.format.count;
    // A one-component job has no room for alpha, so the alpha output is not even requested.
    if (n == 1) {
        o.alphaMode = ConversionAlpha::None;
        o.hasAlpha = false;
    }
    {
        RenderScope scope(*action, renderContext.job);
        FilterSetup::InputImage* first = setup->inputImages.empty() ? nullptr : &setup->inputImages.front();
        // Rendering per component needs an output not tied to a channel type, grey on both its
        // input and output side. With a separate alpha output it is done for four components only,
        // where there is a slot for the alpha.
        const bool perComponent = o.channelTypes == 0 && n > 1 && isLuminance(o.format) && (!o.hasAlpha || n == 4)
            && first && boundToGreyInput(*action->proceduralMirror(), *first);
        if (perComponent) {
            // A grey graph on a channel of several components: one render per component of the first image,
            // the alpha (or the alpha output) first, merged into one image before the conversion.
            EngineProcedural::OutputBinding alphaPass = o;
            // Alpha is coverage and not colour, so this pass gets no colour space conversion.
            alphaPass.colorSpace = ConversionColorSpace::Passthru;
            if (o.hasAlpha) {
                alphaPass.outputUid = o.alphaOutputUid;
                alphaPass.hasAlpha = false;
            }
            // The alpha pass has its own copy of the binding, so the colour passes no longer ask
            // for the alpha output.
            o.hasAlpha = false;
            // The first image is drawn n times while one read is already counted, so four
            // components need three more.
            if (renderContext.job)
                renderContext.job->raiseReadCount(first->image->input, n - 1);
            const int32_t select = first->image->channelSelect;
            first->image->setChannelSelect(8);
            surfaces[3] = setup->renderOutput(job, *this, alphaPass).first;
            if (first->companion)
                first->companion->active = false;
            // For four components the selections are 1, 2 and 4, filling surfaces 0 to 2;
            // selection 8 has already filled surface 3. For two components a single pass with 7
            // fills surface 0.
            for (uint32_t i = 0; i + 1 < n; ++i) {
                first->image->setChannelSelect(n == 4 ? int32_t(1u << i) : 7);
                surfaces[i] = setup->renderOutput(job, *this, o).first;
            }
            if (first->companion)
                first->companion->active = true;
            // The setup serves other channels too: the image reads what it read before.
            first->image->setChannelSelect(select);
        } else {
            FilterSetup::Surfaces r = setup->renderOutput(job, *this, o);
            surfaces[0] = std::move(r.first);
            surfaces[3] = std::move(r.second);
        }
    }
    if (EngineFrameContext* frame = frameOf(renderContext.renderContext))
        ++frame->progressCounter;
    // The graph has consumed its inputs.
    if (EngineRenderJob* j = renderContext.job)
        j->releaseReservedReads(0);

    const int32_t semantic = channelSemantic(channel());
    ConversionParams p;
    p.layout = n == 4 ? 4 : n == 1 ? 2 : 1;
    p.sourceColorSpace = o.colorSpace;
    p.targetColorSpace = defaultColorSpace(semantic);
    p.semantic = semantic;
    p.sourceAlphaType = o.alphaMode;
    p.targetAlphaType = 2;
    // A value of 0 means the binding left it open: alpha falls back to type 2, and the colour
    // space is chosen from the channel's semantic and bit 64 of the output format.
    if (p.sourceAlphaType == 0)
        p.sourceAlphaType = 2;
    if (p.sourceColorSpace == 0)
        p.sourceColorSpace = colorSpaceFor(semantic, (uint32_t(o.format) & 64u) != 0);
    // Without a colour surface no renderer is queued and the job's tiles are not written.
    if (!surfaces[0] || !renderContext.queue)
        return;
    renderContext.queue->addOwned(std::make_unique<PostRenderer>(job, std::move(surfaces), p, o.format));
}

// The branch.

EngineActionFilterProcedural::DagBranch::DagBranch(EngineActionFilterProcedural& owner, uint32_t channel)
    : EngineActionBase::DagBranch(owner, channel)
    , filter(owner)
{
}

// Same order as in the action's destructor, for a branch that is removed while the action lives
// on.
EngineActionFilterProcedural::DagBranch::~DagBranch()
{
    resultBridge.connect(nullptr);
    blendNode.reset();
    filterNode.reset();
}

// Only drops the node. The branch has no filter until connect() builds a new one from the current
// setup.
void EngineActionFilterProcedural::DagBranch::update(EngineChannelChange&)
{
    filterNode.reset();
}

// Rebuilds the branch's chain from its input to the result bridge. If no filter node can be made,
// the result is the input itself and the filter has no effect.
void EngineActionFilterProcedural::DagBranch::connect()
{
    filterNode.reset();
    filterNode = filter.filterNodeFor(channel);
    EngineDagPinBase* result = &inputBridge;
    if (filterNode) {
        filterNode->input(InputBelow).connect(&inputBridge);
        const FilterSetup::InputImage* mask = filterNode->setup->maskImage.get();
        // A graph that takes the mask as an image input applies it itself, so its output is the
        // result. Otherwise a blend node replaces the image below with the filter's output at full
        // opacity, limited by the mask.
        if (mask && mask->bound()) {
            filterNode->input(InputMaskImage).connect(&maskBridge);
            result = filterNode.get();
        } else {
            blendNode = std::make_unique<EngineDagNodeBlend>(&filter, channel, EngineBlending { BlendReplace, 1.0f });
            blendNode->input(0).connect(&inputBridge);
            blendNode->input(1).connect(filterNode.get());
            blendNode->input(2).connect(&maskBridge);
            result = blendNode.get();
        }
    }
    resultBridge.connect(result);
}

// The renderer writing the result.

EngineActionFilterProcedural::PostRenderer::PostRenderer(const EngineTileRendererContext& context,
    std::array<EngineSurfaceRef, 4> surfaces, const ConversionParams& params, int32_t outputFormat)
    : EngineTileRendererWriterBase(context)
    , surfaces_(std::move(surfaces))
{
    // Only the surfaces that were rendered get a reader, so the null readers tell the code below
    // which components are missing.
    for (std::size_t i = 0; i < 4; ++i) {
        if (!surfaces_[i])
            continue;
        tiled_[i] = std::make_unique<EngineTiledSurface>(surfaces_[i].get());
        readers_[i] = std::make_unique<EngineSurfaceReader>(tiled_[i].get());
    }
    EngineSurfaceReaderBase* colour = readers_[0].get();
    EngineSurfaceReaderBase* alpha = readers_[3].get();
    uint8_t flags = FlipVertically;
    // Surface 1 is filled only by a per-component render of three or more components. One with two
    // components leaves surfaces 0 and 3 and is converted directly.
    if (surfaces_[1]) {
        // The components were rendered apart: packed (and flipped) into one image the conversion reads.
        const EngineTiledSurface& out = output.surface();
        // The merged image copies the output's layout, so one tile position addresses matching
        // tiles in both.
        OglUtils::OglTextureDesc desc = out.desc();
        desc.flags = 0;
        desc.internalFormat = mergedFormatFor(outputFormat);
        merged_ = std::make_unique<EngineTiledSurface>(context.pool, out.mode(), desc);
        mergedReader_ = std::make_unique<EngineSurfaceReader>(merged_.get());
        none_ = std::make_unique<EngineSurfaceReader>(nullptr);
        merger_ = std::make_unique<EngineTileMerger>(merged_.get(), readers_[0].get(), readers_[1].get(),
            readers_[2] ? readers_[2].get() : none_.get(), alpha ? alpha : none_.get(), true);
        colour = mergedReader_.get();
        // Alpha is now the fourth component of the merged image, and the merge has done the flip.
        // Keeping the separate alpha reader or the flag would apply them twice.
        alpha = nullptr;
        flags = 0;
    }
    EngineConversionContext c;
    c.renderContext = context.renderContext;
    c.pool = context.pool;
    ConversionParams p = params;
    // Normalizes a copy, and does so before the conversion is set up from it.
    p.normalize();
    conversion_.setupInto(c, &output.surface(), colour, alpha, p, flags);
    conversion_.buildProgram();
}

EngineActionFilterProcedural::PostRenderer::~PostRenderer() = default;

void EngineActionFilterProcedural::PostRenderer::renderTile(EngineTilePosition tile)
{
    EngineTileOutputWriter::Tile t = output.beginTile(tile);
    // A slot that already holds a tile is made private to this output before it is drawn into.
    if (*t.slot)
        output.makePrivate(t);
    // The merge has to fill this tile first, because the conversion reads it right afterwards.
    if (merger_)
        merger_->renderTile(tile);
    conversion_.renderRect(output.tileRect(tile));
    if (merged_)
        merged_->tileAt(tile.column, tile.row).reset(); // read once
    // The full tile rectangle is reported, matching the conversion, which redraws the whole tile.
    output.reportChanged(t, outputTileRect());
    output.endTile(t);
}

} // namespace Qvx::PaintEngine
