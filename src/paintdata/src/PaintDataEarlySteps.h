#pragma once

// The paint-data migration steps of stored versions 0 to 9: step N lifts a stored tree of version N to N + 1.

#include "paintdata/src/PaintDataSerializer.h"

#include <cstdint>
#include <vector>

namespace Qvx {

class DynamicValue;

// Conforms every stored object to the member set of version 1, turns the single-material document into a
// document with one texture set, merges a stack of bitmap fills into one fill and widens the channel masks of
// the time. Uses a PaintDataSerializerContext when given one (the project's former normal-map link).
QVX_PAINTDATA_STEP_CLASS(0)
QVX_PAINTDATA_WALK_STEP_CLASS(1)
QVX_PAINTDATA_WALK_STEP_CLASS(2)
QVX_PAINTDATA_WALK_STEP_CLASS(3)
QVX_PAINTDATA_WALK_STEP_CLASS(4)
QVX_PAINTDATA_STEP_CLASS(5)
QVX_PAINTDATA_WALK_STEP_CLASS(6)
QVX_PAINTDATA_WALK_STEP_CLASS(7)
QVX_PAINTDATA_WALK_STEP_CLASS(8)
QVX_PAINTDATA_WALK_STEP_CLASS(9)

namespace PaintData {
namespace EarlySteps {
// The array held by a member that must hold one: a missing or empty member becomes an empty array;
// DataException for any other kind, so that damaged data fails the decode instead of binding half-lifted.
std::vector<DynamicValue>& arrayMember(DynamicValue& dictionary, const char* name);
// Matrix3 identity.
DynamicValue identityMatrix3();
} // namespace EarlySteps

// The version-1 member set of every class that version-0 data could hold, for the calling thread: a
// dictionary keyed by class name whose members map member names to their defaults.
const DynamicValue& versionOneSchema();
} // namespace PaintData

} // namespace Qvx
