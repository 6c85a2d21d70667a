/*
 * Narrows the context's notifications to after-changes of the listed members of one object,
 * recognised by uid. Outside a batch a change is signalled immediately; inside one, names gather
 * in `pending_` until `batch_` reports the end.
 */
#include "datautils/src/ObjectMemberWatcher.h"

#include "data/src/DataClassType.h"
#include "data/src/DataContext.h"
#include "datautils/src/DataUtilsMetaTypes.h"

#include <algorithm>
#include <utility>

namespace Qvx {

ObjectMemberWatcher::ObjectMemberWatcher(const Object& object, const QList<std::string>& memberNames)
    : BaseListener(object.context(), 1)
    , uid_(object.uid())
    , members_(memberNames)
{
    registerDataUtilsMetaTypes();
}

ObjectMemberWatcher::ObjectMemberWatcher(const Object& object, const std::string& memberName)
    : ObjectMemberWatcher(object, QList<std::string> { memberName })
{
}

ObjectMemberWatcher::~ObjectMemberWatcher() = default;

void ObjectMemberWatcher::addMember(const std::string& memberName)
{
    if (!members_.contains(memberName))
        members_.append(memberName);
}

void ObjectMemberWatcher::onNotification(uint32_t flags, const Object& object, const DataMemberType* member)
{
    bool closed = false;
    if (batch_.take(flags, closed)) {
        if (closed && !pending_.empty()) {
            // The list is emptied before the signals go out, so a slot that edits the document in
            // a new batch fills a fresh list instead of the one being iterated.
            const std::vector<std::string> changed = std::exchange(pending_, {});
            // The object may have gone during the batch, so its uid is looked up again, once for
            // all names.
            const Object watched = context() ? context()->findObject(uid_) : Object();
            for (const std::string& name : changed)
                emit dataChanged(name, watched);
        }
        return;
    }
    if (!member || !(flags & DataChange_AfterChangeMask) || object.uid() != uid_ || !members_.contains(member->name))
        return;
    if (!batch_.inBatch()) {
        emit dataChanged(member->name, object);
    } else if (std::find(pending_.begin(), pending_.end(), member->name) == pending_.end()) {
        // Changes to a, b, then a again leave a, b.
        pending_.push_back(member->name);
    }
}

} // namespace Qvx
