#pragma once

#include "data/src/DataType.h"

#include <atomic>
#include <cstdint>
#include <utility>

namespace Qvx::PaintData {

struct ClassDescriptor;

// One entry of a class's member table: what the data framework needs to read, write and walk the member without
// knowing the class. The entries of a class stand in declaration order, which is also their order in memory.
struct FieldDescriptor
{
    const char* name = nullptr; // as saved and as addressed by scripts, panels and migration steps
    DataType type = DataType_Void;
    uint64_t offset = 0; // byte position from the start of the object (or struct value)
    // Array: element struct class; Pointer, PointerArray: declared child class; WeakRef: target class;
    // Struct: the struct class; null otherwise.
    const ClassDescriptor* nested = nullptr;
    uint32_t flags = 0; // FieldFlag_ResourceUrl
};

// The static reflection record of one class, built once on first use and never changed afterwards. The field
// table lists the class's own members only and ends with one all-zero entry that fieldCount does not count.
struct ClassDescriptor
{
    const char* name = nullptr; // unqualified class name: the registry key and the name stored in saved data
    const ClassDescriptor* base = nullptr; // null at a reflection root (DataObjectBase, the struct classes)
    const FieldDescriptor* fields = nullptr;
    uint32_t fieldCount = 0;

    std::pair<const FieldDescriptor*, const FieldDescriptor*> ownFields() const
    {
        return { fields, fields + fieldCount };
    }
    // True when this class or a class of its base chain has the key (a classNameHash value).
    bool isKindOfHash(uint32_t key) const;
    // True when objects can be reached by ownership through members of the class (see containsObjects).
    bool hasObjectFields() const;

    // What reachesResourceUrl() found for this class (0 not yet asked, 1 no, 2 yes); it decides layout only.
    mutable std::atomic<uint8_t> resourceUrlsBelow { 0 };
};

// CRC-32 (zlib / IEEE 802.3) of the name without its terminating NUL; the class key of per-class handlers.
uint32_t classNameHash(const char* name);

// True when one of the class's own fields (not its base's) is a Pointer or PointerArray, or an Array or Struct
// field whose nested class passes the same test. WeakRef fields are never followed. Null gives false.
bool containsObjects(const ClassDescriptor* descriptor);
inline bool classHoldsObjects(const ClassDescriptor* descriptor)
{
    return containsObjects(descriptor);
}

namespace Private {

using BuildDescriptorFunction = void (*)(ClassDescriptor&);

// The body of every staticDescriptor(). The record's name is published first, so that a nested reference back
// to a record under construction (a class graph with cycles) gets its address at once on the building thread.
// Other threads wait until the outermost build on the building thread has finished every record it started.
const ClassDescriptor* buildDescriptorOnce(
    ClassDescriptor& record, std::atomic<bool>& complete, BuildDescriptorFunction build);

} // namespace Private

} // namespace Qvx::PaintData
