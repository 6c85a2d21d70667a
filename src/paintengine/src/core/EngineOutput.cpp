/*
 * Turns what a compositing pin delivers, or a texture handed in with the request, into a surface
 * with the requested size, alpha, padding and normal handling. connect finds the pin,
 * attachProducer ties the output to the job that will fill it, and update picks the source and
 * passes it to resolve, or to fillEmpty when there is none. resolve works on settings that
 * normalizeSettings has already made consistent: update does this itself for a handed-in texture,
 * while the overload taking a job serves outputs read from one. The result is left in surface_.
 */
#include "paintengine/src/core/EngineOutput.h"

#include "log/src/LogManager.h"
#include "paintdata/src/DataDocument.h"
#include "paintengine/src/core/EngineCompositingBase.h"
#include "paintengine/src/core/EngineDagBridge.h"
#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineDagNodeInput.h"
#include "paintengine/src/core/EngineDagWalks.h"
#include "paintengine/src/core/EngineLogChannels.h"
#include "paintengine/src/core/EngineObjectRegistry.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"
#include "paintengine/src/tiles/EngineDagNodeReader.h"
#include "paintengine/src/tiles/EnginePostProcessRenderer.h"
#include "paintengine/src/tiles/EnginePullPush.h"
#include "paintengine/src/tiles/EngineSlopePass.h"
#include "paintengine/src/tiles/EngineTileRendererCopy.h"

namespace Qvx::PaintEngine {

namespace {

constexpr int32_t kNormalChannelType = 0x400000;

// Holds the flattened image of a resolution: a referenced surface kept resident until replaced.
class PinnedSurface
{
public:
    PinnedSurface() = default;
    PinnedSurface(const PinnedSurface&) = delete;
    PinnedSurface& operator=(const PinnedSurface&) = delete;
    ~PinnedSurface() { set(EngineSurfaceRef()); }

