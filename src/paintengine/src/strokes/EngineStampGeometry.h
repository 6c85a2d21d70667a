#pragma once

// The geometry of stamps on one stroke copy: the ray of a screen point, the UV scale map sample, the surface
// under a screen or UV point, the carry-over of a point onto a symmetry copy, the stamp frame (axes, normal and
// centre) with its finishing, the relative turn of a clone source and the spacing-correction intersection.
// Single precision throughout, in a fixed order of operations (the sources are built without contraction), so
// replayed strokes give the same stamps.
//
// Engine thread; everything here works on values and on the queries of the frame's texture-set context.

#include "paintengine/src/core/EngineImageSampler.h"
#include "paintengine/src/strokes/EngineStrokeDuplicate.h"
#include "paintengine/src/strokes/EngineStrokeView.h"

#include <Eigen/Core>
#include <cstdint>
#include <optional>

namespace Qvx::PaintEngine {

class EngineTextureSetContext;

struct StrokeRay
{
    Eigen::Vector3f origin = Eigen::Vector3f::Zero();
    Eigen::Vector3f direction = Eigen::Vector3f(0, 0, -1);
};

// A point on the mesh surface.
struct StampSurfacePoint
{
    uint32_t face = 0;
    // Weights of the face's corners (1 - u - v, u, v).
    Eigen::Vector3f weights = Eigen::Vector3f(1, 0, 0);
    Eigen::Vector3f position = Eigen::Vector3f::Zero();
    Eigen::Vector3f normal = Eigen::Vector3f(0, 0, 1);
    Eigen::Vector3f tangent = Eigen::Vector3f(1, 0, 0);
    Eigen::Vector2f uv = Eigen::Vector2f::Zero();
};

// The frame of one mesh stamp: columns axisU, axisV, axisN and centre of `matrix`, bottom row (0, 0, 0, 1).
struct alignas(16) StampFrame
{
    Eigen::Matrix4f matrix = Eigen::Matrix4f::Identity();
    Eigen::Vector3f align = Eigen::Vector3f::Zero();
    float drawnSize = 0.0f;

    auto axisU() { return matrix.col(0).head<3>(); }
    auto axisV() { return matrix.col(1).head<3>(); }
    auto axisN() { return matrix.col(2).head<3>(); }
    auto centre() { return matrix.col(3).head<3>(); }
    Eigen::Vector3f axisU() const { return matrix.col(0).head<3>(); }
    Eigen::Vector3f axisV() const { return matrix.col(1).head<3>(); }
    Eigen::Vector3f axisN() const { return matrix.col(2).head<3>(); }
    Eigen::Vector3f centre() const { return matrix.col(3).head<3>(); }
};

// True when every component is within 1e-5 of 0.
bool isNegligible(const Eigen::Vector3f& v);

// The world-space ray through a normalised screen point (x right, y up, in [0, 1] over the view): from the
// near-plane point (from the eye for a perspective view unless `nearOnly`), into the scene.
StrokeRay strokeViewRay(const EngineStrokeView& view, const Eigen::Vector2f& point, bool nearOnly);

// The bilinear, wrapping value at `uv` ((0, 0) bottom-left, period 1) of a one-channel float map whose rows are
// stored top row first.
float sample(const SurfaceSamplerBilinear& sampler, const Eigen::Vector2f& uv);

// The surface hit by the ray of a screen point, with its position (and, filled from the mesh, normal, tangent
// and UV); nothing on a miss.
std::optional<StampSurfacePoint> pickSurface(
    EngineTextureSetContext& mesh, const EngineStrokeView& camera, const Eigen::Vector2f& screenPoint);
// The surface point whose UV (set 0) is `uv`; nothing when no face's UV triangle holds it.
std::optional<StampSurfacePoint> surfaceAtUV(EngineTextureSetContext& mesh, const Eigen::Vector2f& uv);
// Where copy `copy` paints the point of copy 0 at `uv`: moved by the copy's transform and projected back onto
// the surface along the moved normal. On a miss of the projection, `keepOnMiss` gives the moved point with the
// old UV (the mesh producers), otherwise nothing (the UV producers). The tangent is flipped for a mirrored copy
// when `keepOnMiss` (mesh producers).
std::optional<StampSurfacePoint> carryOver(
    EngineTextureSetContext& mesh, const Eigen::Vector2f& uv, const EngineStrokeDuplicate& copy, bool keepOnMiss);

// The frame of a stamp of a 3-D stroke at a hit with the given surface normal, for the brush alignment (a
// DataBrushAlignment value).
void frameFromHit(StampFrame& frame, const Eigen::Vector3f& hit, const Eigen::Vector3f& surfaceNormal,
    const EngineStrokeDuplicate& copy, int alignment);
// The frame of a stamp of a 2-D stroke at a surface point with its normal and tangent.
void frameFromSurface(StampFrame& frame, const StampSurfacePoint& point, const EngineStrokeDuplicate& copy);
// Turns the frame of a 3-D stroke's stamp so that its second axis follows the stroke direction (world space).
void followTangent(StampFrame& frame, const Eigen::Vector3f& direction, const EngineStrokeDuplicate& copy);
// Orthonormalises the frame around `align`; the second axis is flipped for a mirrored copy.
void orthonormalise(StampFrame& frame, bool mirrored);
// Scales the axes by the drawn size, turns them by `angle` and centres the unit footprint on the stamp.
void finishFrame(StampFrame& frame, float angle);
// The signed angle from b to a about n, both projected into the plane of n; 0 when either projection is negligible.
float relativeTurn(const Eigen::Vector3f& a, const Eigen::Vector3f& b, const Eigen::Vector3f& n);
// Where the viewing ray of a screen point meets the plane z = 0 of the last stamp's space.
Eigen::Vector2f rayIntoStamp(
    const EngineStrokeView& camera, const Eigen::Vector2f& point, const Eigen::Matrix4f& lastTransform);

} // namespace Qvx::PaintEngine
