#pragma once

// Cleans an indexed triangle mesh in place so that a half-edge structure can be built on it: lamina, duplicate
// and degenerate faces and isolated vertices go, faces along conflicting directed edges are detached onto
// copies of their vertices, and, once the half-edges exist, vertices where several fans meet are split. Every
// correction is logged as a warning from "Mesh sanity check". Single-threaded: it runs on the thread that
// builds the half-edges, which must not share the arrays with anyone meanwhile.
//
// The checker works on the caller's variables. Position arrays hold four floats per vertex, face arrays three
// vertex indices per face, normal arrays three floats per vertex; the optional extra arrays hold three and two
// 32-bit values per vertex, and the optional per-face array one 32-bit value per face (such as the mesh a face
// came from), which moves with its face when faces are compacted. Every array is allocated with Qvx::alignedAlloc
// (16-byte alignment) because the checker may replace it with a larger one (freeing the old with Qvx::alignedFree); the
// caller frees the final arrays the same way.

#include "baking/src/DirectedEdgeMap.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Qvx::Baking {

class MeshSanityChecker
{
public:
    MeshSanityChecker(DirectedEdgeMap& edges, float*& positions, std::uint32_t& vertexCount, std::uint32_t*& faces,
        std::uint32_t& faceCount, float*& normals, std::uint32_t** extra3 = nullptr, float** extra2 = nullptr,
        std::int32_t* perFace = nullptr);
    ~MeshSanityChecker();
    MeshSanityChecker(const MeshSanityChecker&) = delete;
    MeshSanityChecker& operator=(const MeshSanityChecker&) = delete;

    // The full cleaning. Afterwards every directed edge of every face is a key of the map naming that face,
    // with halfEdge -1, and edgeEndCount() matches the map.
    void run();

    // For each vertex, how many directed edges of the map start or end there.
    std::vector<std::uint32_t>& edgeEndCount();
    std::vector<std::uint32_t>& nonManifoldVertices();

    // Gives every extra fan of the listed vertices a new vertex (the face array is left alone), appends one
    // record per moved edge to `splits` and answers the new vertex count; nothing happens without listed
    // vertices.
    std::uint32_t splitNonManifoldVertices(std::vector<VertexSplit>& splits);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx::Baking
