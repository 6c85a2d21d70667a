#include "datautils/src/DetachWatcher.h"

#include "data/src/DataContext.h"
#include "datautils/src/ObjectMemberWatcher.h"

namespace Qvx {

DetachWatcher::DetachWatcher(const Object& object)
    : uid_(object.uid())
{
    const Object parent = object.parent();
    parentUid_ = parent.uid();
    memberWatcher_ = new ObjectMemberWatcher(parent, object.memberName());
    // Parented so that it goes with this watcher at the latest, whether or not its deferred deletion ran.
    memberWatcher_->setParent(this);
    connect(memberWatcher_, &ObjectMemberWatcher::dataChanged, this, &DetachWatcher::onStackChanged);
}

DetachWatcher::~DetachWatcher() = default;

void DetachWatcher::onStackChanged(const std::string&)
{
    if (!memberWatcher_)
        return;
    DataContext* context = memberWatcher_->context();
    if (!context)
        return;
    const Object watched = context->findObject(uid_);
    if (!watched.isValid())
        return;
    const Object parent = watched.parent();
    if (parent.isValid() && parent.uid() == parentUid_)
        return;

    const Object oldParent = context->findObject(parentUid_);
    ObjectMemberWatcher* memberWatcher = memberWatcher_;
    memberWatcher_ = nullptr;
    memberWatcher->disconnect();
    // Its own signal is being delivered: it goes once that is over.
    memberWatcher->deleteLater();
    emit detached(oldParent, watched);
}

} // namespace Qvx
