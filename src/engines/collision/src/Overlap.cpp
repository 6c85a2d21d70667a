/*
 * Stateless tests of one triangle against a ray, a set of planes, a box, a 2D point and a 2D
 * rectangle. The ray test for corner pointers derives corner 0 and two edges, then hands them to
 * the edge form, so both callers get identical numbers. The plane and box tests are coarse and may
 * keep a triangle that misses the volume, while the rectangle test also tries the edge normals.
 * Weights and distance are written as they are computed, so they mean something only when the
 * result is true.
 */
#include "engines/collision/src/Overlap.h"

#include <algorithm>
#include <cmath>

namespace Opcode {

namespace {

inline void sub(const Point& a, const Point& b, float out[3])
{
    out[0] = a.x - b.x;
    out[1] = a.y - b.y;
    out[2] = a.z - b.z;
}
inline void cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
inline float dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

bool rayTriangleEdges(const Point& origin, const float direction[3], const float corner0[3], const float edge1[3],
    const float edge2[3], float& distance, float& u, float& v)
{
    float tvec[3], pvec[3], qvec[3];
    // Solves origin + distance * direction = corner0 + u * edge1 + v * edge2 by Cramer's rule.
    // With corner0 at zero, edge1 (1,0,0), edge2 (0,1,0), origin (0.25,0.5,1) and direction
    // (0,0,-1), pvec is (1,0,0), det 1, u 0.25, qvec (0,1,-0.5), v 0.5 and distance 1.
    cross(direction, edge2, pvec);
    const float det = dot(edge1, pvec);
    // The negated comparison also rejects a NaN determinant. The limit is absolute and det grows
    // with the edges and the direction: legs of 1e-7 hit head on by a unit direction give 1e-14, a
    // miss.
    if (!(std::abs(det) > 1e-12f))
        return false;
    const float inverse = 1.f / det;
    tvec[0] = origin.x - corner0[0];
    tvec[1] = origin.y - corner0[1];
    tvec[2] = origin.z - corner0[2];
    u = dot(tvec, pvec) * inverse;
    if (!(u >= 0.f && u <= 1.f))
        return false;
    cross(tvec, edge1, qvec);
    v = dot(direction, qvec) * inverse;
    if (!(v >= 0.f && u + v <= 1.f))
        return false;
    distance = dot(edge2, qvec) * inverse;
    return distance >= 0.f;
}

bool rayTriangle(
    const Point& origin, const Point& direction, const VertexPointers& triangle, float& distance, float& u, float& v)
{
    float edge1[3], edge2[3];
    const float dir[3] = { direction.x, direction.y, direction.z };
    const float corner0[3] = { triangle.vertex[0]->x, triangle.vertex[0]->y, triangle.vertex[0]->z };
    sub(*triangle.vertex[1], *triangle.vertex[0], edge1);
    sub(*triangle.vertex[2], *triangle.vertex[0], edge2);
    return rayTriangleEdges(origin, dir, corner0, edge1, edge2, distance, u, v);
}

// Corners that fail different planes do not reject the triangle, so one passing just outside an
// edge of the volume is kept. With no planes the answer is true.
bool triangleInsidePlanes(const VertexPointers& triangle, const Plane* planes, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        const Plane& p = planes[i];
        bool allOutside = true;
        for (const Point* corner : triangle.vertex) {
            if (p.n[0] * corner->x + p.n[1] * corner->y + p.n[2] * corner->z + p.d <= 0.f) {
                allOutside = false;
                break;
            }
        }
        if (allOutside)
            return false;
    }
    return true;
}

// Only the three box axes are tried. For centre 0 and extents 1, the triangle (3,0,0), (0,3,0),
// (3,3,0) passes although it misses the box corner at (1,1).
bool triangleBoxOverlap(const VertexPointers& triangle, const Point& center, const Point& extents)
{
    const float c[3] = { center.x, center.y, center.z };
    const float e[3] = { extents.x, extents.y, extents.z };
    for (int axis = 0; axis < 3; ++axis) {
        // Indexing from x relies on x, y and z lying next to each other in Point.
        const float a = (&triangle.vertex[0]->x)[axis];
        const float b = (&triangle.vertex[1]->x)[axis];
        const float d = (&triangle.vertex[2]->x)[axis];
        if (std::min({ a, b, d }) > c[axis] + e[axis] || std::max({ a, b, d }) < c[axis] - e[axis])
            return false;
    }
    return true;
}

bool pointInTriangle2D(float px, float py, const VertexPointers& triangle, float& u, float& v)
{
    const Point& v0 = *triangle.vertex[0];
    const Point& v1 = *triangle.vertex[1];
    const Point& v2 = *triangle.vertex[2];
    const float ax = v2.x - v0.x, ay = v2.y - v0.y;
    const float bx = v1.x - v0.x, by = v1.y - v0.y;
    const float dx = px - v0.x, dy = py - v0.y;
    // Solves d = u * b + v * a from dot products, so the winding does not matter. For corners
    // (0,0), (4,0), (0,2) and point (1,1): aa 4, bb 16, ab 0, den 64, ad 2, bd 4, giving u 0.25
    // and v 0.5.
    const float aa = ax * ax + ay * ay;
    const float bb = bx * bx + by * by;
    const float ab = ax * bx + ay * by;
    const float den = aa * bb - ab * ab;
    if (den == 0.f)
        return false;
    const float inverse = 1.f / den;
    const float ad = ax * dx + ay * dy;
    const float bd = bx * dx + by * dy;
    u = (aa * bd - ab * ad) * inverse;
    if (!(u >= -1e-7f))
        return false;
    v = (bb * ad - ab * bd) * inverse;
    // An upper limit on u alone is not needed, since v and the sum already bound it.
    return v >= -1e-7f && u + v <= 1.0000001f;
}

bool triangleRectOverlap2D(const VertexPointers& triangle, const float center[2], const float extents[2])
{
    for (const Point* corner : triangle.vertex) {
        if (center[0] - extents[0] <= corner->x && corner->x <= center[0] + extents[0]
            && center[1] - extents[1] <= corner->y && corner->y <= center[1] + extents[1])
            return true;
    }
    // The rectangle's own axes: without them a triangle just beyond a corner would count as touching.
    const float minX = std::min({ triangle.vertex[0]->x, triangle.vertex[1]->x, triangle.vertex[2]->x });
    const float maxX = std::max({ triangle.vertex[0]->x, triangle.vertex[1]->x, triangle.vertex[2]->x });
    const float minY = std::min({ triangle.vertex[0]->y, triangle.vertex[1]->y, triangle.vertex[2]->y });
    const float maxY = std::max({ triangle.vertex[0]->y, triangle.vertex[1]->y, triangle.vertex[2]->y });
    if (maxX < center[0] - extents[0] || minX > center[0] + extents[0] || maxY < center[1] - extents[1]
        || minY > center[1] + extents[1])
        return false;
    for (int edge = 0; edge < 3; ++edge) {
        const Point& a = *triangle.vertex[edge];
        const Point& b = *triangle.vertex[(edge + 1) % 3];
        const Point& third = *triangle.vertex[(edge + 2) % 3];
        const float nx = -(b.y - a.y);
        const float ny = b.x - a.x;
        // Half the rectangle's width along the edge normal. The normal is not normalized, as
        // radius and projections scale alike.
        const float radius = extents[0] * std::abs(nx) + extents[1] * std::abs(ny);
        // a and b project alike on their own edge normal; the third corner gives the other end.
        const float p0 = nx * (b.x - center[0]) + ny * (b.y - center[1]);
        const float p1 = nx * (third.x - center[0]) + ny * (third.y - center[1]);
        // For centre 0, extents 1 and the edge (3,0) to (0,3) with third corner (3,3), the radius
        // is 6 and the projections are -9 and -18, so the edge separates them. A zero-length edge
        // gives zeros throughout and never separates.
        if (std::min(p0, p1) > radius || std::max(p0, p1) < -radius)
            return false;
    }
    return true;
}

} // namespace Opcode
