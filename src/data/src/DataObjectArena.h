#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace Qvx::PaintData {

struct ClassDescriptor;

// While a DataObjectArena lives on a thread, the reflected objects created on that thread and the child lists
// of their PointerArray members are laid out one after the other in large blocks, in the order they are
// created: a document decoded or built under one arena has its objects close together in the order a walk
// meets them, which keeps walks over large documents at memory speed instead of waiting on scattered heap
// nodes. Objects of classes that can lead to no resource URL (reachesResourceUrl) go to blocks of their own, so
// that the resource-URL walk of every open and save reads densely packed memory.
//
// Ownership does not change: each object is still deleted on its own, on any thread, and may outlive the arena
// (moved to another document, kept by an undo step). A block is given back to the system when the arena has
// moved past it and the last thing in it is deleted; the room of a deleted object is not reused before that.
// Larger objects, objects made outside an arena and all objects when the address room cannot be reserved come
// from the heap as before. Arenas nest: the innermost one is used.
class DataObjectArena
{
public:
    DataObjectArena() noexcept;
    ~DataObjectArena();
    DataObjectArena(const DataObjectArena&) = delete;
    DataObjectArena& operator=(const DataObjectArena&) = delete;

    // Zero-filled memory for `size` bytes (a multiple of 16) from the current arena of this thread, or null
    // when there is none or it cannot serve the size. An object of a class that reaches no resource URL goes
    // to the blocks no URL walk reads; list buffers (no class) go with the objects.
    static void* allocateInCurrent(std::size_t size, const ClassDescriptor* objectClass = nullptr) noexcept;
    // When `memory` came from an arena block: releases it and answers true. False for any other address (null
    // included), which the caller frees.
    static bool release(void* memory) noexcept;
    // Whether `memory` lies in an arena block.
    static bool holds(const void* memory) noexcept;

    // A range of addresses, empty by default.
    struct AddressRange
    {
        std::uintptr_t begin = 0;
        std::uintptr_t size = 0;
        bool contains(const void* memory) const noexcept
        {
            return reinterpret_cast<std::uintptr_t>(memory) - begin < size;
        }
    };
    // Where the objects of classes that reach no resource URL lie (and nothing else): a walk for resource URLs
    // passes over any object in it without reading it. Objects of such classes made on the heap lie outside.
    // An object's place is settled when it is made, from reachesResourceUrl: classes are registered at start-up,
    // before any document is made.
    static AddressRange urlLessObjects() noexcept;

    // Blocks taken and not yet given back, over the whole process.
    static std::size_t blocksInUse() noexcept;
    static constexpr std::size_t blockSize = std::size_t(2) << 20;

private:
    struct Stream
    {
        char* block = nullptr; // the block being filled, or null
        std::size_t used = 0; // bytes of block handed out, header included
        std::size_t handedOut = 0; // allocations served from block
    };
    static void* take(Stream& stream, bool urlLess, std::size_t size) noexcept;
    static void retire(Stream& stream) noexcept;

    DataObjectArena* previous_;
    Stream walked_;
    Stream aside_;
};

// True when an object of the class can hold a resource URL (a field flagged FieldFlag_ResourceUrl) itself or
// below it through its owning members, counting every registered class derived from a member's declared class.
// Worked out once per class from the registry as it stands at the first question; null gives false.
bool reachesResourceUrl(const ClassDescriptor* descriptor);

// The allocator of the child lists of PointerArray members: made under an arena, a list's buffer lies beside
// the objects created with it, where a walk reads it next.
template <typename T> struct DataArenaAllocator
{
    using value_type = T;
    DataArenaAllocator() noexcept = default;
    template <typename U> DataArenaAllocator(const DataArenaAllocator<U>&) noexcept { }

    T* allocate(std::size_t n)
    {
        if (void* memory = DataObjectArena::allocateInCurrent((n * sizeof(T) + 15) / 16 * 16))
            return static_cast<T*>(memory);
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t) noexcept
    {
        if (!DataObjectArena::release(p))
            ::operator delete(p);
    }
    template <typename U> bool operator==(const DataArenaAllocator<U>&) const noexcept { return true; }
    template <typename U> bool operator!=(const DataArenaAllocator<U>&) const noexcept { return false; }
};

} // namespace Qvx::PaintData
