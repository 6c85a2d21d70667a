/*
 * Runs a chain of passes over a target texture, limited to the damaged region.
 * CompositorChain::render walks the active passes four times: backwards to settle formats,
 * forwards to collect damage, backwards to plan where each pass draws, and forwards to draw. A
 * kept pass has a texture that survives between runs, so undamaged work can be skipped.
 * CompositorContext lends the passes the world, GL context and filter for one run, plus a stack of
 * keyed texture scopes: the bottom one persists, the upper ones end with the run or the pass.
 */
#include "renderer/src/CompositorChain.h"

#include "oglutils/src/OglContextData.h"
#include "renderer/src/BlitCompositor.h"
#include "renderer/src/CameraRenderer.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <stdexcept>
#include <utility>

namespace Qvx {
namespace K7Renderer {

namespace {

constexpr uint32_t kChainFlags = OglUtils::OglTextureDesc::Immutable;

OglUtils::OglTextureDesc chainTextureDesc(const OglTextureRef& target, GLenum format)
{
    return OglUtils::OglTextureDesc { target.desc.width, target.desc.height, kChainFlags, format };
}

struct TextureEntry
{
    CompositorContext::TextureKey key;
    OwnedTexture texture;
};

using TextureScope = boost::container::small_vector<TextureEntry, 3>;

// Starts at 2 because 1 is the chain's default active mask. newPassBit can hand out 31 bits, 2 up
// to 2^31; the doubling after that gives 0, a mask that is never active.
uint32_t gNextPassBit = 2;

} // namespace

struct CompositorContext::Impl_
{
    boost::container::small_vector<TextureScope, 3> scopes;
    // Borrowed for one run: beginFrame sets these three pointers and endFrame nulls them.
    ecs::World* world = nullptr;
    OglUtils::OglContextData* glContext = nullptr;
    const RenderFilter* renderFilter = nullptr;
    RenderQueues::CapacityHints hints {};
};

CompositorContext::CompositorContext()
    : impl_(std::make_unique<Impl_>())
{
    impl_->scopes.emplace_back();
}

CompositorContext::~CompositorContext() = default;

void CompositorContext::beginFrame(
    ecs::World* world, OglUtils::OglContextData* glContext, const RenderFilter* renderFilter)
{
    impl_->world = world;
    impl_->glContext = glContext;
    impl_->renderFilter = renderFilter;
    // Becomes scope 1 above the constructor's scope 0, which outlives the frames; its textures go
    // when endFrame pops it.
    pushScope();
}

void CompositorContext::endFrame()
{
    popScope();
    impl_->world = nullptr;
    impl_->glContext = nullptr;
    impl_->renderFilter = nullptr;
}

void CompositorContext::pushScope()
{
    impl_->scopes.emplace_back();
}

void CompositorContext::popScope()
{
    if (!impl_->scopes.empty())
        impl_->scopes.pop_back();
}

void CompositorContext::reset()
{
    impl_->scopes.clear();
    impl_->scopes.emplace_back();
}

// Unlike reset, leaves not even the bottom scope, so acquireTexture throws until one is pushed.
void CompositorContext::removeScopes()
{
    impl_->scopes.clear();
}

size_t CompositorContext::scopeCount() const
{
    return impl_->scopes.size();
}

// Looks up the key in this one scope, adding it when absent, and creates the texture anew if there
// is none or its description differs; otherwise the old texture comes back. The result is a
// borrowed reference, good until the scope goes or the key is acquired with another description.
OglTextureRef CompositorContext::acquireTexture(
    const TextureKey& key, size_t scopeIndex, const OglUtils::OglTextureDesc& desc)
{
    if (scopeIndex >= impl_->scopes.size())
        throw std::out_of_range("vector::at out of range");
    TextureScope& scope = impl_->scopes[scopeIndex];
    auto entry = std::find_if(scope.begin(), scope.end(), [&](const TextureEntry& e) { return e.key == key; });
    if (entry == scope.end())
        entry = scope.insert(scope.end(), TextureEntry { key, OwnedTexture() });
    if (entry->texture.id() == 0 || entry->texture.desc() != desc)
        entry->texture = OwnedTexture::create(desc);
    return entry->texture.texture();
}

OglTextureRef CompositorContext::acquireTexture(const TextureKey& key, const OglUtils::OglTextureDesc& desc)
{
    return acquireTexture(key, impl_->scopes.empty() ? 0 : impl_->scopes.size() - 1, desc);
}

// Searches from the innermost scope outwards, so a pass's own texture hides an outer one with the
// same key. An id of 0 means not found.
OglTextureRef CompositorContext::findTexture(const TextureKey& key) const
{
    for (auto scope = impl_->scopes.rbegin(); scope != impl_->scopes.rend(); ++scope)
        for (const TextureEntry& entry : *scope)
            if (entry.key == key)
                return entry.texture.texture();
    return OglTextureRef {};
}

bool CompositorContext::removeTexture(const TextureKey& key)
{
    if (impl_->scopes.empty())
        return false;
    TextureScope& scope = impl_->scopes.front();
    auto entry = std::find_if(scope.begin(), scope.end(), [&](const TextureEntry& e) { return e.key == key; });
    if (entry == scope.end())
        return false;
    // Fills the gap with the last entry: removing A from A, B, C leaves C, B. The test avoids
    // moving the last entry onto itself.
    if (entry != scope.end() - 1)
        *entry = std::move(scope.back());
    scope.pop_back();
    return true;
}

void CompositorContext::gatherRenderLists(RenderQueues& queues, const Camera& camera, const FrameDescription& frame)
{
    if (!impl_->world || !impl_->glContext)
        return;
    static const RenderFilter acceptAll;
    K7Renderer::gatherRenderLists(queues, *impl_->world, camera, impl_->renderFilter ? *impl_->renderFilter : acceptAll,
        frame, *impl_->glContext);
}

OglUtils::OglContextData* CompositorContext::glContext() const
{
    return impl_->glContext;
}

ecs::World* CompositorContext::world() const
{
    return impl_->world;
}

RenderQueues::CapacityHints& CompositorContext::queueCapacityHints()
{
    return impl_->hints;
}

namespace {

struct Entry
{
    std::unique_ptr<Compositor> compositor;
    uint32_t mask = 0;
};

struct KeptOutput
{
    // Borrowed key, compared by address; the pass itself belongs to its Entry.
    const Compositor* pass = nullptr;
    // An id of 0 means there are no contents to reuse, which makes the next run redraw the whole
    // viewport.
    OwnedTexture texture;
    Region region;
};

// The chain's input or output during a run: a borrowed record (the target, a kept texture) or an owned
// temporary texture.
struct Slot
{
    OglTextureRef ref;
    OwnedTexture owned;

