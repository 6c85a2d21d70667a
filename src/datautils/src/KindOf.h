#pragma once

#include "data/src/DataClassType.h"
#include "data/src/Object.h"

namespace Qvx {

// The object is a T or of a class derived from it; false for a null handle.
template <typename T> bool isKindOf(const Object& object)
{
    return object.isValid() && object.type()->inherits(T::staticDescriptor()->name);
}

} // namespace Qvx
