/*
 * Renders an output of a procedural graph into a cached image. The source builds on demand one
 * setup binding the graph's inputs, and all its renderers share it: describe writes a variation
 * into the setup and reads the cache description back, and render relies on those values still
 * being there. render looks for the finished image first, then for unconverted graph outputs, runs
 * the graph for what is missing, and converts or adopts the result as the new entry. A change to
 * the source drops the setup and the renderers.
 */
#include "paintengine/src/mirrors/EngineSourceProcedural.h"

#include "utils/src/MurmurHash.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineResourceOwner.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineSurfaceResample.h"
#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/mirrors/EngineProceduralInputsSource.h"
#include "paintengine/src/mirrors/EngineSourceKey.h"
#include "paintengine/src/mirrors/EngineSourceRenderCache.h"
#include "paintengine/src/mirrors/EngineSourceRenderCached.h"
#include "paintengine/src/mirrors/EngineSourceRendererUniform.h"
#include "paintengine/src/tiles/EngineTileConversion.h"

#include <algorithm>
#include <cstring>

namespace Qvx::PaintEngine {

namespace {

const EngineSourceProcedural::Members kMembers;

// The frame's source cache and surface pool, when a frame is being rendered.
EngineFrameContext* frameOf(EngineRenderContext* context)
{
    return context && context->owner() ? context->owner()->currentFrame() : nullptr;
}

// The description of one graph output as the graph gives it: no conversion, no alpha.
EngineProceduralDesc rawDescription(const EngineProceduralDesc& desc, uint32_t outputUid)
{
    EngineProceduralDesc raw;
    raw.url = desc.url;
    raw.outputId = outputUid;
    raw.tweaks = desc.tweaks;
    // Both colour spaces are 3 (Passthru) and both alpha types 3, and the semantic does not count
    // because neither colour space is 0. Requests in different formats thus reach the same raw
    // entry when output and tweaks agree.
    raw.format = EngineSourceFormat { 0, 3, 3, 0, 3, 3, 0 };
    return raw;
}

// One graph output for a render: found raw in the cache, or to be rendered (and cached raw when shared).
struct OutputSlot
{
    uint32_t uid = 0;
    bool cacheRaw = false;
    EngineProceduralDesc rawDesc;
    // Borrowed from the cache; render holds a use on it until its result exists.
    EngineSourceRenderCache::Entry* rawEntry = nullptr;
    EngineSurfaceRef rendered;

