/*
 * Marks the limits of a change batch by sending the context a begin flag on redo, an end flag on
 * undo.
 */
#include "datautils/src/StartMacro.h"

#include "data/src/BaseListener.h"
#include "datautils/src/BatchNotification.h"

namespace Qvx {

StartMacro::StartMacro(DataContext* context)
    : context_(context)
{
}

void StartMacro::redo()
{
    detail::sendBatchFlag(context_, DataChange_BatchBegin);
}

void StartMacro::undo()
{
    detail::sendBatchFlag(context_, DataChange_BatchEnd);
}

} // namespace Qvx
