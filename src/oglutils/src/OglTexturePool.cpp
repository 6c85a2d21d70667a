/*
 * Recycles textures through a fixed array of entries, each linked into one list at a time: free,
 * recent or a size class. A released texture takes a free entry and enters recent; trim moves it
 * on to its size class, where evict deletes it once bytes or entries run short. A request searches
 * recent, then the size class, and falls back on the stock of unused names. The byte totals are
 * kept apart from the lists, so code that moves an entry must adjust them too.
 */
#include "oglutils/src/OglTexturePool.h"

#include "oglutils/src/OglCapabilities.h"

#include <algorithm>
#include <array>
#include <boost/container/small_vector.hpp>

namespace Qvx::OglUtils {

namespace {

constexpr int32_t kNone = -1;

// Stops at 0, because a wrapped total would look huge and make trim or evict empty their lists.
uint64_t clampedSub(uint64_t a, uint64_t b)
{
    return a > b ? a - b : 0;
}

} // namespace

struct OglTexturePool::Impl_
{
    struct Entry
    {
        int32_t next = kNone; // towards older entries
        int32_t previous = kNone; // towards newer entries
        GLuint name = 0;
        OglTextureDesc desc;
        uint64_t size = 0;
        uint64_t stamp = 0;
    };

    // Newest at the head, oldest at the tail.
    struct List
    {
        int32_t head = kNone;
        int32_t tail = kNone;
        uint32_t count = 0;
    };

    std::array<Entry, kEntryCount> entries;
    List recent;
    // Filled from the tail of recent, so each class stays in release order and its tail has the
    // smallest stamp.
    std::array<List, kClassCount> classes;
    List free;
    std::array<GLuint, kStockSize> stock {};
    uint32_t stockCount = 0;
    boost::container::small_vector<GLuint, kStockSize> deleteBatch;
    uint64_t budget = 0;
    uint64_t classBytes = 0;
    uint64_t recentBytes = 0;
    uint64_t clock = 0;

    void pushFront(List& list, int32_t index)
    {
        Entry& e = entries[size_t(index)];
        e.previous = kNone;
        e.next = list.head;
        if (list.head != kNone)
            entries[size_t(list.head)].previous = index;
        else
            list.tail = index;
        list.head = index;
        ++list.count;
    }

    // The list must be the one that holds the entry; otherwise the wrong head, tail and count
    // change.
    void unlink(List& list, int32_t index)
    {
        Entry& e = entries[size_t(index)];
        if (e.previous != kNone)
            entries[size_t(e.previous)].next = e.next;
        else
            list.head = e.next;
        if (e.next != kNone)
            entries[size_t(e.next)].previous = e.previous;
        else
            list.tail = e.previous;
        e.next = e.previous = kNone;
        --list.count;
    }

    // Needs a non-empty free list: an index of kNone would reach outside the array. release calls
    // evict first for this reason.
    int32_t popFree()
    {
        const int32_t index = free.head;
        unlink(free, index);
        return index;
    }

    // Takes the newest entry of exactly this description and size off the list; 0 when there is none.
    GLuint take(List& list, uint64_t& bytes, const OglTextureDesc& desc, uint64_t size)
    {
        for (int32_t i = list.head; i != kNone; i = entries[size_t(i)].next) {
            Entry& e = entries[size_t(i)];
            if (e.size != size || e.desc != desc)
                continue;
            unlink(list, i);
            bytes = clampedSub(bytes, e.size);
            // Linking into the free list changes only the links, so the name can still be read
            // below.
            pushFront(free, i);
            return e.name;
        }
        return 0;
    }

    // The texture's contents are no longer needed; the driver may drop them but keeps the storage.
    static void invalidate(const Entry& e)
    {
        // Without the invalidate call, mutable storage is defined again with null pixels;
        // immutable storage can't be redefined and is left as it is.
        if (glCapabilities().invalidateTexImage) {
            const uint32_t levels = mipLevelCount(e.desc);
            for (uint32_t level = 0; level < levels; ++level)
                glInvalidateTexImage(e.name, GLint(level));
        } else if (!e.desc.isImmutable()) {
            setTextureData(e.name, e.desc, nullptr);
        }
    }

    void trim()
    {
        // Recent may hold a quarter of the budget at most. With a budget of 64 MiB, a 20 MiB
        // texture exceeds the 16 MiB share and goes straight to its class, even when it is alone.
        while (recent.count > kMaxRecent || recentBytes > (budget >> 2)) {
            const int32_t index = recent.tail;
            Entry& e = entries[size_t(index)];
            unlink(recent, index);
            recentBytes = clampedSub(recentBytes, e.size);
            classBytes += e.size;
            pushFront(classes[sizeClass(e.size)], index);
            invalidate(e);
        }
    }

    void flushDeletes()
    {
        if (deleteBatch.empty())
            return;
        glDeleteTextures(GLsizei(deleteBatch.size()), deleteBatch.data());
        deleteBatch.clear();
    }

