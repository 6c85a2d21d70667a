/*
 * Joins several Assimp meshes under one running numbering and copies their indices and vertices
 * into flat arrays. `addMesh` grows parallel vectors, one entry per mesh, and the order of its
 * calls fixes the global numbers. Lookups search the first-face offsets to get from a global face
 * to a mesh and a local face. Polygon flags, which mark where a source polygon begins among the
 * triangles, serve both the polygon lookup and the separate wireframe function.
 */
#include "resources/src/MeshBuffers.h"

#include <algorithm>
#include <assimp/mesh.h>
#include <cstring>

namespace Qvx {

namespace {
// A face without a flag counts as a start, so a short or empty array splits polygons rather than
// merging unrelated faces.
bool startsPolygon(const QVector<uint8_t>& starts, uint32_t face)
{
    return starts.isEmpty() || face >= uint32_t(starts.size()) || starts[int(face)] != 0;
}
} // namespace

void MeshBuffers::addMesh(const aiMesh* mesh, const QVector<uint8_t>& polygonStarts)
{
    // Stored before the count grows: meshes of 10 and 5 faces get offsets 0 and 10, and the count
    // ends at 15.
    faceOffsets_.push_back(faceCount_);
    meshes_.push_back(mesh);
    starts_.push_back(polygonStarts);
    faceCount_ += mesh->mNumFaces;
    vertexCount_ += mesh->mNumVertices;
}

void MeshBuffers::fillIndices(uint32_t* out) const
{
    uint32_t base = 0;
    for (const aiMesh* mesh : meshes_) {
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            uint32_t corners[3];
            faceCorners(mesh->mFaces[f], corners);
            // If the first mesh has 4 vertices, corner 2 of the second mesh's numbering is written
            // as 6.
            for (uint32_t corner : corners)
                *out++ = corner + base;
        }
        base += mesh->mNumVertices;
    }
}

void MeshBuffers::fillVertices(void* out, uint32_t attributes, uint32_t stride) const
{
    auto* bytes = static_cast<uint8_t*>(out);
    // Rounds the stride down to whole floats, so 18 becomes 16. The slot must hold all the
    // attributes asked for (position and uv take 20 bytes), or the next vertex overwrites the end
    // of this one.
    const uint32_t slot = stride < 4 ? 0 : stride / 4 * 4;
    for (const aiMesh* mesh : meshes_) {
        for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
            auto* floats = reinterpret_cast<float*>(bytes);
            auto put = [&floats](const aiVector3D& value, int count) {
                const float parts[3] = { value.x, value.y, value.z };
                std::memcpy(floats, parts, sizeof(float) * size_t(count));
                floats += count;
            };
            // The source arrays are read unchecked, so every mesh must have each attribute asked
            // for.
            if (attributes & POSITION)
                put(mesh->mVertices[v], 3);
            if (attributes & UV)
                put(mesh->mTextureCoords[0][v], 2);
            if (attributes & NORMAL)
                put(mesh->mNormals[v], 3);
            if (attributes & TANGENT)
                put(mesh->mTangents[v], 3);
            if (attributes & BITANGENT)
                put(mesh->mBitangents[v], 3);
            bytes = slot ? bytes + slot : reinterpret_cast<uint8_t*>(floats);
        }
    }
}

MeshFace MeshBuffers::face(uint32_t face) const
{
    if (face >= faceCount_)
        return MeshFace();
    // The offset before the first larger one belongs to the holding mesh. With offsets 0, 10, 10
    // (an empty second mesh), face 10 gives index 2, so meshes without faces are skipped.
    const size_t m
        = size_t(std::upper_bound(faceOffsets_.begin(), faceOffsets_.end(), face) - faceOffsets_.begin()) - 1;
    return MeshFace { meshes_[m], face - faceOffsets_[m] };
}

bool MeshBuffers::hasTextureCoords(uint32_t channel) const
{
    if (channel > 7)
        return false;
    // With no meshes added this is true.
    return std::all_of(
        meshes_.begin(), meshes_.end(), [channel](const aiMesh* m) { return m->HasTextureCoords(channel); });
}

std::pair<uint32_t, uint32_t> MeshBuffers::polygonFaces(uint32_t face) const
{
    if (meshes_.empty() || face >= faceCount_)
        return { face, face + 1 };
    const size_t m
        = size_t(std::upper_bound(faceOffsets_.begin(), faceOffsets_.end(), face) - faceOffsets_.begin()) - 1;
    const QVector<uint8_t>& starts = starts_[m];
    uint32_t local = face - faceOffsets_[m];
    uint32_t first = face, end = face + 1;
    // Walks back to the polygon's start, then forward to the next start, never leaving the mesh.
    // In a first mesh with flags 1, 0, 1, 0, 0, face 3 gives [2, 5).
    while (local > 0 && !startsPolygon(starts, local)) {
        --first;
        --local;
    }
    for (uint32_t next = face - faceOffsets_[m] + 1; next < meshes_[m]->mNumFaces && !startsPolygon(starts, next);
         ++next)
        ++end;
    return { first, end };
}

void meshEdgeIndices(const aiMesh* mesh, const QVector<uint8_t>& polygonStarts, std::vector<uint32_t>& out)
{
    out.clear();
    if (!mesh || mesh->mNumFaces == 0 || mesh->mNumVertices == 0)
        return;
    std::vector<std::pair<uint32_t, uint32_t>> kept;
    std::vector<std::pair<uint32_t, uint32_t>> polygon;
    // Sorting puts equal edges side by side, so the run length tells how often the polygon uses an
    // edge. A quad split into 0 1 2 and 0 2 3 has (0, 2) twice and keeps (0, 1), (0, 3), (1, 2)
    // and (2, 3).
    auto flush = [&]() {
        std::sort(polygon.begin(), polygon.end());
        for (size_t i = 0; i < polygon.size();) {
            size_t j = i;
            while (j < polygon.size() && polygon[j] == polygon[i])
                ++j;
            if (j - i == 1) // an edge met twice inside one polygon is a diagonal of its triangulation
                kept.push_back(polygon[i]);
            i = j;
        }
        polygon.clear();
    };
    for (uint32_t f = 0; f < mesh->mNumFaces; ++f) {
        if (f > 0 && startsPolygon(polygonStarts, f))
            flush();
        const aiFace& face = mesh->mFaces[f];
        if (face.mNumIndices < 3)
            continue;
        for (unsigned c = 0; c < 3; ++c) {
            const uint32_t a = face.mIndices[c], b = face.mIndices[(c + 1) % 3];
            // Neighbouring triangles may run along a shared edge in opposite directions; the
            // smaller index goes first so that both compare equal.
            polygon.emplace_back(std::min(a, b), std::max(a, b));
        }
    }
    // No later start flag closes the last polygon.
    flush();
    std::sort(kept.begin(), kept.end());
    // Neighbouring polygons each keep their common edge, so the duplicates are removed across the
    // whole mesh here.
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    out.reserve(kept.size() * 2);
    for (const auto& [a, b] : kept) {
        out.push_back(a);
        out.push_back(b);
    }
}

} // namespace Qvx
