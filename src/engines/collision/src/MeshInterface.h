#pragma once

#include <cstdint>

namespace Opcode {

// A point of a mesh, three floats.
struct Point
{
    float x, y, z;
};

// The three vertex indices of a triangle.
struct IndexedTriangle
{
    std::uint32_t v[3];
};

// The three corners of one triangle.
struct VertexPointers
{
    const Point* vertex[3];
};

// The triangles a model is built over: counts and pointers to arrays the caller keeps alive and unchanged for
// the life of every model built over it. Reading only; safe from several threads.
class MeshInterface
{
public:
    void setTriangleCount(std::uint32_t count) { triangleCount_ = count; }
    void setVertexCount(std::uint32_t count) { vertexCount_ = count; }
    // Both arrays of at least the counts' sizes.
    void setPointers(const IndexedTriangle* triangles, const Point* vertices)
    {
        triangles_ = triangles;
        vertices_ = vertices;
    }

    std::uint32_t triangleCount() const { return triangleCount_; }
    std::uint32_t vertexCount() const { return vertexCount_; }
    const IndexedTriangle* triangles() const { return triangles_; }
    const Point* vertices() const { return vertices_; }

    // Counts above zero, both pointers set, and every index of every triangle below the vertex count.
    bool isValid() const;

    VertexPointers triangle(std::uint32_t index) const
    {
        const IndexedTriangle& t = triangles_[index];
        return VertexPointers { { &vertices_[t.v[0]], &vertices_[t.v[1]], &vertices_[t.v[2]] } };
    }

private:
    std::uint32_t triangleCount_ = 0;
    std::uint32_t vertexCount_ = 0;
    const IndexedTriangle* triangles_ = nullptr;
    const Point* vertices_ = nullptr;
};

} // namespace Opcode
