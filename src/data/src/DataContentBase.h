#pragma once

#include "data/src/ClassDescriptor.h"

#include <cstddef>
#include <new>

namespace Qvx::PaintData {

// Root of every reflected class: fixes how instances get their memory. Every instance is 16-byte aligned and
// zero-filled before its constructor runs, so constructors set only what is not zero.
class DataAllocZeroObject
{
public:
    virtual ~DataAllocZeroObject() = default;

    static void* operator new(std::size_t size);
    // The allocation of every reflected class (QVX_DATA_CLASS): placed by the thread's DataObjectArena when
    // one is current, from the heap otherwise.
    static void* allocateFor(std::size_t size, const ClassDescriptor* objectClass);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    // Construction in storage supplied by the caller (the elements of a DataArray): nothing is cleared.
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void* memory) noexcept;
    static void operator delete(void* memory, const std::nothrow_t&) noexcept;
    static void operator delete(void*, void*) noexcept { }
};

// The reflected value: polymorphic copy, polymorphic assignment and its class's reflection record. Plain structs
// derive from it directly; identifiable objects through DataObjectBase.
class DataContentBase : public DataAllocZeroObject
{
public:
    // A new object of the same dynamic class, copy-constructed from this one (same uid, owned children cloned).
    // The caller owns it.
    virtual DataContentBase* clone() const = 0;
    // Makes this object a copy of `other`, whose class must be this object's class or derived from it
    // (std::bad_cast otherwise).
    virtual void assign(const DataContentBase& other) = 0;
    // The record of the dynamic class.
    virtual const ClassDescriptor* descriptor() const = 0;
};

} // namespace Qvx::PaintData
