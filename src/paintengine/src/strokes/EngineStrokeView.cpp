/*
 * Computes the inverses a stroke copy's camera needs once, in the constructor, and measures screen
 * scale from the stored view and projection.
 */
#include "paintengine/src/strokes/EngineStrokeView.h"

#include "paintengine/src/strokes/EngineProjectedUnitScale.h"

#include <Eigen/LU>

namespace Qvx::PaintEngine {

EngineStrokeView::EngineStrokeView(const Eigen::Matrix4f& viewMatrix, const Eigen::Matrix4f& projectionMatrix)
    : view(viewMatrix)
    , inverseView(viewMatrix.inverse())
    , projection(projectionMatrix)
    , inverseViewProjection((projectionMatrix * viewMatrix).inverse())
    , perspective(projectionMatrix(3, 3) == 0.0f)
{
    // The camera looks along its own negative z axis, and column 2 of the inverse view is that
    // axis in world space.
    viewDirection = -inverseView.col(2).head<3>().normalized();
    // Column 3 is the view-space origin taken to world space; dividing by its w keeps this right
    // for a matrix whose last element is not 1.
    eye = inverseView.col(3).head<3>() / inverseView(3, 3);
}

float viewportScale(const EngineStrokeView& camera, const Eigen::Vector3f& position)
{
    return projectedUnitScale(camera.view, position, camera.projection);
}

} // namespace Qvx::PaintEngine
