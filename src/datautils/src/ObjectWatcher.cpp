/*
 * Decides whether a notification concerns the watched uid by climbing from the changed object
 * through its ancestors. Batch flags are handled first, then the climb runs over the shared chain
 * or, failing that, over parent handles; both routes must apply the same rules. `changed` then
 * signals or leaves a mark for the end of the batch.
 */
#include "datautils/src/ObjectWatcher.h"

#include "data/src/DataClassType.h"
#include "data/src/DataContext.h"
#include "datautils/src/AncestorChain.h"
#include "datautils/src/DataUtilsMetaTypes.h"

namespace Qvx {

ObjectWatcher::ObjectWatcher(const Object& object, bool watchDescendants, const QList<std::string>& ignoredMembers)
    : BaseListener(object.context(), 1)
    , uid_(object.uid())
    , watchDescendants_(watchDescendants)
    , ignoredMembers_(ignoredMembers)
    , chain_(detail::AncestorChain::forContext(context()))
{
    registerDataUtilsMetaTypes();
}

ObjectWatcher::~ObjectWatcher() = default;

void ObjectWatcher::setObject(const Object& object)
{
    // A change already pending is reported for the new object when the batch ends.
    uid_ = object.uid();
}

bool ObjectWatcher::isIgnored(const std::string& memberName) const
{
    return ignoredMembers_.contains(memberName);
}

bool ObjectWatcher::isIgnored(const DataMemberType* member) const
{
    return member && isIgnored(member->name);
}

void ObjectWatcher::onNotification(uint32_t flags, const Object& object, const DataMemberType* member)
{
    bool closed = false;
    if (batch_.take(flags, closed)) {
        if (closed && pending_) {
            // Cleared before the signal, so that a slot's own batch can set it again.
            pending_ = false;
            const Object watched = context() ? context()->findObject(uid_) : Object();
            emit dataChanged(watched);
        }
        return;
    }
    if (!(flags & DataChange_AfterChangeMask))
        return;
    // The walk from the object up to the watched one. The chain shared by the context's watchers has it already;
    // when it was computed for another notification, the handles are walked instead.
    if (const auto* links = chain_ ? chain_->linksFor(flags, object, member) : nullptr) {
        // Level 0 is the changed object and level n its nth ancestor, which is what `changed`
        // expects as `levelsUp`.
        const std::size_t count = links->size();
        for (std::size_t level = 0; level < count; ++level) {
            if ((*links)[level].uid == uid_) {
                if (!isIgnored(member))
                    changed(object, static_cast<int>(level));
                return;
            }
            if (!watchDescendants_)
                return;
            // The member name belongs to the child link, so it is tested one level early: with the
            // watched object at level 2, link 1 names the member holding the branch.
            if (level + 1 < count && (*links)[level + 1].uid == uid_ && isIgnored((*links)[level].memberName))
                return;
        }
        return;
    }
    int level = 0;
    // Passing the root gives a null parent, which ends the walk without a signal.
    for (Object x = object; x.isValid(); ++level) {
        if (x.uid() == uid_) {
            if (!isIgnored(member))
                changed(object, level);
            return;
        }
        if (!watchDescendants_)
            return;
        Object parent = x.parent();
        if (parent.isValid() && parent.uid() == uid_ && isIgnored(x.memberName()))
            return;
        x = std::move(parent);
    }
}

void ObjectWatcher::changed(const Object& object, int levelsUp)
{
    if (batch_.inBatch()) {
        pending_ = true;
        return;
    }
    Object watched = object;
    for (int i = 0; i < levelsUp; ++i)
        watched = watched.parent();
    emit dataChanged(watched);
}

} // namespace Qvx
