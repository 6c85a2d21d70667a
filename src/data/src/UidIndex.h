#pragma once

#include <cstdint>
#include <unordered_map>

namespace Qvx::PaintData {

class DataObjectBase;

// The objects of one document by uid, and the uid allocator. The index never owns its objects. A taken uid keeps
// its first entry; an entry is removed only for the object it maps to, so that one of two objects carrying the
// same stored uid going away never unregisters the other. Uid 0 means "no object" and is never handed out.
class UidIndex
{
public:
    UidIndex() = default;

    // The object registered under the uid, or null.
    DataObjectBase* find(uint64_t uid) const;
    // Enters the object under its uid unless the uid is taken; raises nextUid past the uid. Returns nextUid.
    uint64_t registerObject(DataObjectBase* object);
    // Removes the entry of the uid when it maps to `object` (any object when `object` is null); an absent uid or
    // an entry of another object changes nothing.
    void unregisterObject(uint64_t uid, const DataObjectBase* object = nullptr);
    // The smallest free uid at or above nextUid (never 0); nextUid moves one past it. Nothing is registered.
    uint64_t allocateUid();

    uint64_t nextUid() const { return nextUid_; }
    std::size_t size() const { return objects_.size(); }
    bool contains(uint64_t uid) const { return objects_.count(uid) != 0; }
    void clear() { objects_.clear(); }

    // The names other parts of the program use for the same operations.
    uint64_t newUid() { return allocateUid(); }
    uint64_t nextFreeUid() { return allocateUid(); }
    uint64_t insert(DataObjectBase* object) { return registerObject(object); }
    void remove(uint64_t uid, const DataObjectBase* object = nullptr) { unregisterObject(uid, object); }

private:
    std::unordered_map<uint64_t, DataObjectBase*> objects_;
    uint64_t nextUid_ = 1;
};

} // namespace Qvx::PaintData

namespace Qvx {
using PaintData::UidIndex;
} // namespace Qvx
