#pragma once

// The per-triangle tests of the colliders, also for callers that check them triangle by triangle.

#include "engines/collision/src/MeshInterface.h"

#include <cstdint>

namespace Opcode {

// A plane n . p + d = 0; points with n . p + d <= 0 are inside.
struct Plane
{
    float n[3];
    float d;
};

// Where a ray meets a triangle: distance in units of the direction's length, u and v the weights of corners 1
// and 2. Both faces count; hits behind the origin do not. Triangles whose determinant is (nearly) zero, among
// them degenerate ones, are missed.
bool rayTriangle(
    const Point& origin, const Point& direction, const VertexPointers& triangle, float& distance, float& u, float& v);

// The same test over a triangle given by corner 0 and its two edges (corner 1 - corner 0, corner 2 - corner
// 0): the very numbers rayTriangle computes, from a copy kept next to the tree.
bool rayTriangleEdges(const Point& origin, const float direction[3], const float corner0[3], const float edge1[3],
    const float edge2[3], float& distance, float& u, float& v);

// True unless every corner lies outside one of the planes (the first `count`).
bool triangleInsidePlanes(const VertexPointers& triangle, const Plane* planes, std::uint32_t count);

// Whether the triangle's own box meets the closed box of centre c and half extents e.
bool triangleBoxOverlap(const VertexPointers& triangle, const Point& center, const Point& extents);

// The 2D point-in-triangle test on x and y: weights u (corner 1) and v (corner 2) within tolerances that
// admit points on the edges. Degenerate triangles never contain a point.
bool pointInTriangle2D(float px, float py, const VertexPointers& triangle, float& u, float& v);

// Whether a triangle (x and y) touches the closed rectangle: a corner inside it, else no separating axis among
// the rectangle's own axes and the triangle's three edge normals (tried in the order V0-V1, V1-V2, V2-V0).
bool triangleRectOverlap2D(const VertexPointers& triangle, const float center[2], const float extents[2]);

} // namespace Opcode
