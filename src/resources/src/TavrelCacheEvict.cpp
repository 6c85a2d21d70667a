/*
 * Keeps evicted engine items as copies in a hash map under their 64-bit keys, each in a buffer of
 * its own. Evicting fills or replaces an entry, fetching copies from it and leaves it in place,
 * and removing drops it. A running byte total is kept beside the map; both change under the one
 * mutex, so outside an operation the total equals the sum of the buffer sizes.
 */
#include "resources/src/TavrelCacheEvict.h"

#include "utils/src/ParallelMemcpy.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace Qvx::Tavrels {

namespace {

// 64-byte aligned bytes that know their count; empty holds no storage.
class AlignedBuffer
{
public:
    AlignedBuffer() = default;
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;
    ~AlignedBuffer() { std::free(data_); }

    // False, and empty, when the memory is not there.
    bool resize(std::size_t size)
    {
        // An equal size keeps the storage, so an item evicted again at the same size costs no
        // allocation.
        if (size == size_)
            return true;
        std::free(data_);
        data_ = nullptr;
        // Cleared before the allocation, so that a failure leaves a consistent pair: no storage,
        // size 0.
        size_ = 0;
        if (size == 0)
            return true;
        // aligned_alloc wants a multiple of the alignment.
        data_ = std::aligned_alloc(64, (size + 63) / 64 * 64);
        if (!data_)
            return false;
        // The asked size is kept, not the rounded one: 100 bytes occupy 128 but count as 100.
        size_ = size;
        return true;
    }
    void* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace

struct TavrelCacheEvict::Impl_
{
    mutable std::mutex lock;
    std::unordered_map<std::uint64_t, AlignedBuffer> items;
    std::uint64_t bytes = 0;
};

TavrelCacheEvict::TavrelCacheEvict()
    : impl_(std::make_unique<Impl_>())
{
    TavrelAir::GlobalCallbacks::setInstance(this);
}

TavrelCacheEvict::~TavrelCacheEvict()
{
    if (TavrelAir::GlobalCallbacks::getInstance() == this)
        TavrelAir::GlobalCallbacks::setInstance(nullptr);
}

bool TavrelCacheEvict::cacheEvictionEnabled()
{
    return true;
}

void TavrelCacheEvict::cacheEvict(std::uint64_t key, const void* data, std::size_t size)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    AlignedBuffer& buffer = impl_->items[key];
    // The old size leaves the total while the buffer still knows it; the buffer of a new key
    // counts 0.
    impl_->bytes -= buffer.size();
    if (!buffer.resize(size) || (size != 0 && !data)) {
        // Nothing half-kept: a later fetch of this key finds nothing and leaves the engine's bytes alone.
        impl_->items.erase(key);
        return;
    }
    // A zero-sized item stays in the map without storage, so it counts in itemCount() but adds
    // nothing here.
    impl_->bytes += size;
    if (size != 0)
        copyMemory(buffer.data(), data, size);
}

void TavrelCacheEvict::cacheFetch(std::uint64_t key, void* destination, std::size_t size)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    const auto it = impl_->items.find(key);
    // A shorter request gets the leading bytes of the item.
    if (it == impl_->items.end() || size > it->second.size() || size == 0 || !destination)
        return;
    copyMemory(destination, it->second.data(), size);
}

void TavrelCacheEvict::cacheRemove(std::uint64_t key)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    const auto it = impl_->items.find(key);
    if (it == impl_->items.end())
        return;
    impl_->bytes -= it->second.size();
    impl_->items.erase(it);
}

std::size_t TavrelCacheEvict::itemCount() const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->items.size();
}

std::uint64_t TavrelCacheEvict::storedBytes() const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->bytes;
}

} // namespace Qvx::Tavrels
