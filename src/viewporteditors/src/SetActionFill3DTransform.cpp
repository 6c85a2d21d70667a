/*
 * Swaps a stored 3D transform with the one held by a fill action. undo() and redo() share
 * exchange(), which relies on readTransform() both to check the target and to fetch the state it
 * is about to overwrite. Rotations are matrices here and Euler angles in the document, so they are
 * converted in each direction.
 */
#include "viewporteditors/src/SetActionFill3DTransform.h"

#include "datautils/src/DataExceptionLog.h"
#include "paintdata/src/DataActions.h"
#include "viewporteditors/src/FillProjectionAngles.h"
#include "viewporteditors/src/ViewportEditorsChannels.h"

namespace Qvx {

SetActionFill3DTransform::SetActionFill3DTransform(
    const Object& target, const Transform3D& value, const QString& text, int64_t mergeKey, QUndoCommand* parent)
    : QUndoCommand(text, parent)
    , target_(target)
    , value_(value)
    , mergeKey_(mergeKey)
{
}

SetActionFill3DTransform::~SetActionFill3DTransform() = default;

void SetActionFill3DTransform::undo()
{
    exchange();
}

void SetActionFill3DTransform::redo()
{
    exchange();
}

// Accepting the merge needs no copying: the stack ran the later command's redo() before asking.
bool SetActionFill3DTransform::mergeWith(const QUndoCommand* other)
{
    const auto* command = dynamic_cast<const SetActionFill3DTransform*>(other);
    return command && command->mergeKey_ == mergeKey_ && command->target_ == target_;
}

Transform3D SetActionFill3DTransform::readTransform(const Object& fill)
{
    // Called for its type check alone; the result is unused, and a wrong object throws before a
    // member is read.
    fill.as<PaintData::DataActionFill>();
    Transform3D current;
    current.translation = fill.getFloat3Member("dddPosition");
    current.rotation = rotationFromEulerAnglesXYZ(fill.getFloat3Member("dddEulerAngles"));
    current.scale = fill.getFloat3Member("dddSize");
    return current;
}

void SetActionFill3DTransform::exchange()
{
    // The current state is read first and assigned to `value_` last, so a failed check leaves the
    // stored transform as it was.
    const bool done = QVX_RUN_LOGGED(ViewportEditorsChannel::FillTransform, {
        const Transform3D current = readTransform(target_);
        target_.setPrimitive("dddPosition", Primitive(PaintData::Float3(value_.translation)));
        target_.setPrimitive("dddEulerAngles", Primitive(PaintData::Float3(eulerAnglesXYZ(value_.rotation))));
        target_.setPrimitive("dddSize", Primitive(PaintData::Float3(value_.scale)));
        value_ = current;
    });
    if (!done)
        setObsolete(true);
}

} // namespace Qvx
