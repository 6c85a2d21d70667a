#include "datautils/src/SetPrimitive.h"

#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataUtilsChannels.h"

#include <utility>

namespace Qvx {

SetPrimitive::SetPrimitive(const QString& memberName, const Primitive& value, const QString& text, QUndoCommand* parent)
    : QUndoCommand(text, parent)
    , memberName_(memberName.toStdString())
    , stored_(value)
{
}

SetPrimitive::~SetPrimitive() = default;

void SetPrimitive::swap()
{
    QVX_RUN_LOGGED(DataUtilsChannel::DataCommand, {
        Primitive current = getValue(memberName_);
        setValue(memberName_, stored_);
        stored_ = std::move(current);
    });
}

bool SetPrimitive::mergeWith(const QUndoCommand* other)
{
    // The older command keeps its stored value, the one from before the first edit of the run.
    const auto* newer = dynamic_cast<const SetPrimitive*>(other);
    return newer && newer->memberName_ == memberName_ && sameTarget(newer);
}

} // namespace Qvx