    bool empty() const { return ref.id == 0; }
    void borrow(const OglTextureRef& texture)
    {
        owned.reset();
        ref = texture;
    }
    void own(OwnedTexture texture)
    {
        owned = std::move(texture);
        ref = owned.texture();
    }
};

struct PlannedStep
{
    Compositor* pass = nullptr;
    Region region;
    int mode = CompositorChain::FinalTarget;
    GLenum format = 0;
    // For a pass that is not kept itself, the nearest kept output later in the chain, which it
    // draws into when its mode is KeptTexture.
    KeptOutput* kept = nullptr;
};

} // namespace

struct CompositorChain::Impl_
{
    std::vector<Entry> entries;
    uint32_t activeMask = 1;
    CompositorContext context;
    boost::container::small_vector<KeptOutput, 1> keptOutputs;
    std::unique_ptr<Compositor> blit;
    std::vector<Step> lastSteps;

    KeptOutput* keptOf(const Compositor* pass)
    {
        for (KeptOutput& kept : keptOutputs)
            if (kept.pass == pass)
                return &kept;
        return nullptr;
    }
};

CompositorChain::CompositorChain()
    : impl_(std::make_unique<Impl_>())
{
}

CompositorChain::~CompositorChain() = default;
// Passes and context live behind impl_, so pointers to them stay valid when the chain is moved.
CompositorChain::CompositorChain(CompositorChain&&) noexcept = default;
CompositorChain& CompositorChain::operator=(CompositorChain&&) noexcept = default;

void CompositorChain::addCompositor(uint32_t mask, std::unique_ptr<Compositor> compositor)
{
    impl_->entries.push_back(Entry { std::move(compositor), mask });
}

void CompositorChain::addKeptCompositor(uint32_t mask, std::unique_ptr<Compositor> compositor)
{
    KeptOutput kept;
    kept.pass = compositor.get();
    impl_->keptOutputs.push_back(std::move(kept));
    addCompositor(mask, std::move(compositor));
}

void CompositorChain::setActiveMask(uint32_t mask)
{
    impl_->activeMask = mask;
}

uint32_t CompositorChain::activeMask() const
{
    return impl_->activeMask;
}

CompositorContext& CompositorChain::context()
{
    return impl_->context;
}

size_t CompositorChain::size() const
{
    return impl_->entries.size();
}

Compositor* CompositorChain::compositor(size_t index) const
{
    return impl_->entries.at(index).compositor.get();
}

const std::vector<CompositorChain::Step>& CompositorChain::lastSteps() const
{
    return impl_->lastSteps;
}

OglTextureRef CompositorChain::keptTexture(const Compositor* pass) const
{
    const KeptOutput* kept = impl_->keptOf(pass);
    return kept ? kept->texture.texture() : OglTextureRef {};
}

uint32_t CompositorChain::newPassBit()
{
    const uint32_t bit = gNextPassBit;
    gNextPassBit *= 2;
    return bit;
}

void CompositorChain::render(ecs::World& world, const Camera& camera, const RenderFilter& renderFilter,
    float pixelRatio, const OglTextureRef& target, OglUtils::OglContextData& glContext)
{
    Impl_& d = *impl_;
    d.lastSteps.clear();
    boost::container::small_vector<Compositor*, 8> active;
    for (const Entry& entry : d.entries)
        if ((entry.mask & d.activeMask) != 0 && entry.compositor->isEnabled())
            active.push_back(entry.compositor.get());
    if (active.empty())
        return;

    CompositorContext& context = d.context;
    context.beginFrame(&world, &glContext, &renderFilter);
    // Ends the frame on the early return below and on an exception too, so the context keeps no
    // stale pointers.
    struct FrameEnd
    {
        CompositorContext& context;
        ~FrameEnd() { context.endFrame(); }
    } frameEnd { context };

    const int count = int(active.size());
    const float ratio[2] = { pixelRatio, pixelRatio };
    const int size[2] = { int(target.desc.width), int(target.desc.height) };

    // Formats, from the last pass back to the first.
    boost::container::small_vector<GLenum, 8> formats(size_t(count), 0);
    // Holds the format the later neighbour wants to receive. A pass may choose another for its
    // output, and one that samples may ask for yet another as input; an in-place pass hands its
    // own format on, since it draws into the texture its predecessor filled.
    GLenum format = target.desc.internalFormat;
    for (int i = count - 1; i >= 0; --i) {
        const Compositor* pass = active[size_t(i)];
        if (pass->outputUsage() != Compositor::NoOutput)
            format = pass->outputFormat(format);
        formats[size_t(i)] = format;
        if (pass->inputUsage() == Compositor::SampledInput)
            format = pass->inputFormat(format);
    }

    // Kept textures survive only for an active pass, the target's size and the pass's format.
    for (KeptOutput& kept : d.keptOutputs) {
        const auto found = std::find(active.begin(), active.end(), kept.pass);
        // Testing found first keeps the index into formats in range.
        const bool keep = found != active.end() && kept.texture.id() != 0
            && kept.texture.desc() == chainTextureDesc(target, formats[size_t(found - active.begin())]);
        if (!keep)
            kept.texture.reset();
    }

    // Damage, first to last.
    Region damage;
    for (int i = 0; i < count; ++i) {
        Compositor* pass = active[size_t(i)];
        const FrameDescription frame(size, formats[size_t(i)], ratio);
        damage.extend(pass->damagedRegion(damage, camera, frame, context));
        if (KeptOutput* kept = d.keptOf(pass)) {
            // Relies on the loop above having reset stale textures: with no kept contents, the
            // whole viewport must be drawn.
            if (kept->texture.id() == 0)
                damage = camera.viewport;
            // Damage of later passes is left out, so when just an overlay after the kept pass
            // changes, this region can stay empty and the kept texture is reused.
            kept->region = damage;
        }
    }
    if (damage.isEmpty())
        return;

    // Plan, last to first.
    boost::container::small_vector<PlannedStep, 10> plan;
    // On the way back, mode, format and region say where, in which format and over what area the
    // following pass expects its input.
    int mode = FinalTarget;
    format = target.desc.internalFormat;
    Region region = damage;
    int previousOutputUsage = Compositor::Accumulate;
    KeptOutput* currentKept = nullptr;
    for (int i = count - 1; i >= 0; --i) {
        Compositor* pass = active[size_t(i)];
        PlannedStep step { pass, region, mode, formats[size_t(i)], currentKept };
        if (KeptOutput* kept = d.keptOf(pass)) {
            step.region = kept->region;
            // A following pass that accumulates would draw over the kept contents, so a blit first
            // copies them to where that pass expects them. For A, kept K and overlay B the drawing
            // order is A, K, blit, B. The initial Accumulate gives a kept last pass its blit into
            // the target.
            if (previousOutputUsage == Compositor::Accumulate) {
                if (!d.blit)
                    d.blit = createBlitCompositor();
                plan.push_back(PlannedStep { d.blit.get(), region, mode, format, currentKept });
                mode = KeptTexture;
            }
            step.mode = KeptTexture;
            step.kept = currentKept = kept;
        }
        plan.push_back(step);
        if (i == 0)
            break;
        const int inputUsage = pass->inputUsage();
        if (inputUsage == Compositor::SampledInput)
            mode = TemporaryTexture;
        else if (inputUsage == Compositor::InPlace)
            mode = step.mode;
        Region needed = pass->inputRegion(step.region, camera);
        if (needed.isEmpty())
            needed = step.region;
        // A filter can need more input than it outputs: for 10..20 with a margin of 4, the
        // previous pass draws 6..24. The union keeps the output's own area covered whatever the
        // pass answers.
        region = needed.extend(step.region);
        format = pass->inputFormat(step.format);
        previousOutputUsage = pass->outputUsage();
    }

    // The shared depth texture: kept with the colour of a kept pass that draws depth, else for this run only.
    bool depthUsers = false;
    bool keptDepthUser = false;
    for (const Compositor* pass : active) {
        if (pass->depthUsage() != Compositor::UsesDepth)
            continue;
        depthUsers = true;
        keptDepthUser = keptDepthUser || d.keptOf(pass) != nullptr;
    }
    // Scope 0 lets depth last alongside the kept colour, so it is still there in runs that skip
    // the kept pass; scope 1 ends with this run.
    if (depthUsers)
        context.acquireTexture(
            CompositorContext::DepthKey, keptDepthUser ? 0 : 1, chainTextureDesc(target, GL_DEPTH_COMPONENT32F));

    // Draw, first to last.
    Slot input;
    Slot output;
    for (auto step = plan.rbegin(); step != plan.rend(); ++step) {
        // The previous output becomes the input, and the older input's slot is free for drawing.
        // With four sampling passes of one format and none kept, the first creates T1, the second
        // T2, the third reuses T1 and the last draws into the target.
        if (step->pass->inputUsage() == Compositor::SampledInput)
            std::swap(input, output);
        const bool replace
            = output.empty() || output.ref.desc.internalFormat != step->format || step->mode != TemporaryTexture;
        if (replace) {
            switch (step->mode) {
            case FinalTarget:
                output.borrow(target);
                break;
            case KeptTexture: {
                KeptOutput* kept = step->kept ? step->kept : &d.keptOutputs.front();
                if (kept->texture.id() == 0)
                    kept->texture = OwnedTexture::create(chainTextureDesc(target, step->format));
                output.borrow(kept->texture.texture());
                break;
            }
            default:
                output.own(OwnedTexture::create(chainTextureDesc(target, step->format)));
                break;
            }
        }
        d.lastSteps.push_back(Step { step->pass, step->region, step->mode, step->format });
        // Comes after the output slot is set and the step recorded, so an undamaged kept texture
        // still reaches the next pass, and lastSteps also lists steps that drew nothing.
        if (step->region.isEmpty())
            continue;
        FrameDescription frame(output.ref.desc, ratio);
        frame.scissor = frame.toPixelBox(step->region);
        // Textures the pass acquires without a scope index live here and are freed once it returns
        // or throws.
        context.pushScope();
        struct ScopeEnd
        {
            CompositorContext& context;
            ~ScopeEnd() { context.popScope(); }
        } scopeEnd { context };
        step->pass->render(input.ref, camera, frame, output.ref, context);
    }
}

void CompositorChain::releaseResources(OglUtils::OglContextData& glContext)
{
    for (KeptOutput& kept : impl_->keptOutputs)
        kept.texture.reset();
    for (Entry& entry : impl_->entries)
        entry.compositor->releaseResources(glContext);
    // Drops the scoped textures, a persistent depth texture included, and leaves a bottom scope
    // for the next run.
    impl_->context.reset();
}

void CompositorChain::clear(OglUtils::OglContextData& glContext)
{
    // Must come before entries.clear, which destroys the passes.
    for (Entry& entry : impl_->entries)
        entry.compositor->destroyResources(glContext);
    impl_->keptOutputs.clear();
    impl_->entries.clear();
    impl_->context.removeScopes();
}

} // namespace K7Renderer
} // namespace Qvx
