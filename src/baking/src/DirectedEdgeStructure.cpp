/*
 * Turns an indexed triangle list into half-edge tables and separates the vertices where several
 * fans touch. build() lets the sanity checker clean the caller's arrays and fill the edge map,
 * then emits three half-edges per face and pairs opposite ones. Next it walks the fan around each
 * vertex and compares the result with the counted edge ends, and a mismatch marks the vertex for
 * splitting. The steps depend on this order, because the walks need finished twins and the splits
 * need the list of marked vertices.
 */
#include "baking/src/DirectedEdgeStructure.h"

#include "baking/src/DirectedEdgeMap.h"
#include "baking/src/MeshSanityChecker.h"

namespace Qvx::Baking {

void DirectedEdgeStructure::clear()
{
    vertices_.clear();
    halfEdges_.clear();
}

void DirectedEdgeStructure::build(float*& positions, std::uint32_t& vertexCount, std::uint32_t*& faces,
    std::uint32_t& faceCount, float*& normals, std::int32_t* perFace)
{
    clear();
    DirectedEdgeMap map(16);
    map.max_load_factor(1.0f);
    // The checker gets the caller's own variables, so after run() the counts and pointers used
    // below are those of the cleaned mesh.
    MeshSanityChecker checker(map, positions, vertexCount, faces, faceCount, normals, nullptr, nullptr, perFace);
    checker.run();
    std::vector<std::uint32_t>& edgeEnds = checker.edgeEndCount();
    edgeEnds.resize(vertexCount, 0);

    vertices_.reserve(vertexCount);
    for (std::uint32_t i = 0; i < vertexCount; ++i)
        vertices_.push_back({ std::int32_t(i), -1 });
    halfEdges_.reserve(map.size());
    // Every pass of the inner loop pushes exactly one half-edge, also on the early continue. That
    // keeps index equal to 3f + i, which next(), prev() and the split step rely on.
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        const std::uint32_t* corners = faces + 3 * std::size_t(f);
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t e = corners[i];
            const std::uint32_t g = corners[(i + 1) % 3];
            const auto index = std::int32_t(halfEdges_.size());
            if (vertices_[e].firstHalfEdge == -1)
                vertices_[e].firstHalfEdge = index;
            auto own = map.find({ e, g });
            if (own == map.end()) {
                // An edge the cleaning left out: it joins the map as a border edge, counted like the others.
                own = map.emplace(EdgeKey { e, g }, EdgeEntry { f, -1 }).first;
                ++edgeEnds[e];
                ++edgeEnds[g];
            } else if (own->second.face != f) {
                // Held by another face: this one stays a border half-edge, still counted at both ends.
                ++edgeEnds[e];
                ++edgeEnds[g];
                // Its index is not stored in the map, so no later reverse edge can pair with it.
                halfEdges_.push_back({ std::int32_t(g), -1 });
                continue;
            }
            // The second of two opposite half-edges links both. With faces (0,1,2) and (2,1,3),
            // half-edge 3 runs 2 to 1, finds half-edge 1 under (1,2), and each becomes the other's
            // twin. An edge that already has a twin is left alone.
            std::int32_t twin = -1;
            const auto reverse = map.find({ g, e });
            if (reverse != map.end() && reverse->second.halfEdge != -1
                && halfEdges_[std::size_t(reverse->second.halfEdge)].twin == -1) {
                twin = reverse->second.halfEdge;
                halfEdges_[std::size_t(twin)].twin = index;
            }
            own->second.halfEdge = index;
            halfEdges_.push_back({ std::int32_t(g), twin });
        }
    }

    std::vector<std::uint32_t>& nonManifold = checker.nonManifoldVertices();
    for (std::size_t i = 0; i < vertices_.size(); ++i) {
        std::int32_t a = vertices_[i].firstHalfEdge;
        if (a == -1)
            continue;
        bool border = false;
        // Rewind to the start of a border fan; a bounded walk keeps a malformed fan from looping.
        std::int32_t b = a;
        for (std::size_t steps = 0; steps <= halfEdges_.size(); ++steps) {
            // prev(b) enters the vertex, so its twin leaves it again, one face back in the fan.
            const std::int32_t c = twin(prev(b));
            if (c == -1) {
                border = true;
                vertices_[i].firstHalfEdge = b;
                a = b;
                break;
            }
            if (c == a)
                break;
            b = c;
        }
        // Counts the edges of the fan; a border fan starts at 2 because its closing edge has no
        // leaving half-edge.
        std::uint32_t n = border ? 2 : 1;
        std::int32_t d = nextAroundVertex(a);
        for (std::size_t steps = 0; d != -1 && d != a && steps <= halfEdges_.size(); ++steps) {
            const std::int32_t t = twin(d);
            ++n;
            if (t == -1)
                break;
            d = next(t);
        }
        // Each face at the vertex adds two edge ends. A border fan of two faces has n = 3 and 2 *
        // 3 - 2 = 4 ends. Two separate triangles meeting at one vertex also count 4, but the walk
        // sees only one of them and gets 2, so the vertex is marked.
        const std::uint32_t ends = border ? 2 * n - 2 : 2 * n;
        if (ends != edgeEnds[i])
            nonManifold.push_back(std::uint32_t(i));
    }

    std::vector<VertexSplit> splits;
    const std::uint32_t newCount = checker.splitNonManifoldVertices(splits);
    for (std::uint32_t i = std::uint32_t(vertices_.size()); i < newCount; ++i)
        vertices_.push_back({ std::int32_t(i), -1 });
    for (const VertexSplit& split : splits) {
        const auto found = map.find(split.edge);
        if (found == map.end())
            continue;
        const std::uint32_t f = found->second.face;
        // Only targets are stored, so just the half-edge entering the split vertex changes; face 4
        // owns 12, 13 and 14.
        for (std::uint32_t h = 3 * f; h < 3 * f + 3; ++h)
            if (halfEdges_[h].target == std::int32_t(split.oldVertex))
                halfEdges_[h].target = std::int32_t(split.newVertex);
    }
}

} // namespace Qvx::Baking
