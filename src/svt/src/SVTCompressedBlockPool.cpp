/*
 * Lends out blocks that the chunks own: the lock-free stack is tried first, and the mutex is taken
 * only to carve a new block.
 */
#include "svt/src/SVTCompressedBlockPool.h"

namespace Qvx::SVT {

SVTCompressedBlockPool::~SVTCompressedBlockPool()
{
    SVTCompressedBlock* block = nullptr;
    while (free_.pop(block)) { }
}

SVTCompressedBlock* SVTCompressedBlockPool::acquire()
{
    SVTCompressedBlock* block = nullptr;
    // A reused block still has its old codec and sizes until compress resets them.
    if (free_.pop(block))
        return block;
    std::lock_guard<std::mutex> lock(arenaMutex_);
    if (chunks_.empty() || chunks_.back()->used == kChunkSize)
        chunks_.push_back(std::make_unique<Chunk>());
    block = &chunks_.back()->blocks[chunks_.back()->used++];
    block->codec = 0;
    block->storage.clear();
    block->compressedSize = 0;
    block->sourceSize = 0;
    return block;
}

void SVTCompressedBlockPool::release(SVTCompressedBlock* block)
{
    if (!block)
        return;
    if (!free_.bounded_push(block))
        block->storage.clear();
}

std::size_t SVTCompressedBlockPool::arenaCount() const
{
    std::lock_guard<std::mutex> lock(arenaMutex_);
    // Every chunk but the last is full: two chunks with 10 used in the last give 256 + 10 = 266.
    return chunks_.empty() ? 0 : (chunks_.size() - 1) * kChunkSize + chunks_.back()->used;
}

} // namespace Qvx::SVT
