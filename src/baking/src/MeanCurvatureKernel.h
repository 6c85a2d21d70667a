#pragma once

// A discrete mean curvature per vertex of a mesh with half-edges: the cotangent-weighted sum of the edge vectors
// around the vertex over twice its mixed area, projected on the vertex normal and negated, so a convex surface
// with outward normals reads positive (about 2 on a unit sphere). Blocks of vertices run on the global thread
// pool at once; each writes only its own slice of the output and reads the structure, positions and normals,
// which nobody may change meanwhile.

#include <cstdint>
#include <vector>

namespace Qvx::Baking {

class DirectedEdgeStructure;

class MeanCurvatureKernel
{
public:
    static constexpr std::uint32_t blockSize = 1000;

    // Positions four floats per vertex (x, y, z read), normals three; the output one float per vertex.
    MeanCurvatureKernel(float* output, const float* positions, std::uint32_t vertexCount, const float* normals,
        const DirectedEdgeStructure& edges);

    // The vertices from blockStart to the end of its block.
    void operator()(std::uint32_t blockStart) const;
    // 0, 1000, 2000, … covering every vertex.
    std::vector<std::uint32_t> blockStarts() const;
    // Every block on the global pool; returns when all are done.
    void run() const;

private:
    float* output_;
    const float* positions_;
    std::uint32_t vertexCount_;
    const float* normals_;
    const DirectedEdgeStructure& edges_;
};

// The value of one vertex; 0 for a vertex with no leaving half-edge, no interior edge or no area.
float vertexMeanCurvature(
    const float* positions, const float* normals, const DirectedEdgeStructure& edges, std::uint32_t vertex);

} // namespace Qvx::Baking
