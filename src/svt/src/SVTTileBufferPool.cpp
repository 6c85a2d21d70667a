/*
 * Recycles released tile buffers by moving nodes between two lock-free lists. A release takes a
 * node from the free list, hangs the buffer on it and pushes it on the stack; an allocation pops
 * the stack, takes the buffer off and returns the node to the free list. A node's buffer pointer
 * is touched only between a pop and a push, while one thread owns the node.
 */
#include "svt/src/SVTTileBufferPool.h"

#include "utils/src/AlignedBuffer.h"
#include "utils/src/SystemInfo.h"

#include <cassert>
#include <new>

namespace Qvx::SVT {

namespace detail {

constexpr uint64_t kAddressMask = (uint64_t(1) << 48) - 1;

// The shift drops all but the low 16 bits of the tag, so the count wraps from 65,535 to 0.
uint64_t tagged(const void* node, uint64_t tag)
{
    return (reinterpret_cast<uintptr_t>(node) & kAddressMask) | (tag << 48);
}

template <typename Node> Node* address(uint64_t word)
{
    return reinterpret_cast<Node*>(uintptr_t(word & kAddressMask));
}

uint64_t tagOf(uint64_t word)
{
    return word >> 48;
}

SVTTileBuffer* newBuffer(uint64_t length)
{
    void* block = alignedAlloc(std::size_t(SVTTileBuffer::kDataOffset + length), 16);
    if (!block)
        return nullptr;
    auto* buffer = new (block) SVTTileBuffer;
    buffer->referenceCount.store(1, std::memory_order_relaxed);
    buffer->length = length;
    return buffer;
}

void freeBuffer(SVTTileBuffer* buffer)
{
    buffer->~SVTTileBuffer();
    alignedFree(buffer);
}

} // namespace detail

static_assert(sizeof(void*) == 8, "tagged pointers keep the address in 48 bits");

// This caps the stack at a sixteenth of ramBytes: 8 GiB gives 8,192 nodes, hence 512 MiB of
// buffers.
SVTTileBufferPool::SVTTileBufferPool(uint64_t ramBytes)
    : nodeCount_(ramBytes >> 20)
    , nodes_(nodeCount_ ? std::make_unique<Node[]>(std::size_t(nodeCount_)) : nullptr)
{
    for (uint64_t i = 0; i < nodeCount_; ++i) {
        assert((reinterpret_cast<uintptr_t>(&nodes_[i]) & ~detail::kAddressMask) == 0);
        push(freeNodes_, &nodes_[i]);
    }
}

SVTTileBufferPool::~SVTTileBufferPool()
{
    while (Node* node = pop(stack_)) {
        detail::freeBuffer(node->buffer);
        node->buffer = nullptr;
        push(freeNodes_, node);
    }
}

// Nodes live as long as the pool, so reading next from one already taken is valid. If A is read
// with count 5 while others pop A and B and push A back, the head is A with count 7 and the
// exchange fails.
SVTTileBufferPool::Node* SVTTileBufferPool::pop(std::atomic<uint64_t>& head)
{
    uint64_t word = head.load(std::memory_order_acquire);
    for (;;) {
        Node* node = detail::address<Node>(word);
        if (!node)
            return nullptr;
        // The node may be taken and relinked meanwhile; the change count then fails the exchange.
        Node* next = node->next.load(std::memory_order_relaxed);
        if (head.compare_exchange_weak(word, detail::tagged(next, detail::tagOf(word) + 1), std::memory_order_acq_rel,
                std::memory_order_acquire))
            return node;
    }
}

void SVTTileBufferPool::push(std::atomic<uint64_t>& head, Node* node)
{
    uint64_t word = head.load(std::memory_order_relaxed);
    for (;;) {
        node->next.store(detail::address<Node>(word), std::memory_order_relaxed);
        if (head.compare_exchange_weak(
                word, detail::tagged(node, detail::tagOf(word)), std::memory_order_release, std::memory_order_relaxed))
            return;
    }
}

SVTTileBuffer* SVTTileBufferPool::allocate(uint64_t length)
{
    if (length == SVTTileBuffer::kPooledLength) {
        if (Node* node = pop(stack_)) {
            SVTTileBuffer* buffer = node->buffer;
            node->buffer = nullptr;
            push(freeNodes_, node);
            stacked_.fetch_sub(1, std::memory_order_relaxed);
            // A stacked buffer carries a count of 0, so this makes it 1.
            buffer->referenceCount.fetch_add(1, std::memory_order_relaxed);
            return buffer;
        }
    }
    return detail::newBuffer(length);
}

void SVTTileBufferPool::release(SVTTileBuffer*& holder)
{
    SVTTileBuffer* buffer = holder;
    if (!buffer)
        return;
    holder = nullptr;
    // fetch_sub returns the count before the drop, so 1 marks the last holder.
    if (buffer->referenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (buffer->length == SVTTileBuffer::kPooledLength) {
        if (Node* node = pop(freeNodes_)) {
            node->buffer = buffer;
            // Counted before the push, and uncounted after the pop in allocate, so the unsigned
            // count never drops below zero.
            stacked_.fetch_add(1, std::memory_order_relaxed);
            push(stack_, node);
            return;
        }
    }
    detail::freeBuffer(buffer);
}

uint64_t SVTTileBufferPool::freeNodeCountQuiescent() const
{
    uint64_t count = 0;
    for (const Node* node = detail::address<Node>(freeNodes_.load()); node; node = node->next.load())
        ++count;
    return count;
}

SVTTileBufferPool& initSVTTileBufferPool()
{
    static SVTTileBufferPool pool(SystemInfo::machineInfo().ramBytes);
    return pool;
}

} // namespace Qvx::SVT
