#pragma once

// Reads of whole mip levels of pool textures into client memory: the caller adds its requests, hands the fetcher
// to the pool (SVTPool::fetchLevel), which schedules the transfers, and waits on the pool until the fetcher is
// finished. The pool's transfers mark each request done, from any thread.
#include "oglutils/src/OglTexture.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Qvx::SVT {

struct SVTLevelRequest
{
    uint64_t textureId = 0;
    uint64_t tileKey = 0;
    uint32_t level = 0;
    OglUtils::OglTextureDesc desc;
    uint64_t rowSize = 0;
    // rowSize × height bytes the level is written to.
    void* data = nullptr;
};

class SVTAsyncLevelFetcher
{
public:
    SVTAsyncLevelFetcher() = default;
    SVTAsyncLevelFetcher(const SVTAsyncLevelFetcher&) = delete;
    SVTAsyncLevelFetcher& operator=(const SVTAsyncLevelFetcher&) = delete;

    // Before the fetcher is handed to the pool.
    void addRequest(const SVTLevelRequest& request)
    {
        requests_.push_back(request);
        pending_.fetch_add(1, std::memory_order_relaxed);
    }
    const std::vector<SVTLevelRequest>& requests() const { return requests_; }
    // Called by the pool once per request whose texels are in place.
    void markDone() { pending_.fetch_sub(1, std::memory_order_release); }
    bool isFinished() const { return pending_.load(std::memory_order_acquire) <= 0; }

private:
    std::vector<SVTLevelRequest> requests_;
    std::atomic<int> pending_ { 0 };
};

} // namespace Qvx::SVT
