#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace TavrelAir {

// Every framework block comes from here and goes back through `freeMemory`, both forwarding to the installed
// `GlobalCallbacks`, so a host can route all framework memory through its own allocator.
void* allocMemory(std::size_t size, std::size_t alignment);
void freeMemory(void* pointer);

// The allocator of the framework's strings, vectors, queues and shared objects.
template <class T, std::size_t Alignment = 16> class aligned_allocator
{
public:
    using value_type = T;
    template <class U> struct rebind
    {
        using other = aligned_allocator<U, Alignment>;
    };

    aligned_allocator() noexcept = default;
    template <class U> aligned_allocator(const aligned_allocator<U, Alignment>&) noexcept { }

    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        void* block = allocMemory(n * sizeof(T), Alignment);
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* pointer, std::size_t) noexcept { freeMemory(pointer); }

    template <class U> bool operator==(const aligned_allocator<U, Alignment>&) const noexcept { return true; }
    template <class U> bool operator!=(const aligned_allocator<U, Alignment>&) const noexcept { return false; }
};

// Creates a framework object in a block of its own; null when the block is not there. A throwing
// constructor gives the block back.
template <class T, class... Args> T* frameworkNew(Args&&... args)
{
    void* block = allocMemory(sizeof(T), alignof(T) > 16 ? alignof(T) : 16);
    if (!block)
        return nullptr;
    try {
        return new (block) T(std::forward<Args>(args)...);
    } catch (...) {
        freeMemory(block);
        throw;
    }
}

template <class T> void frameworkDelete(T* object)
{
    if (!object)
        return;
    // The most derived object's address, which is the address of the block.
    void* block;
    if constexpr (std::is_polymorphic_v<T>)
        block = dynamic_cast<void*>(object);
    else
        block = object;
    object->~T();
    freeMemory(block);
}

struct FrameworkDeleter
{
    template <class T> void operator()(T* object) const { frameworkDelete(object); }
};

template <class T> using FrameworkPtr = std::unique_ptr<T, FrameworkDeleter>;

// The reference count and the object in one framework block.
template <class T, class... Args> std::shared_ptr<T> frameworkMakeShared(Args&&... args)
{
    return std::allocate_shared<T>(aligned_allocator<T, 16>(), std::forward<Args>(args)...);
}

} // namespace TavrelAir
