/*
 * Hands out fixed-size nodes from larger chunks and keeps two process-wide pools for matrix
 * values. The available_ list holds the chunks that have a free node. A take uses the chunk at its
 * head, makes a new one if the list is empty, and drops a chunk from the list once it is full. A
 * give-back puts the chunk back on the list and frees it when too many are wholly free. The
 * counters and both kinds of list are touched only under the pool's spin lock.
 */
#include "data/src/MatrixPool.h"

#include "data/src/DataType.h"

#include <cstdlib>
#include <new>
#include <thread>

namespace Qvx {

namespace {

constexpr std::size_t kAlign = 16;

// Rounds up to a multiple of kAlign: 36 gives 51 / 16 * 16 = 48, and 48 stays 48.
constexpr std::size_t roundUp(std::size_t n)
{
    return (n + kAlign - 1) / kAlign * kAlign;
}

} // namespace

// Lies over the first bytes of a node's own memory while it is free, so the free list needs no
// extra storage but overwrites what the node held.
struct FixedNodePool::Node
{
    Node* next;
};

struct FixedNodePool::Chunk
{
    Chunk* prev;
    Chunk* next;
    Node* free;
    std::size_t used;
    // Tells whether the chunk is on the available_ list. A full chunk is off it, and release()
    // tests this flag so as not to link a chunk twice.
    bool linked;
};

// Every node is preceded by one 16-byte header slot holding its chunk, so a give-back finds its chunk in O(1).
class FixedNodePool::Lock
{
public:
    explicit Lock(std::atomic_flag& flag)
        : flag_(flag)
    {
        int spins = 0;
        while (flag_.test_and_set(std::memory_order_acquire)) {
            // Yields on the 65th failed try in a row and then counts afresh, so a long wait gives
            // its time slice to the lock's holder.
            if (++spins > 64) {
                std::this_thread::yield();
                spins = 0;
            }
        }
    }
    ~Lock() { flag_.clear(std::memory_order_release); }

private:
    std::atomic_flag& flag_;
};

FixedNodePool::FixedNodePool(std::size_t nodeSize, std::size_t nodesPerChunk, std::size_t maxFreeChunks)
    : nodeSize_(nodeSize)
    , nodesPerChunk_(nodesPerChunk ? nodesPerChunk : 1)
    , maxFreeChunks_(maxFreeChunks)
    , stride_(kAlign + roundUp(nodeSize < sizeof(Node) ? sizeof(Node) : nodeSize))
{
}

FixedNodePool::~FixedNodePool()
{
    // Only wholly free chunks can be reached here; chunks with nodes in use belong to their values.
    Chunk* chunk = available_;
    while (chunk) {
        Chunk* next = chunk->next;
        if (chunk->used == 0)
            std::free(chunk);
        chunk = next;
    }
}

FixedNodePool::Chunk* FixedNodePool::newChunk()
{
    const std::size_t header = roundUp(sizeof(Chunk));
    // std::aligned_alloc wants a size that is a multiple of the alignment. The header is rounded
    // up and stride_ is a sum of multiples of 16, so the total is one too.
    void* memory = std::aligned_alloc(kAlign, header + nodesPerChunk_ * stride_);
    if (!memory)
        throw std::bad_alloc();
    auto* chunk = static_cast<Chunk*>(memory);
    chunk->prev = chunk->next = nullptr;
    chunk->free = nullptr;
    chunk->used = 0;
    chunk->linked = false;
    auto* base = static_cast<unsigned char*>(memory) + header;
    // Runs backwards so that slot 0 is pushed last and heads the free list; nodes are then handed
    // out in rising address order.
    for (std::size_t i = nodesPerChunk_; i-- > 0;) {
        unsigned char* slot = base + i * stride_;
        *reinterpret_cast<Chunk**>(slot) = chunk;
        auto* node = reinterpret_cast<Node*>(slot + kAlign);
        node->next = chunk->free;
        chunk->free = node;
    }
    ++chunks_;
    ++freeChunks_;
    return chunk;
}

void FixedNodePool::link(Chunk* chunk)
{
    chunk->prev = nullptr;
    chunk->next = available_;
    if (available_)
        available_->prev = chunk;
    available_ = chunk;
    chunk->linked = true;
}

void FixedNodePool::unlink(Chunk* chunk)
{
    if (chunk->prev)
        chunk->prev->next = chunk->next;
    else
        available_ = chunk->next;
    if (chunk->next)
        chunk->next->prev = chunk->prev;
    chunk->prev = chunk->next = nullptr;
    chunk->linked = false;
}

void* FixedNodePool::allocate()
{
    Lock lock(lock_);
    // If newChunk() throws, no counter or list has changed yet and the lock is released by
    // unwinding.
    if (!available_)
        link(newChunk());
    Chunk* chunk = available_;
    Node* node = chunk->free;
    chunk->free = node->next;
    if (chunk->used++ == 0)
        --freeChunks_;
    if (!chunk->free)
        unlink(chunk);
    ++inUse_;
    return node;
}

void FixedNodePool::release(void* pointer) noexcept
{
    if (!pointer)
        return;
    auto* slot = static_cast<unsigned char*>(pointer) - kAlign;
    // Read before taking the lock: the header slot is written once in newChunk() and does not
    // change while the node is in use.
    Chunk* chunk = *reinterpret_cast<Chunk**>(slot);
    Lock lock(lock_);
    auto* node = static_cast<Node*>(pointer);
    node->next = chunk->free;
    chunk->free = node;
    if (!chunk->linked)
        link(chunk);
    --inUse_;
    if (--chunk->used == 0) {
        ++freeChunks_;
        // With a limit of 2, a third wholly free chunk raises the count to 3 and is freed at once,
        // which brings it back to 2.
        if (freeChunks_ > maxFreeChunks_) {
            unlink(chunk);
            std::free(chunk);
            --chunks_;
            --freeChunks_;
        }
    }
}

std::size_t FixedNodePool::nodesInUse() const
{
    Lock lock(lock_);
    return inUse_;
}

std::size_t FixedNodePool::chunkCount() const
{
    Lock lock(lock_);
    return chunks_;
}

std::size_t FixedNodePool::freeChunkCount() const
{
    Lock lock(lock_);
    return freeChunks_;
}

namespace {

// 256 nodes per chunk: about 13 KiB for Matrix3 and 20 KiB for Matrix4 at the first value, two free chunks kept.
constexpr std::size_t kNodesPerChunk = 256;
constexpr std::size_t kMaxFreeChunks = 2;

} // namespace

FixedNodePool& matrix3Pool()
{
    // Never destroyed: matrix values in static objects may outlive any function-local static.
    static FixedNodePool* const pool = new FixedNodePool(sizeof(PaintData::Matrix3), kNodesPerChunk, kMaxFreeChunks);
    return *pool;
}

FixedNodePool& matrix4Pool()
{
    static FixedNodePool* const pool = new FixedNodePool(sizeof(PaintData::Matrix4), kNodesPerChunk, kMaxFreeChunks);
    return *pool;
}

} // namespace Qvx
