/*
 * Swaps a stored 2D transform with the one held by a document structure. undo() and redo() both
 * call exchange(), which reads the current values through readTransform(), writes the stored ones
 * and keeps what it read. The gizmo and the document hold reciprocal scales, so the conversion
 * happens on both the read and the write.
 */
#include "viewporteditors/src/Set2DTransform.h"

#include "data/src/DataException.h"
#include "data/src/Primitive.h"
#include "datautils/src/DataExceptionLog.h"
#include "viewporteditors/src/ViewportEditorsChannels.h"

#include <cmath>

namespace Qvx {

namespace {

// Null is tested first, so the type name is asked of an existing structure.
void checkTarget(const Struct& target)
{
    if (target.isNull())
        throw DataException("Null struct access is invalid.");
    if (target.typeName() != "Data2DTransformation")
        throw DataException("Bad typed access : invalid type");
}

} // namespace

Set2DTransform::Set2DTransform(const QString& text, QUndoCommand* parent, const Struct& target,
    const Transform2DParameters& value, int64_t mergeKey)
    : QUndoCommand(text, parent)
    , target_(target)
    , value_(value)
    , mergeKey_(mergeKey)
{
}

Set2DTransform::~Set2DTransform() = default;

void Set2DTransform::undo()
{
    exchange();
}

void Set2DTransform::redo()
{
    exchange();
}

// Nothing is copied from the later command: the stack has already run its redo(), so the document
// holds the newest value, while this one still stores the value from before the drag.
bool Set2DTransform::mergeWith(const QUndoCommand* other)
{
    const auto* command = dynamic_cast<const Set2DTransform*>(other);
    return command && command->mergeKey_ == mergeKey_ && command->target_ == target_;
}

Transform2DParameters Set2DTransform::readTransform(const Struct& transform)
{
    checkTarget(transform);
    Transform2DParameters p;
    p.translation = transform.getPrimitive("translation").float2Value();
    p.rotation = transform.getPrimitive("rotation").floatValue();
    const PaintData::Float2 scale = transform.getPrimitive("scale").float2Value();
    // A document scale of (2, 4) becomes (0.5, 0.25) here, and exchange() inverts it again.
    p.scale = Eigen::Vector2f(1.f / scale.x(), 1.f / scale.y());
    p.center = transform.getPrimitive("GUIPivot").float2Value();
    return p;
}

void Set2DTransform::exchange()
{
    // Reading comes before writing, so a null or mistyped target throws while the document and
    // `value_` are untouched. The ratio lock is derived from the scale being written, in undo as
    // well: 2 and 2.5 unlock it, equal values lock it.
    const bool done = QVX_RUN_LOGGED(ViewportEditorsChannel::FillTransform, {
        const Transform2DParameters current = readTransform(target_);
        const float sx = 1.f / value_.scale.x();
        const float sy = 1.f / value_.scale.y();
        target_.setPrimitive("translation", Primitive(PaintData::Float2(value_.translation)));
        target_.setPrimitive("rotation", Primitive(value_.rotation));
        target_.setPrimitive("scale", Primitive(PaintData::Float2(sx, sy)));
        target_.setPrimitive("GUIPivot", Primitive(PaintData::Float2(value_.center)));
        target_.setPrimitive("GUIScaleRatioLocked", Primitive(float(std::fabs(double(sx) - double(sy))) < 0.0001f));
        value_ = current;
    });
    if (!done)
        setObsolete(true);
}

} // namespace Qvx
