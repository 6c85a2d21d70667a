#pragma once

// What the pool hands to everything working on its behalf: whether page textures may be hardware sparse, the
// budgets and the byte counters that must equal what the tile records hold, the least-recently-used list of
// tile-request entries, the staging rings, post queues, disk cache and compression job, the vertex stream of
// the tile write programs, the visibility pass's textures and the job counter. Built and destroyed on the
// pool's owner thread, whose code alone reads and writes the plain fields.
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglTexture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace Qvx::OglUtils {
class OglStreamBuffer;
}

namespace Qvx::SVT {

class SVTCompressionJob;
class SVTDiskCache;
class SVTUploadRing;
class SVTReadbackRing;
struct SVTPostQueues;

// A link of one of the subsystem's intrusive lists (the LRU list, a page texture's slots and fetches); an
// unlinked hook has null links.
struct SVTListHook
{
    SVTListHook* next = nullptr;
    SVTListHook* prev = nullptr;

    bool isLinked() const { return next != nullptr; }
    void unlink()
    {
        if (!next)
            return;
        prev->next = next;
        next->prev = prev;
        next = prev = nullptr;
    }
};

// A circular list through a sentinel: front is the least recently used, back the most recent.
class SVTHookList
{
public:
    SVTHookList() { head_.next = head_.prev = &head_; }
    ~SVTHookList() { clear(); }
    SVTHookList(const SVTHookList&) = delete;
    SVTHookList& operator=(const SVTHookList&) = delete;

    bool empty() const { return head_.next == &head_; }
    // Moves `hook` to the back, unlinking it first when it is elsewhere in the list.
    void touch(SVTListHook& hook);
    SVTListHook* front() const { return empty() ? nullptr : head_.next; }
    // The hook after `hook`, or null at the back.
    SVTListHook* after(const SVTListHook& hook) const { return hook.next == &head_ ? nullptr : hook.next; }
    std::size_t size() const;
    // Unlinks every element (each keeps living, unlinked).
    void clear();

private:
    SVTListHook head_;
};

// A GL texture the visibility pass keeps; empty until the first pass makes it.
struct SVTGlTextureRecord
{
    GLuint name = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// What page textures ask of sparse textures: the page size of an internal format ((0, 0) without one), the GL
// texture of a sparse page (its description has the sparse flag) and the commitment of a rectangle of one of
// its levels, which answers false when the driver refuses it. The driver's extension by default; tests
// replace it with an emulation on drivers without sparse textures.
struct SVTSparseBackend
{
    std::function<std::pair<int, int>(GLenum internalFormat)> pageSize;
    std::function<GLuint(const OglUtils::OglTextureDesc& desc)> createStorage;
    std::function<bool(GLuint texture, int32_t level, int32_t x, int32_t y, int32_t width, int32_t height, bool commit)>
        commit;

    static SVTSparseBackend driver();
};

struct SVTSharedState
{
    // Any pointer may be null for a state that serves no pool (tests of one part). The compression job is
    // made here; the vertex stream only when a GL context is current.
    SVTSharedState(SVTUploadRing* uploadRing = nullptr, SVTReadbackRing* readbackRing = nullptr,
        SVTPostQueues* postQueues = nullptr, SVTDiskCache* diskCache = nullptr);
    ~SVTSharedState();
    SVTSharedState(const SVTSharedState&) = delete;
    SVTSharedState& operator=(const SVTSharedState&) = delete;

    bool hardwareSparse = false;
    SVTHookList lruList;
    uint64_t vramBudget = 0;
    uint64_t ramBudget = 0;
    uint64_t vramUsed = 0;
    uint64_t ramUsed = 0;
    uint64_t pendingUpdateFootprint = 0;
    uint64_t pendingDiskWriteBytes = 0;
    SVTUploadRing* uploadRing = nullptr;
    SVTReadbackRing* readbackRing = nullptr;
    SVTPostQueues* postQueues = nullptr;
    SVTDiskCache* diskCache = nullptr;
    std::unique_ptr<SVTCompressionJob> compressionJob;
    uint32_t liveDiskReads = 0;
    uint64_t commitSerial = 0;
    static constexpr uint64_t kVertexStreamBytes = 0x100000;
    std::unique_ptr<OglUtils::OglStreamBuffer> vertexStream;
    SVTGlTextureRecord visibilityBits;
    SVTGlTextureRecord visibilityLayout;
    SVTGlTextureRecord visibilityPacked;
    uint64_t jobCounter = 0;
    SVTSparseBackend sparse;

    uint64_t nextJobId() { return ++jobCounter; }
    bool budgetExceeded() const { return vramBudget < vramUsed || ramBudget < ramUsed; }
};

inline uint32_t floorLog2(uint32_t v)
{
    uint32_t l = 0;
    while (v >>= 1)
        ++l;
    return l;
}

// counter - min(counter, bytes): no byte counter goes below zero.
inline void subtractSaturating(uint64_t& counter, uint64_t bytes)
{
    counter -= counter < bytes ? counter : bytes;
}

} // namespace Qvx::SVT
