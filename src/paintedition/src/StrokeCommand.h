#pragma once

#include <QUndoCommand>
#include <QUndoStack>
#include <memory>

namespace Qvx {
namespace detail {

// Pushed on the stack, which runs and keeps it (undoable); without a stack run once and dropped.
inline void executeStrokeCommand(std::unique_ptr<QUndoCommand> command, QUndoStack* undoStack)
{
    if (!command)
        return;
    if (undoStack) {
        undoStack->push(command.release());
    } else {
        command->redo();
    }
}

} // namespace detail
} // namespace Qvx
