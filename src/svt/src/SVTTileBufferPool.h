#pragma once

// Reuse of 65,536-byte tile buffers without a heap call: a lock-free stack of released buffers whose nodes come
// from a free list filled once, at construction, and never grown, so the pool holds at most that many buffers.
// Both lists are tagged pointers (48-bit node address, 16-bit change count bumped on every pop), so a
// compare-and-swap never mistakes a node that was taken and put back for the one it read. Any thread.
#include "svt/src/SVTTileBuffer.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Qvx::SVT {

class SVTTileBufferPool
{
public:
    // One node per MiB of `ramBytes`; 0 gives a pool that keeps nothing.
    explicit SVTTileBufferPool(uint64_t ramBytes);
    // Frees the buffers still stacked, then the nodes.
    ~SVTTileBufferPool();
    SVTTileBufferPool(const SVTTileBufferPool&) = delete;
    SVTTileBufferPool& operator=(const SVTTileBufferPool&) = delete;

    // A stacked buffer when the length is 65,536 and one waits, else a new allocation; one reference either way.
    SVTTileBuffer* allocate(uint64_t length);
    // At the last reference a 65,536-byte buffer is stacked while a node is free; anything else is freed.
    void release(SVTTileBuffer*& holder);

    uint64_t nodeCount() const { return nodeCount_; }
    // Buffers waiting on the stack now.
    uint64_t stackedCount() const { return stacked_.load(std::memory_order_relaxed); }
    // Walks the free list: only meaningful while no other thread uses the pool.
    uint64_t freeNodeCountQuiescent() const;

private:
    struct Node
    {
        std::atomic<Node*> next { nullptr };
        SVTTileBuffer* buffer = nullptr;
    };
    static_assert(sizeof(Node) == 16, "a node is a link and a buffer pointer");

    static Node* pop(std::atomic<uint64_t>& head);
    static void push(std::atomic<uint64_t>& head, Node* node);

    uint64_t nodeCount_ = 0;
    std::unique_ptr<Node[]> nodes_;
    std::atomic<uint64_t> freeNodes_ { 0 };
    std::atomic<uint64_t> stack_ { 0 };
    std::atomic<uint64_t> stacked_ { 0 };
};

// The process-wide pool, made on first use from the machine's RAM size (static initialisation order cannot
// reach it before it exists) and destroyed after main returns.
SVTTileBufferPool& initSVTTileBufferPool();

} // namespace Qvx::SVT
