/*
 * Sends the closing batch flag on redo and the opening one on undo, since QUndoCommand undoes its
 * children in reverse order.
 */
#include "datautils/src/EndMacro.h"

#include "data/src/BaseListener.h"
#include "datautils/src/BatchNotification.h"

namespace Qvx {

EndMacro::EndMacro(DataContext* context)
    : context_(context)
{
}

void EndMacro::redo()
{
    detail::sendBatchFlag(context_, DataChange_BatchEnd);
}

void EndMacro::undo()
{
    detail::sendBatchFlag(context_, DataChange_BatchBegin);
}

} // namespace Qvx
