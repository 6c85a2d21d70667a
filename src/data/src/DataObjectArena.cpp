#include "data/src/DataObjectArena.h"

#include "data/src/ClassDescriptor.h"
#include "data/src/DataTypeRegistry.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <set>
#include <sys/mman.h>
#include <vector>

namespace Qvx::PaintData {

namespace {

// All blocks lie in one range of address space reserved once (pages are backed only when touched), so that
// telling an arena address from a heap address is one comparison and a block's header is found by masking.
// The blocks of objects that reach no resource URL take the upper half of it, so that a URL walk tells such
// an object by its address alone, without reading it.
constexpr std::size_t kReservedBytes = std::size_t(64) << 30;
constexpr std::size_t kHalfBytes = kReservedBytes / 2;
constexpr std::size_t kBlocksPerHalf = kHalfBytes / DataObjectArena::blockSize;
// Room before the first object: the header, on a line of its own (other threads write its count on delete).
constexpr std::size_t kHeaderBytes = 64;
// Larger objects would leave too much of a block's tail unused; they come from the heap.
constexpr std::size_t kLargestObject = DataObjectArena::blockSize / 8;
// The share of a block's count its arena holds while it fills the block: more than it can hand out.
constexpr std::int64_t kArenaShare = std::int64_t(1) << 62;

struct BlockHeader
{
    // kArenaShare while the arena fills the block, minus one per object deleted; the arena gives back its share
    // less the objects it handed out when it moves on. Zero: nothing lives in the block.
    std::atomic<std::int64_t> count;
};
static_assert(sizeof(BlockHeader) <= kHeaderBytes);

std::atomic<std::uintptr_t> reservedBase { 0 };

struct Blocks
{
    std::mutex mutex;
    struct Half
    {
        std::vector<std::uint32_t> free; // given back, pages returned to the system (they read as zero again)
        std::uint32_t neverUsed = 0; // blocks below this index have been handed out at least once
    };
    Half halves[2]; // [0] the walked objects and the lists, [1] the objects that reach no resource URL
    std::size_t inUse = 0;
};

Blocks& blocks()
{
    static Blocks b;
    return b;
}

std::uintptr_t reserve() noexcept
{
    static const std::uintptr_t base = [] {
        void* range = mmap(nullptr, kReservedBytes + DataObjectArena::blockSize, PROT_READ | PROT_WRITE,
            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range == MAP_FAILED)
            return std::uintptr_t(0);
        const std::uintptr_t aligned = (reinterpret_cast<std::uintptr_t>(range) + DataObjectArena::blockSize - 1)
            & ~(DataObjectArena::blockSize - 1);
        // Large pages where the system grants them: a walk over a large document then misses the TLB far less.
        madvise(reinterpret_cast<void*>(aligned), kReservedBytes, MADV_HUGEPAGE);
        reservedBase.store(aligned, std::memory_order_release);
        return aligned;
    }();
    return base;
}

char* takeBlock(bool urlLess) noexcept
{
    const std::uintptr_t base = reserve();
    if (!base)
        return nullptr;
    Blocks& b = blocks();
    Blocks::Half& half = b.halves[urlLess];
    std::uint32_t index;
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        if (!half.free.empty()) {
            index = half.free.back();
            half.free.pop_back();
        } else if (half.neverUsed < kBlocksPerHalf) {
            index = half.neverUsed++;
        } else {
            return nullptr;
        }
        ++b.inUse;
    }
    char* block
        = reinterpret_cast<char*>(base + (urlLess ? kHalfBytes : 0) + std::size_t(index) * DataObjectArena::blockSize);
    new (block) BlockHeader { { kArenaShare } };
    return block;
}

void giveBack(char* block) noexcept
{
    const std::uintptr_t base = reservedBase.load(std::memory_order_acquire);
    madvise(block, DataObjectArena::blockSize, MADV_DONTNEED);
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(block) - base;
    Blocks& b = blocks();
    std::lock_guard<std::mutex> lock(b.mutex);
    try {
        b.halves[offset >= kHalfBytes].free.push_back(
            static_cast<std::uint32_t>(offset % kHalfBytes / DataObjectArena::blockSize));
    } catch (...) {
        // Without room to note it the block stays out of use; its pages are returned all the same.
    }
    --b.inUse;
}

void drop(char* block, std::int64_t share) noexcept
{
    auto* header = reinterpret_cast<BlockHeader*>(block);
    if (header->count.fetch_sub(share, std::memory_order_acq_rel) == share)
        giveBack(block);
}

thread_local DataObjectArena* current = nullptr;

} // namespace

