#pragma once

// The half-edge adjacency of an indexed triangle mesh. Face f owns half-edges 3f, 3f + 1 and 3f + 2; half-edge
// 3f + k runs from corner k to corner (k + 1) mod 3. Building it first cleans the caller's mesh in place
// (MeshSanityChecker: faces and vertices removed, vertices duplicated, arrays replaced), then splits the
// vertices where several fans meet. Built on one thread; afterwards the tables are only read and may be read
// from any number of threads at once.

#include <cstdint>
#include <vector>

namespace Qvx::Baking {

class DirectedEdgeStructure
{
public:
    struct VertexRecord
    {
        std::int32_t vertex = -1;
        // One half-edge leaving the vertex (on a border the one whose prev has no twin), -1 when none leaves it.
        std::int32_t firstHalfEdge = -1;
    };
    struct HalfEdge
    {
        std::int32_t target = -1;
        // The half-edge running the other way along the same edge, -1 on a border.
        std::int32_t twin = -1;
    };

    DirectedEdgeStructure() = default;
    virtual ~DirectedEdgeStructure() = default;
    virtual void clear();

    // Arrays as MeshSanityChecker takes them (positions four floats per vertex, faces three indices, normals
    // three floats or null, all from Qvx::alignedAlloc); the variables are read and written back, and callers go
    // on with the written-back arrays and counts. `perFace` (one value per face, or null) follows the faces.
    void build(float*& positions, std::uint32_t& vertexCount, std::uint32_t*& faces, std::uint32_t& faceCount,
        float*& normals, std::int32_t* perFace = nullptr);

    const std::vector<VertexRecord>& vertices() const { return vertices_; }
    const std::vector<HalfEdge>& halfEdges() const { return halfEdges_; }

    std::int32_t target(std::int32_t h) const { return halfEdges_[std::size_t(h)].target; }
    std::int32_t twin(std::int32_t h) const { return halfEdges_[std::size_t(h)].twin; }
    static std::int32_t next(std::int32_t h)
    {
        const auto u = std::uint32_t(h);
        return std::int32_t(3 * (u / 3) + (u + 1) % 3);
    }
    static std::int32_t prev(std::int32_t h)
    {
        const auto u = std::uint32_t(h);
        return std::int32_t(3 * (u / 3) + (u + 2) % 3);
    }
    static std::int32_t halfEdgeOf(std::int32_t face, int corner) { return 3 * face + corner; }
    static std::int32_t advance(std::int32_t h, int k)
    {
        const auto u = std::uint32_t(h);
        return std::int32_t(3 * (u / 3) + (u % 3 + std::uint32_t(k)) % 3);
    }
    // The next half-edge leaving the same vertex, -1 across a border.
    std::int32_t nextAroundVertex(std::int32_t h) const
    {
        const std::int32_t t = twin(h);
        return t == -1 ? -1 : next(t);
    }
    std::int32_t prevTwin(std::int32_t h) const { return twin(prev(h)); }
    struct HalfEdgeWithTarget
    {
        std::int32_t halfEdge;
        std::int32_t target;
    };
    HalfEdgeWithTarget nextAroundVertexWithTarget(std::int32_t h) const
    {
        const std::int32_t n = nextAroundVertex(h);
        return { n, n == -1 ? -1 : target(n) };
    }
    std::int32_t targetOfNext(std::int32_t h) const { return target(next(h)); }
    std::int32_t firstHalfEdge(std::int32_t v) const { return vertices_[std::size_t(v)].firstHalfEdge; }
    const VertexRecord& vertexRecord(std::int32_t v) const { return vertices_[std::size_t(v)]; }

private:
    std::vector<VertexRecord> vertices_;
    std::vector<HalfEdge> halfEdges_;
};

} // namespace Qvx::Baking
