#pragma once

// The output blocks of one disk write: an arena that only grows (chunks of 256 blocks, under a mutex) and a
// lock-free stack of up to 128 blocks given back for reuse. A block given back while the stack is full keeps
// its place in the arena but loses its storage. acquire and release are safe from any thread.
#include "svt/src/SVTCompressedBlock.h"

#include <array>
#include <boost/lockfree/stack.hpp>
#include <memory>
#include <mutex>
#include <vector>

namespace Qvx::SVT {

class SVTCompressedBlockPool
{
public:
    static constexpr std::size_t kChunkSize = 256;
    static constexpr std::size_t kStackCapacity = 128;

    SVTCompressedBlockPool() = default;
    ~SVTCompressedBlockPool();
    SVTCompressedBlockPool(const SVTCompressedBlockPool&) = delete;
    SVTCompressedBlockPool& operator=(const SVTCompressedBlockPool&) = delete;

    // A block given back earlier (with its storage), else a zeroed new one from the arena.
    SVTCompressedBlock* acquire();
    void release(SVTCompressedBlock* block);

    // Blocks made in the arena so far.
    std::size_t arenaCount() const;

private:
    struct Chunk
    {
        std::array<SVTCompressedBlock, kChunkSize> blocks;
        std::size_t used = 0;
    };
    mutable std::mutex arenaMutex_;
    std::vector<std::unique_ptr<Chunk>> chunks_;
    boost::lockfree::stack<SVTCompressedBlock*, boost::lockfree::capacity<kStackCapacity>> free_;
};

} // namespace Qvx::SVT
