/*
 * Supplies the object side of SetPrimitive: reading and writing a member by name through a stored
 * handle, and recognising commands on the same object.
 */
#include "datautils/src/ObjectSetPrimitive.h"

namespace Qvx {

ObjectSetPrimitive::ObjectSetPrimitive(
    const Object& target, const QString& memberName, const Primitive& value, const QString& text, QUndoCommand* parent)
    : SetPrimitive(memberName, value, text, parent)
    , target_(target)
{
}

bool ObjectSetPrimitive::sameTarget(const QUndoCommand* other) const
{
    // A null command or one of another class fails the cast and so counts as a different target.
    const auto* command = dynamic_cast<const ObjectSetPrimitive*>(other);
    return command && command->target_ == target_;
}

void ObjectSetPrimitive::setValue(const std::string& memberName, const Primitive& value)
{
    target_.setPrimitive(memberName, value);
}

Primitive ObjectSetPrimitive::getValue(const std::string& memberName) const
{
    return target_.getPrimitive(memberName);
}

} // namespace Qvx