    // The argument holds its own reference, so setting the surface that is already held just
    // unpins and pins it again.
    void set(EngineSurfaceRef surface)
    {
        if (ref_) {
            ref_->unpin();
        }
        ref_ = std::move(surface);
        if (ref_) {
            ref_->pin();
        }
    }
    // A fresh surface of `pool` adopting the texture.
    void adopt(EngineSurfacePool* pool, const OglUtils::OglTexture& texture)
    {
        EngineSurfaceRef s = pool->createSurface();
        s->reformat(texture);
        set(std::move(s));
    }
    EngineSurface* get() const { return ref_.get(); }
    explicit operator bool() const { return bool(ref_); }
    // Dereferences without a check, so call it only while a surface is held.
    OglUtils::OglTexture texture() const { return ref_->texture().texture(); }

private:
    EngineSurfaceRef ref_;
};

// Starts at the object itself and climbs through its parents to the nearest material; a null
// object or a chain without one gives null.
EngineMaterial* textureSetOf(const EngineObjectBase* object)
{
    for (const EngineObjectBase* o = object; o; o = o->parent()) {
        if (auto* m = dynamic_cast<const EngineMaterial*>(o)) {
            return const_cast<EngineMaterial*>(m);
        }
    }
    return nullptr;
}

void logInvalid(uint64_t uid, const char* what)
{
    logDebugError(EngineLogChannels::kEngineOutput).noquote().nospace()
        << "Data object '" << QString::number(uid) << "' " << what << " Invalid render result.";
}

} // namespace

// An explicitly set pool wins over the back end's. The result is null when there is neither a pool
// nor args, and callers have to handle that.
EngineSurfacePool* EngineOutputFrameContext::surfacePool() const
{
    if (pool) {
        return pool;
    }
    return args ? args->frame().backEnd().surfacePool : nullptr;
}

// Matches exactly one channel bit at a time: a combination of bits, like a type not listed, falls
// through to opaque black. fillEmpty takes the colour from here but sets the alpha to 0.
std::array<float, 4> channelDefaultColor(int32_t channelType)
{
    switch (uint32_t(channelType)) {
    case 0x1: // basecolor
    case 0x1000: // ior
    case 0x2000000: // specularlevel
        return { 0.5f, 0.5f, 0.5f, 1.f };
    case 0x4: // specular
        return { 0.04f, 0.04f, 0.04f, 1.f };
    case 0x8: // opacity
    case 0x4000: // user0 to user7
    case 0x8000:
    case 0x10000:
    case 0x20000:
    case 0x40000:
    case 0x80000:
    case 0x100000:
    case 0x200000:
        return { 1.f, 1.f, 1.f, 1.f };
    case 0x40: // glossiness
        return { 0.7f, 0.7f, 0.7f, 1.f };
    case 0x80: // roughness
        return { 0.3f, 0.3f, 0.3f, 1.f };
    case 0x400000: // normal
        // Under the usual c * 2 - 1 decoding this is (0, 0, 1), the undisturbed surface normal.
        return { 0.5f, 0.5f, 1.f, 1.f };
    default:
        return { 0.f, 0.f, 0.f, 1.f };
    }
}

EngineOutput::EngineOutput(const EngineChannelOutputRequest& request, const PostProcessSettings& s, uint64_t id)
    : objectUid(request.objectUid)
    , uvTile(request.uvTile)
    , log2Size(request.log2Size)
    , channelType(request.channelType)
    , pinSelector(request.pinSelector)
    , settings(s)
    , needsUpdate(s.kind != PostProcessSettings::Never)
    , id_(id)
{
}

// Delegates with the same five request fields, then keeps the whole request, so that update can
// fall back to its texture when no job with a cache is attached.
EngineOutput::EngineOutput(const EngineMaterialOutputRequest& request, const PostProcessSettings& s, uint64_t id)
    : EngineOutput(EngineChannelOutputRequest { request.objectUid, request.uvTile, request.log2Size,
                       request.channelType, request.pinSelector },
        s, id)
{
    fixedTexture_ = request;
}

EngineOutput::~EngineOutput()
{
    // The job's output list holds a plain pointer to this object, so it has to be taken out before
    // the members go.
    detachFromJob();
    fixedTexture_.reset();
    surface_.reset();
    // Qualified because connect(registry) in this class hides the base function of the same name.
    EngineDagLink::connect(nullptr);
}

// True means only that the owner is a compositing node. The pin may still be null, for instance
// when the owner has no bridge for the channel, and attachProducer then finds nothing to read.
bool EngineOutput::connect(const EngineObjectRegistry& registry)
{
    EngineObjectBase* object = registry.find(objectUid);
    if (!object) {
        logInvalid(objectUid, "is not found.");
        return false;
    }
    owner_ = dynamic_cast<EngineCompositingBase*>(object);
    if (!owner_) {
        logInvalid(objectUid, "is not a compositing node.");
        return false;
    }
    const EngineCompositingBase::BridgePair bridges = owner_->channelPin(uint32_t(channelType));
    EngineDagPinBase* pin = nullptr;
    switch (pinSelector) {
    case 0:
        pin = bridges.second ? bridges.second->asPin() : nullptr;
        break;
    case 1:
        pin = bridges.first ? bridges.first->asPin() : nullptr;
        break;
    case 2: {
        // The node feeding the second bridge can belong to another object; its input 1 is used
        // only when the node has the same owner as this output.
        EngineDagNodeBase* node = bridges.second ? upstreamNode(bridges.second->asPin()) : nullptr;
        if (node && node->owner() == owner_) {
            EngineDagNodeInput* input = node->existingInput(1);
            pin = input ? input->pin() : nullptr;
        }
        break;
    }
    default:
        break;
    }
    EngineDagLink::connect(pin);
    dirty = false;
    return true;
}

EngineDagNodeBase* EngineOutput::sourceNode() const
{
    return pin() ? upstreamNode(pin()) : nullptr;
}

// With heightToNormal on, the source is treated as heights, so the special handling of stored
// normals must not apply to it.
bool EngineOutput::holdsNormals() const
{
    return channelType == kNormalChannelType && !settings.heightToNormal;
}

void EngineOutput::normalizeSettings(const EngineDagNodeContext& job)
{
    normalizeSettings(job.outputFormat.count, { job.sizeLog2.width, job.sizeLog2.height });
}

// The order matters: the alpha and padding resets come first, so the Tiled test sees only settings
// that remain in force. A negative dilation, for example, removes PaddingCoverage, and the output
// can then stay Tiled.
void EngineOutput::normalizeSettings(uint32_t components, std::array<int32_t, 2> sizeLog2)
{
    if (components == 1) {
        settings.alphaMode = PostProcessSettings::AlphaNone;
    }
    if (settings.dilation < 0) {
        settings.paddingFill = PostProcessSettings::PaddingNone;
    }
    if (settings.heightToNormal) {
        settings.alphaMode = PostProcessSettings::AlphaNone;
        settings.paddingFill = PostProcessSettings::PaddingNone;
    }
    if (settings.kind == PostProcessSettings::Tiled) {
        // Either side below 0 means the source size is taken. A source of {11, 11} with a request
        // of {10, 10} counts as another size, with {-1, -1} it does not.
        const bool otherSize = log2Size[0] >= 0 && log2Size[1] >= 0 && log2Size != sizeLog2;
        if (otherSize || settings.alphaMode == PostProcessSettings::AlphaPremultiplyFlat
            || settings.paddingFill == PostProcessSettings::PaddingCoverage || settings.heightToNormal) {
            // The tile-grid path in resolve writes at the source's size and returns before the
            // whole-image steps, so a request that needs any of them cannot stay Tiled.
            settings.kind = PostProcessSettings::SingleSkippable;
        }
    }
}

// Tries the sources in order: the attached job's cache, the request's own texture, then an empty
// fill. The change record at the end is refreshed whichever one was taken.
void EngineOutput::update(const EngineOutputFrameContext& frame)
{
    EngineSurfacePool* pool = frame.surfacePool();
    EngineDagNodeContext* job = producer_;
    if (job && job->node().cache()) {
        needsUpdate = false;
        constexpr uint32_t kGridFlags = EngineDagNodeContext::KeepsOnPartial | EngineDagNodeContext::RegionUpdate
            | EngineDagNodeContext::PartialChange;
        // All three flags must be set together before the modified rectangles are relied on;
        // Flattened and Single outputs are resolved in full regardless.
        const bool useGrid = (job->flags & kGridFlags) == kGridFlags && settings.kind != PostProcessSettings::Flattened
            && settings.kind != PostProcessSettings::Single;
        if (settings.kind != PostProcessSettings::Flattened && frame.queue) {
            frame.queue->flush();
        }
        // No reader is built on this branch, so the read that attachProducer counted is given back
        // directly.
        if (useGrid && job->modifiedRects().isEmpty()) {
            // Nothing changed: the surface keeps its previous content.
            job->releaseOneRead();
        } else {
            EngineDagNodeReader reader(&job->node());
            resolve(frame, reader, useGrid ? &job->modifiedRects() : nullptr);
        }
    } else if (fixedTexture_) {
        needsUpdate = false;
        // No job reads a client texture, so its settings are adapted here, to the texture itself.
        const OglUtils::OglTextureDesc& d = fixedTexture_->texture.desc;
        normalizeSettings(OglUtils::internalFormatInfo(d.internalFormat).count,
            { int32_t(floorLog2(d.width)), int32_t(floorLog2(d.height)) });
        EngineTiledSurface client(pool, fixedTexture_->texture);
        // Keeps the wrapping surface reachable after resolve, so that the texture can be detached
        // from it before both go away.
        const EngineSurfaceRef clientSurface = client.tileAt(0, 0);
        {
            // The inner block ends the reader before the texture it reads from is detached.
            EngineSurfaceReader reader(&client);
            resolve(frame, reader, nullptr);
        }
        // The client's texture stays the client's: it never goes to the texture pool.
        clientSurface->detachTexture();
    } else if (pool) {
        fillEmpty(*pool);
    }
    key_ = frame.args ? frame.args->textureSet().treeKey() : 0;
    const bool localChange = frame.args && frame.args->frame().tracksBounds();
    // Only a surface in a mode other than 0, in a frame that tracks bounds, counts as a partial
    // change. Without a surface the flag is false.
    fullChange_ = surface_ && (surface_->mode() == 0 || !localChange);
    bounds3D_ = frame.args ? frame.args->frame().bounds : kEmptyBox3;
}

// Prefers the attached job's size, then the resolution of the enclosing texture set, and ends at
// 2^4, which is 16 by 16.
std::array<int32_t, 2> EngineOutput::fallbackSizeLog2() const
{
    if (job_) {
        return { job_->sizeLog2.width, job_->sizeLog2.height };
    }
    if (const EngineMaterial* textureSet = textureSetOf(owner_)) {
        const auto& r = textureSet->settings().resolutionLog2;
        return { r.x(), r.y() };
    }
    return { 4, 4 };
}

void EngineOutput::fillEmpty(EngineSurfacePool& pool)
{
    // Both sides must be given: {10, -1} is not completed but replaced as a whole by the fallback.
    const std::array<int32_t, 2> size = log2Size[0] >= 0 && log2Size[1] >= 0 ? log2Size : fallbackSizeLog2();
    OglUtils::OglTextureDesc desc;
    desc.width = 1u << size[0];
    desc.height = 1u << size[1];
    desc.internalFormat = GL_RGBA8;
    needsUpdate = false;
    // These four conditions call for a real texture even when there is no image; otherwise a
    // surface without one is enough. resolve tests the same four before its early exit on an empty
    // source, so change both together.
    if (settings.kind == PostProcessSettings::Flattened || settings.alphaMode == PostProcessSettings::AlphaMatte
        || settings.paddingFill == PostProcessSettings::PaddingColor || holdsNormals()) {
        std::array<float, 4> colour = channelDefaultColor(channelType);
        colour[3] = 0.f;
        surface_.emplace(&pool, pool.renderContext()->fillTexture(desc, colour));
    } else {
        surface_.emplace(&pool, 0, desc);
    }
}

// Builds the result in `flat`, each step replacing it with a new image: gather the tiles, derive
// slopes, apply the coverage mask, run the post-process renderer, resample. Resampling comes last,
// so the other steps work at the source's resolution. Without a pool surface_ is left as it was.
void EngineOutput::resolve(
    const EngineOutputFrameContext& frame, EngineSurfaceReaderBase& reader, const EngineDirtyTileGrid* dirtyGrid)
{
    EngineSurfacePool* pool = frame.surfacePool();
    EngineTiledSurface* src = reader.surface;
    if (!pool) {
        return;
    }
    if (!src) {
        fillEmpty(*pool);
        return;
    }
    EngineRenderContext& context = *pool->renderContext();
    const OglUtils::OglTextureDesc srcDesc = src->desc();
    const std::array<int32_t, 2> srcLog2 { int32_t(floorLog2(srcDesc.width)), int32_t(floorLog2(srcDesc.height)) };
    const std::array<int32_t, 2> target = log2Size[0] < 0 || log2Size[1] < 0 ? srcLog2 : log2Size;
    const bool sameSize = target == srcLog2;
    OglUtils::OglFormatInfo format = OglUtils::internalFormatInfo(srcDesc.internalFormat);
    // A local copy, because the coverage swap below is meant for this call only and must not alter
    // the stored settings.
    PostProcessSettings s = settings;
    if (holdsNormals() && s.paddingFill == PostProcessSettings::PaddingCoverage) {
        // Times the coverage a normal would shorten towards zero: its alpha alone falls outside the islands.
        s.paddingFill = PostProcessSettings::PaddingZero;
    }

    if (s.kind == PostProcessSettings::Tiled && dirtyGrid) {
        // Kept at the source's size with no resampling afterwards, which is why normalizeSettings
        // moves requests for another size off Tiled.
        surface_.emplace(pool, kTileGridMode, srcDesc);
        PostProcessRenderer renderer(frame, &*surface_, uvTile, &reader, s, format, channelType, dirtyGrid);
        frame.queue->addShared(renderer);
        // The renderer is a local, so its queued work has to run before this function returns.
        frame.queue->flush();
        return;
    }
    // An empty source can stay textureless unless the request has to produce colour where nothing
    // was painted.
    if (s.kind != PostProcessSettings::Flattened && s.alphaMode != PostProcessSettings::AlphaMatte
        && s.paddingFill != PostProcessSettings::PaddingColor && !holdsNormals() && src->isEmpty()) {
        surface_.emplace(pool, 0, srcDesc);
        return;
    }
    // Steps that need the image as one texture. PaddingCoverage alone sets only this flag, so the
    // output of maskPass is already the result.
    const bool needsTexture = s.alphaMode == PostProcessSettings::AlphaPremultiplyFlat
        || s.paddingFill == PostProcessSettings::PaddingCoverage || s.heightToNormal || s.dilation != 0;
    // Steps done by PostProcessRenderer. AlphaPremultiplyTiled alone sets only this flag, so no
    // flat image is made and the renderer reads the source tiles directly.
    const bool needsPass = s.alphaMode == PostProcessSettings::AlphaPremultiplyTiled
        || s.alphaMode == PostProcessSettings::AlphaMatte || s.paddingFill == PostProcessSettings::PaddingColor
        || s.paddingFill == PostProcessSettings::PaddingZero || s.flipGreen || s.heightToNormal || s.dilation != 0
        || holdsNormals();
    PinnedSurface flat;

    // With neither flag set the flat image is itself the result, so it has to be gathered here
    // too.
    if (needsTexture || !needsPass) {
        bool direct = false;
        // When the size matches and no step would redraw the image, it is copied below, so the
        // output does not hand out the source's own surface.
        if (needsTexture || !sameSize) {
            // A single tile of the whole size is read in place: what follows draws a new texture from it.
            if (src->grid().columns == 1 && src->grid().rows == 1) {
                // Pending tile work has to land before the tile is tested for being empty.
                if (frame.queue) {
                    frame.queue->flush();
                }
                const EngineSurfaceRef& tile = src->tileAt(0, 0);
                // The tile must cover the whole image from the origin, or its texture could not
                // stand for the full source.
                if (tile && !tile->isEmpty()
                    && tile->size() == EngineVec2i { int32_t(srcDesc.width), int32_t(srcDesc.height) }
                    && tile->origin() == EngineVec2i {}) {
                    flat.set(tile);
                    // The tile was taken around the reader, so the reader is told that its tiles
                    // are used up.
                    reader.consumeAllTiles();
                    direct = true;
                }
            }
        }
        if (!direct) {
            EngineTiledSurface temp(pool, 0, srcDesc);
            EngineTileRendererCopy copy(&temp, &reader, false);
            EngineTileRendererQueue local("EngineOutput");
            EngineTileRendererQueue& queue = frame.queue ? *frame.queue : local;
            queue.addShared(copy);
            queue.flush();
            // An empty copy leaves `flat` unset, which the later steps check for.
            if (EngineSurface* one = temp.firstSurface(); one && !one->isEmpty()) {
                flat.set(temp.tileAt(0, 0));
            }
        }
    }
    if (s.heightToNormal && flat) {
        const OglUtils::OglFormatInfo old = format;
        // Slopes can be negative or larger than 1, which unsigned bytes cannot hold. An RGBA8
        // source thus gives two half-float components, and any other type gives two full floats.
        format.type = old.type == GL_UNSIGNED_BYTE ? GL_HALF_FLOAT : GL_FLOAT;
        format.count = 2;
        format.flags = uint8_t(old.flags & ~(OglUtils::OglFormatInfo::Srgb | OglUtils::OglFormatInfo::Integer));
        const EngineMeshMaps* maps = postProcessMeshMaps(frame);
        // old.count still describes the height source, whereas `format` now describes the slopes.
        // heightToNormal also sets needsPass, so the slope texture goes on to the renderer below
        // with that new format.
        flat.adopt(pool, slopeTexture(context, flat.texture(), OglUtils::internalFormatFor(format), old.count, maps));
    }
    if (s.alphaMode == PostProcessSettings::AlphaPremultiplyFlat
        || s.paddingFill == PostProcessSettings::PaddingCoverage) {
        if (flat) {
            // Bit 2 selects padding by coverage and bit 1 premultiplication, so a request for both
            // passes 3 and is done in a single draw. A missing mask is passed as a default
            // texture.
            const int bits = (s.paddingFill == PostProcessSettings::PaddingCoverage ? 2 : 0)
                | (s.alphaMode == PostProcessSettings::AlphaPremultiplyFlat ? 1 : 0);
            const EngineSurface* mask = postProcessCoverageMask(frame);
            flat.adopt(pool,
                maskPass(context, bits, flat.texture(),
                    mask && mask->hasTexture() ? mask->texture().texture() : OglUtils::OglTexture {}));
        }
    }
    if (needsPass) {
        std::optional<EngineTiledSurface> flatImage;
        std::optional<EngineSurfaceReader> flatReader;
        // Reads the source tiles unless an earlier step left a flat image, whose slopes or mask
        // result must not be bypassed.
        EngineSurfaceReaderBase* reader2 = &reader;
        if (flat) {
            flatImage.emplace(flat.get());
            flatReader.emplace(&*flatImage);
            reader2 = &*flatReader;
        }
        EngineTiledSurface temp(pool, 0, reader2->surface->desc());
        {
            PostProcessRenderer renderer(frame, &temp, uvTile, reader2, s, format, channelType, nullptr);
            // Stands in when the frame has no queue; it lives in this block along with the
            // renderer and is flushed before either ends.
            EngineTileRendererQueue local("EngineOutput");
            EngineTileRendererQueue& queue = frame.queue ? *frame.queue : local;
            queue.addShared(renderer);
            queue.flush();
        }
        // The reader points at the image and the image wraps the surface in `flat`, so they are
        // released in that order before `flat` is replaced.
        flatReader.reset();
        flatImage.reset();
        flat.set(temp.firstSurface() ? temp.tileAt(0, 0) : EngineSurfaceRef());
    }
    if (!flat) {
        surface_.emplace(pool, 0, srcDesc);
        return;
    }
    if (!sameSize) {
        const OglUtils::OglTexture resampled = context.resampleToLog2(flat.texture(), target);
        // When the texture comes back unchanged, the current surface already holds it and must not
        // be swapped for a second one adopting the same texture.
        if (resampled.id != flat.texture().id) {
            flat.adopt(pool, resampled);
        }
    }
    // Taken before `flat` goes out of scope, since its destructor unpins the surface and drops
    // that reference.
    surface_.emplace(flat.get());
}

// The upstream node needs a job by now; without one, or when no update is wanted, null is returned
// and nothing is attached.
EngineDagNodeContext* EngineOutput::attachProducer()
{
    if (!needsUpdate || !pin()) {
        return nullptr;
    }
    EngineDagNodeBase* node = upstreamNode(pin());
    EngineDagNodeContext* job = node ? node->job() : nullptr;
    if (!job) {
        return nullptr;
    }
    // Leaves any former list first, because nextInJob_ can chain the output into only one.
    detachFromJob();
    job_ = job;
    nextInJob_ = job->outputs;
    job->outputs = this;
    // The output is listed on the node's own job, but the read is counted on the job that remains
    // after bypasses are resolved, which is the one whose cache update reads. The two may differ.
    producer_ = EngineDagNodeContext::resolveBypass(job);
    if (producer_) {
        ++producer_->readerCount;
        producer_->flags |= EngineDagNodeContext::ReadByOutput;
    }
    return producer_;
}

// Does no harm on an output that is not attached.
void EngineOutput::detachFromJob()
{
    if (job_) {
        // Walks the addresses of the next pointers, so the head needs no special case. In a list
        // A, B, C, detaching B stops at A's nextInJob_ and makes it point to C.
        EngineOutput** link = &job_->outputs;
        while (*link && *link != this) {
            link = &(*link)->nextInJob_;
        }
        if (*link) {
            *link = nextInJob_;
        }
    }
    job_ = nullptr;
    producer_ = nullptr;
    nextInJob_ = nullptr;
}

} // namespace Qvx::PaintEngine
