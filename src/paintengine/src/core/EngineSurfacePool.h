#pragma once

#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfaceRef.h"
#include "utils/src/AlignedBuffer.h"

#include <array>
#include <boost/intrusive/list.hpp>
#include <cstdint>

namespace Qvx::PaintEngine {

class EngineReadbackWorker;
class EngineRenderContext;

// Owner of every surface of one engine back end. It hands surface objects out and takes them back when
// their last reference goes, keeps every live surface in one of nine recency lists, counts the bytes
// surfaces hold in video memory and in RAM, and keeps video memory inside its budget: packing least
// recently used surfaces once usage passes budget x pressureQuarters / 4, evicting them to RAM through the
// readback worker once it passes the budget itself. Engine thread only; no lock. Surfaces still referenced
// when the pool is destroyed must be released first.
class EngineSurfacePool
{
public:
    using SurfaceList = boost::intrusive::list<EngineSurface, boost::intrusive::constant_time_size<false>>;

    // Odd lists hold unpacked surfaces, even lists packed ones; front = most recently filed.
    enum ListIndex : int
    {
        EvictedList = 0,
        Recent = 1,
        RecentPacked = 2,
        Kept = 3,
        KeptPacked = 4,
        Retained = 5,
        RetainedPacked = 6,
        Aged = 7,
        AgedPacked = 8,
    };
    static constexpr int kListCount = 9;
    // The pack passes stop while the worker holds this many queued jobs.
    static constexpr uint32_t kMaxQueuedJobs = 128;

    enum Category : int
    {
        Ram = 0,
        Vram = 1,
    };

    // While a scope is open every surface that loses its last reference is cleared at once.
    class PurgeScope
    {
    public:
        explicit PurgeScope(EngineSurfacePool& pool);
        ~PurgeScope();
        PurgeScope(const PurgeScope&) = delete;
        PurgeScope& operator=(const PurgeScope&) = delete;

    private:
        EngineSurfacePool* pool_;
    };

    EngineSurfacePool(EngineRenderContext* renderContext, uint64_t budget, EngineReadbackWorker* worker);
    ~EngineSurfacePool();
    EngineSurfacePool(const EngineSurfacePool&) = delete;
    EngineSurfacePool& operator=(const EngineSurfacePool&) = delete;

    // An empty surface holding one reference, reused from `free` first in, first out.
    EngineSurfaceRef createSurface();
    void recycleSurface(EngineSurface* surface);
    void touchSurface(EngineSurface* surface);
    void fileKept(EngineSurface* surface);
    void fileRetained(EngineSurface* surface);

    // Category 0 (RAM): stored and raw bytes. Category 1 (VRAM): then the budget check.
    void charge(int category, uint64_t bytes) { charge(category, bytes, bytes); }
    void charge(int category, uint64_t bytes, uint64_t rawBytes);
    // Saturating at zero.
    void uncharge(int category, uint64_t bytes) { uncharge(category, bytes, bytes); }
    void uncharge(int category, uint64_t bytes, uint64_t rawBytes);

    void setBudget(uint64_t bytes);
    void setPressureQuarters(uint64_t quarters) { pressureQuarters_ = quarters; }
    void ageLists();
    void purgeReleased();
    // Finished readback jobs deliver now and queued ones are passed on.
    void pumpReadback();

    // Memory the owner's thread decodes a RAM copy into before uploading it. Kept from one restore to the
    // next up to kKeptDecodeBytes, so a restore neither allocates nor faults in fresh pages; a larger one is
    // given back by doneWithDecodeScratch. Null when the allocation fails.
    static constexpr size_t kKeptDecodeBytes = size_t(16) << 20;
    uint8_t* decodeScratch(size_t bytes);
    void doneWithDecodeScratch();

    // Other spellings of the same operations.
    void collectReadbacks() { pumpReadback(); }
    void setFillFactor(uint64_t quarters) { setPressureQuarters(quarters); }
    void setVramBudget(uint64_t bytes) { setBudget(bytes); }
    void chargeBytes(int category, uint64_t bytes) { charge(category, bytes); }
    void unchargeBytes(int category, uint64_t bytes) { uncharge(category, bytes); }
    void chargeRam(uint64_t stored, uint64_t raw) { charge(Ram, stored, raw); }
    void unchargeRam(uint64_t stored, uint64_t raw) { uncharge(Ram, stored, raw); }

    uint64_t budget() const { return budget_; }
    uint64_t gpuBytes() const { return gpuBytes_; }
    uint64_t ramBytes() const { return ramBytes_; }
    uint64_t ramRawBytes() const { return ramRawBytes_; }
    uint64_t pressureQuarters() const { return pressureQuarters_; }
    uint64_t purgeDepth() const { return purgeDepth_; }
    EngineRenderContext* renderContext() const { return renderContext_; }
    EngineReadbackWorker* readbackWorker() const { return readbackWorker_; }
    const SurfaceList& list(int index) const { return lists_[size_t(index)]; }
    const SurfaceList& released() const { return released_; }
    const SurfaceList& cached() const { return released_; }
    const SurfaceList& freeList() const { return free_; }
    // The list that holds the surface: 0..8, -1 for released, -2 for free, -3 for none.
    int listOf(const EngineSurface* surface) const;

private:
    void budgetCheck();
    void packPass(int source, int destination, int64_t& excess);
    void evictionPass();

    EngineRenderContext* renderContext_;
    std::array<SurfaceList, kListCount> lists_;
    SurfaceList released_;
    SurfaceList free_;
    uint64_t budget_;
    uint64_t gpuBytes_ = 0;
    uint64_t ramBytes_ = 0;
    uint64_t ramRawBytes_ = 0;
    uint64_t pressureQuarters_ = 3;
    uint64_t purgeDepth_ = 0;
    EngineReadbackWorker* readbackWorker_;
    AlignedBuffer decodeScratch_;
};

} // namespace Qvx::PaintEngine
