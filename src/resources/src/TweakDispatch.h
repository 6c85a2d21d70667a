#pragma once

#include "data/src/DataPointerArray.h"
#include "paintdata/src/DataTweaks.h"

#include <cstdint>

namespace Qvx {

class ITweakVisitor;

using TweakList = PaintData::DataPointerArray<PaintData::DataTweakBase>;

// Visits every tweak of the list, in order, with the operation of its value type. Tweaks of other kinds
// (resource URLs among them) are skipped.
void visitTweaks(const TweakList& tweaks, ITweakVisitor& visitor);

// A content hash of the tweaks' values, started at `seed`: equal values hash alike (+0 and -0 included),
// whatever their identifiers. Components go in x, y, z, w order through the 64-bit hash_combine of Boost.
uint64_t tweakHash(const TweakList& tweaks, uint64_t seed);

} // namespace Qvx
