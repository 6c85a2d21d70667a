#include "paintengine/src/mirrors/EngineMeshBuffers.h"

#include "resources/src/MeshBuffers.h"

#include <algorithm>
#include <assimp/mesh.h>
#include <cstring>

namespace Qvx::PaintEngine {

namespace {

using OglUtils::VertexAttributeDesc;

const VertexAttributeDesc kLayout[] = {
    { OglUtils::Position, 3, 0, 0 },
    { OglUtils::Uv0, 2, 12, 0 },
    { OglUtils::Normal, 3, 20, 0 },
    { OglUtils::Tangent, 3, 32, 0 },
    { OglUtils::Bitangent, 3, 44, 0 },
    { 0, 0, 0, 0 },
};

void put(float* out, const aiVector3D& v, int count)
{
    const float parts[3] = { v.x, v.y, v.z };
    std::memcpy(out, parts, sizeof(float) * size_t(count));
}

} // namespace

EngineMeshBuffers::EngineMeshBuffers(
    std::vector<EngineMeshVertex> vertices, std::vector<uint32_t> indices, Upload upload)
    : vertices_(std::move(vertices))
    , indices_(std::move(indices))
{
    indices_.resize(indices_.size() / 3 * 3);
    const uint32_t n = vertexCount();
    for (uint32_t& i : indices_)
        if (i >= n)
            i = 0;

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
    const float q = 0.25f * std::max({ ex, ey, ez });
    volume_ = std::max(ex, q) * std::max(ey, q) * std::max(ez, q);

    if (upload == Upload::CpuOnly || vertices_.empty() || indices_.empty())
        return;
    mesh_ = std::make_unique<OglUtils::OglMesh>(n, kLayout, int64_t(kVertexStride), indexCount());
    mesh_->upload(indices_.data(), vertices_.data(), GL_STATIC_DRAW);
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
    return std::make_unique<EngineMeshBuffers>(std::move(vertices), std::move(indices), upload);
}

const OglUtils::VertexAttributeDesc* EngineMeshBuffers::layout()
{
    return kLayout;
}

} // namespace Qvx::PaintEngine