DataObjectArena::DataObjectArena() noexcept
    : previous_(current)
{
    current = this;
}

DataObjectArena::~DataObjectArena()
{
    retire(walked_);
    retire(aside_);
    current = previous_;
}

void DataObjectArena::retire(Stream& stream) noexcept
{
    if (!stream.block)
        return;
    drop(stream.block, kArenaShare - static_cast<std::int64_t>(stream.handedOut));
    stream.block = nullptr;
}

void* DataObjectArena::take(Stream& stream, bool urlLess, std::size_t size) noexcept
{
    if (!stream.block || stream.used + size > blockSize) {
        retire(stream);
        stream.block = takeBlock(urlLess);
        stream.used = kHeaderBytes;
        stream.handedOut = 0;
        if (!stream.block)
            return nullptr;
    }
    void* memory = stream.block + stream.used;
    stream.used += size;
    ++stream.handedOut;
    return memory;
}

void* DataObjectArena::allocateInCurrent(std::size_t size, const ClassDescriptor* objectClass) noexcept
{
    DataObjectArena* arena = current;
    if (!arena || size > kLargestObject)
        return nullptr;
    bool aside = false;
    if (objectClass) {
        try {
            aside = !reachesResourceUrl(objectClass);
        } catch (...) {
            // Out of memory while looking at the classes: the object still gets its place, beside the others.
        }
    }
    return aside ? take(arena->aside_, true, size) : take(arena->walked_, false, size);
}

DataObjectArena::AddressRange DataObjectArena::urlLessObjects() noexcept
{
    const std::uintptr_t base = reservedBase.load(std::memory_order_acquire);
    if (!base)
        return {}; // nothing reserved: no object lies there
    return { base + kHalfBytes, kHalfBytes };
}

bool DataObjectArena::holds(const void* memory) noexcept
{
    const std::uintptr_t base = reservedBase.load(std::memory_order_acquire);
    return base != 0 && reinterpret_cast<std::uintptr_t>(memory) - base < kReservedBytes;
}

bool DataObjectArena::release(void* memory) noexcept
{
    if (!holds(memory))
        return false;
    const std::uintptr_t base = reservedBase.load(std::memory_order_relaxed);
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(memory) - base;
    drop(reinterpret_cast<char*>(base + (offset & ~(blockSize - 1))), 1);
    return true;
}

std::size_t DataObjectArena::blocksInUse() noexcept
{
    Blocks& b = blocks();
    std::lock_guard<std::mutex> lock(b.mutex);
    return b.inUse;
}

bool reachesResourceUrl(const ClassDescriptor* descriptor)
{
    if (!descriptor)
        return false;
    if (const uint8_t known = descriptor->resourceUrlsBelow.load(std::memory_order_relaxed))
        return known == 2;
    // Every class an object of this one can own, directly or below, declared or derived: any of them with a
    // resource-URL field of its own (or of its base chain) settles it.
    const DataTypeRegistry& registry = DataTypeRegistry::instance();
    std::set<const ClassDescriptor*> seen { descriptor };
    std::vector<const ClassDescriptor*> pending { descriptor };
    auto reach = [&](const ClassDescriptor* next) {
        if (next && seen.insert(next).second)
            pending.push_back(next);
    };
    bool found = false;
    while (!pending.empty() && !found) {
        const ClassDescriptor* c = pending.back();
        pending.pop_back();
        for (const ClassDescriptor* k = c; k && !found; k = k->base) {
            const auto [begin, end] = k->ownFields();
            for (const FieldDescriptor* f = begin; f != end && !found; ++f) {
                if (f->flags & FieldFlag_ResourceUrl) {
                    found = true;
                } else if (f->type == DataType_Pointer || f->type == DataType_PointerArray) {
                    reach(f->nested);
                    if (f->nested && f->nested->name)
                        for (const std::string& name : registry.derivedClasses(f->nested->name))
                            if (const DataClassType* type = registry.findClass(name))
                                reach(type->descriptor());
                } else if (f->type != DataType_WeakRef) {
                    reach(f->nested); // arrays of structs and struct members
                }
            }
        }
    }
    descriptor->resourceUrlsBelow.store(found ? 2 : 1, std::memory_order_relaxed);
    return found;
}

} // namespace Qvx::PaintData
