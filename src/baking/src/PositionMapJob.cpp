#include "baking/src/PositionMapJob.h"

#include "baking/src/BBoxVisitor.h"
#include "baking/src/Scene.h"

#include <algorithm>

namespace Qvx::Baking {

namespace {

float reciprocalOrZero(float extent)
{
    return extent > 0.f ? 1.f / extent : 0.f;
}

} // namespace

PositionMapJob::Normalization PositionMapJob::computeNormalization(
    const Scene& scene, int uvSet, int normalizationType, int normalizationScale)
{
    BBoxVisitor box(normalizationScale == 1 ? 1 : 2, uvSet);
    scene.accept(box);
    const std::array<float, 3>& min = box.min();
    const std::array<float, 3>& max = box.max();
    // No vertex at all: nothing to normalise against.
    const bool empty = min[0] > max[0];
    std::array<float, 3> extent {};
    for (int axis = 0; axis < 3; ++axis)
        extent[axis] = empty ? 0.f : max[axis] - min[axis];
    const std::array<float, 3> origin = empty ? std::array<float, 3> { 0.f, 0.f, 0.f } : min;

    Normalization result { { 1.f, 1.f, 1.f }, origin };
    if (normalizationType == 0) {
        for (int axis = 0; axis < 3; ++axis)
            result.coefficient[axis] = reciprocalOrZero(extent[axis]);
    } else if (normalizationType == 1) {
        const float side = std::max({ extent[0], extent[1], extent[2] });
        for (int axis = 0; axis < 3; ++axis) {
            result.coefficient[axis] = reciprocalOrZero(side);
            result.offset[axis] = origin[axis] + (extent[axis] - side) / 2.f;
        }
    } else if (normalizationType == 2) {
        result.offset = { 0.f, 0.f, 0.f };
    }
    return result;
}

} // namespace Qvx::Baking
