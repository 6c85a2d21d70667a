/*
 * Restoring the found state, not simply unblocking, lets blockers nest; the object must outlive
 * its blocker.
 */
#include "utils/src/SignalsBlocker.h"

#include <QObject>

namespace Qvx {

SignalsBlocker::SignalsBlocker(QObject* object)
    : object_(object)
    , previous_(object ? object->blockSignals(true) : false)
{
}

SignalsBlocker::~SignalsBlocker()
{
    if (object_)
        object_->blockSignals(previous_);
}

} // namespace Qvx
