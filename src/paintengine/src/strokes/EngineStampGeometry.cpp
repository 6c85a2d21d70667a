/*
 * Turns screen and UV points into surface points, and surface points into the matrix of a stamp. A
 * screen point becomes a ray cast against the mesh, a UV point goes through the mesh's UV query,
 * and both end in surfacePointAt; carryOver starts from the UV lookup. A frame is started by
 * frameFromHit or frameFromSurface, may be turned by followTangent, and is completed by
 * finishFrame, which comes last because it scales the axes and moves the centre to a corner. The
 * caller sets drawnSize before that last step.
 */
#include "paintengine/src/strokes/EngineStampGeometry.h"

#include "paintdata/src/DataEnums.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"
#include "resources/src/MeshFace.h"

#include <Eigen/Geometry>
#include <algorithm>
#include <cmath>

namespace Qvx::PaintEngine {

namespace {

// v / |v|, unguarded: a zero vector gives non-finite components, which the producers skip.
Eigen::Vector3f normalise(const Eigen::Vector3f& v)
{
    const float length = std::sqrt(v.x() * v.x() + v.y() * v.y() + v.z() * v.z());
    return Eigen::Vector3f(v.x() / length, v.y() / length, v.z() / length);
}

Eigen::Vector3f toEigen(const Vec3& v)
{
    return Eigen::Vector3f(v[0], v[1], v[2]);
}

// The mesh's attributes at a face and weights.
StampSurfacePoint surfacePointAt(const EngineTextureSetContext& mesh, uint32_t face, const Eigen::Vector3f& weights)
{
    StampSurfacePoint point;
    point.face = face;
    point.weights = weights;
    const MeshFace meshFace = mesh.meshes().face(face);
    if (!meshFace.mesh)
        return point;
    const Vec3 w { weights.x(), weights.y(), weights.z() };
    point.position = toEigen(meshFace.interpolatedPosition(w));
    point.normal = normalise(toEigen(meshFace.normalAt(w)));
    point.tangent = normalise(toEigen(meshFace.tangentAt(w)));
    const Vec2 uv = meshFace.uvAt(w, 0);
    point.uv = Eigen::Vector2f(uv[0], uv[1]);
    return point;
}

float faceArea(const EngineTextureSetContext& mesh, uint32_t face)
{
    const MeshFace meshFace = mesh.meshes().face(face);
    if (!meshFace.mesh)
        return 0.0f;
    const Eigen::Vector3f a = toEigen(meshFace.vertexIndex(0).position());
    const Eigen::Vector3f b = toEigen(meshFace.vertexIndex(1).position());
    const Eigen::Vector3f c = toEigen(meshFace.vertexIndex(2).position());
    return 0.5f * (b - a).cross(c - a).norm();
}

Eigen::Vector3f mapDirection(const Eigen::Matrix4f& m, const Eigen::Vector3f& v)
{
    return m.topLeftCorner<3, 3>() * v;
}

} // namespace

bool isNegligible(const Eigen::Vector3f& v)
{
    return std::abs(v.x()) <= 1e-5f && std::abs(v.y()) <= 1e-5f && std::abs(v.z()) <= 1e-5f;
}

StrokeRay strokeViewRay(const EngineStrokeView& view, const Eigen::Vector2f& point, bool nearOnly)
{
    // This is the near-plane clip point (2x - 1, 2y - 1, -1, 1) times 0.5, a factor the divide by
    // w cancels. Point (0.75, 0.5) gives (0.25, 0, -0.5, 0.5), which stands for (0.5, 0, -1).
    const Eigen::Vector4f c
        = view.inverseViewProjection * Eigen::Vector4f(point.x() - 0.5f, point.y() - 0.5f, -0.5f, 0.5f);
    const Eigen::Vector3f P(c.x() / c.w(), c.y() / c.w(), c.z() / c.w());
    StrokeRay ray;
    ray.origin = nearOnly || !view.perspective ? P : view.eye;
    ray.direction = view.perspective ? normalise(P - view.eye) : view.viewDirection;
    return ray;
}

float sample(const SurfaceSamplerBilinear& sampler, const Eigen::Vector2f& uv)
{
    const float* texels = static_cast<const float*>(sampler.texels);
    const float e[4] = { sampler.scale[0] * uv.x() - sampler.offset[0], sampler.scale[1] * uv.y() - sampler.offset[1],
        sampler.scale[2] * uv.x() - sampler.offset[2], sampler.scale[3] * uv.y() - sampler.offset[3] };
    float f[4];
    for (int i = 0; i < 4; ++i)
        f[i] = std::floor(e[i]) + sampler.cornerOffset[i];
    const int32_t x0 = int32_t(f[0]);
    const int32_t y0 = int32_t(f[1]);
    const int32_t x1 = int32_t(f[2]);
    const int32_t y1 = int32_t(f[3]);
    auto T = [&](int32_t x, int32_t y) {
        // The masks wrap negative and large indices, which needs power-of-two sizes with size - 1
        // as the mask. ~y also flips the rows: with maskY 255, y = 0 reads row 255, the bottom
        // one, and y = -1 reads row 0.
        return texels[int64_t(x & sampler.maskX) + int64_t(~y & sampler.maskY) * sampler.rowStride];
    };
    const float t00 = T(x0, y0);
    const float t10 = T(x1, y0);
    const float t01 = T(x0, y1);
    const float t11 = T(x1, y1);
    const float fx = e[0] - f[0];
    const float fy = e[1] - f[1];
    const float fx1 = e[2] - f[2];
    const float fy1 = e[3] - f[3];
    // The weight of the left texel is -fx1, hence the subtraction. With corner offsets 0 and 1 and
    // e[0] = e[2] = 2.25, fx is 0.25 and fx1 is -0.75, so a = 0.25 * t10 + 0.75 * t00.
    const float a = t10 * fx - t00 * fx1;
    const float b = t11 * fx - t01 * fx1;
    return b * fy - a * fy1;
}

std::optional<StampSurfacePoint> pickSurface(
    EngineTextureSetContext& mesh, const EngineStrokeView& camera, const Eigen::Vector2f& screenPoint)
{
    const StrokeRay ray = strokeViewRay(camera, screenPoint, false);
    const std::optional<FaceHit> hit = mesh.castRay(ray.origin, ray.direction);
    if (!hit)
        return std::nullopt;
    return surfacePointAt(mesh, hit->faceIndex, Eigen::Vector3f(hit->w0, hit->w1, hit->w2));
}

std::optional<StampSurfacePoint> surfaceAtUV(EngineTextureSetContext& mesh, const Eigen::Vector2f& uv)
{
    const MeshUvPointQuery::Records records = mesh.trianglesAtUv(uv);
    if (records.empty())
        return std::nullopt;
    // Where several faces cover this UV, the first record wins. Its u and v weigh the second and
    // third corners: u = 0.2 and v = 0.3 give the weights (0.5, 0.2, 0.3).
    const MeshUvPointQuery::Record first = records[0];
    StampSurfacePoint point
        = surfacePointAt(mesh, first.faceIndex, Eigen::Vector3f(1.0f - first.u - first.v, first.u, first.v));
    point.uv = uv;
    return point;
}

std::optional<StampSurfacePoint> carryOver(
    EngineTextureSetContext& mesh, const Eigen::Vector2f& uv, const EngineStrokeDuplicate& copy, bool keepOnMiss)
{
    const std::optional<StampSurfacePoint> q = surfaceAtUV(mesh, uv);
    if (!q)
        return std::nullopt;
    const Eigen::Vector4f moved
        = copy.transform * Eigen::Vector4f(q->position.x(), q->position.y(), q->position.z(), 1.0f);
    StampSurfacePoint result = *q;
    result.position = Eigen::Vector3f(moved.x() / moved.w(), moved.y() / moved.w(), moved.z() / moved.w());
    result.normal = normalise(mapDirection(copy.normalTransform, q->normal));
    Eigen::Vector3f tangent = normalise(mapDirection(copy.normalTransform, q->tangent));
    // Lifts the start of the ray off the surface by the square root of the source face's area, a
    // length that follows the mesh's scale: an area of 0.04 gives 0.2.
    const Eigen::Vector3f origin = result.position + result.normal * std::sqrt(faceArea(mesh, q->face));
    const std::optional<FaceHit> hit = mesh.castRay(origin, -result.normal);
    if (hit) {
        const StampSurfacePoint at = surfacePointAt(mesh, hit->faceIndex, Eigen::Vector3f(hit->w0, hit->w1, hit->w2));
        result.face = at.face;
        result.weights = at.weights;
        result.uv = at.uv;
        result.position = at.position;
        result.normal = at.normal;
        // Makes the moved tangent perpendicular to the normal at the hit. At tn = 1 the difference
        // would be the zero vector and normalise would give non-finite values, so the tangent is
        // left alone.
        const float tn = tangent.dot(result.normal);
        if (tn != 1.0f)
            tangent = normalise(tangent - tn * result.normal);
    } else if (!keepOnMiss) {
        return std::nullopt;
    }
    if (keepOnMiss && copy.mirrored)
        tangent = -tangent;
    result.tangent = tangent;
    return result;
}

void orthonormalise(StampFrame& frame, bool mirrored)
{
    // axisV must already be perpendicular to align, as it is only rescaled here. U is taken from V
    // before the flip: with V = (0, 1, 0) and align = (0, 0, 1), U is (1, 0, 0) either way, and a
    // mirrored copy stores V as (0, -1, 0).
    const Eigen::Vector3f v = normalise(frame.axisV());
    frame.axisU() = normalise(v.cross(frame.align));
    frame.axisV() = mirrored ? Eigen::Vector3f(-v) : v;
}

void frameFromHit(StampFrame& frame, const Eigen::Vector3f& hit, const Eigen::Vector3f& surfaceNormal,
    const EngineStrokeDuplicate& copy, int alignment)
{
    const EngineStrokeView& cam = *copy.camera;
    Eigen::Vector3f n;
    if (alignment == PaintData::DataBrushAlignment_Tangent || alignment == PaintData::DataBrushAlignment_TangentWrap)
        n = surfaceNormal;
    else if (cam.perspective)
        n = normalise(cam.eye - hit);
    else
        n = -cam.viewDirection;
    frame.matrix = Eigen::Matrix4f::Identity();
    frame.axisN() = n;
    // For the camera plane in a perspective view, align and the normal differ: U and V are built
    // perpendicular to the view direction while axisN still points at the eye.
    frame.align = alignment == PaintData::DataBrushAlignment_CameraPlane ? Eigen::Vector3f(-cam.viewDirection) : n;
    Eigen::Vector3f v = frame.align.cross(copy.axisX);
    if (isNegligible(v)) {
        // align is nearly parallel to axisX, so V comes from axisY. With align (1, 0, 0) and axisY
        // (0, 1, 0), w is (0, 0, 1) and V is (0, -1, 0). For a mirrored copy the sign of w and the
        // flip in orthonormalise cancel in V, which leaves U reversed.
        Eigen::Vector3f w = frame.align.cross(copy.axisY);
        if (copy.mirrored)
            w = -w;
        v = frame.align.cross(w);
    }
    frame.axisV() = v;
    frame.centre() = hit;
    orthonormalise(frame, copy.mirrored);
}

void frameFromSurface(StampFrame& frame, const StampSurfacePoint& point, const EngineStrokeDuplicate& copy)
{
    frame.matrix = Eigen::Matrix4f::Identity();
    const Eigen::Vector3f v = normalise(point.normal.cross(point.tangent));
    const Eigen::Vector3f u = normalise(v.cross(point.normal));
    frame.axisV() = v;
    frame.axisU() = copy.mirrored ? Eigen::Vector3f(-u) : u;
    frame.axisN() = point.normal;
    frame.centre() = point.position;
    frame.align = point.normal;
}

void followTangent(StampFrame& frame, const Eigen::Vector3f& direction, const EngineStrokeDuplicate& copy)
{
    const Eigen::Vector3f p = direction - direction.dot(frame.align) * frame.align;
    // A direction along align has no part in the stamp's plane, so the frame keeps the axes it
    // has.
    if (isNegligible(p))
        return;
    // Negated because orthonormalise flips V again for a mirrored copy: V ends along the stroke in
    // both cases and only U changes side.
    frame.axisV() = copy.mirrored ? Eigen::Vector3f(-p) : p;
    orthonormalise(frame, copy.mirrored);
}

void finishFrame(StampFrame& frame, float angle)
{
    const float s = frame.drawnSize;
    Eigen::Vector3f u = frame.axisU() * s;
    Eigen::Vector3f v = frame.axisV() * s;
    frame.axisN() = frame.axisN() * s;
    if (angle != 0.0f) {
        const float c = std::cos(angle);
        const float sn = std::sin(angle);
        // Both lines need the unturned u and v, hence the temporaries. A quarter turn makes U the
        // old -V and V the old U.
        const Eigen::Vector3f u2 = c * u - sn * v;
        const Eigen::Vector3f v2 = sn * u + c * v;
        u = u2;
        v = v2;
    }
    frame.axisU() = u;
    frame.axisV() = v;
    // The unit square runs from 0 to 1, so the matrix's origin is its corner. With axes (2, 0, 0)
    // and (0, 2, 0), centre (5, 5, 0) becomes (4, 4, 0), and (0.5, 0.5) maps back to (5, 5, 0).
    frame.centre() = frame.centre() - 0.5f * u - 0.5f * v;
}

float relativeTurn(const Eigen::Vector3f& a, const Eigen::Vector3f& b, const Eigen::Vector3f& n)
{
    const Eigen::Vector3f ap = a - a.dot(n) * n;
    const Eigen::Vector3f bp = b - b.dot(n) * n;
    if (isNegligible(ap) || isNegligible(bp))
        return 0.0f;
    const Eigen::Vector3f an = normalise(ap);
    const Eigen::Vector3f bn = normalise(bp);
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
    const float angle = std::acos(std::clamp(an.dot(bn), -1.0f, 1.0f));
    return bn.cross(ap).dot(n) < 0.0f ? -angle : angle;
}

Eigen::Vector2f rayIntoStamp(
    const EngineStrokeView& camera, const Eigen::Vector2f& point, const Eigen::Matrix4f& lastTransform)
{
    const Eigen::Vector4f w
        = camera.inverseViewProjection * Eigen::Vector4f(point.x() - 0.5f, point.y() - 0.5f, -0.5f, 0.5f);
    const Eigen::Vector3f q(w.x() / w.w(), w.y() / w.w(), w.z() / w.w());
    const Eigen::Vector3f o = camera.perspective ? camera.eye : Eigen::Vector3f(q - camera.viewDirection);
    auto map = [&](const Eigen::Vector3f& p) {
        const Eigen::Vector4f m = lastTransform * Eigen::Vector4f(p.x(), p.y(), p.z(), 1.0f);
        return Eigen::Vector3f(m.x() / m.w(), m.y() / m.w(), m.z() / m.w());
    };
    const Eigen::Vector3f qs = map(q);
    const Eigen::Vector3f os = map(o);
    const Eigen::Vector3f dd = qs - os;
    // Solves z = 0 on the line through both mapped points: qs.z = 2 and os.z = 3 give dd.z = -1
    // and a factor of -2, so the result is qs + 2 * dd in x and y.
    return Eigen::Vector2f(qs.x() - (qs.z() / dd.z()) * dd.x(), qs.y() - (qs.z() / dd.z()) * dd.y());
}

} // namespace Qvx::PaintEngine
