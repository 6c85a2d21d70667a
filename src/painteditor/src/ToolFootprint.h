#pragma once

// Where the brush footprint lies under the pointer and how large it is: the matrix that maps the footprint's
// local square -1..1 (and its unit circle) onto the surface, at the size the brush paints and in the brush's
// alignment frame. Free functions of the main thread; the only state is the caller's UV scale cache (start it
// at 1).

#include "renderer/src/EntityRef.h"

#include <Eigen/Core>
#include <QPoint>
#include <optional>

namespace Qvx {

struct MeshHit;
namespace PaintData {
class DataBrush;
}

// The world size of one viewport pixel at `position`: near-plane height / viewport height for an orthographic
// camera, tan(fov / 2) * |view depth| * 2 / viewport height for a perspective one.
float pixelWorldSize(const ecs::EntityRef& camera, const Eigen::Vector3f& position);

// The brush diameter in world units (in the 2D view, in the units of the 2D view's world), from its size and
// size space (0 a fraction of the viewport, 1 world units, 2 UV units).
float brushWorldSize(const PaintData::DataBrush& brush, const Eigen::Vector3f& position, const ecs::EntityRef& camera,
    bool is2D, const MeshHit& hit, float& scaleCache);

// Projection * view * model of the footprint: on the hit when it is valid (in the tangent plane for
// alignments 1 and 3, along the hit's tangent and bitangent for 2, facing the camera otherwise), else facing
// the camera on the plane through the world origin. Its radius is half the brush size, and at least one
// pixel; `rotation` turns it about its normal. The 2D view never tilts it. None when the pointer's ray misses
// that plane (the origin behind the camera, or a ray along the plane): the caller keeps its last matrix.
std::optional<Eigen::Matrix4f> toolFootprintMatrix(const ecs::EntityRef& camera, const MeshHit& hit,
    const QPoint& cursor, const PaintData::DataBrush& brush, bool is2D, float rotation, float& scaleCache);

} // namespace Qvx
