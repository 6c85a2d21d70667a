#pragma once

#include "tavrelair/src/GlobalCallbacks.h"

#include <boost/core/noncopyable.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Qvx::Tavrels {

// The host side of the engines' cache eviction: the process-wide framework callbacks object, which switches
// eviction on and keeps every item an engine evicts, 64-byte aligned in memory, under its 64-bit key until
// the engine removes it. Memory allocation stays the framework's default.
//
// Threads: the cache operations come from the render threads of every pool, possibly at once; one lock
// guards the map for the whole of each operation, copies included. Construct it before the first renderer
// and destroy it after the last framework block.
class TavrelCacheEvict : public TavrelAir::GlobalCallbacks, private boost::noncopyable
{
public:
    // Installs itself as the framework's global callbacks object.
    TavrelCacheEvict();
    // Puts the framework's default object back when this one is still installed.
    ~TavrelCacheEvict() override;

    bool cacheEvictionEnabled() override;
    // Replaces what the key held.
    void cacheEvict(std::uint64_t key, const void* data, std::size_t size) override;
    // An unknown key, or more bytes than stored, leaves the destination untouched.
    void cacheFetch(std::uint64_t key, void* destination, std::size_t size) override;
    void cacheRemove(std::uint64_t key) override;

    std::size_t itemCount() const;
    std::uint64_t storedBytes() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx::Tavrels
