#pragma once

// Conversions between viewport pixels and the view coordinates the viewport tools work in. Pixels have their
// origin at the top-left corner of the viewport, y growing downward. Two kinds of view coordinates:
//   square: the largest square centred in the viewport spans the unit square, u to the right, v upward
//           (v = 1 at the square's top edge); positions outside the square give values outside 0 ... 1;
//   plane:  x and y of the point of the view's plane under the pixel (normalised depth 0).
// All arithmetic is single precision. A zero-sized viewport or a camera matrix that cannot be inverted gives
// (0, 0), never infinities or NaN. Any thread; nothing is shared.

#include "renderer/src/EntityRef.h"

#include <Eigen/Core>
#include <QPointF>
#include <QSize>

namespace qglviewer {
class Camera;
}

namespace Qvx {

using ViewPoint = Eigen::Vector2f;

ViewPoint squareCoordinatesFromPixel(const QSize& viewportSize, const QPointF& pixel);
// With the camera's screen width and height as the viewport size.
ViewPoint squareCoordinatesFromPixel(const qglviewer::Camera& camera, const QPointF& pixel);

// `modelViewProjection` acts on column vectors (projection × model-view).
ViewPoint planeCoordinatesFromPixel(
    const QSize& viewportSize, const Eigen::Matrix4f& modelViewProjection, const QPointF& pixel);
ViewPoint planeCoordinatesFromPixel(const qglviewer::Camera& camera, const QPointF& pixel);

ViewPoint viewCoordinatesFromPixel(const qglviewer::Camera& camera, bool plane, const QPointF& pixel);

// The other way, for a camera entity of the viewport world (an ecs::Camera with a Transform or Transform2D):
// `point` is (u, v) in square coordinates, or (x, y) on the view's plane when `plane` is set. The viewport
// size is the camera's viewport box, max − min. An entity without camera or placement gives (0, 0).
QPointF pixelFromViewCoordinates(const ecs::EntityRef& entity, bool plane, const float point[2]);

// Names used by the paint editor core and the cursor overlays.
inline ViewPoint viewPosition(const qglviewer::Camera& camera, bool plane, const QPointF& pixel)
{
    return viewCoordinatesFromPixel(camera, plane, pixel);
}
inline QPointF viewportToWidgetPoint(const ecs::EntityRef& entity, bool plane, const float point[2])
{
    return pixelFromViewCoordinates(entity, plane, point);
}

} // namespace Qvx
