#pragma once

#include "datautils/src/ArrayCommands.h"

namespace Qvx {

// Removes the element at an index (-1: the last) of an object-array member; the removed object lives on in the
// command, and undo puts it back at the index (-1: at the end).
class RemoveObject : public detail::RemoveElementCommand<Object>
{
public:
    RemoveObject(
        const Object& owner, const QString& memberName, int index, const QString& text, QUndoCommand* parent = nullptr)
        : RemoveElementCommand(owner, memberName, index, text, parent)
    {
    }
};

} // namespace Qvx