    EngineSurface* surface() const
    {
        // After a raw insert both members are set, and the cache entry takes precedence.
        if (rawEntry)
            return rawEntry->surface.tileAt(0, 0).get();
        return rendered.get();
    }
};

// A new surface on the render's storage read as `format` (a texture view of the same bytes), the render left
// empty; null where the render's texture cannot be viewed: not immutable, not one plain RGBA8 level, or no
// view support.
EngineSurfaceRef storageAs(EngineSurfacePool& pool, EngineSurface& render, GLenum format)
{
    const OglUtils::OglTextureDesc& d = render.texture().desc();
    // glTextureView accepts only immutable storage, and the one reinterpretation made here is
    // RGBA8 bytes read as sRGB. On any refusal the render keeps its texture and the caller
    // converts instead.
    if (!glTextureView || !render.isResident() || !render.hasTexture() || render.isSparse()
        || (d.flags & OglUtils::OglTextureDesc::Immutable) == 0 || d.hasMipmaps() || d.internalFormat != GL_RGBA8
        || format != GL_SRGB8_ALPHA8)
        return {};
    GLuint view = 0;
    // glTextureView needs a generated name that has never been bound, so nothing may bind it
    // before the call.
    glGenTextures(1, &view);
    glTextureView(view, GL_TEXTURE_2D, render.texture().name(), format, 0, 1, 0, 1);
    OglUtils::OglTexture texture = render.detachTexture();
    // The storage lives on in the view alone.
    glDeleteTextures(1, &texture.id);
    // Only the name and the format change; the rest of the detached description still fits the
    // view.
    texture.id = view;
    texture.desc.internalFormat = format;
    EngineSurfaceRef surface = pool.createSurface();
    surface->reformat(texture);
    return surface;
}

} // namespace

// Word 0 carries two 16-bit halves for seed and stamp index, word 1 the time, words 3 and 4 the
// output size. The values stay in the shared setup until the next call overwrites them.
void ProceduralSourceSetup::applyVariation(const EngineSourceVariation& variation)
{
    if (!hasDynamicInputs)
        return;
    const uint32_t w0 = variation.words[0];
    // Copies the bits of the word, without an integer conversion.
    std::memcpy(&timeInput.value, &variation.words[1], 4);
    if (seedInput.inputUid != 0) {
        uint32_t seed;
        if (flags & EngineSourceProcedural::WireSeedFromHighHalf) {
            // Repeats the high half in both halves: 0x1234 becomes 0x12341234.
            seed = (w0 >> 16) * 65537u;
        } else {
            // The bytes are laid out lowest first by hand, so the hash does not depend on the
            // machine's byte order.
            const uint8_t bytes[4] = { uint8_t(w0), uint8_t(w0 >> 8), uint8_t(w0 >> 16), uint8_t(w0 >> 24) };
            seed = murmurHash3_x86_32(bytes, 4, 0);
        }
        seedInput.value = int32_t(seed);
    }
    if (stampIndexInput.inputUid != 0) {
        // With word 0 at 0x00030005 the index is 5, or 8 when the high half is added; a cycle
        // count of 6 then wraps 8 to 2.
        uint32_t index = (w0 & 0xFFFFu) + ((flags & EngineSourceProcedural::WireStampAddsHighHalf) ? (w0 >> 16) : 0);
        // A cycle count of 0 means no wrapping, and the test also keeps the modulo from dividing
        // by zero.
        if (cycleCount != 0)
            index %= cycleCount;
        stampIndexInput.value = int32_t(index);
    }
    stampCycleInput.value = int32_t(cycleCount);
    outputSizeInput.value = PaintData::Int2(int32_t(variation.words[3]), int32_t(variation.words[4]));
}

EngineSourceProcedural::Members::Members()
    : MembersBase(PaintData::DataSourceProcedural::staticDescriptor(), &EngineSourceBase::Members::instance())
{
    const auto pushDirty = [](EngineSourceProcedural& s, const MemberNotification& n) { CommitPushDirty(s, n); };
    // Procedural is the member with a mirrored child, so it has a setter that brings the mirror
    // into line with the snapshot.
    entry(Procedural).setter = [](EngineSourceProcedural& s, EngineObjectContext& context) {
        syncChildObject(s.proceduralMirror_, s.copy().procedural, context, &s);
    };
    entry(Procedural).onChange = pushDirty;
    entry(StrokeWires).onChange = pushDirty;
    entry(StampCycleCount).onChange = pushDirty;
}

const EngineSourceProcedural::Members& EngineSourceProcedural::Members::instance()
{
    return kMembers;
}

EngineSourceProcedural::EngineSourceProcedural(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineSourceBase(owner, copy)
{
}

EngineSourceProcedural::~EngineSourceProcedural()
{
    // Renderers refer back to this source and the setup was filled by the mirror, so both go while
    // the mirror still exists. Left to the base destructor, the renderers would outlive this
    // class's members.
    setup_.reset();
    clearRenderers();
    proceduralMirror_.reset();
}

const EngineObjectBase::Members* EngineSourceProcedural::members() const
{
    return &Members::instance();
}

const PaintData::DataSourceProcedural& EngineSourceProcedural::copy() const
{
    return *static_cast<const PaintData::DataSourceProcedural*>(snapshot());
}

void EngineSourceProcedural::pushChange(const MemberChange& change)
{
    EngineSourceBase::pushChange(change);
    setup_.reset();
    // Must be cleared together with setup_: setup() tests this flag alone and would otherwise
    // dereference a null pointer.
    setupBuilt_ = false;
}

// Needs a non-null procedural mirror; createRenderer, matches and describe test for it before they
// reach setup().
void EngineSourceProcedural::buildSetup()
{
    setup_ = std::make_unique<ProceduralSourceSetup>();
    ProceduralSourceSetup& s = *setup_;
    s.flags = copy().strokeWires;
    s.cycleCount = copy().stampCycleCount;
    // Holds just the inputs whose wire bit is set, so an input left out keeps its uid of 0 and
    // counts as unbound below.
    std::vector<TweakBinding*> extra;
    if (s.flags & WireTime)
        extra.push_back(s.timeInput.slot());
    if (s.flags & WireSeed)
        extra.push_back(s.seedInput.slot());
    if (s.flags & WireStamp) {
        extra.push_back(s.stampIndexInput.slot());
        extra.push_back(s.stampCycleInput.slot());
    }
    if (s.flags & WireOutputSize)
        extra.push_back(s.outputSizeInput.slot());
    // Must come before the dynamic test, which reads the input uids that the binding leaves
    // behind.
    proceduralMirror_->collectBindings(s, extra);
    // The cycle count alone changes nothing between stamps.
    s.hasDynamicInputs = s.timeInput.inputUid != 0 || s.seedInput.inputUid != 0 || s.stampIndexInput.inputUid != 0
        || s.outputSizeInput.inputUid != 0;
    setupBuilt_ = true;
}

ProceduralSourceSetup& EngineSourceProcedural::setup()
{
    if (!setupBuilt_)
        buildSetup();
    return *setup_;
}

std::unique_ptr<EngineSourceRendererBase> EngineSourceProcedural::createRenderer(const EngineSourceRequest& request)
{
    if (proceduralMirror_ && proceduralMirror_->graph()) {
        // The setup() call here also guarantees that setup_ can be used directly a few lines down.
        if (const EngineProcedural::OutputBinding* output = setup().findOutput(uint32_t(request.channelType))) {
            uint32_t kind = 0;
            // An output with uid 0 still gets a renderer, but with kind 0: it announces no
            // surface, and describe refuses it.
            if (output->outputUid != 0) {
                kind = setup_->hasDynamicInputs
                    ? uint32_t(EngineSourceRendererBase::HasSurface | EngineSourceRendererBase::VariesPerStamp)
                    : uint32_t(EngineSourceRendererBase::HasSurface);
                if (request.mipmapped == 1)
                    kind |= EngineSourceRendererBase::Mipmapped;
            }
            return std::make_unique<Renderer>(*this, request, *output, kind);
        }
    }
    // Reached when there is no mirror, no graph, or no output for the channel.
    return std::make_unique<EngineSourceRendererUniform>(
        std::array<float, 4> { 0.f, 0.f, 0.f, 0.f }, request.layout, uint32_t(request.channelType));
}

// The output binding is copied, so matches can compare it with what the setup finds later.
EngineSourceProcedural::Renderer::Renderer(EngineSourceProcedural& source, const EngineSourceRequest& request,
    const EngineProcedural::OutputBinding& output, uint32_t kind)
    : layout(request.layout)
    , colorSpace(request.colorSpace)
    , alphaType(request.alphaType)
    , semantic(channelSemantic(uint32_t(request.channelType)))
    , output(output)
    , source_(source)
    , kind_(kind)
{
}

bool EngineSourceProcedural::Renderer::matches(const EngineSourceRequest& request) const
{
    if (request.layout != layout || request.colorSpace != colorSpace || request.alphaType != alphaType)
        return false;
    // A channel type of 0 skips the mask test and goes on to the output lookup.
    if (request.channelType != 0 && (uint32_t(request.channelType) & source_.channelTypes()) == 0)
        return false;
    if (!source_.proceduralMirror() || !source_.proceduralMirror()->graph())
        return false;
    // Looks the output up afresh and compares it with the copy taken at creation; the alpha uid
    // matters only when there is an alpha output.
    const EngineProcedural::OutputBinding* o = source_.setup().findOutput(uint32_t(request.channelType));
    if (!o || o->outputUid != output.outputUid || o->hasAlpha != output.hasAlpha
        || (o->hasAlpha && o->alphaOutputUid != output.alphaOutputUid) || o->colorSpace != output.colorSpace)
        return false;
    // The semantic is compared when the output leaves its colour space at 0, because render then
    // derives the source space from it.
    return o->colorSpace != 0 || channelSemantic(uint32_t(request.channelType)) == semantic;
}

bool EngineSourceProcedural::Renderer::describe(
    const EngineSourceVariation& variation, EngineProceduralDesc& desc) const
{
    EngineProcedural* procedural = source_.proceduralMirror();
    if (!procedural || !procedural->graph() || output.outputUid == 0)
        return false;
    desc.url = procedural->copy().urlToTvsRes;
    EngineSourceFormat& f = desc.format;
    f.layout = layout;
    f.semantic = semantic;
    f.sourceColorSpace = output.colorSpace;
    // A request that leaves the colour space at 0 gets the semantic's default; a normal channel
    // (semantic 4) gets 5, for instance.
    f.targetColorSpace = colorSpace != 0 ? colorSpace : defaultColorSpace(semantic);
    f.sourceAlphaType = output.alphaMode;
    f.targetAlphaType = alphaType;
    f.mipmapped = (kind_ & Mipmapped) ? 1 : 0;
    // Normalised before it becomes part of a key, so that requests differing only in ways
    // normalize removes share one entry.
    f.normalize();
    ProceduralSourceSetup& setup = source_.setup();
    // Has to precede fillDesc, which would otherwise record the values of whichever variation used
    // the shared setup last.
    setup.applyVariation(variation);
    EngineProcedural::RenderContext context;
    context.variation = variation;
    setup.fillDesc(desc, context, output);
    return true;
}

EngineSourceKeyPtr EngineSourceProcedural::Renderer::key(const EngineSourceVariation& variation) const
{
    EngineProceduralDesc desc;
    // A null key tells the caller that there is no image to identify.
    if (!describe(variation, desc))
        return {};
    return makeSourceKey(std::move(desc));
}

std::unique_ptr<EngineSourceRender> EngineSourceProcedural::Renderer::render(
    EngineRenderContext* context, const EngineSourceVariation& variation, const Notify& notify)
{
    const float opacity = source_.copy().opacity;
    EngineProceduralDesc desc;
    EngineFrameContext* frame = frameOf(context);
    EngineSourceRenderCache* cache = frame ? frame->backEnd().sourceRenderCache : nullptr;
    EngineSurfacePool* pool = frame ? frame->backEnd().surfacePool : nullptr;
    // describe comes first because it also loads the variation into the setup. With no frame,
    // cache or pool, the result carries no entry, just the opacity.
    if (!describe(variation, desc) || !cache || !pool)
        return std::make_unique<EngineSourceRenderCached>(nullptr, opacity);
    if (EngineSourceRenderCache::Entry* hit = cache->lookup(desc)) {
        EngineSourceRenderCache::notifyLookup(notify, hit);
        return std::make_unique<EngineSourceRenderCached>(hit, opacity);
    }
    // The caller hears of the miss before any graph work starts.
    EngineSourceRenderCache::notifyLookup(notify, nullptr);

    // The variation is not applied again: the graph below runs on the values describe left in the
    // setup.
    ProceduralSourceSetup& setup = source_.setup();
    OutputSlot colour, alpha;
    colour.uid = output.outputUid;
    if (output.hasAlpha) {
        alpha.uid = output.alphaOutputUid;
        // Outputs that serve more than one binding are kept as the graph gives them, for all their uses.
        for (OutputSlot* slot : { &colour, &alpha }) {
            // This raw sharing is considered only for bindings with an alpha output, as the loop
            // sits inside that branch.
            slot->cacheRaw = setup.countOutputUses(slot->uid) >= 2;
            if (!slot->cacheRaw)
                continue;
            slot->rawDesc = rawDescription(desc, slot->uid);
            if ((slot->rawEntry = cache->lookup(slot->rawDesc)))
                slot->rawEntry->addUse();
        }
    }
    // A raw hit removes that output from the graph run; when every needed output was found, the
    // graph does not run at all.
    const bool needColour = !colour.rawEntry, needAlpha = output.hasAlpha && !alpha.rawEntry;
    if (needColour || needAlpha) {
        EngineTileRendererQueue inputQueue("procedural source inputs");
        EngineProcedural::RenderContext renderContext;
        renderContext.surfaces = pool;
        renderContext.imageJob.queue = &inputQueue;
        renderContext.variation = variation;
        renderContext.imageJob.conversion.renderContext = context;
        renderContext.imageJob.conversion.pool = pool;
        // Words 3 and 4 are base-2 logarithms: 10 stands for 1024 pixels.
        renderContext.imageJob.log2Width = int32_t(variation.words[3]);
        renderContext.imageJob.log2Height = int32_t(variation.words[4]);
        // A uid of 0 marks an output that is not wanted, so one call serves either output or both.
        EngineProcedural::OutputRequest colourRequest { needColour ? colour.uid : 0u, {} };
        EngineProcedural::OutputRequest alphaRequest { needAlpha ? alpha.uid : 0u, {} };
        setup.render(renderContext, *source_.proceduralMirror(), { &colourRequest, &alphaRequest });
        ++source_.graphRenders_;
        colour.rendered = std::move(colourRequest.surface);
        alpha.rendered = std::move(alphaRequest.surface);
        for (OutputSlot* slot : { &colour, &alpha }) {
            // An output the graph failed to deliver is not cached, leaving a later render free to
            // try again.
            if (!slot->cacheRaw || !slot->rendered)
                continue;
            slot->rawEntry = cache->insert(0, slot->rendered->texture().desc(), slot->rawDesc);
            slot->rawEntry->surface = EngineTiledSurface(slot->rendered.get());
            slot->rawEntry->addUse();
        }
    }

    EngineSurface* colourSurface = colour.surface();
    EngineSurface* alphaSurface = output.hasAlpha ? alpha.surface() : nullptr;
    // Colour and alpha of different sizes are combined at the larger width and the larger height.
    EngineSurfaceRef colourResampled, alphaResampled;
    if (colourSurface && alphaSurface) {
        const OglUtils::OglTextureDesc& c = colourSurface->texture().desc();
        const OglUtils::OglTextureDesc& a = alphaSurface->texture().desc();
        if (c.width != a.width || c.height != a.height) {
            // For example, 512x256 colour with 256x1024 alpha gives w = 9 and h = 10, so both
            // become 512x1024. Sizes that are not powers of two round up.
            const int32_t w = ceilLog2(std::max(c.width, a.width)), h = ceilLog2(std::max(c.height, a.height));
            // If resampling yields nothing, the surface stays at its own size and is still used.
            if ((colourResampled = resampledSurface(context, pool, colourSurface, w, h)))
                colourSurface = colourResampled.get();
            if ((alphaResampled = resampledSurface(context, pool, alphaSurface, w, h)))
                alphaSurface = alphaResampled.get();
        }
    }
    EngineSourceRenderCache::Entry* entry = nullptr;
    // Without a colour surface nothing is inserted and the result has a null entry, even if alpha
    // was rendered.
    if (colourSurface) {
        // A copy, because the defaults filled in below steer the conversion alone; the entry must
        // stay under the unchanged description that lookup uses.
        ConversionParams p = desc.format;
        if (p.sourceAlphaType == 0)
            p.sourceAlphaType = 2;
        // Bit 64 of the output's format selects the float case: a colour output (semantic 2) is
        // read as 1 with it and as 2 without.
        if (p.sourceColorSpace == 0)
            p.sourceColorSpace = colorSpaceFor(semantic, (uint32_t(output.format) & 64u) != 0);
        // Repeated since the values just filled in can bring up combinations the first pass did
        // not see.
        p.normalize();
        // The conversion is given pointers to these locals, so they are declared ahead of it and
        // outlive it.
        EngineTiledSurface colourIn(colourSurface);
        EngineSurfaceReader colourReader(&colourIn);
        std::unique_ptr<EngineTiledSurface> alphaIn;
        std::unique_ptr<EngineSurfaceReader> alphaReader;
        if (alphaSurface) {
            alphaIn = std::make_unique<EngineTiledSurface>(alphaSurface);
            alphaReader = std::make_unique<EngineSurfaceReader>(alphaIn.get());
        }
        EngineConversionContext conversionContext;
        conversionContext.renderContext = context;
        conversionContext.pool = pool;
        EngineTileConversion conversion;
        conversion.setupNew(conversionContext, &colourReader, alphaReader.get(), p, 0);
        // Where the conversion would only keep the render's bytes, the render itself becomes the entry.
        EngineSurface* kept = nullptr;
        EngineSurfaceRef view;
        // Mipmapped results are left out, as they need a level chain that the render's single
        // image does not supply.
        if (p.mipmapped != 1 && conversion.keepsBytes()) {
            // An identity conversion can adopt any colour surface, a raw cached one included.
            // Reinterpreting takes the texture away from the render, so it is limited to a render
            // made in this call, not cached raw and not replaced by a resampled copy.
            if (conversion.identity)
                kept = colourSurface;
            else if (!colour.cacheRaw && colour.rendered && colourSurface == colour.rendered.get())
                kept = (view = storageAs(*pool, *colour.rendered, internalFormatFor(conversion.outputFormat))).get();
        }
        if (kept) {
            entry = cache->insert(0, kept->texture().desc(), desc);
            entry->surface = EngineTiledSurface(kept);
        } else {
            entry = cache->insert(0, conversion.newSurfaceDescriptor(), desc);
            // The output must point at the entry's surface before the tile is rendered, since that
            // is where the pixels go.
            conversion.output = &entry->surface;
            conversion.buildProgram();
            conversion.renderFirstTile();
            if (p.mipmapped == 1 && entry->surface.desc().hasMipmaps())
                entry->surface.generateMipmaps();
        }
    }
    auto result = std::make_unique<EngineSourceRenderCached>(entry, opacity);
    for (OutputSlot* slot : { &colour, &alpha }) {
        // Gives back the one use taken per slot, at lookup or at insert. It waits until the result
        // exists, because the conversion may read the raw surface or the entry may have adopted
        // it.
        if (slot->rawEntry)
            slot->rawEntry->release();
    }
    return result;
}

} // namespace Qvx::PaintEngine
