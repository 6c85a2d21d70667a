#pragma once

// The mirror of a procedural filter: a procedural material used as an effect of an action stack. Per channel it
// feeds the image below (and, when the graph asks for them, the images below in other channels and the
// action's mask) into the graph's image inputs, renders the graph output that belongs to the channel and writes
// it as the action's result: directly when the graph takes the mask itself, else through a blend node that
// replaces the image below within the mask. Any change of the action, its procedural or a tweak rebuilds every
// setup and node. Engine thread only; a render blocks the engine thread until the procedural pool is done.

#include "paintdata/src/DataActions.h"
#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/mirrors/EngineActionFilterBase.h"
#include "paintengine/src/mirrors/EngineChildSync.h"
#include "paintengine/src/mirrors/EngineProcedural.h"
#include "paintengine/src/mirrors/EngineSourcesContainer.h"
#include "paintengine/src/mirrors/TweakBindingDynamic.h"
#include "paintengine/src/mirrors/TweakImageDagNode.h"
#include "paintengine/src/tiles/EngineDagNodeBlend.h"
#include "paintengine/src/tiles/EngineTileConversion.h"
#include "paintengine/src/tiles/EngineTileMerger.h"
#include "paintengine/src/tiles/EngineTileRenderers.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Qvx::PaintEngine {

class EngineActionFilterProcedural : public EngineActionFilterBase, public EngineSourcesContainer
{
public:
    enum MemberIndices : uint32_t
    {
        Procedural = 0,
        Inputs = 1,
        InputMask = 2,
    };
    // Node inputs: the image below in the node's channel, the mask, then one per channel-type bit.
    enum NodeInputs : uint32_t
    {
        InputBelow = 0,
        InputMaskImage = 2,
        FirstChannelInput = 3,
    };
    class Members;
    struct FilterSetup;
    class DagNodeFilter;
    class DagBranch;
    class PostRenderer;

    EngineActionFilterProcedural(EngineObjectBase* owner, PaintData::DataObjectBase* copy);
    // Every setup goes first (the nodes with the branches' base), then the procedural mirror.
    ~EngineActionFilterProcedural() override;

    void onUnhandledChange(const EngineChangeSet*) override { }
    const EngineObjectBase::Members* members() const override;
    // A texture-set notice of changed channels re-links the channel inputs of every filter node.
    void onChannelsChanged(EngineObjectContext& context, uint32_t bits) override;
    EngineCompositingBase::DagBranch* createBranch(uint32_t channel) override;
    // The branches drop their nodes, every setup goes, then every branch is connected again (channel order).
    void applyChanges(EngineUpdateContext& context) override;

    // A filter reads the images below; it has no sources of its own.
    void sourcesChanged(const MemberChange& change) override { pushChange(change); }
    std::size_t sourceCount() const override { return 0; }
    EngineSourceBase* sourceAt(std::size_t) const override { return nullptr; }

    // Mono channel mode: the first input reads the channel being rendered.
    bool monoChannelMode() const;
    // The setup key of a channel: the channel in mono channel mode, else 0.
    int32_t setupKey(uint32_t channel) const { return monoChannelMode() ? int32_t(channel) : 0; }
    // The filter node of a channel with its setup (made when missing), or null: no graph, or no output for it.
    std::unique_ptr<DagNodeFilter> filterNodeFor(uint32_t channel);

    const PaintData::DataActionFilterProcedural& copy() const;
    EngineProcedural* proceduralMirror() const { return proceduralMirror_.get(); }
    const std::map<int32_t, std::unique_ptr<FilterSetup>>& setups() const { return setups_; }
    DagBranch* filterBranch(uint32_t channel) const;

private:
    friend class Members;
    EngineChildSlot<EngineProcedural> proceduralMirror_;
    std::map<int32_t, std::unique_ptr<FilterSetup>> setups_;
};

