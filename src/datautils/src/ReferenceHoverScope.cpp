/*
 * Collects the lit objects once, while walking from the target to the root, and keeps them for the
 * scope's whole life. The destructor lowers exactly the objects the constructor raised, even if
 * the tree is rearranged in between.
 */
#include "datautils/src/ReferenceHoverScope.h"

#include "data/src/DataClassType.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataLayers.h"

namespace Qvx {

namespace {

bool isHighlighted(const Object& object)
{
    const DataClassType* type = object.type();
    return type->inherits(PaintData::DataActionSeparator::staticDescriptor()->name)
        || type->inherits(PaintData::DataLayerBase::staticDescriptor()->name);
}

} // namespace

ReferenceHoverScope::ReferenceHoverScope(const Object& target)
{
    // An invalid target ends the loop at once, leaving nothing to raise or lower.
    for (Object current = target; current.isValid(); current = current.parent()) {
        if (isHighlighted(current))
            marked_.push_back(current);
    }
    shift(true);
}

ReferenceHoverScope::~ReferenceHoverScope()
{
    shift(false);
}

QString ReferenceHoverScope::propertyName()
{
    return QStringLiteral("referenceHover");
}

void ReferenceHoverScope::shift(bool raise)
{
    for (Object& object : marked_) {
        // A layer deleted with its context while the pointer hovered is skipped.
        if (!object.isValid())
            continue;
        // Two overlapping scopes take the count 0, 1, 2, then back to 1 and 0.
        const int count = object.property(propertyName(), 0).toInt();
        object.setProperty(propertyName(), QVariant(count + (raise ? 1 : -1)), true);
    }
}

} // namespace Qvx
