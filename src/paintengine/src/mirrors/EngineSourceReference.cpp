/*
 * Feeds another part's output through the consumer's graph node into the shared source cache, in
 * stages that must run in order. addInputs links the referenced outputs to inputs of that node and
 * notes each input index in pinForChannel_. createRenderer looks the index up and packs it with
 * levels, matte and description into a Renderer, whose render() reuses a cache entry or makes one
 * from the tiles at that input. pushChange clears the pins, so until addInputs runs again
 * createRenderer returns a dummy.
 */
#include "paintengine/src/mirrors/EngineSourceReference.h"

#include "paintdata/src/DataSharedValues.h"
#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineOutput.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineResourceOwner.h"
#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/mirrors/EngineReference.h"
#include "paintengine/src/mirrors/EngineReferenceSourceDescOf.h"
#include "paintengine/src/mirrors/EngineSourceKey.h"
#include "paintengine/src/mirrors/EngineSourceRenderCached.h"
#include "paintengine/src/tiles/EngineDagNodeReader.h"
#include "paintengine/src/tiles/EngineTileRendererConversion.h"
#include "paintengine/src/tiles/EngineTileRendererLevels.h"

#include <cmath>

namespace Qvx::PaintEngine {

namespace {

// Index of the top set bit, counted by shifting until the value is zero: 0b1010 gives 3. Zero
// gives -1, so callers must rule it out before using the result as an index or shift.
int highestBit(uint32_t v)
{
    int bit = -1;
    for (; v; v >>= 1)
        ++bit;
    return bit;
}

// Every tile of the renderer's grid, at once.
void runAllTiles(EngineTileRendererBase& renderer)
{
    EngineTileRendererQueue queue("reference source");
    queue.addShared(renderer);
    queue.flush();
}

bool near0(const PaintData::Float3& v)
{
    return std::abs(v.x()) <= 1e-5f && std::abs(v.y()) <= 1e-5f && std::abs(v.z()) <= 1e-5f;
}

bool all1(const PaintData::Float3& v)
{
    return v.x() == 1.0f && v.y() == 1.0f && v.z() == 1.0f;
}

} // namespace

bool referenceLevelsNeutral(const PaintData::DataLevels* l)
{
    return !l
        || (near0(l->inputMinimum) && near0(l->outputMinimum) && all1(l->inputMaximum) && all1(l->gamma)
            && all1(l->outputMaximum) && int32_t(l->clamp) == 0);
}

GLenum referenceIntermediateFormat(GLenum outputFormat, bool gammaIsOne)
{
    if (gammaIsOne)
        return outputFormat;
    OglUtils::OglFormatInfo info = OglUtils::internalFormatInfo(outputFormat);
    if (info.type == GL_UNSIGNED_SHORT || info.type == GL_FLOAT)
        info.type = GL_FLOAT;
    else
        info.type = GL_HALF_FLOAT;
    // OpenGL has no sRGB float formats, so the flag must go once the type is a float one. An 8-bit
    // sRGB output with a gamma of 2.2 thus gets a linear 16-bit float image.
    info.flags &= uint8_t(~OglUtils::OglFormatInfo::Srgb);
    return OglUtils::internalFormatFor(info);
}

EngineSourceReference::Members::Members()
    : MembersBase(PaintData::DataSourceReference::staticDescriptor(), &EngineSourceBase::Members::instance())
{
    entry(Reference).setter = [](EngineSourceReference& s, EngineObjectContext& c) {
        syncChildObject(s.referenceMirror_, s.copy().reference, c, &s);
    };
    entry(Reference).onChange = &EngineObjectBase::CommitPushDirty;
    entry(Levels).setter = [](EngineSourceReference& s, EngineObjectContext& c) {
        syncChildObject(s.levelsMirror_, s.copy().levels, c, &s);
    };
    entry(Levels).onChange = &EngineObjectBase::CommitPushDirty;
    // A plain value with no mirror to sync, hence no setter; createRenderer reads it from copy().
    entry(AlphaMatte).onChange = &EngineObjectBase::CommitPushDirty;
    // Mode: claimed with no callback; the mirror does not forward it.
}

const EngineSourceReference::Members& EngineSourceReference::Members::instance()
{
    // Built on first use, after the source table it chains to.
    static const Members table;
    return table;
}

EngineSourceReference::EngineSourceReference(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineSourceBase(owner, copy)
{
    // The nearest ancestor that is a container wins. There may be none, so container_ is tested
    // before use.
    for (EngineObjectBase* o = owner; o && !container_; o = o->parent())
        container_ = dynamic_cast<EngineSourcesContainer*>(o);
    // Zero is a valid input index, so the zero-initialised table must be filled with -1, which
    // marks a slot without an input.
    pinForChannel_.fill(-1);
    if (container_)
        container_->registerSource(*this);
}

EngineSourceReference::~EngineSourceReference()
{
    levelsMirror_.reset();
    referenceMirror_.reset();
}

const EngineObjectBase::Members* EngineSourceReference::members() const
{
    return &Members::instance();
}

const PaintData::DataSourceReference& EngineSourceReference::copy() const
{
    return *static_cast<const PaintData::DataSourceReference*>(snapshot());
}

void EngineSourceReference::pushChange(const MemberChange& change)
{
    pinForChannel_.fill(-1);
    // Levels are applied after the referenced output is read, so a change of the levels mirror
    // leaves the connection alone. Any other change drops it and clears resolveTried_, which lets
    // the next addInputs connect again.
    if (referenceMirror_ && (!levelsMirror_ || change.object != levelsMirror_.get())) {
        referenceMirror_->resetConnections();
        resolveTried_ = false;
    }
    if (container_)
        container_->sourcesChanged(MemberChange(change, this));
    EngineSourceBase::pushChange(change);
}

uint32_t EngineSourceReference::addInputs(EngineDagNodeBase& node, uint32_t channelMask, uint32_t firstFree)
{
    EngineReference* reference = referenceMirror_.get();
    if (!reference || !reference->hasSource())
        return firstFree;
    const uint32_t channels = copy().channelTypes;
    // A reference that failed to connect is not tried again for every node built, until pushChange
    // clears the flag.
    if (!reference->isConnected() && !resolveTried_) {
        resolveTried_ = true;
        reference->connectReference(channels);
    }
    uint32_t c = firstFree;
    const auto link = [&](uint32_t slot, uint32_t channel) {
        EngineDagBridge* output = reference->bridgeFor(channel);
        if (!output)
            return;
        // The slot is the channel's bit index, the value the node's input. c advances only for a
        // channel that has an output, so the inputs stay contiguous.
        pinForChannel_[slot] = int32_t(c);
        node.input(c).connect(output);
        ++c;
    };
    if (channels != 0) {
        // With channelMask 0b1011, channels 0b0011 and firstFree 4, bit 1 gets input 4, bit 0 gets
        // input 5, and 6 is returned. If bit 1 has no output, bit 0 gets input 4 instead.
        for (uint32_t bits = channelMask & channels; bits;) {
            const int bit = highestBit(bits);
            bits &= ~(1u << bit);
            link(uint32_t(bit), 1u << bit);
        }
    } else if (reference->connectMode() == 1) {
        link(kNoChannel, 0);
    }
    return c;
}

std::unique_ptr<EngineSourceRendererBase> EngineSourceReference::createRenderer(const EngineSourceRequest& request)
{
    EngineReference* reference = referenceMirror_.get();
    EngineDagNodeContext* job = container_ ? container_->renderInputs() : nullptr;
    const uint32_t channel = uint32_t(request.channelType);
    EngineDagNodeBase* output = reference && reference->hasSource() ? reference->nodeFor(channel) : nullptr;
    // Channel 0 uses the extra slot 32, as highestBit(0) is -1 and would index before the array.
    const int32_t pin = pinForChannel_[channel == 0 ? kNoChannel : uint32_t(highestBit(channel))];
    if (!job || !output || pin < 0)
        return std::make_unique<RendererDummy>(request);
    auto renderer = std::make_unique<Renderer>();
    renderer->consumerNode = &job->node();
    renderer->pinIndex = uint32_t(pin);
    renderer->channelType = channel;
    const PaintData::DataSourceReference& d = copy();
    // Borrowed from the copy, so the renderer must not be used once that levels object is gone.
    renderer->levels = d.levels.get();
    renderer->alphaMatte = int32_t(d.alphaMatte);
    renderer->desc = referenceSourceDesc(*output, renderer->levels, d.alphaMatte);
    // The request's side of the description, which serves as the cache key and also as the target
    // settings that render() reads back for the conversion.
    renderer->desc.layout = request.layout;
    renderer->desc.colorSpace = request.colorSpace;
    renderer->desc.alphaType = request.alphaType;
    renderer->kind_ = request.mipmapped == 1 ? (Renderer::HasSurface | Renderer::Mipmapped) : Renderer::HasSurface;
    return renderer;
}

EngineSourceKeyPtr EngineSourceReference::Renderer::key(const EngineSourceVariation&) const
{
    return makeSourceKey(desc);
}

std::unique_ptr<EngineSourceRender> EngineSourceReference::Renderer::render(
    EngineRenderContext* context, const EngineSourceVariation&, const Notify& notify)
{
    EngineFrameContext* frame = context && context->owner() ? context->owner()->currentFrame() : nullptr;
    EngineSourceRenderCache* cache = frame ? frame->backEnd().sourceRenderCache : nullptr;
    if (!cache || !consumerNode)
        return std::make_unique<EngineSourceRenderCached>(nullptr, 1.0f);
    if (EngineSourceRenderCache::Entry* found = cache->lookup(desc)) {
        // The render takes its use before the callback runs: lookup has just taken the entry off
        // the idle list, and only the release of a use can put it back.
        auto render = std::make_unique<EngineSourceRenderCached>(found, 1.0f);
        EngineSourceRenderCache::notifyLookup(notify, found);
        return render;
    }
    EngineSourceRenderCache::notifyLookup(notify, nullptr);

    EngineDagNodeReader reader(*consumerNode, pinIndex);
    if (!reader.surface)
        return std::make_unique<EngineSourceRenderCached>(nullptr, 1.0f);
    EngineSurfacePool* pool = frame->backEnd().surfacePool ? frame->backEnd().surfacePool : cache->pool();

    // Levels and matte, into an intermediate image whose tiles go as soon as the conversion has read them.
    std::unique_ptr<EngineTiledSurface> intermediate;
    // Declared after the intermediate so that it is destroyed first, as it is built on that
    // surface.
    std::unique_ptr<EngineSurfaceReaderConsume> consumed;
    if (alphaMatte != 0 || !referenceLevelsNeutral(levels)) {
        OglUtils::OglTextureDesc format = reader.surface->desc();
        // Only a gamma raises the precision; levels that just move the bounds, or a matte alone,
        // keep the output's own format.
        const bool gammaIsOne = !levels || all1(levels->gamma);
        format.internalFormat = referenceIntermediateFormat(format.internalFormat, gammaIsOne);
        intermediate = std::make_unique<EngineTiledSurface>(pool, 2, format);
        LevelsAlpha alpha;
        alpha.mode = alphaMatte;
        if (alphaMatte == LevelsAlpha::Matte)
            alpha.background = channelDefaultColor(int32_t(channelType));
        EngineTileRendererLevels pass(
            intermediate.get(), &reader, nullptr, EngineLevelsParams::fromDocument(levels), alpha);
        runAllTiles(pass);
        consumed = std::make_unique<EngineSurfaceReaderConsume>(intermediate.get());
    }

    ConversionParams format;
    format.layout = desc.layout;
    format.semantic = channelSemantic(channelType);
    format.sourceColorSpace = defaultColorSpace(format.semantic);
    // A colour space of 0 in the description leaves the values in the channel's default space,
    // since source and target are then equal.
    format.targetColorSpace = desc.colorSpace != 0 ? desc.colorSpace : format.sourceColorSpace;
    format.sourceAlphaType = 2;
    format.targetAlphaType = desc.alphaType;
    format.mipmapped = (kind_ & Mipmapped) ? 1 : 0;
    EngineConversionContext conversionContext;
    conversionContext.renderContext = context;
    conversionContext.pool = pool;
    // Set by the conversion through the pointer in its target. If it stays null, mipmaps are
    // skipped and the render has no surface.
    EngineSourceRenderCache::Entry* entry = nullptr;
    {
        EngineTileRendererConversion conversion(conversionContext, EngineConversionCacheTarget { &desc, cache, &entry },
            consumed ? static_cast<EngineSurfaceReaderBase*>(consumed.get()) : &reader, nullptr, format, 0);
        runAllTiles(conversion);
    }
    if (entry && (kind_ & Mipmapped))
        entry->surface.generateMipmaps();
    // The colour stays white and opaque: the consumer applies the source's opacity.
    return std::make_unique<EngineSourceRenderCached>(entry, 1.0f);
}

} // namespace Qvx::PaintEngine
