#pragma once

// What mesh stamps need of one mesh: a ring of triangle indices that each stamp streams its triangles into
// (sized from the triangle count so that a stroke rarely waits on the GPU), the UV box of every triangle in
// 13-bit fixed point (for integer block marking), the texel scale of the mesh and the triangle adjacency.
//
// Engine GL thread only (the stream is a GL buffer).

#include "oglutils/src/OglStreamBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Qvx::PaintEngine {

class EngineMeshBuffers;

// A triangle's UV box in 1/8192 of the UV square: x0, y0, then the maxima negated. Minima floor(8192 min),
// maxima trunc(8192 max + 0.99999905), each clamped to [0, 8192] first. In single precision a maximum on a
// block boundary (8192 max a multiple of the block) rounds up to the next unit and so also marks the block
// beyond it; callers rely on the rounding as it stands.
struct EngineTriangleUvBox
{
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t negX1 = 0;
    int32_t negY1 = 0;
};
EngineTriangleUvBox triangleUvBox(const float* uv0, const float* uv1, const float* uv2);

// Triangles the element stream holds for a mesh of n triangles: max(5461, max(2n, min(8n, 2796202))), rounded
// up to 16.
uint64_t elementStreamTriangles(uint64_t triangleCount);
// The element stream's bytes (12 a triangle).
inline uint64_t elementStreamBytes(uint64_t triangleCount)
{
    return 12 * elementStreamTriangles(triangleCount);
}
// What the mesh budget counts for the stamp geometry before it exists: 144 bytes a stream triangle.
inline uint64_t elementStreamCapacity(uint64_t triangleCount)
{
    return 144 * elementStreamTriangles(triangleCount);
}

// UV length over world length: per triangle along its most stretched edge, the largest of those, and the
// largest world length per UV length over all edges (1 / sqrt of the smallest ratio). Edges without length in
// either space are left out: they carry no ratio.
struct EngineMeshTexelScale
{
    std::vector<float> perTriangle;
    float maxScale = 0.f;
    float maxWorldPerUv = 0.f;
};
EngineMeshTexelScale meshTexelScale(const EngineMeshBuffers& mesh);

// The neighbour across each edge (a b, b c, c a) of every triangle: the first triangle around the second
// vertex with the same edge in the opposite winding, vertices merged by position; -1 when there is none.
// Four entries a triangle, the fourth -1.
std::vector<int32_t> triangleAdjacency(const EngineMeshBuffers& mesh);

class EngineMeshStampGeometry
{
public:
    explicit EngineMeshStampGeometry(const EngineMeshBuffers& mesh);
    // UV boxes, the triangle vector, then the element stream.
    ~EngineMeshStampGeometry();
    EngineMeshStampGeometry(const EngineMeshStampGeometry&) = delete;
    EngineMeshStampGeometry& operator=(const EngineMeshStampGeometry&) = delete;

    const EngineMeshBuffers& mesh() const { return *mesh_; }
    OglUtils::OglStreamBuffer& elementStream() { return *stream_; }
    uint64_t elementStreamByteSize() const { return stream_->capacity(); }
    const std::vector<EngineTriangleUvBox>& uvBoxes() const { return uvBoxes_; }
    // Scratch for the triangle lists of one stamp.
    std::vector<uint32_t>& triangles() { return triangles_; }
    // Computed on first request and kept.
    const EngineMeshTexelScale& texelScale();

private:
    const EngineMeshBuffers* mesh_;
    std::unique_ptr<OglUtils::OglStreamBuffer> stream_;
    std::vector<uint32_t> triangles_;
    std::vector<EngineTriangleUvBox> uvBoxes_;
    std::unique_ptr<EngineMeshTexelScale> texelScale_;
};

} // namespace Qvx::PaintEngine
