#pragma once

#include "datautils/src/ArrayCommands.h"

namespace Qvx {

// Inserts a struct into a struct-array member of its owner at an index (-1: append); undo removes the element at
// that index again.
class AddStruct : public detail::InsertElementCommand<Struct>
{
public:
    AddStruct(const Object& owner, const QString& memberName, int index, const Struct& value, const QString& text,
        QUndoCommand* parent = nullptr)
        : InsertElementCommand(owner, memberName, index, value, text, parent)
    {
    }
};

} // namespace Qvx
