#pragma once

#include "datautils/src/MemberSwapCommand.h"

namespace Qvx {

// Replaces the value of a struct member; undo puts the previous value back.
class SetStruct : public detail::MemberSwapCommand<Struct>
{
public:
    SetStruct(const Object& target, const QString& memberName, const Struct& value, const QString& text,
        QUndoCommand* parent = nullptr)
        : MemberSwapCommand(target, memberName, value, text, parent)
    {
    }
};

} // namespace Qvx
