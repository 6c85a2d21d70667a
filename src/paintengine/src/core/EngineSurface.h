#pragma once

#include "oglutils/src/OglTexture.h"
#include "paintengine/src/core/EngineRect.h"
#include "paintengine/src/core/EngineTexture.h"
#include "utils/src/PackedBuffer.h"

#include <array>
#include <boost/intrusive/list_hook.hpp>
#include <cstdint>
#include <memory>

namespace Qvx::PaintEngine {

class EngineReadbackJobBase;
class EngineReadbackJobEvict;
class EngineRenderContext;
class EngineSurfacePool;
class EngineTileMap;

using EngineSurfaceHook = boost::intrusive::list_base_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;

// One GPU surface of the paint engine (a tile or a whole image), owned by its pool and shared by reference
// count. It moves between four residency states so that the engine stays inside its video-memory budget:
// 0 empty, 1 resident texture, 2 packed (only the occupied tiles, in the tile map's atlas), 3 evicted to a
// RAM copy (raw or LZ4). At most one readback job (pack or evict) is pending; a pinned surface is never
// packed or evicted. Engine thread only, no lock: the readback jobs deliver into it on that thread.
class EngineSurface : public EngineSurfaceHook
{
public:
    enum State : uint32_t
    {
        Empty = 0,
        Resident = 1,
        Packed = 2,
        Evicted = 3,
    };
    enum Flag : uint8_t
    {
        FixedBounds = 1, // the rectangle may not be cropped to the content
        PackRefused = 2, // packing was tried and saves nothing
    };

    explicit EngineSurface(EngineSurfacePool* pool);
    ~EngineSurface();
    EngineSurface(const EngineSurface&) = delete;
    EngineSurface& operator=(const EngineSurface&) = delete;

    void addRef() { ++refCount_; }
    // The last release hands the surface back to the pool.
    void release();

    // Brings a packed or evicted surface back to a resident texture and keeps it there until unpin.
    void pin();
    void unpin() { --pinCount_; }
    // Counts a pin without restoring: a packed surface stays packed (tile passes read packed content).
    void pinInPlace() { ++pinCount_; }
    // pin, then forgets any packing: the content is about to change.
    void pinForWrite();
    // As pin without counting; mode 0 leaves a packed surface packed.
    void ensureResident(int mode);
    bool needsRestore(int mode) const { return state_ == Evicted || (mode == 1 && state_ == Packed); }

    // Releases the storage of the current state and takes `texture` (name 0: an empty surface that
    // remembers the description).
    void reset(const OglUtils::OglTexture& texture, EngineVec2i origin, EngineVec2i extent, bool croppable);
    void clear();
    void reformat(const OglUtils::OglTexture& texture);
    // A fresh pool texture of the description (contents undefined), bounds fixed.
    void resetWithFormat(const OglUtils::OglTextureDesc& desc);
    void resetWithFormat(const OglUtils::OglTextureDesc& desc, EngineVec2i origin, EngineVec2i extent, bool croppable);
    // The texture of a resident surface to the caller; the surface keeps the description, empty.
    OglUtils::OglTexture detachTexture();
    // Packed content that already exists: the tile map's atlas covering `rectangle`.
    void adoptPacked(
        std::unique_ptr<EngineTileMap> tileMap, const EngineRect& rectangle, EngineVec2i extent, bool croppable);

    EngineRect bounds() const;
    EngineVec2i size() const { return { int32_t(texture_.desc().width), int32_t(texture_.desc().height) }; }
    // (sx, sy, ox, oy) mapping the surface's normalised coordinates onto the rectangle.
    std::array<float, 4> uvTransform(const EngineRect& rectangle) const;
    uint64_t memoryBytes() const;
    bool canPack() const;

    bool isEmpty() const { return state_ == Empty; }
    bool isResident() const { return state_ == Resident; }
    bool isPacked() const { return state_ == Packed; }
    bool isEvicted() const { return state_ == Evicted; }
    bool isPinned() const { return pinCount_ != 0; }
    bool packRefused() const { return (flags_ & PackRefused) != 0; }
    bool hasFixedBounds() const { return (flags_ & FixedBounds) != 0; }
    bool isSparse() const { return texture_.desc().isSparse(); }
    bool hasTexture() const { return texture_.name() != 0; }

    // Called by the pool's budget enforcement and by the readback jobs.
    void evict();
    void requestPack();
    void compactToAtlas();
    void cropTo(const EngineRect& rectangle);
    void chargeRamCopy();
    void dropRamCopy();
    EngineReadbackJobEvict* createEvictJob();
    void discardPacked();
    void setChargedBytes(uint64_t bytes);
    void restoreFromRam();
    void restorePacked();
    void generateMipmaps();
    void setPackRefused(bool on);
    // The tile map handed over by a pack job (a previous one is freed).
    void setTileMap(std::unique_ptr<EngineTileMap> tileMap);

    EngineSurfacePool* pool() const { return pool_; }
    EngineRenderContext& renderContext() const;
    uint32_t state() const { return state_; }
    uint8_t flags() const { return flags_; }
    EngineVec2i origin() const { return origin_; }
    EngineVec2i extent() const { return extent_; }
    uint64_t chargedBytes() const { return chargedBytes_; }
    uint32_t refCount() const { return refCount_; }
    int32_t pinCount() const { return pinCount_; }
    EngineTexture& texture() { return texture_; }
    const EngineTexture& texture() const { return texture_; }
    EngineTileMap* tileMap() const { return tileMap_.get(); }
    PackedBuffer& ramCopy() { return ramCopy_; }
    const PackedBuffer& ramCopy() const { return ramCopy_; }
    EngineReadbackJobBase* pendingJob() const { return pendingJob_; }
    void setPendingJob(EngineReadbackJobBase* job) { pendingJob_ = job; }

private:
    void releaseStorage();
    void releaseTexture(EngineTexture& record);
    void cancelPendingJob();
    void freeTileMap();

    EngineSurfacePool* pool_;
    EngineVec2i origin_;
    EngineVec2i extent_;
    uint32_t state_ = Empty;
    uint8_t flags_ = 0;
    uint64_t chargedBytes_ = 0;
    PackedBuffer ramCopy_;
    EngineReadbackJobBase* pendingJob_ = nullptr;
    EngineTexture texture_;
    std::unique_ptr<EngineTileMap> tileMap_;
    uint32_t refCount_ = 0;
    int32_t pinCount_ = 0;
};

} // namespace Qvx::PaintEngine
