/*
 * Turns a texture set's scene meshes into one interleaved vertex array and one triangle index
 * array, measures them and, unless told otherwise, uploads them to GL. fromMeshes() gathers the
 * attributes, folds the UVs and passes both arrays to the constructor, which repairs the indices
 * before it measures or uploads. Arrays given straight to the constructor are therefore repaired
 * but not folded. The raster record is filled only after an upload.
 */
#include "paintengine/src/mirrors/EngineMeshBuffers.h"

#include "resources/src/MeshBuffers.h"

#include <algorithm>
#include <assimp/mesh.h>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace Qvx::PaintEngine {

namespace {

using OglUtils::VertexAttributeDesc;

// The third column is the byte offset in EngineMeshVertex: 12 bytes of position put the UV at 12,
// its 8 bytes put the normal at 20, then 32 and 44, ending at the 56-byte stride. It must change
// together with the struct and the raster offsets set in the constructor.
const VertexAttributeDesc kLayout[] = {
    { OglUtils::Position, 3, 0, 0 },
    { OglUtils::Uv0, 2, 12, 0 },
    { OglUtils::Normal, 3, 20, 0 },
    { OglUtils::Tangent, 3, 32, 0 },
    { OglUtils::Bitangent, 3, 44, 0 },
    { 0, 0, 0, 0 },
};

// `count` must not exceed 3; 2 takes x and y and drops the third texture coordinate.
void put(float* out, const aiVector3D& v, int count)
{
    const float parts[3] = { v.x, v.y, v.z };
    std::memcpy(out, parts, sizeof(float) * size_t(count));
}

// Each texture set paints one unit square of UV, and the viewer repeats it over UVs beyond: a triangle whose
// centre lies in another square (wrapped UVs, the tile of a mesh split per UDIM) moves into the unit one by
// that square's whole steps, so that strokes, fills and mesh maps land where the texture is seen. A vertex of
// triangles of different squares gets one copy per further square.
void foldTrianglesIntoUnitSquare(std::vector<EngineMeshVertex>& vertices, std::vector<uint32_t>& indices)
{
    const size_t count = indices.size() / 3 * 3;
    // Fixed before any copy is appended: copies get indices from here up, are already shifted, and
    // have no entry in `owner` or `owned`.
    const uint32_t original = uint32_t(vertices.size());
    std::vector<std::pair<float, float>> owner(original, { 0.f, 0.f });
    std::vector<uint8_t> owned(original, 0);
    std::map<std::tuple<uint32_t, float, float>, uint32_t> copies;
    for (size_t t = 0; t < count; t += 3) {
        if (indices[t] >= original || indices[t + 1] >= original || indices[t + 2] >= original)
            continue;
        // Corners at u 0.9, 1.0 and 1.4 average 1.1, so the step is 1 and they move to -0.1, 0.0
        // and 0.4. The triangle moves whole and is not cut, so a corner may still lie outside the
        // unit square.
        float centre[2] = { 0.f, 0.f };
        for (size_t k = 0; k < 3; ++k)
            for (int a = 0; a < 2; ++a)
                centre[a] += vertices[indices[t + k]].uv[a] / 3.f;
        const std::pair<float, float> step(std::floor(centre[0]), std::floor(centre[1]));
        // NaN or infinite UVs belong to no square, and a NaN step would also break the ordering of
        // the map's keys.
        if (!std::isfinite(step.first) || !std::isfinite(step.second))
            continue;
        for (size_t k = 0; k < 3; ++k) {
            uint32_t& index = indices[t + k];
            // The first triangle to use a vertex claims it. Its shift waits for the last loop,
            // because later triangles still need the unshifted UV for their own centre and copies.
            if (!owned[index]) {
                owned[index] = 1;
                owner[index] = step;
                continue;
            }
            if (owner[index] == step)
                continue;
            // With the step in the key, triangles of one square share a copy: a vertex claimed by
            // square 0 and used by two triangles of square 1 gets one copy, not two.
            const auto key = std::make_tuple(index, step.first, step.second);
            const auto found = copies.find(key);
            if (found != copies.end()) {
                index = found->second;
                continue;
            }
            EngineMeshVertex copy = vertices[index];
            copy.uv[0] -= step.first;
            copy.uv[1] -= step.second;
            vertices.push_back(copy);
            index = uint32_t(vertices.size() - 1);
            copies.emplace(key, index);
        }
    }
    // Copies were shifted when made, so only the original vertices move here; unclaimed ones have
    // a step of 0 and stay put.
    for (uint32_t v = 0; v < original; ++v) {
        vertices[v].uv[0] -= owner[v].first;
        vertices[v].uv[1] -= owner[v].second;
    }
}

} // namespace

