/*
 * Lets the generic primitive-setting command work on a struct, by routing its reads, writes and
 * target comparison through the held handle.
 */
#include "datautils/src/StructSetPrimitive.h"

namespace Qvx {

StructSetPrimitive::StructSetPrimitive(
    const Struct& target, const QString& memberName, const Primitive& value, const QString& text, QUndoCommand* parent)
    : SetPrimitive(memberName, value, text, parent)
    , target_(target)
{
}

bool StructSetPrimitive::sameTarget(const QUndoCommand* other) const
{
    // A command of another class makes the cast null and so counts as a different target.
    const auto* command = dynamic_cast<const StructSetPrimitive*>(other);
    return command && command->target_ == target_;
}

void StructSetPrimitive::setValue(const std::string& memberName, const Primitive& value)
{
    target_.setPrimitive(memberName, value);
}

Primitive StructSetPrimitive::getValue(const std::string& memberName) const
{
    return target_.getPrimitive(memberName);
}

} // namespace Qvx
