#pragma once

#include "resources/src/MeshFace.h"

#include <QVector>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

struct aiMesh;

namespace Qvx {

// Several meshes of a loaded scene in one numbering of vertices and faces, copied into caller arrays. It
// reads Assimp's records, which stay valid while the caller holds the scene resource's read lock.
class MeshBuffers
{
public:
    enum Attribute : uint32_t
    {
        POSITION = 0x1,
        NORMAL = 0x2,
        TANGENT = 0x4,
        BITANGENT = 0x8,
        UV = 0x10, // channel 0
    };

    // `polygonStarts`: the mesh's polygon-start flags, one per face (ResourceScene::polygonStarts); empty
    // means every face is its own polygon.
    void addMesh(const aiMesh* mesh, const QVector<uint8_t>& polygonStarts = {});
    uint32_t faceCount() const { return faceCount_; }
    uint32_t vertexCount() const { return vertexCount_; }
    const std::vector<const aiMesh*>& meshes() const { return meshes_; }

    // The mesh holding global face `face` (the last one whose first face is not after it) and its index
    // there; a face past the end gives a face without mesh.
    MeshFace face(uint32_t face) const;

    // 3 × faceCount indices (faceCorners of each face), offset by the vertices of the earlier meshes.
    void fillIndices(uint32_t* out) const;
    // Position, uv, normal, tangent, bitangent (those asked for, in this order); a stride below 4 packs.
    void fillVertices(void* out, uint32_t attributes, uint32_t stride) const;
    bool hasTextureCoords(uint32_t channel) const;
    // The global faces [first, end) of the source polygon holding global face `face`.
    std::pair<uint32_t, uint32_t> polygonFaces(uint32_t face) const;

private:
    std::vector<const aiMesh*> meshes_;
    std::vector<QVector<uint8_t>> starts_;
    std::vector<uint32_t> faceOffsets_;
    uint32_t faceCount_ = 0;
    uint32_t vertexCount_ = 0;
};

// The wireframe of a mesh as a line list: every source-polygon edge once, the triangulation's inner
// diagonals left out. Runs on any thread.
void meshEdgeIndices(const aiMesh* mesh, const QVector<uint8_t>& polygonStarts, std::vector<uint32_t>& out);

} // namespace Qvx