EngineMeshBuffers::EngineMeshBuffers(
    std::vector<EngineMeshVertex> vertices, std::vector<uint32_t> indices, Upload upload)
    : vertices_(std::move(vertices))
    , indices_(std::move(indices))
{
    // Drops an incomplete last triangle: 10 indices become 9.
    indices_.resize(indices_.size() / 3 * 3);
    const uint32_t n = vertexCount();
    for (uint32_t& i : indices_)
        if (i >= n)
            i = 0;

    // Starting from the first vertex instead of zero keeps the origin out of the box of a mesh
    // that lies away from it.
    if (!vertices_.empty()) {
        for (int a = 0; a < 3; ++a) {
            box_[a] = vertices_[0].position[a];
            box_[a + 3] = vertices_[0].position[a];
        }
        for (const EngineMeshVertex& v : vertices_)
            for (int a = 0; a < 3; ++a) {
                box_[a] = std::min(box_[a], v.position[a]);
                box_[a + 3] = std::max(box_[a + 3], v.position[a]);
            }
    }
    const float ex = box_[3] - box_[0];
    const float ey = box_[4] - box_[1];
    const float ez = box_[5] - box_[2];
    // The floor of a quarter keeps flat meshes from measuring zero: extents 4, 2 and 0 give q = 1
    // and a volume of 4 x 2 x 1 = 8.
    const float q = 0.25f * std::max({ ex, ey, ez });
    volume_ = std::max(ex, q) * std::max(ey, q) * std::max(ez, q);

    if (upload == Upload::CpuOnly || vertices_.empty() || indices_.empty())
        return;
    mesh_ = std::make_unique<OglUtils::OglMesh>(n, kLayout, int64_t(kVertexStride), indexCount());
    mesh_->upload(indices_.data(), vertices_.data(), GL_STATIC_DRAW);
    // The raster record holds bare GL names and owns nothing, so it is usable only while mesh_
    // lives.
    const GLuint buffer = mesh_->vertices().id();
    rasterElements_.uvBuffer = buffer;
    for (int kind = 1; kind < 5; ++kind)
        rasterElements_.attributes[kind] = buffer;
    rasterElements_.indexBuffer = mesh_->indexBuffer();
    rasterElements_.triangleCount = triangleCount();
    rasterElements_.stride = kVertexStride;
    rasterElements_.uvOffset = 12;
    rasterElements_.offsets[EngineMeshElements::Position] = 0;
    rasterElements_.offsets[EngineMeshElements::Normal] = 20;
    rasterElements_.offsets[EngineMeshElements::Tangent] = 32;
    rasterElements_.offsets[EngineMeshElements::Bitangent] = 44;
}

EngineMeshBuffers::~EngineMeshBuffers() = default;

std::unique_ptr<EngineMeshBuffers> EngineMeshBuffers::fromMeshes(const MeshBuffers& meshes, Upload upload)
{
    std::vector<EngineMeshVertex> vertices;
    vertices.reserve(meshes.vertexCount());
    // Vertices are appended mesh after mesh to match the common numbering of the indices: after a
    // first mesh of 100 vertices, vertex 3 of the second is 103.
    for (const aiMesh* mesh : meshes.meshes()) {
        for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
            EngineMeshVertex out;
            put(out.position, mesh->mVertices[v], 3);
            if (mesh->mTextureCoords[0])
                put(out.uv, mesh->mTextureCoords[0][v], 2);
            if (mesh->mNormals)
                put(out.normal, mesh->mNormals[v], 3);
            if (mesh->mTangents)
                put(out.tangent, mesh->mTangents[v], 3);
            if (mesh->mBitangents)
                put(out.bitangent, mesh->mBitangents[v], 3);
            vertices.push_back(out);
        }
    }
    std::vector<uint32_t> indices(size_t(meshes.faceCount()) * 3);
    if (!indices.empty())
        meshes.fillIndices(indices.data());
    // Folding can add vertices, so it must come before the constructor fixes the counts, box and
    // buffer sizes.
    foldTrianglesIntoUnitSquare(vertices, indices);
    return std::make_unique<EngineMeshBuffers>(std::move(vertices), std::move(indices), upload);
}

const OglUtils::VertexAttributeDesc* EngineMeshBuffers::layout()
{
    return kLayout;
}

} // namespace Qvx::PaintEngine
