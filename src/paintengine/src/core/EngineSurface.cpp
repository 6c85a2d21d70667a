/*
 * Holds the pixels of one engine image, which are either absent, in a plain texture, packed into
 * an atlas with a tile map, or evicted to a RAM copy. Pinning brings them back into the texture,
 * while packing and eviction move them out, through readback jobs where the GPU has to be read.
 * The byte count kept here mirrors what the pool was charged in video memory, so a change of
 * storage has to adjust both. New content cancels the pending job and drops the tile map, since
 * both describe the old pixels.
 */
#include "paintengine/src/core/EngineSurface.h"

#include "log/src/LogManager.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglTexturePool.h"
#include "oglutils/src/PixelStoreGuard.h"
#include "paintengine/src/core/EnginePackedLayout.h"
#include "paintengine/src/core/EngineReadbackJobEvict.h"
#include "paintengine/src/core/EngineReadbackJobPack.h"
#include "paintengine/src/core/EngineReadbackWorker.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/core/EngineTextureBinder.h"
#include "paintengine/src/core/EngineTileMap.h"

#include <cstring>

namespace Qvx::PaintEngine {

using namespace OglUtils;

namespace {

OglTexturePool* poolOf(EngineSurfacePool* pool)
{
    return pool && pool->renderContext() ? &pool->renderContext()->texturePool() : nullptr;
}

} // namespace

EngineSurface::EngineSurface(EngineSurfacePool* pool)
    : pool_(pool)
    , texture_(poolOf(pool))
{
}

EngineSurface::~EngineSurface()
{
    // The job was created with a pointer to this surface, so it is cancelled before any member
    // goes away.
    cancelPendingJob();
    tileMap_.reset();
    texture_.release();
    ramCopy_.clear();
}

void EngineSurface::release()
{
    if (--refCount_ == 0)
        pool_->recycleSurface(this);
}

void EngineSurface::pin()
{
    ++pinCount_;
    // The order of the two tests matters: restoring from RAM can leave the surface Packed when its
    // atlas was what got evicted, and the second test then unpacks it.
    if (state_ == Evicted)
        restoreFromRam();
    if (state_ == Packed)
        restorePacked();
    pool_->touchSurface(this);
}

// For callers about to change the pixels: a job in flight and the tile map would describe the old
// ones, and a refusal to pack may not hold for the new ones.
void EngineSurface::pinForWrite()
{
    pin();
    cancelPendingJob();
    freeTileMap();
    flags_ &= uint8_t(~PackRefused);
}

// With a mode other than 1 a packed surface stays packed, so the caller must be able to read the
// atlas through the tile map.
void EngineSurface::ensureResident(int mode)
{
    if (state_ == Evicted)
        restoreFromRam();
    if (mode == 1 && state_ == Packed)
        restorePacked();
    pool_->touchSurface(this);
}

void EngineSurface::cancelPendingJob()
{
    if (pendingJob_)
        pendingJob_->cancel();
    pendingJob_ = nullptr;
}

void EngineSurface::freeTileMap()
{
    tileMap_.reset();
}

void EngineSurface::releaseTexture(EngineTexture& record)
{
    // The charge stands for whichever record holds the pixels, so the same steps serve the plain
    // texture and the atlas.
    pool_->uncharge(EngineSurfacePool::Vram, chargedBytes_);
    chargedBytes_ = 0;
    record.release();
}

// Frees what the current state says is held but leaves that state unchanged, so the caller has to
// set a new one afterwards.
void EngineSurface::releaseStorage()
{
    cancelPendingJob();
    if (state_ == Resident)
        releaseTexture(texture_);
    else if (state_ == Packed && tileMap_)
        releaseTexture(tileMap_->atlasTexture());
    else if (state_ == Evicted && !ramCopy_.data().empty())
        dropRamCopy();
}

void EngineSurface::reset(const OglTexture& texture, EngineVec2i origin, EngineVec2i extent, bool croppable)
{
    // Comes first because it goes by the old state and tile map, both of which are overwritten
    // below.
    releaseStorage();
    origin_ = origin;
    extent_ = extent;
    freeTileMap();
    flags_ &= uint8_t(~PackRefused);
    texture_.assign(texture);
    flags_ = croppable ? uint8_t(flags_ & ~FixedBounds) : uint8_t(flags_ | FixedBounds);
    state_ = Empty;
    // A description without a texture leaves the surface Empty and uncharged; resetWithFormat and
    // adoptPacked rely on this and add storage and charge themselves.
    if (texture.id == 0)
        return;
    chargedBytes_ = textureBytesWithMips(texture.desc);
    state_ = Resident;
    pool_->charge(EngineSurfacePool::Vram, chargedBytes_);
}

void EngineSurface::clear()
{
    reset(OglTexture {}, { 0, 0 }, extent_, true);
}

void EngineSurface::reformat(const OglTexture& texture)
{
    reset(texture, { 0, 0 }, { int32_t(texture.desc.width), int32_t(texture.desc.height) }, false);
}

void EngineSurface::resetWithFormat(const OglTextureDesc& desc)
{
    resetWithFormat(desc, { 0, 0 }, { int32_t(desc.width), int32_t(desc.height) }, false);
}

void EngineSurface::resetWithFormat(const OglTextureDesc& desc, EngineVec2i origin, EngineVec2i extent, bool croppable)
{
    OglTextureDesc d = desc;
    if (glCapabilities().invalidateTexImage)
        d.flags |= OglTextureDesc::Immutable;
    reset(OglTexture { 0, d }, origin, extent, croppable);
    texture_.allocate(d);
    chargedBytes_ = textureBytesWithMips(d);
    state_ = Resident;
    pool_->charge(EngineSurfacePool::Vram, chargedBytes_);
}

// Expects the pixels in the plain texture, so callers pin first. The caller owns the returned
// texture, and its bytes leave the pool's account here.
OglTexture EngineSurface::detachTexture()
{
    cancelPendingJob();
    origin_ = { 0, 0 };
    freeTileMap();
    flags_ &= uint8_t(~PackRefused);
    pool_->uncharge(EngineSurfacePool::Vram, chargedBytes_);
    chargedBytes_ = 0;
    state_ = Empty;
    return texture_.take();
}

void EngineSurface::adoptPacked(
    std::unique_ptr<EngineTileMap> tileMap, const EngineRect& rectangle, EngineVec2i extent, bool croppable)
{
    // The plain texture gets no storage, only the description it would have unpacked; bounds and
    // restorePacked read the size from there.
    OglTextureDesc desc = tileMap->atlasTexture().desc();
    desc.width = uint32_t(rectangle.width());
    desc.height = uint32_t(rectangle.height());
    reset(OglTexture { 0, desc }, { rectangle.x0, rectangle.y0 }, extent, croppable);
    chargedBytes_ = OglUtils::textureByteSize(tileMap->atlasTexture().desc());
    tileMap_ = std::move(tileMap);
    state_ = Packed;
    pool_->charge(EngineSurfacePool::Vram, chargedBytes_);
}

EngineRect EngineSurface::bounds() const
{
    if (state_ == Empty)
        return EngineRect::empty();
    // Holds for packed and evicted surfaces too, since it needs only origin and description:
    // origin (32, 16) with 64 x 64 pixels gives (32, 16) to (96, 80).
    return EngineRect::make(
        origin_.x, origin_.y, origin_.x + int32_t(texture_.desc().width), origin_.y + int32_t(texture_.desc().height));
}

// Scale in the first two values, offset in the last two. For a 256 x 256 surface at origin (64,
// 0), the rectangle from (128, 0) to (192, 64) gives { 0.25, 0.25, 0.25, 0 }. The description must
// have a non-zero size.
std::array<float, 4> EngineSurface::uvTransform(const EngineRect& r) const
{
    const float w = float(texture_.desc().width);
    const float h = float(texture_.desc().height);
    return { float(r.width()) / w, float(r.height()) / h, float(r.x0 - origin_.x) / w, float(r.y0 - origin_.y) / h };
}

uint64_t EngineSurface::memoryBytes() const
{
    if (state_ == Empty)
        return 0;
    if (!ramCopy_.data().empty())
        return ramCopy_.data().size();
    // Right after an eviction this is 0 until the RAM copy has arrived, because evict has already
    // cleared the charge.
    return chargedBytes_;
}

bool EngineSurface::canPack() const
{
    const OglTextureDesc& d = texture_.desc();
    // Exactly 256 pixels is still too small: 16 x 16 is turned down, 16 x 17 passes.
    return state_ == Resident && pinCount_ == 0 && !packRefused() && !d.isSparse() && d.width <= 8192
        && d.height <= 8192 && uint64_t(d.width) * d.height > 256
        && (internalFormatInfo(d.internalFormat).flags & OglFormatInfo::Integer) == 0;
}

void EngineSurface::evict()
{
    // The bytes leave the video-memory account at once, before the readback is done; the count is
    // saved because a pending job takes it over.
    const uint64_t n = chargedBytes_;
    pool_->uncharge(EngineSurfacePool::Vram, n);
    chargedBytes_ = 0;
    state_ = Evicted;
    EngineReadbackWorker* worker = pool_->readbackWorker();
    // A job already reading this surface back is used for the eviction instead of submitting a
    // second one.
    if (pendingJob_) {
        pendingJob_->takeOverBytes(n);
        worker->flushBatch();
        return;
    }
    worker->submit(createEvictJob());
}

void EngineSurface::requestPack()
{
    if (pendingJob_)
        return;
    // A tile map left over from an earlier unpacking still fits the pixels, so the atlas can be
    // rebuilt on the GPU without another readback.
    if (tileMap_) {
        compactToAtlas();
        return;
    }
    if (packRefused())
        return;
    if (EngineReadbackJobPack::refuses(*this)) {
        // Remembered so that later requests stop early, until new content clears the flag.
        flags_ |= PackRefused;
        return;
    }
    auto* job = new EngineReadbackJobPack(this);
    pendingJob_ = job;
    pool_->readbackWorker()->submit(job);
}

void EngineSurface::compactToAtlas()
{
    if (!tileMap_ || texture_.name() == 0)
        return;
    const EngineVec2i grid = tileMap_->pixelOrigin();
    // Where the texture starts within the tile map's grid: origin 70 with a grid origin of 64
    // gives 6.
    const EngineVec2i offset { origin_.x - grid.x, origin_.y - grid.y };
    const OglTexture atlas
        = packSurfaceBlocks(renderContext(), texture_.texture(), offset, *tileMap_, tileMap_->indexTexture().name());
    tileMap_->atlasTexture().assign(atlas);
    texture_.release();
    // For an evicted surface the charge was already removed in evict, so only a resident one
    // changes its account and state.
    if (state_ == Resident) {
        const uint64_t n = OglUtils::textureByteSize(atlas.desc);
        pool_->uncharge(EngineSurfacePool::Vram, chargedBytes_ > n ? chargedBytes_ - n : 0);
        chargedBytes_ = n;
        state_ = Packed;
    }
}

void EngineSurface::restorePacked()
{
    if (state_ != Packed || !tileMap_)
        return;
    const uint64_t a = textureBytesWithMips(texture_.desc());
    // Saved before setChargedBytes overwrites it, for the comparison after unpacking.
    const uint64_t b = chargedBytes_;
    setChargedBytes(a);
    texture_.allocate(texture_.desc());
    OglStates states;
    EngineRenderContext& rc = renderContext();
    rc.bindRenderTarget(texture_.texture(), states);
    const EngineVec2i grid = tileMap_->pixelOrigin();
    // The same offset as in compactToAtlas, extended by the size: origin 70, grid origin 64 and
    // width 100 give the columns 6 to 106.
    const EngineRect region = EngineRect::make(origin_.x - grid.x, origin_.y - grid.y,
        origin_.x - grid.x + int32_t(texture_.desc().width), origin_.y - grid.y + int32_t(texture_.desc().height));
    unpackSurfaceBlocks(
        rc, states, tileMap_->atlasTexture().name(), tileMap_->indexTexture().name(), *tileMap_, region);
    tileMap_->atlasTexture().release();
    // Packing that saved nothing is not tried again: an atlas of 6 MiB against a texture of 4 MiB
    // sets the refusal. Otherwise the tile map stays, ready for compactToAtlas.
    if (b >= a) {
        freeTileMap();
        flags_ |= PackRefused;
    }
    state_ = Resident;
    // Unpacking draws into level 0 alone, so the remaining levels are rebuilt from it.
    if (texture_.desc().hasMipmaps())
        generateMipmaps();
}

void EngineSurface::restoreFromRam()
{
    // The RAM copy comes from the readback job, so a pending one is made to finish before the copy
    // is looked at.
    pool_->pumpReadback();
    if (pendingJob_)
        pendingJob_->finishNow();
    EngineTexture* target = &texture_;
    uint32_t newState = Resident;
    // A surface evicted while packed gets its atlas back and becomes Packed again, not Resident.
    if (tileMap_ && tileMap_->atlasEvicted()) {
        tileMap_->setAtlasEvicted(false);
        target = &tileMap_->atlasTexture();
        newState = Packed;
    }
    chargedBytes_ = textureBytesWithMips(target->desc());
    pool_->charge(EngineSurfacePool::Vram, chargedBytes_);
    // A target that still has its texture needs no upload.
    if (target->name() == 0) {
        const uint64_t raw = OglUtils::textureByteSize(target->desc());
        const void* source = nullptr;
        bool scratch = false;
        if (ramCopy_.mode() != PackedModeRaw || ramCopy_.uncompressedSize() != raw) {
            // A RAM copy that does not decode to exactly the texture's bytes is never uploaded as it stands.
            uint8_t* staging = pool_->decodeScratch(size_t(raw));
            scratch = true;
            const bool decoded = staging && ramCopy_.uncompressedSize() == raw && ramCopy_.unpack(staging);
            if (!decoded) {
                // A failed decode may have written part of the buffer, and a skipped one leaves
                // whatever was there before.
                if (staging)
                    std::memset(staging, 0, size_t(raw));
                logError(QStringLiteral("EngineSurface"),
                    QStringLiteral("RAM copy of a %1 x %2 surface does not decode to its %3 bytes; restored as zeros.")
                        .arg(target->desc().width)
                        .arg(target->desc().height)
                        .arg(raw));
            }
            // The decoded bytes are in the scratch buffer by now, so the copy can go before the
            // upload. A raw copy is itself the source and has to last until allocate returns.
            dropRamCopy();
            source = staging;
        } else {
            source = ramCopy_.data().data();
        }
        {
            const PixelStoreGuard rows(PixelStoreGuard::Unpack, 1, 0);
            target->allocate(target->desc(), source);
        }
        if (!source) {
            // No memory to decode into: zeros, never the pixels a reused texture held before.
            const OglFormatInfo info = internalFormatInfo(target->desc().internalFormat);
            // glClearTexImage rejects a format that does not match the texture's kind, hence the
            // separate choices for integer and depth textures.
            const GLenum format = (info.flags & OglFormatInfo::Integer) ? GL_RED_INTEGER
                : (info.flags & OglFormatInfo::Depth)                   ? GL_DEPTH_COMPONENT
                                                                        : GL_RED;
            glClearTexImage(target->name(), 0, format, info.type, nullptr);
        }
        if (scratch)
            pool_->doneWithDecodeScratch();
        if (!ramCopy_.data().empty())
            dropRamCopy();
    }
    state_ = newState;
}

// Drops the texture and keeps only the new place and size; no storage is made and no charge is
// changed, so the caller must have the cropped pixels elsewhere.
void EngineSurface::cropTo(const EngineRect& rectangle)
{
    origin_ = { rectangle.x0, rectangle.y0 };
    texture_.release();
    OglTextureDesc d = texture_.desc();
    d.width = uint32_t(rectangle.width());
    d.height = uint32_t(rectangle.height());
    texture_.setDesc(d);
}

void EngineSurface::chargeRamCopy()
{
    pool_->charge(EngineSurfacePool::Ram, ramCopy_.data().size(), ramCopy_.uncompressedSize());
}

void EngineSurface::dropRamCopy()
{
    // Must come before the data is taken or cleared, because both sizes are read from the copy and
    // have to equal those given in chargeRamCopy.
    pool_->uncharge(EngineSurfacePool::Ram, ramCopy_.data().size(), ramCopy_.uncompressedSize());
    // Raw bytes are a surface's exact size, which a later eviction of the same size copies into again.
    EngineReadbackWorker* worker = pool_->readbackWorker();
    if (worker && ramCopy_.mode() == PackedModeRaw)
        worker->rawCopyRecycler().give(ramCopy_.takeData());
    ramCopy_.clear();
}

// Only creates and records the job; submitting it is left to the caller.
EngineReadbackJobEvict* EngineSurface::createEvictJob()
{
    auto* job = new EngineReadbackJobEvict(this);
    pendingJob_ = job;
    return job;
}

// For a surface whose pixels are in the plain texture: in the Packed state the atlas holds them,
// and they would be lost with the tile map.
void EngineSurface::discardPacked()
{
    cancelPendingJob();
    freeTileMap();
    flags_ &= uint8_t(~PackRefused);
}

void EngineSurface::setChargedBytes(uint64_t bytes)
{
    // Only the difference reaches the pool: going from 4 MiB to 1 MiB gives back 3 MiB. Separate
    // branches keep the unsigned subtraction from wrapping.
    if (bytes < chargedBytes_)
        pool_->uncharge(EngineSurfacePool::Vram, chargedBytes_ - bytes);
    else if (bytes > chargedBytes_)
        pool_->charge(EngineSurfacePool::Vram, bytes - chargedBytes_);
    chargedBytes_ = bytes;
}

void EngineSurface::generateMipmaps()
{
    const EngineTextureBinder binder(GL_TEXTURE_2D, 0, texture_.name());
    binder.generateMipmap();
}

void EngineSurface::setPackRefused(bool on)
{
    flags_ = on ? uint8_t(flags_ | PackRefused) : uint8_t(flags_ & ~PackRefused);
}

void EngineSurface::setTileMap(std::unique_ptr<EngineTileMap> tileMap)
{
    tileMap_ = std::move(tileMap);
}

EngineRenderContext& EngineSurface::renderContext() const
{
    return *pool_->renderContext();
}

} // namespace Qvx::PaintEngine
