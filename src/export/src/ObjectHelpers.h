#pragma once

#include "data/src/Object.h"

#include <functional>

namespace Qvx {

// The object itself or its nearest parent for which `predicate` holds; a null Object when none does.
// An empty predicate throws std::bad_function_call.
Object findAncestor(const Object& object, const std::function<bool(const Object&)>& predicate);

// The material stack around `object`: exactly a DataMaterialStack when `exactClass`, else that class or one
// derived from it.
Object findMaterialStack(const Object& object, bool exactClass = true);

} // namespace Qvx
