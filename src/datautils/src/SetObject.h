#pragma once

#include "datautils/src/MemberSwapCommand.h"

namespace Qvx {

// Replaces the object held by an object member, or the object a weak-reference member designates (its uid is
// stored); undo puts the previous one back.
class SetObject : public detail::MemberSwapCommand<Object>
{
public:
    SetObject(const Object& target, const QString& memberName, const Object& value, const QString& text,
        QUndoCommand* parent = nullptr)
        : MemberSwapCommand(target, memberName, value, text, parent)
    {
    }
};

} // namespace Qvx
