/*
 * Climbs from an object through its parents until a test passes, and builds the material-stack
 * search on that climb.
 */
#include "export/src/ObjectHelpers.h"

#include "paintdata/src/DataDocument.h"

namespace Qvx {

Object findAncestor(const Object& object, const std::function<bool(const Object&)>& predicate)
{
    for (Object current = object; current.isValid(); current = current.parent()) {
        if (predicate(current))
            return current;
    }
    return Object();
}

Object findMaterialStack(const Object& object, bool exactClass)
{
    if (exactClass)
        return findAncestor(object, [](const Object& o) { return o.is<PaintData::DataMaterialStack>(); });
    // The lambda below may capture this local by reference because findAncestor() finishes calling
    // it before returning.
    const std::string name = PaintData::DataMaterialStack::staticDescriptor()->name;
    return findAncestor(object, [&name](const Object& o) { return o.type() && o.type()->inherits(name); });
}

} // namespace Qvx
