/*
 * Turns the source that feeds a procedural's image inputs into bindings the graph can be rendered
 * with. The member table's setter keeps the source mirror in step with the document copy,
 * `appendImageBindings` wraps that mirror in bindings, and a binding asks the source for a
 * renderer each time it is keyed or drawn. Keying and rendering go through the same `request()`,
 * so a key describes the image that is drawn. Bindings hold the source mirror by raw pointer and
 * must not be used after it is replaced or destroyed.
 */
#include "paintengine/src/mirrors/EngineProceduralInputsSource.h"

#include "paintdata/src/DataSources.h"
#include "paintengine/src/mirrors/EngineSourceBase.h"
#include "paintengine/src/mirrors/EngineSourceRender.h"
#include "paintengine/src/mirrors/EngineSourceRendererBase.h"

#include <cstring>
#include <stdexcept>

namespace Qvx::PaintEngine {

namespace {
// Built during static initialisation, so `instance()` must not be called from another file's
// static initialisers.
const EngineProceduralInputsSource::Members kMembers;

// Takes ownership of the binding; a null one throws before the list is touched.
void push(EngineProceduralInputsSource::ImageBindings& bindings,
    std::unique_ptr<EngineProceduralBindingTypes::TweakImageBase> binding)
{
    if (!binding)
        throw std::invalid_argument("Null pointer in 'push_back()'");
    bindings.push_back(std::move(binding));
}
} // namespace

EngineProceduralInputsSource::Members::Members()
    : MembersBase(PaintData::DataProceduralInputsSource::staticDescriptor(), nullptr)
{
    // Inputs needs no setter, because `appendImageBindings` reads the list from the document copy
    // on every call.
    entry(Inputs).onChange
        = [](EngineProceduralInputsSource& s, const MemberNotification& n) { CommitPushDirty(s, n); };
    entry(Source).setter = [](EngineProceduralInputsSource& s, EngineObjectContext& context) {
        syncChildObject(s.sourceMirror_, s.copy().source, context, &s);
    };
    entry(Source).onChange
        = [](EngineProceduralInputsSource& s, const MemberNotification& n) { CommitPushDirty(s, n); };
}

const EngineProceduralInputsSource::Members& EngineProceduralInputsSource::Members::instance()
{
    return kMembers;
}

EngineProceduralInputsSource::EngineProceduralInputsSource(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineObjectBase(owner, copy)
{
}

EngineProceduralInputsSource::~EngineProceduralInputsSource()
{
    sourceMirror_.reset();
}

const EngineObjectBase::Members* EngineProceduralInputsSource::members() const
{
    return &Members::instance();
}

const PaintData::DataProceduralInputsSource& EngineProceduralInputsSource::copy() const
{
    // The cast is unchecked: the snapshot must exist and be of this type.
    return *static_cast<const PaintData::DataProceduralInputsSource*>(snapshot());
}

void EngineProceduralInputsSource::appendImageBindings(ImageBindings& bindings) const
{
    if (!sourceMirror_)
        return;
    using EngineProceduralBindingTypes::TweakImageDescription;
    // Two inputs of which only the first names an alpha identifier give three bindings: colour,
    // alpha, colour. Both bindings of an input share its colour space and channel and differ in
    // identifier and mask, 7 (binary 0111) against 8 (1000).
    for (const PaintData::DataProceduralInput& input : copy().inputs) {
        const int32_t colorSpace = int32_t(input.colorSpace), channel = int32_t(input.channelType);
        push(bindings,
            std::make_unique<TweakImageSource>(
                TweakImageDescription { input.identifier, colorSpace, channel, 7 }, sourceMirror_.get()));
        if (!input.identifierAlpha.empty()) {
            push(bindings,
                std::make_unique<TweakImageSource>(
                    TweakImageDescription { input.identifierAlpha, colorSpace, channel, 8 }, sourceMirror_.get()));
        }
    }
}

EngineProceduralInputsSource::TweakImageSource::TweakImageSource(
    const EngineProceduralBindingTypes::TweakImageDescription& description, EngineSourceBase* source)
    : TweakImageBase(description)
    , source_(source)
{
}

EngineSourceRequest EngineProceduralInputsSource::TweakImageSource::request() const
{
    EngineSourceRequest r;
    r.layout = params.layout;
    r.colorSpace = params.targetColorSpace;
    r.channelType = channelType;
    // Straight alpha leaves the colour unmultiplied, which matters as colour and alpha reach the
    // graph as separate images.
    r.alphaType = 2;
    return r;
}

EngineSourceKeyPtr EngineProceduralInputsSource::TweakImageSource::snapshot(
    const EngineSourceVariation& variation) const
{
    EngineSourceRendererBase* renderer = source_ ? source_->getRenderer(request()) : nullptr;
    return renderer ? renderer->key(variation) : EngineSourceKeyPtr();
}

void EngineProceduralInputsSource::TweakImageSource::addToKey(uint32_t* words) const
{
    // Writes eight bytes, so `words` needs room for two entries; a source without a key
    // contributes 0.
    const EngineSourceKeyPtr key = snapshot(EngineSourceVariation {});
    const uint64_t hash = key ? key->hash() : 0;
    std::memcpy(words, &hash, sizeof hash);
}

void EngineProceduralInputsSource::TweakImageSource::renderImage(
    const TweakImageJob& job, EngineSurfacePool& pool, const EngineSourceVariation& variation)
{
    EngineSourceRendererBase* renderer = source_ ? source_->getRenderer(request()) : nullptr;
    if (!renderer)
        return;
    const std::unique_ptr<EngineSourceRender> render = renderer->render(job.conversion.renderContext, variation, {});
    if (render->surface()) {
        updateFromRender(job, *render);
    } else if (job.conversion.renderContext) {
        // A render without a surface offers just a colour, and filling needs the render context;
        // with neither, the image keeps its content.
        fillUniform(*job.conversion.renderContext, pool, render->color);
    }
}

} // namespace Qvx::PaintEngine
