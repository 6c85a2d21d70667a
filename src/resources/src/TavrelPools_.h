#pragma once

#include "resources/src/TavrelCacheEvict.h"

#include <array>
#include <memory>

class QThread;

namespace Qvx::Tavrels {

class TavrelsPool;

// The process-wide holder of the procedural engine pools: the cache-eviction store (made first), the CPU
// pool (slot 0: 256 MiB, 2 cores, format options (1, 2)) and the OpenGL pool (slot 1: 512 MiB, 32 cores,
// format options (1935, 2)), kept only when its engine library loaded. Start-up creates it and refuses to
// run without slot 1; deleting it deletes the OpenGL pool, then the CPU pool, then the store.
//
// Threads: made and deleted on the GUI thread; `pool` may be read from any thread while the holder lives.
class TavrelPools_
{
public:
    TavrelPools_(const TavrelPools_&) = delete;
    TavrelPools_& operator=(const TavrelPools_&) = delete;
    ~TavrelPools_();

    // A new holder, which becomes `instance` while it lives; null when one exists already.
    static std::unique_ptr<TavrelPools_> create();
    static TavrelPools_* instance();

    // 0 the CPU pool, 1 the OpenGL pool; null when empty or out of range.
    TavrelsPool* pool(int index) const;
    // The OpenGL pool's slots run on `thread` from now on.
    void moveGLPoolToThread(QThread* thread);
    TavrelCacheEvict& cache() { return cache_; }

private:
    TavrelPools_() = default;

    TavrelCacheEvict cache_;
    std::array<std::unique_ptr<TavrelsPool>, 2> pools_;
};

// What the pool set is called where the start-up routine and the online services name it.
using EnginePoolSet = TavrelPools_;
using TavrelsService = TavrelPools_;

} // namespace Qvx::Tavrels
