#pragma once

// A source that paints with what another part of the stack produces (an anchor's result, another layer): it owns
// the mirror of its document reference, which finds the referenced object and exposes one output per channel.
// When the consuming action builds its node, the source adds one input per channel it serves, linked to the
// referenced output, so the render graph computes that output first; its renderer then reads the output
// through that input, applies levels and the alpha matte when they are not neutral, and converts the result
// into a source render cache entry shared by every render of an equal description.
//
// A reference that is missing, unresolved or looping, or a channel without referenced output, renders
// transparent black; the reference mirror logs why once when it resolves. Engine thread only.

#include "paintengine/src/mirrors/EngineChildSync.h"
#include "paintengine/src/mirrors/EngineSourceBase.h"
#include "paintengine/src/mirrors/EngineSourceDescs.h"
#include "paintengine/src/mirrors/EngineSourceRenderCache.h"
#include "paintengine/src/mirrors/EngineSourceRendererUniform.h"
#include "paintengine/src/mirrors/EngineSourcesContainer.h"

#include <array>
#include <cstdint>

namespace Qvx::PaintData {
class DataLevels;
} // namespace Qvx::PaintData

namespace Qvx::PaintEngine {

class EngineDagNodeBase;
class EngineReference;

class EngineSourceReference : public EngineSourceBase, public EngineSourcesContainer::Listener
{
public:
    enum MemberIndices : uint32_t
    {
        Reference = 0,
        Levels = 1,
        AlphaMatte = 2,
        Mode = 3,
    };
    // Index of pinForChannel that serves a reference with a single output for every channel.
    static constexpr uint32_t kNoChannel = 32;
    class Members;
    class Renderer;
    class RendererDummy;

    EngineSourceReference(EngineObjectBase* owner, PaintData::DataObjectBase* copy);
    // The levels mirror, then the reference mirror; the container's list lets go of the source by itself.
    ~EngineSourceReference() override;

    void onUnhandledChange(const EngineChangeSet*) override { }
    // Pins forgotten, the reference resolved anew unless only the levels changed, the container told, then the
    // base (owner, then every renderer goes).
    void pushChange(const MemberChange& change) override;
    const EngineObjectBase::Members* members() const override;

    bool isPlainUniform() const override { return false; }
    // Never null: a dummy when the reference cannot serve the request.
    std::unique_ptr<EngineSourceRendererBase> createRenderer(const EngineSourceRequest& request) override;
    // Highest channel bit first, one input per referenced output, from `firstFree` on.
    uint32_t addInputs(EngineDagNodeBase& node, uint32_t channelMask, uint32_t firstFree) override;

    const PaintData::DataSourceReference& copy() const;
    EngineSourcesContainer* container() const { return container_; }
    EngineReference* referenceMirror() const { return referenceMirror_.get(); }
    EngineObjectBase* levelsMirror() const { return levelsMirror_.get(); }
    const std::array<int32_t, 33>& pinForChannel() const { return pinForChannel_; }

private:
    friend class Members;
    EngineSourcesContainer* container_ = nullptr;
    EngineChildSlot<EngineReference> referenceMirror_;
    EngineChildSlot<EngineObjectBase> levelsMirror_;
    std::array<int32_t, 33> pinForChannel_ {};
    bool resolveTried_ = false;
};

class EngineSourceReference::Members : public EngineObjectBase::MembersBase<EngineSourceReference, 4>
{
public:
    Members();
    static const Members& instance();
};

// Renders the referenced output arriving at one input of the consumer's node into a cache entry.
class EngineSourceReference::Renderer : public EngineSourceRendererBase
{
public:
    uint32_t kind() const override { return kind_; }
    EngineSourceKeyPtr key(const EngineSourceVariation& variation) const override;
    std::unique_ptr<EngineSourceRender> render(
        EngineRenderContext* context, const EngineSourceVariation& variation, const Notify& notify) override;
    bool matches(const EngineSourceRequest&) const override { return false; }

    EngineDagNodeBase* consumerNode = nullptr;
    uint32_t pinIndex = 0;
    uint32_t channelType = 0;
    EngineReferenceSourceDesc desc;
    const PaintData::DataLevels* levels = nullptr;
    uint32_t kind_ = HasSurface;
    int32_t alphaMatte = 0;
};

// Transparent black in the request's layout and channel, never reused.
class EngineSourceReference::RendererDummy : public EngineSourceRendererUniform
{
public:
    explicit RendererDummy(const EngineSourceRequest& request)
        : EngineSourceRendererUniform({ 0.f, 0.f, 0.f, 0.f }, request.layout, uint32_t(request.channelType))
    {
    }
    bool matches(const EngineSourceRequest&) const override { return false; }
};

// Whether levels leave every value as it is: inputs and outputs 0 to 1 (minimums within 1e-5 of 0), gamma 1, no
// clamp. No levels object counts as neutral.
bool referenceLevelsNeutral(const PaintData::DataLevels* levels);

// The component type of the levels pass's intermediate image for the referenced output's format: raised when
// a gamma differs from 1 (16-bit unorm to 32-bit float, 32-bit float kept, any other to 16-bit float).
GLenum referenceIntermediateFormat(GLenum outputFormat, bool gammaIsOne);

} // namespace Qvx::PaintEngine
