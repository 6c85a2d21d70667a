#pragma once

// One batch of document changes as the back end applies it: each record names a changed field of one document
// object. Records come from the engine integration's change listener; the back end sorts them by object uid,
// then by the field's position in its class's reflection table, and drops repeated records, so that each
// object's changes reach its mirror once, in field order. Built and read on the caller thread while the engine
// is idle; nothing here locks.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Qvx::PaintData {
struct ClassDescriptor;
class UidIndex;
} // namespace Qvx::PaintData

namespace Qvx::PaintEngine {

struct EngineChangeRecord
{
    uint64_t objectUid = 0;
    // The class that declares the changed field.
    const PaintData::ClassDescriptor* descriptor = nullptr;
    // Index among that class's own fields.
    int32_t field = 0;

    bool operator==(const EngineChangeRecord& other) const
    {
        return objectUid == other.objectUid && descriptor == other.descriptor && field == other.field;
    }
};

using EngineChangeBatch = std::vector<EngineChangeRecord>;

// The position of a field in the full reflection table of its object: the fields of every base class come
// first, base-most first.
int64_t reflectionPosition(const PaintData::ClassDescriptor* descriptor, int32_t field);

// Sorted by object uid, then reflection position; consecutive equal records are dropped.
void sortChangeBatch(EngineChangeBatch& batch);

// The change source an update hands engine objects: the sorted batch and the uid index of the document.
struct EngineChangeSet
{
    const EngineChangeRecord* begin = nullptr;
    const EngineChangeRecord* end = nullptr;
    const PaintData::UidIndex* uidIndex = nullptr;

    std::size_t size() const { return std::size_t(end - begin); }
    bool empty() const { return begin == end; }
};

} // namespace Qvx::PaintEngine
