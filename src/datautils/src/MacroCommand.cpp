/*
 * Wraps the undo and redo of child commands in one batch. The parent is kept at construction, and
 * it alone decides whether the begin and end flags are sent.
 */
#include "datautils/src/MacroCommand.h"

#include "data/src/BaseListener.h"
#include "datautils/src/BatchNotification.h"

namespace Qvx {

MacroCommand::MacroCommand(const QString& text, DataContext* context, QUndoCommand* parent)
    : QUndoCommand(text, parent)
    , parent_(parent)
    , context_(context)
{
}

void MacroCommand::redo()
{
    if (!parent_)
        detail::sendBatchFlag(context_, DataChange_BatchBegin);
    QUndoCommand::redo();
    if (!parent_)
        detail::sendBatchFlag(context_, DataChange_BatchEnd);
}

void MacroCommand::undo()
{
    // Begin comes first here too; only the children run in reverse order.
    if (!parent_)
        detail::sendBatchFlag(context_, DataChange_BatchBegin);
    QUndoCommand::undo();
    if (!parent_)
        detail::sendBatchFlag(context_, DataChange_BatchEnd);
}

} // namespace Qvx
