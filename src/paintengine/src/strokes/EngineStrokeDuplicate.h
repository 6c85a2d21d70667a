#pragma once

// The frames of a stroke's copies: frame 0 is the stroke as painted, frames 1 .. n its symmetry duplicates,
// frame i moved by the i-th power of the stroke's duplicate matrix. Built once per stroke by its per-stroke
// object and read for every stamp.
//
// Engine thread; a table belongs to one per-stroke object.

#include "paintengine/src/strokes/EngineStrokeView.h"

#include <Eigen/Core>
#include <cstdint>
#include <optional>

namespace Qvx::PaintData {
class DataStroke;
}

namespace Qvx::PaintEngine {

struct alignas(16) EngineStrokeDuplicate
{
    // Only for strokes painted in the 3-D view.
    std::optional<EngineStrokeView> camera;
    // D^i; not set for frame 0 (readers test isDuplicate first).
    Eigen::Matrix4f transform = Eigen::Matrix4f::Identity();
    // transpose(transform^-1), for normals.
    Eigen::Matrix4f normalTransform = Eigen::Matrix4f::Identity();
    // Unit right and down axes of the copy's camera, in world space (3-D strokes).
    Eigen::Vector3f axisX = Eigen::Vector3f::Zero();
    Eigen::Vector3f axisY = Eigen::Vector3f::Zero();
    bool isDuplicate = false;
    // The duplicate matrix reverses orientation (one test for every copy).
    bool mirrored = false;
};

// Stamp tables (the copy transforms of the stamps node, the copy tracking of a rewind) hold 16 copies.
constexpr uint32_t kMaxStrokeDuplicates = 15;

// The stroke's duplicate count, clamped to kMaxStrokeDuplicates; a larger count is logged once per process.
uint32_t strokeDuplicateCount(const PaintData::DataStroke& stroke);

// Fills frames[0 .. count - 1] (count = strokeDuplicateCount + 1) from the stroke's view, projection and
// duplicate matrices. Frame stands for EngineStrokeDuplicate or a record deriving from it.
void buildDuplicateFrame(const PaintData::DataStroke& stroke, uint32_t index, EngineStrokeDuplicate& frame,
    const EngineStrokeDuplicate* previous, const EngineStrokeDuplicate& first, bool mirrored);
// The mirror test of the stroke's duplicate matrix: the determinant of its upper-left 3x3 block is below 0.
bool duplicateMatrixMirrors(const PaintData::DataStroke& stroke);

template <typename Frame> void buildDuplicates(const PaintData::DataStroke& stroke, Frame* frames, uint32_t count)
{
    if (count == 0)
        return;
    const bool mirrored = count > 1 && duplicateMatrixMirrors(stroke);
    for (uint32_t i = 0; i < count; ++i)
        buildDuplicateFrame(
            stroke, i, frames[i], i > 1 ? &frames[i - 1] : (i == 1 ? &frames[0] : nullptr), frames[0], mirrored);
}

} // namespace Qvx::PaintEngine
