#pragma once

// The mirror of one source feeding image inputs of a procedural material: it owns the mirror of that source
// (a bitmap, a uniform colour, another procedural, a reference) and makes, for each listed input, an image
// binding that hands the graph the source's colour, and for an input's alpha identifier a second one that
// hands its alpha. Edits of the source reach the procedural through this mirror. Engine thread only.

#include "paintengine/src/core/EngineObjectBase.h"
#include "paintengine/src/mirrors/EngineChildSync.h"
#include "paintengine/src/mirrors/EngineSourceKeyBase.h"
#include "paintengine/src/mirrors/EngineSourceRequest.h"
#include "paintengine/src/mirrors/EngineSourceVariation.h"
#include "paintengine/src/mirrors/TweakImageBase.h"

#include <memory>
#include <vector>

namespace Qvx::PaintData {
class DataProceduralInputsSource;
} // namespace Qvx::PaintData

namespace Qvx::PaintEngine {

class EngineSourceBase;

class EngineProceduralInputsSource : public EngineObjectBase
{
public:
    enum MemberIndices : uint32_t
    {
        Inputs = 0,
        Source = 1,
    };
    class Members;
    class TweakImageSource;
    using ImageBindings = std::vector<std::unique_ptr<EngineProceduralBindingTypes::TweakImageBase>>;

    EngineProceduralInputsSource(EngineObjectBase* owner, PaintData::DataObjectBase* copy);
    ~EngineProceduralInputsSource() override;

    void onUnhandledChange(const EngineChangeSet*) override { }
    const EngineObjectBase::Members* members() const override;

    // Per input in order: its colour binding, then its alpha binding when it names one; nothing without a
    // source.
    void appendImageBindings(ImageBindings& bindings) const;

    const PaintData::DataProceduralInputsSource& copy() const;
    EngineSourceBase* sourceMirror() const { return sourceMirror_.get(); }

private:
    friend class Members;
    EngineChildSlot<EngineSourceBase> sourceMirror_;
};

// An image input fed from a source: the colour (component mask 7) or the alpha (8) of what the source renders
// for the input's channel.
class EngineProceduralInputsSource::TweakImageSource : public EngineProceduralBindingTypes::TweakImageBase
{
public:
    TweakImageSource(const EngineProceduralBindingTypes::TweakImageDescription& description, EngineSourceBase* source);

    // The source's key for the image at the default variation, as two words of its hash.
    void addToKey(uint32_t* words) const override;
    int32_t traits() const override { return 0; }

    // What the binding asks the source for: layout and colour space from the conversion, the image's channel,
    // straight alpha.
    EngineSourceRequest request() const;
    // The key of the source's image for the variation; empty when the source has no renderer for it.
    EngineSourceKeyPtr snapshot(const EngineSourceVariation& variation) const;
    // Renders the source and makes the image from its surface, or a 16 x 16 image of its colour (its alpha in
    // every component for an alpha binding); without a renderer the image keeps what it had.
    void renderImage(const TweakImageJob& job, EngineSurfacePool& pool, const EngineSourceVariation& variation);

    EngineSourceBase* source() const { return source_; }

private:
    EngineSourceBase* source_;
};

class EngineProceduralInputsSource::Members : public EngineObjectBase::MembersBase<EngineProceduralInputsSource, 2>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
