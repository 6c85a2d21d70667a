/*
 * Classifies objects as layers by class name through the type's inheritance, so derived layer
 * classes need no entry here; the exact search compares the object's own type name instead.
 */
#include "datautils/src/LayerLookup.h"

#include "data/src/DataClassType.h"

namespace Qvx {

namespace {
const char* const kLayerBase = "DataLayerBase";
}

bool isLayerType(const DataClassType& type)
{
    return type.inherits(kLayerBase);
}

bool isLayerObject(const Object& object)
{
    // The null test comes first because type() is dereferenced.
    return object.isValid() && isLayerType(*object.type());
}

Object findLayerAncestor(const Object& start, bool exact)
{
    if (exact)
        return findAncestor(start, [](const Object& object) { return object.typeName() == kLayerBase; });
    return findAncestor(start, [](const Object& object) { return isLayerObject(object); });
}

} // namespace Qvx
