/*
 * Resolves an owner and a member name afresh at each read, so results follow the document's
 * current state. The getters test isValid first, then read inside QVX_READ_OR with the fallback as
 * second argument.
 */
#include "datautils/src/ObjectSlot.h"

#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataUtilsChannels.h"

namespace Qvx {

ObjectSlot::ObjectSlot(const Object& owner, const QString& memberName)
    : owner_(owner)
    , memberName_(memberName)
{
}

bool ObjectSlot::isValid() const
{
    // The name is checked but not the member's kind, so a getter of the wrong kind gets past this
    // test and depends on the guarded read.
    return owner_.isValid() && owner_.findMember(memberName_.toStdString()) != nullptr;
}

Object ObjectSlot::object() const
{
    if (!isValid())
        return Object();
    return QVX_READ_OR(DataUtilsChannel::ObjectSlot, Object(), owner_.getObject(memberName_.toStdString()));
}

ObjectSlot::ObjectRange ObjectSlot::objectArray() const
{
    if (!isValid())
        return ObjectRange();
    return QVX_READ_OR(DataUtilsChannel::ObjectSlot, ObjectRange(), owner_.objects(memberName_.toStdString()));
}

Primitive ObjectSlot::primitive() const
{
    if (!isValid())
        return Primitive();
    return QVX_READ_OR(DataUtilsChannel::ObjectSlot, Primitive(), owner_.getPrimitive(memberName_.toStdString()));
}

} // namespace Qvx
