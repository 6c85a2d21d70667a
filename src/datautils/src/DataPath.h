#pragma once

// Where a variant walk stands: one entry per object, struct and member it is inside, innermost first. While the
// walk is inside a primitive member the path reads that member, its owner, the member holding the owner, and so
// on back to the root object or struct.

#include "data/src/DataClassType.h"
#include "data/src/Object.h"
#include "data/src/Struct.h"

#include <deque>
#include <functional>
#include <variant>

class QVariant;

namespace Qvx {

class VariantErrorReporter;

// Equal when both hold the same alternative and the same storage or member descriptor.
using VisitContext = std::variant<Object, Struct, const DataMemberType*>;
using DataPath = std::deque<VisitContext>;

// Rewrites one part of a variant tree in place as a walk reaches it; problems go into the reporter.
using VariantModifierFunction
    = std::function<void(QVariant& value, VariantErrorReporter& reporter, const DataPath& path)>;

} // namespace Qvx