    void evict()
    {
        while (free.count == 0 || classBytes > budget) {
            int32_t winner = -1;
            uint64_t best = 0;
            uint64_t weight = 0;
            for (uint32_t c = 0; c < kClassCount; ++c) {
                const List& list = classes[c];
                if (list.count == 0)
                    continue;
                ++weight;
                // Age in releases times the rank among non-empty classes, so larger textures go
                // sooner. At clock 10, a tail stamped 4 in the first such class scores 6 * 1 = 6,
                // and one stamped 6 in the second scores 4 * 2 = 8 and is deleted first.
                const uint64_t score = (clock - entries[size_t(list.tail)].stamp) * weight;
                // Strictly greater: on equal scores the lower class keeps the win.
                if (winner < 0 || score > best) {
                    winner = int32_t(c);
                    best = score;
                }
            }
            // Recent textures are not candidates, so with empty classes there is nothing to
            // delete.
            if (winner < 0)
                break;
            List& list = classes[size_t(winner)];
            const int32_t index = list.tail;
            Entry& e = entries[size_t(index)];
            unlink(list, index);
            classBytes = clampedSub(classBytes, e.size);
            deleteBatch.push_back(e.name);
            pushFront(free, index);
        }
        flushDeletes();
    }

    void purgeList(List& list, uint64_t& bytes)
    {
        while (list.head != kNone) {
            const int32_t index = list.head;
            Entry& e = entries[size_t(index)];
            bytes = clampedSub(bytes, e.size);
            deleteBatch.push_back(e.name);
            unlink(list, index);
            pushFront(free, index);
        }
        flushDeletes();
    }
};

OglTexturePool::OglTexturePool(uint64_t budget)
    : impl_(std::make_unique<Impl_>())
{
    impl_->budget = budget;
    // Counting down leaves entry 0 at the head, so entries are first used in ascending order.
    for (int32_t i = int32_t(kEntryCount) - 1; i >= 0; --i)
        impl_->pushFront(impl_->free, i);
}

OglTexturePool::~OglTexturePool()
{
    // Names are handed out from the top of the stock, so those below stockCount are still the
    // pool's own.
    for (uint32_t i = 0; i < impl_->stockCount; ++i)
        glDeleteTextures(1, &impl_->stock[i]);
    impl_->stockCount = 0;
    purge();
}

uint32_t OglTexturePool::sizeClass(uint64_t bytes)
{
    // ceil(log2(bytes)) on all 64 bits: textures of 4 GiB and more still land in the top class.
    uint32_t bits = 0;
    if (bytes > 1) {
        uint64_t v = bytes - 1;
        while (v != 0) {
            v >>= 1;
            ++bits;
        }
    }
    if (bits <= 13)
        return 0;
    // A 1920 x 1080 texture of 4 bytes per pixel has 8294400 bytes, just under 2^23: bits is 23
    // and the class 10.
    return std::min<uint32_t>(bits - 13, kClassCount - 1);
}

OglTexturePool::Acquired OglTexturePool::acquire(const OglTextureDesc& desc)
{
    Impl_& d = *impl_;
    const uint64_t size = textureByteSize(desc);
    GLuint name = d.take(d.recent, d.recentBytes, desc, size);
    if (name == 0)
        name = d.take(d.classes[sizeClass(size)], d.classBytes, desc, size);
    if (name != 0)
        return { name, true };
    if (d.stockCount == 0) {
        createTextures(GL_TEXTURE_2D, GLsizei(kStockSize), d.stock.data());
        d.stockCount = kStockSize;
    }
    return { d.stock[--d.stockCount], false };
}

void OglTexturePool::release(GLuint name, const OglTextureDesc& desc)
{
    Impl_& d = *impl_;
    const uint64_t size = textureByteSize(desc);
    if (d.free.count == 0)
        d.evict();
    // This leaves unit 0 active with no 2D texture bound. A later user of the name must commit the
    // pages of level 0 again.
    if (desc.isSparse()) {
        // Level 0 gives its pages back before the texture waits in the pool.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexPageCommitmentARB(GL_TEXTURE_2D, 0, 0, 0, 0, GLsizei(desc.width), GLsizei(desc.height), 1, GL_FALSE);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    const int32_t index = d.popFree();
    Impl_::Entry& e = d.entries[size_t(index)];
    e.name = name;
    e.desc = desc;
    e.size = size;
    // The clock counts releases, not time, so a held texture is at least 1 old when evict scores
    // it.
    e.stamp = d.clock++;
    d.pushFront(d.recent, index);
    d.recentBytes += size;
    d.trim();
    d.evict();
}

void OglTexturePool::purge()
{
    Impl_& d = *impl_;
    d.purgeList(d.recent, d.recentBytes);
    for (Impl_::List& list : d.classes)
        d.purgeList(list, d.classBytes);
}

void OglTexturePool::setBudget(uint64_t bytes)
{
    // trim comes before evict because it adds to classBytes, which evict then brings within the
    // new budget.
    impl_->budget = bytes;
    impl_->trim();
    impl_->evict();
}

uint64_t OglTexturePool::budget() const
{
    return impl_->budget;
}

uint64_t OglTexturePool::recentBytes() const
{
    return impl_->recentBytes;
}

uint64_t OglTexturePool::classBytes() const
{
    return impl_->classBytes;
}

uint32_t OglTexturePool::recentCount() const
{
    return impl_->recent.count;
}

uint32_t OglTexturePool::classCount(uint32_t c) const
{
    return c < kClassCount ? impl_->classes[c].count : 0;
}

uint32_t OglTexturePool::freeCount() const
{
    return impl_->free.count;
}

uint32_t OglTexturePool::heldCount() const
{
    return kEntryCount - impl_->free.count;
}

uint32_t OglTexturePool::stockCount() const
{
    return impl_->stockCount;
}

} // namespace Qvx::OglUtils
