#pragma once

// Tells layers apart from the other objects of a paint document: an object is of layer kind when its class is
// "DataLayerBase" or derives from it (paint and fill layers, folders, instance layers). Any thread that may read
// the document.

#include "data/src/Object.h"

namespace Qvx {

class DataClassType;

// False for a null handle.
bool isLayerObject(const Object& object);
bool isLayerType(const DataClassType& type);
// The start object or its nearest ancestor of layer kind (exact: whose class is exactly "DataLayerBase"); null
// when there is none.
Object findLayerAncestor(const Object& start, bool exact = false);

} // namespace Qvx
