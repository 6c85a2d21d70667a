/*
 * Keeps rendered source surfaces for reuse, indexed by description hash and held to a byte budget.
 * add() creates an entry owned by entries_, renders count themselves in and out of it, and the
 * last release puts it on idle_, where find() can revive it or trim() destroy it. trim() takes its
 * victims from idle_ alone, so the total can stay above the budget while entries are in use.
 */
#include "paintengine/src/mirrors/EngineSourceRenderCache.h"

#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/mirrors/EngineSourceFactoryBase.h"

#include <algorithm>

namespace Qvx::PaintEngine {

namespace {

uint64_t surfaceBytes(const OglUtils::OglTextureDesc& format)
{
    const OglUtils::OglFormatInfo info = OglUtils::internalFormatInfo(format.internalFormat);
    uint64_t componentBytes = 1;
    switch (info.type) {
    case GL_HALF_FLOAT:
    case GL_UNSIGNED_SHORT:
    case GL_SHORT:
        componentBytes = 2;
        break;
    case GL_FLOAT:
    case GL_UNSIGNED_INT:
    case GL_INT:
        componentBytes = 4;
        break;
    default:
        break;
    }
    // Widened before multiplying, so large sizes don't overflow 32 bits. A 2048 x 2048 image of
    // four half floats counts 33554432 bytes.
    return uint64_t(format.width) * format.height * info.count * componentBytes;
}

struct HashVisitor : boost::static_visitor<uint64_t>
{
    // Each description type needs its own sourceDescHash overload: without one, the call would
    // convert back to the variant and recurse without end.
    template <typename D> uint64_t operator()(const D& d) const { return sourceDescHash(d); }
};

struct EqualsVisitor : boost::static_visitor<bool>
{
    template <typename A, typename B> bool operator()(const A&, const B&) const { return false; }
    // Chosen over the two-type overload when both sides hold the same type, being the more
    // specialised template.
    template <typename A> bool operator()(const A& a, const A& b) const { return sourceDescEquals(a, b); }
};

} // namespace

uint64_t sourceDescHash(const EngineSourceRenderCache::Description& d)
{
    return boost::apply_visitor(HashVisitor(), d);
}

bool sourceDescEquals(const EngineSourceRenderCache::Description& a, const EngineSourceRenderCache::Description& b)
{
    return boost::apply_visitor(EqualsVisitor(), a, b);
}

EngineSourceRenderCache::Entry::Entry(
    EngineSourceRenderCache& cache, EngineTiledSurface s, Description d, uint64_t bytes)
    : surface(std::move(s))
    , description(std::move(d))
    , cache_(cache)
    , bytes_(bytes)
{
}

void EngineSourceRenderCache::Entry::release()
{
    if (useCount_ == 0)
        return;
    if (--useCount_ == 0)
        cache_.idle_.push_back(*this);
}

EngineSourceRenderCache::EngineSourceRenderCache(EngineSurfacePool* pool, uint64_t budget)
    : pool_(pool)
    , budget_(budget)
{
}

EngineSourceRenderCache::~EngineSourceRenderCache()
{
    // Unlinks the hooks before the entries that contain them are freed. Entries still in use are
    // freed too, so renders must be gone before the cache.
    idle_.clear();
    entries_.clear();
}

std::size_t EngineSourceRenderCache::size() const
{
    std::size_t n = 0;
    for (const auto& bucket : entries_)
        n += bucket.second.size();
    return n;
}

EngineSourceRenderCache::Entry* EngineSourceRenderCache::find(const Description& d, uint64_t hash)
{
    const auto it = entries_.find(hash);
    if (it == entries_.end())
        return nullptr;
    for (const std::unique_ptr<Entry>& entry : it->second) {
        // The hash only picks the bucket; equality decides, so colliding descriptions can share
        // one.
        if (sourceDescEquals(entry->description, d)) {
            entry->idleHook.unlink();
            return entry.get();
        }
    }
    return nullptr;
}

EngineSourceRenderCache::Entry* EngineSourceRenderCache::add(
    int32_t tilingMode, const OglUtils::OglTextureDesc& format, Description d, uint64_t hash)
{
    const uint64_t bytes = surfaceBytes(format);
    auto entry = std::make_unique<Entry>(*this, EngineTiledSurface(pool_, tilingMode, format), std::move(d), bytes);
    Entry* made = entry.get();
    entries_[hash].push_back(std::move(entry));
    totalBytes_ += bytes;
    // The new entry is not idle, so it cannot be its own victim. With a budget of 100, a total of
    // 90 and an idle entry of 30, adding 40 makes 130, and dropping the idle one stops at 100.
    trim();
    return made;
}

void EngineSourceRenderCache::drop(Entry& entry)
{
    entry.idleHook.unlink();
    totalBytes_ -= std::min(totalBytes_, entry.bytes());
    // The bucket is found by hashing the description again, so it must happen before the erase,
    // which destroys the entry and leaves the reference dangling.
    const auto it = entries_.find(sourceDescHash(entry.description));
    if (it == entries_.end())
        return;
    auto& bucket = it->second;
    bucket.erase(std::remove_if(
                     bucket.begin(), bucket.end(), [&](const std::unique_ptr<Entry>& e) { return e.get() == &entry; }),
        bucket.end());
    if (bucket.empty())
        entries_.erase(it);
}

void EngineSourceRenderCache::trim()
{
    while (!idle_.empty() && totalBytes_ > budget_)
        drop(idle_.front());
}

void EngineSourceRenderCache::setBudget(uint64_t bytes)
{
    budget_ = bytes;
    trim();
}

void EngineSourceRenderCache::endFrame()
{
    EngineSourceFactoryBase::releaseFrameRenderers();
}

void EngineSourceRenderCache::notifyLookup(const Notify& notify, const Entry* found)
{
    if (!notify)
        return;
    if (!found) {
        notify(false);
        return;
    }
    // The first surface stands for the whole image; without one, no notice is sent.
    const EngineSurface* first = found->surface.firstSurface();
    if (first && (first->isEvicted() || first->isPacked()))
        notify(true);
}

} // namespace Qvx::PaintEngine
