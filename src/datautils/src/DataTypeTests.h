#pragma once

#include "data/src/Object.h"

namespace Qvx {

// The object is a DataStackActions or of a class derived from it; false for a null handle.
bool isStackActions(const Object& object);
// The object is exactly a DataActionGroup (a derived class does not pass); false for a null handle.
bool isActionGroup(const Object& object);

} // namespace Qvx