// The graph bound for one way of use: the caller bindings of the output size, the images below and the mask.
struct EngineActionFilterProcedural::FilterSetup : EngineProcedural::RenderSetup
{
    // One image input fed from a node input.
    struct InputImage
    {
        std::unique_ptr<EngineProceduralBindingTypes::TweakImageDagNode> image;
        TweakBinding binding;
        uint32_t readChannel = 0;
        bool active = true;
        InputImage* companion = nullptr; // the alpha image of the same element
        bool bound() const { return binding.inputUid != 0; }
    };
    // The channels an output's images depend on.
    struct OutputChannels
    {
        uint32_t channelTypes = 0;
        uint32_t inputChannels = 0;
    };
    // The colour and alpha surfaces of one render, each possibly empty.
    using Surfaces = std::pair<EngineSurfaceRef, EngineSurfaceRef>;

    FilterSetup(EngineActionFilterProcedural& action, int32_t key);

    uint32_t inputChannelsFor(uint32_t channelMask) const;
    // Renders one output at the job's size; `node` is the filter node whose inputs the images read.
    Surfaces renderOutput(
        const EngineTileRendererContext& job, DagNodeFilter& node, const EngineProcedural::OutputBinding& output);

    EngineActionFilterProcedural* owner;
    EngineProceduralBindingTypes::TweakOutputSize outputSize { "$outputsize" };
    std::deque<InputImage> inputImages;
    std::unique_ptr<InputImage> maskImage;
    std::vector<OutputChannels> outputChannels;
};

class EngineActionFilterProcedural::DagNodeFilter : public EngineDagNodeBase
{
public:
    static constexpr uint32_t kInputCount = 35;
    static constexpr uint32_t kLuminanceOutput = 0x800000;

    DagNodeFilter(EngineActionFilterProcedural& action, uint32_t channel, FilterSetup& setup,
        const EngineProcedural::OutputBinding& output);

    uint32_t jobTraits() const override { return nodeCapabilities(); }
    uint32_t nodeCapabilities() const;
    // Input 1 is never connected.
    bool usesInput(uint32_t index) const override { return index != 1 && index < kInputCount; }
    uint32_t inputCountNeeded() const { return kInputCount; }
    // Links inputs 3 and up to the images below in the channels the output depends on.
    void connectChannelInputs();
    // Renders the graph whole and queues the renderer that writes its result into the output's tiles.
    void createTileRenderer(EngineNodeRenderContext& context) override;

    EngineActionFilterProcedural* action;
    FilterSetup* setup;
    EngineProcedural::OutputBinding output;
};

class EngineActionFilterProcedural::DagBranch : public EngineActionBase::DagBranch
{
public:
    DagBranch(EngineActionFilterProcedural& owner, uint32_t channel);
    // The blend node goes, then the filter node, then the base branch.
    ~DagBranch() override;
    // Drops the filter node; the blend node stays until a connect replaces it.
    void update(EngineChannelChange& change) override;
    // (Re)builds the nodes: the filter node, and the blend node unless the graph takes the mask.
    void connect();

    EngineActionFilterProcedural& filter;
    std::unique_ptr<DagNodeFilter> filterNode;
    std::unique_ptr<EngineDagNodeBlend> blendNode;
};

// Copies the rendered surfaces into the node's output tiles through the conversion into the channel's format:
// colour in slot 0 with the alpha in slot 3, or, when the components were rendered apart (slot 1 holds one),
// slots 0 to 3 merged into one image first.
class EngineActionFilterProcedural::PostRenderer : public EngineTileRendererWriterBase
{
public:
    // `outputFormat` is the graph output's pixel format, which the merged image keeps the depth of.
    PostRenderer(const EngineTileRendererContext& context, std::array<EngineSurfaceRef, 4> surfaces,
        const ConversionParams& params, int32_t outputFormat);
    ~PostRenderer() override;
    void renderTile(EngineTilePosition tile) override;

private:
    std::array<EngineSurfaceRef, 4> surfaces_;
    std::array<std::unique_ptr<EngineTiledSurface>, 4> tiled_;
    std::array<std::unique_ptr<EngineSurfaceReader>, 4> readers_;
    std::unique_ptr<EngineTiledSurface> merged_;
    std::unique_ptr<EngineSurfaceReader> mergedReader_, none_;
    std::unique_ptr<EngineTileMerger> merger_;
    EngineTileConversion conversion_;
};

class EngineActionFilterProcedural::Members : public EngineObjectBase::MembersBase<EngineActionFilterProcedural, 3>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
