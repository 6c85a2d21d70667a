/*
 * Undo and redo are one exchange between the object's property and stored_, so they must
 * alternate, as QUndoStack makes them.
 */
#include "datautils/src/AdditionalDataSetValue.h"

#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataUtilsChannels.h"

#include <utility>

namespace Qvx {

AdditionalDataSetValue::AdditionalDataSetValue(
    const Object& target, const QString& key, const QVariant& value, const QString& text, QUndoCommand* parent)
    : QUndoCommand(text, parent)
    , key_(key)
    , stored_(value)
    , target_(target)
{
}

void AdditionalDataSetValue::swap()
{
    QVX_RUN_LOGGED(DataUtilsChannel::DataCommand, {
        QVariant current = target_.property(key_, QVariant());
        target_.setProperty(key_, stored_, true);
        stored_ = std::move(current);
    });
}

// The newer value is already in the object and stored_ keeps the oldest: after A to B to C, undo
// restores A and stores C.
bool AdditionalDataSetValue::mergeWith(const QUndoCommand* other)
{
    const auto* newer = dynamic_cast<const AdditionalDataSetValue*>(other);
    return newer && newer->key_ == key_ && newer->target_ == target_;
}

} // namespace Qvx
