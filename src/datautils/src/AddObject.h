#pragma once

#include "datautils/src/ArrayCommands.h"

namespace Qvx {

// Inserts an object into an object-array member of its owner at an index (-1: append); undo removes the element
// at that index again.
class AddObject : public detail::InsertElementCommand<Object>
{
public:
    AddObject(const Object& owner, const QString& memberName, int index, const Object& value, const QString& text,
        QUndoCommand* parent = nullptr)
        : InsertElementCommand(owner, memberName, index, value, text, parent)
    {
    }
};

} // namespace Qvx
