#pragma once

// The engine mirror of one procedural material as the document uses it (a fill or paint source, or a filter
// effect). It holds the shared graph instance of the package URL for as long as the URL stays the same, one
// child mirror per document tweak and per inputs source (so any edit reaches the owner as a full dirty
// record), and the two routines every user of a graph runs: `collectBindings` resolves the document's outputs
// and tweaks against the graph's description into a RenderSetup, and `RenderSetup::render` pushes the bound
// values into the instance, renders the requested outputs and hands them back as engine surfaces.
//
// Engine thread only. The engine and the GL procedural pool share that thread and its context, so a render
// runs inside the pool's submit and its results are uploaded in the same context.

#include "paintengine/src/core/EngineObjectBase.h"
#include "paintengine/src/core/EngineSurfaceRef.h"
#include "paintengine/src/mirrors/EngineChildSync.h"
#include "paintengine/src/mirrors/EngineProceduralOutputOptions.h"
#include "paintengine/src/mirrors/EngineSourceDescs.h"
#include "paintengine/src/mirrors/EngineSourceVariation.h"
#include "paintengine/src/mirrors/TweakBindingSlot.h"
#include "paintengine/src/mirrors/TweakImageBase.h"
#include "paintengine/src/mirrors/TweakImageMeshRender.h"
#include "resources/src/InstanceHandle.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Qvx::PaintData {
class DataProcedural;
} // namespace Qvx::PaintData

namespace Qvx::PaintEngine {

class EngineMeshCache;
class EngineProceduralInputsSource;
class EngineSurfacePool;

class EngineProcedural : public EngineObjectBase
{
public:
    enum MemberIndices : uint32_t
    {
        UrlToTvsRes = 0,
        Outputs = 1,
        OutputIdentifierAlpha = 2,
        Tweaks = 3,
        SourcesInputs = 4,
        MonoChannelOutputIndex = 5,
    };
    class Members;
    using OutputOptions = EngineProceduralOutputOptions;
    using GraphInstanceHandle = Tavrels::InstanceHandle;

    // One document output found among the graph's image outputs.
    struct OutputBinding
    {
        uint32_t channelTypes = 0;
        uint32_t outputUid = 0;
        bool hasAlpha = false;
        uint32_t alphaOutputUid = 0; // meaningful when hasAlpha
        int32_t colorSpace = 0; // the document's when set, else the output tag's
        int32_t alphaMode = 0; // the output tag's
        int32_t format = 0; // the engine's pixel format of the output
    };

    // One output wanted from a render; `outputUid` 0 is ignored. A served request's surface holds the output.
    struct OutputRequest
    {
        uint32_t outputUid = 0;
        EngineSurfaceRef surface;
    };

    // What a render runs against: the surface pool of the job, the job that image bindings convert with, the
    // mesh cache mesh-map images are drawn from (none: they keep what they have), and the variation source
    // images are rendered and keyed for.
    struct RenderContext
    {
        EngineSurfacePool* surfaces = nullptr;
        TweakImageJob imageJob;
        EngineMeshCache* meshCache = nullptr;
        EngineSourceVariation variation;
    };

    // The state one user builds to render the graph; valid until the mirror's next change (it points into the
    // document copy's tweaks and the mirrors' image bindings). Owners extend it with fields of their own.
    struct RenderSetup
    {
        RenderSetup() = default;
        RenderSetup(const RenderSetup&) = delete;
        RenderSetup& operator=(const RenderSetup&) = delete;
        virtual ~RenderSetup() = default;

        std::vector<OutputBinding> outputs;
        uint32_t monoChannelOutputIndex = 0;
        // One per document tweak, then one per source image.
        std::deque<TweakBinding> bindings;
        std::vector<std::unique_ptr<EngineProceduralBindingTypes::TweakImageBase>> sourceImages;
        std::vector<std::unique_ptr<EngineProceduralBindingTypes::TweakImageMeshRender>> meshMapImages;
        std::deque<TweakBinding> meshMapBindings;
        // The bindings matched to graph inputs, in the graph's input order.
        std::vector<TweakBinding*> bound;

        // Appends an image binding; a null one is refused with "Null pointer in 'push_back()'".
        void addSourceImage(std::unique_ptr<EngineProceduralBindingTypes::TweakImageBase> image);

        // Pushes the bound values (the other inputs back to their defaults), renders the requested outputs
        // and gives each served request a surface holding its output; a missing output leaves its request as
        // it was. Needs a graph.
        void render(RenderContext& context, EngineProcedural& procedural, const std::vector<OutputRequest*>& requests);
        // The output for a channel mask: the first sharing a bit; for 0, the mono-channel output (or none).
        const OutputBinding* findOutput(uint32_t channelMask) const;
        // How many outputs render `uid`, as their colour or as their alpha.
        uint32_t countOutputUses(uint32_t uid) const;
        // The output's part of a render-cache key: its uids and one value per bound input, in input order.
        void fillDesc(EngineProceduralDesc& desc, const RenderContext& context, const OutputBinding& output) const;
    };

    EngineProcedural(EngineObjectBase* owner, PaintData::DataObjectBase* copy);
    ~EngineProcedural() override;

    void onUnhandledChange(const EngineChangeSet*) override { }
    void registerInto(EngineObjectContext& context) override;
    const EngineObjectBase::Members* members() const override;

    // Makes the graph match the URL: the same URL byte for byte keeps the instance and its values; a URL the
    // pool cannot make an instance of is logged and leaves no graph.
    void loadGraph(EngineObjectContext& context);
    // Fills a fresh setup; `extraBindings` (the caller's, such as "$outputsize") shadow the document's tweaks
    // of the same identifier, which shadow source images. Needs a graph.
    void collectBindings(RenderSetup& setup, const std::vector<TweakBinding*>& extraBindings);

    static OutputOptions parseOutputOptions(const std::string& tag) { return PaintEngine::parseOutputOptions(tag); }
    // The key of the mesh maps drawn for this procedural: from the texture set of the first compositing
    // ancestor (its scene material uid) and the document's mesh generation; 0 without such an ancestor.
    uint64_t textureSetKey() const;

    const PaintData::DataProcedural& copy() const;
    GraphInstanceHandle* graph() const { return graph_.get(); }
    const EngineChildList<EngineObjectBase>& tweakMirrors() const { return tweakMirrors_; }
    const EngineChildList<EngineProceduralInputsSource>& inputsSourceMirrors() const { return inputsSourceMirrors_; }

private:
    friend class Members;

    std::unique_ptr<GraphInstanceHandle> graph_;
    std::string loadedUrl_; // the URL the graph was made from, as stored
    EngineChildList<EngineObjectBase> tweakMirrors_;
    EngineChildList<EngineProceduralInputsSource> inputsSourceMirrors_;
};

class EngineProcedural::Members : public EngineObjectBase::MembersBase<EngineProcedural, 6>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
