#pragma once

// The engine's store of rendered source images (bitmaps, procedural outputs, referenced stacks), one per
// distinct description, shared by every render that asks for an equal one. Entries in use are never dropped;
// idle ones wait, released longest ago first, until the byte budget forces them out: trim runs on every insert,
// on a budget change and at every frame start. One cache per back end, which sets its budget to the
// "Source surfaces (RAM&VRAM)" share.
//
// Engine thread only; nothing here locks.

#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/mirrors/EngineSourceDescs.h"

#include <boost/intrusive/list.hpp>
#include <boost/variant.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Qvx::PaintEngine {

class EngineSurfacePool;

class EngineSourceRenderCache
{
public:
    using IdleHook = boost::intrusive::list_member_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;
    using Description = boost::variant<EngineBitmapDesc, EngineProceduralDesc, EngineReferenceSourceDesc>;
    using Notify = std::function<void(bool)>;

    class Entry
    {
    public:
        Entry(EngineSourceRenderCache& cache, EngineTiledSurface surface, Description description, uint64_t bytes);
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

        void addUse() { ++useCount_; }
        // The last release makes the entry idle, newest at the end.
        void release();

        EngineTiledSurface surface;
        IdleHook idleHook;
        const Description description;
        uint64_t useCount() const { return useCount_; }
        uint64_t bytes() const { return bytes_; }
        bool isIdle() const { return idleHook.is_linked(); }

    private:
        EngineSourceRenderCache& cache_;
        uint64_t useCount_ = 0;
        uint64_t bytes_;
    };

    explicit EngineSourceRenderCache(EngineSurfacePool* pool, uint64_t budget = 0);
    ~EngineSourceRenderCache();
    EngineSourceRenderCache(const EngineSourceRenderCache&) = delete;
    EngineSourceRenderCache& operator=(const EngineSourceRenderCache&) = delete;

    // The entry of an equal description, taken out of the idle list; the caller takes its use at once.
    Entry* lookup(const EngineBitmapDesc& d) { return find(Description(d), sourceDescHash(d)); }
    Entry* lookup(const EngineProceduralDesc& d) { return find(Description(d), sourceDescHash(d)); }
    Entry* lookup(const EngineReferenceSourceDesc& d) { return find(Description(d), sourceDescHash(d)); }
    // A new entry with an empty tiled surface of that tiling, size and format, counted in totalBytes; then trim.
    // It is in no list until its first release.
    template <typename Desc> Entry* insert(int32_t tilingMode, const OglUtils::OglTextureDesc& format, Desc d)
    {
        const uint64_t h = sourceDescHash(d);
        return add(tilingMode, format, Description(std::move(d)), h);
    }
    // While over budget, drops idle entries, oldest release first.
    void trim();
    void setBudget(uint64_t bytes);
    // Frame start: trim, as the budget may have been used up by the last frame's renders.
    void beginFrame() { trim(); }
    // Frame end: the source renderers that no consumer holds and no later request could take again are freed.
    void endFrame();

    // After a lookup: false on a miss (the image is rendered now), true on a hit whose surface lies in RAM,
    // nothing on a hit on the GPU; nothing at all without a callback.
    static void notifyLookup(const Notify& notify, const Entry* found);
    // The name the stamp renderers use for the same notice.
    static void notifyWhenReady(const Notify& notify, const Entry* found) { notifyLookup(notify, found); }

    uint64_t budget() const { return budget_; }
    uint64_t totalBytes() const { return totalBytes_; }
    std::size_t size() const;
    std::size_t idleCount() const { return idle_.size(); }
    EngineSurfacePool* pool() const { return pool_; }

private:
    friend class Entry;
    using IdleList = boost::intrusive::list<Entry, boost::intrusive::member_hook<Entry, IdleHook, &Entry::idleHook>,
        boost::intrusive::constant_time_size<false>>;

    Entry* find(const Description& d, uint64_t hash);
    Entry* add(int32_t tilingMode, const OglUtils::OglTextureDesc& format, Description d, uint64_t hash);
    void drop(Entry& entry);

    EngineSurfacePool* pool_;
    uint64_t budget_;
    uint64_t totalBytes_ = 0;
    // Per hash, the entries in insertion order.
    std::unordered_map<uint64_t, std::vector<std::unique_ptr<Entry>>> entries_;
    IdleList idle_;
};

// The hash of a cache description, the same as its key's.
uint64_t sourceDescHash(const EngineSourceRenderCache::Description& d);
bool sourceDescEquals(const EngineSourceRenderCache::Description& a, const EngineSourceRenderCache::Description& b);

} // namespace Qvx::PaintEngine
