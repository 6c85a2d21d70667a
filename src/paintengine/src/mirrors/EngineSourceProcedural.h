#pragma once

// The mirror of a source whose image is an output of a procedural material (a fill's material, a brush's
// pattern). It owns the procedural's mirror and adds five values the consumer decides ("$time", "$randomseed",
// "stampIndex", "stampCycleCount", "$outputsize"), offered to the graph as `strokeWires` says. Renders go to
// the source render cache under a description holding the value of every bound graph input: stamps that give
// the graph the same values share one image, the others get their own. Engine thread only; a render blocks
// it until the procedural pool has delivered.

#include "paintengine/src/mirrors/EngineProcedural.h"
#include "paintengine/src/mirrors/EngineSourceBase.h"
#include "paintengine/src/mirrors/EngineSourceRendererBase.h"
#include "paintengine/src/mirrors/TweakBindingDynamic.h"

#include <memory>

namespace Qvx::PaintEngine {

// The procedural's render state with the engine-fed inputs.
struct ProceduralSourceSetup : EngineProcedural::RenderSetup
{
    EngineProceduralBindingTypes::TweakTime timeInput { "$time" };
    EngineProceduralBindingTypes::TweakIntValue seedInput { "$randomseed" };
    EngineProceduralBindingTypes::TweakIntValue stampIndexInput { "stampIndex" };
    EngineProceduralBindingTypes::TweakIntValue stampCycleInput { "stampCycleCount" };
    EngineProceduralBindingTypes::TweakOutputSize outputSizeInput { "$outputsize" };
    uint32_t flags = 0; // strokeWires
    uint32_t cycleCount = 0;
    bool hasDynamicInputs = false;

    // Writes the variation into the dynamic inputs that are bound.
    void applyVariation(const EngineSourceVariation& variation);
};

class EngineSourceProcedural : public EngineSourceBase
{
public:
    enum MemberIndices : uint32_t
    {
        Procedural = 0,
        StrokeWires = 1,
        Mode = 2,
        StampCycleCount = 3,
    };
    // strokeWires bits.
    enum Wire : uint32_t
    {
        WireTime = 1,
        WireStamp = 2,
        WireSeed = 4,
        WireSeedFromHighHalf = 8,
        WireOutputSize = 16,
        WireStampAddsHighHalf = 32,
    };
    class Members;
    class Renderer;

    EngineSourceProcedural(EngineObjectBase* owner, PaintData::DataObjectBase* copy);
    ~EngineSourceProcedural() override;

    // The base's (owner, then every renderer goes), then the setup goes: the next request rebuilds it.
    void pushChange(const MemberChange& change) override;
    const EngineObjectBase::Members* members() const override;
    bool isPlainUniform() const override { return false; }
    // A procedural renderer for the request's channel, else transparent black; never null.
    std::unique_ptr<EngineSourceRendererBase> createRenderer(const EngineSourceRequest& request) override;

    const PaintData::DataSourceProcedural& copy() const;
    EngineProcedural* proceduralMirror() const { return proceduralMirror_.get(); }
    bool setupBuilt() const { return setupBuilt_; }
    // Built on first use.
    ProceduralSourceSetup& setup();

    // How many graph renders this source has run (both outputs of one render count once).
    uint64_t graphRenders() const { return graphRenders_; }

private:
    friend class Members;
    friend class Renderer;
    void buildSetup();

    EngineChildSlot<EngineProcedural> proceduralMirror_;
    bool setupBuilt_ = false;
    std::unique_ptr<ProceduralSourceSetup> setup_;
    uint64_t graphRenders_ = 0;
};

class EngineSourceProcedural::Renderer : public EngineSourceRendererBase
{
public:
    Renderer(EngineSourceProcedural& source, const EngineSourceRequest& request,
        const EngineProcedural::OutputBinding& output, uint32_t kind);

    uint32_t kind() const override { return kind_; }
    EngineSourceKeyPtr key(const EngineSourceVariation& variation) const override;
    std::unique_ptr<EngineSourceRender> render(
        EngineRenderContext* context, const EngineSourceVariation& variation, const Notify& notify) override;
    bool matches(const EngineSourceRequest& request) const override;

    // The cache description of the variation; false when the source cannot render.
    bool describe(const EngineSourceVariation& variation, EngineProceduralDesc& desc) const;

    int32_t layout, colorSpace, alphaType, semantic;
    EngineProcedural::OutputBinding output;

private:
    EngineSourceProcedural& source_;
    uint32_t kind_;
};

class EngineSourceProcedural::Members : public EngineObjectBase::MembersBase<EngineSourceProcedural, 4>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
