#pragma once

#include "datautils/src/ArrayCommands.h"

namespace Qvx {

// Removes the element at an index (-1: the last) of a struct-array member; the removed struct lives on in the
// command, and undo puts it back at the index (-1: at the end).
class RemoveStruct : public detail::RemoveElementCommand<Struct>
{
public:
    RemoveStruct(
        const Object& owner, const QString& memberName, int index, const QString& text, QUndoCommand* parent = nullptr)
        : RemoveElementCommand(owner, memberName, index, text, parent)
    {
    }
};

} // namespace Qvx
