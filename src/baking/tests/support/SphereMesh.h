#pragma once

// A closed unit sphere made in code: an octahedron whose faces are cut into n² triangles, welded, projected on
// the sphere and wound counter-clockwise seen from outside. It has 8n² faces and 4n² + 2 vertices.

#include <cstdint>
#include <memory>
#include <vector>

namespace Qvx::test {

struct IndexedMesh
{
    std::vector<float> positions; // x, y, z, 1 per vertex
    std::vector<std::uint32_t> faces;
    std::uint32_t vertexCount() const { return std::uint32_t(positions.size() / 4); }
    std::uint32_t faceCount() const { return std::uint32_t(faces.size() / 3); }
};

IndexedMesh subdividedSphere(int n);

// A UV sphere of `segments` x `rings` cells and the given radius: u around, v from pole to pole (seams and poles
// not welded), normals radial, three floats per position and normal.
struct UvSphere
{
    std::vector<float> positions, normals, uvs;
    std::vector<std::uint32_t> indices;
};
std::shared_ptr<UvSphere> uvSphere(int segments, int rings, float radius = 1.f);

} // namespace Qvx::test
