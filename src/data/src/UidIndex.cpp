#include "data/src/UidIndex.h"

#include "data/src/DataObjectBase.h"

namespace Qvx::PaintData {

DataObjectBase* UidIndex::find(uint64_t uid) const
{
    const auto it = objects_.find(uid);
    return it == objects_.end() ? nullptr : it->second;
}

uint64_t UidIndex::registerObject(DataObjectBase* object)
{
    if (!object)
        return nextUid_;
    const uint64_t uid = object->uid;
    objects_.emplace(uid, object); // a taken uid keeps its first entry
    // uid + 1 wraps to 0 for the largest uid, which leaves the counter where it is.
    if (uid + 1 > nextUid_)
        nextUid_ = uid + 1;
    return nextUid_;
}

void UidIndex::unregisterObject(uint64_t uid, const DataObjectBase* object)
{
    const auto it = objects_.find(uid);
    if (it != objects_.end() && (!object || it->second == object))
        objects_.erase(it);
}

uint64_t UidIndex::allocateUid()
{
    for (;;) {
        uint64_t candidate = nextUid_;
        if (candidate == 0)
            candidate = 1; // past the largest uid the counter wraps; 0 stays "no object"
        nextUid_ = candidate + 1;
        if (!objects_.count(candidate))
            return candidate;
    }
}

} // namespace Qvx::PaintData
