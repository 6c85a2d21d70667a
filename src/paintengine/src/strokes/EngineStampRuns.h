#pragma once

// How the stamps node splits an action's strokes into runs that one evaluator serves with one set of instance
// transforms: strokes that share their view, projection and duplication, and the projection of the run's
// first stroke as instance matrices (with its symmetry copies when the action projects duplicates).
//
// Engine thread; pure functions of the documents.

#include "data/src/DataType.h"

#include <cstdint>

namespace Qvx::PaintData {
class DataStroke;
}

namespace Qvx::PaintEngine {

class EngineEmitterEvalBase;
struct EngineStampsRenderContext;

// True when stroke b can join a run that starts with stroke a.
bool sameStrokeRun(const PaintData::DataStroke& a, const PaintData::DataStroke& b);

// The end (exclusive) of the run that starts at stroke f of the `count` strokes. Grouping, the run starts at
// the evaluator's last stroke (f + 1 for an evaluator without range) and takes every following stroke that
// matches stroke f; without grouping it takes every stroke from f on.
uint64_t strokeRunEnd(const PaintData::DataStroke* const* strokes, uint64_t count, uint64_t f, bool grouping,
    const EngineEmitterEvalBase* evaluator);

// The action's 3 x 3 projection placed in a 4 x 4 column-major matrix: its first eight values at column-major
// positions 0, 1, 3, 4, 5, 7, 12 and 13, one at (2, 2) and (3, 3), zero elsewhere.
Eigen::Matrix4f projectionInstance(const PaintData::Matrix3& projMatrix);

// The instance transforms, the stroke space and the duplicate count of a run whose first stroke is `stroke`.
// A stroke asking for more copies than the context holds is clamped to its 16 transforms (logged once).
void setRunInstances(EngineStampsRenderContext& context, const PaintData::Matrix3& projMatrix, bool projDuplicates,
    const PaintData::DataStroke& stroke);

} // namespace Qvx::PaintEngine
