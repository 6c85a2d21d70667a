#pragma once

#include <atomic>
#include <cstddef>

namespace Qvx {

// A thread-safe pool of fixed-size, 16-byte aligned nodes, taken from chunks of a fixed node count. Chunks are
// made on demand (so the first node costs one small chunk, not a large arena); at most a given number of wholly
// free chunks is kept and further free chunks go back to the system. Every take and give-back holds the pool's
// own spin lock for the pool operation only.
class FixedNodePool
{
public:
    FixedNodePool(std::size_t nodeSize, std::size_t nodesPerChunk, std::size_t maxFreeChunks);
    ~FixedNodePool();
    FixedNodePool(const FixedNodePool&) = delete;
    FixedNodePool& operator=(const FixedNodePool&) = delete;

    // A node of nodeSize bytes with undefined content; throws std::bad_alloc when memory runs out.
    void* allocate();
    // Gives back a node taken from this pool; null is ignored.
    void release(void* node) noexcept;

    std::size_t nodeSize() const { return nodeSize_; }
    std::size_t nodesInUse() const;
    std::size_t chunkCount() const;
    std::size_t freeChunkCount() const;

private:
    struct Chunk;
    struct Node;
    class Lock;

    Chunk* newChunk();
    void link(Chunk* chunk);
    void unlink(Chunk* chunk);

    std::size_t nodeSize_;
    std::size_t nodesPerChunk_;
    std::size_t maxFreeChunks_;
    std::size_t stride_;
    mutable std::atomic_flag lock_ = ATOMIC_FLAG_INIT;
    Chunk* available_ = nullptr; // chunks with at least one free node
    std::size_t chunks_ = 0;
    std::size_t freeChunks_ = 0;
    std::size_t inUse_ = 0;
};

// The process-wide pools of Matrix3 (9 floats) and Matrix4 (16 floats) values. They live for the whole process,
// so matrix values held in static objects may be destroyed in any order at exit.
FixedNodePool& matrix3Pool();
FixedNodePool& matrix4Pool();

} // namespace Qvx
