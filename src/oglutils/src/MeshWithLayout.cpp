/*
 * Turns position arrays and imported meshes into GL buffers of interleaved 32-bit floats with
 * 32-bit indices. An attribute set first becomes a terminated layout table, the buffers are sized
 * from that table, and the vertex data is then written in the table's attribute order, so the
 * table order and the write order must change together. The position-only builders share one
 * constant table instead. The make functions allocate without uploading, while the create
 * functions also fill the buffers.
 */
#include "oglutils/src/MeshWithLayout.h"

#include "oglutils/src/OglProgram.h"

#include <algorithm>
#include <assimp/mesh.h>

namespace Qvx::OGLHelpers {

namespace {

// Static storage keeps this table valid for as long as any buffer may refer to it; the zero entry
// ends it.
const VertexAttributeDesc kPositionLayout[] = { { OglUtils::Position, 3, 0, 0 }, { 0, 0, 0, 0 } };

} // namespace

// Offsets are running sums in bytes at 4 bytes per component: a 3-component attribute followed by
// a 2-component one gives offsets 0 and 12, and the next would start at 20.
void fillLayout(const VertexAttributeSet& attributes, std::array<VertexAttributeDesc, 15>& layout)
{
    size_t n = 0;
    int64_t offset = 0;
    // Starts at 1 because semantic 0 marks the end of a table. Bits 1 to 13 fill at most 13
    // entries, so the terminator always fits.
    for (int semantic = 1; semantic < int(attributes.size()); ++semantic) {
        if (!attributes.test(size_t(semantic)))
            continue;
        const int components = OglUtils::vertexAttributeComponents(semantic);
        layout[n++] = { semantic, components, offset, 0 };
        offset += 4 * components;
    }
    layout[n] = VertexAttributeDesc {};
}

// The layout has to be initialized before the mesh, which receives a pointer to it; swapping the
// two member declarations would hand over an unfilled table.
MeshWithLayout::MeshWithLayout(const VertexAttributeSet& attributes, uint32_t vertexCount, uint32_t indexCount)
    : layout([&] {
        std::array<VertexAttributeDesc, 15> l {};
        fillLayout(attributes, l);
        return l;
    }())
    , mesh(vertexCount, layout.data(), 0, indexCount)
{
}

std::unique_ptr<VertexBuffer> createPositionBuffer(const std::vector<float>& positions)
{
    if (positions.empty())
        return nullptr;
    auto buffer = makeVertexBuffer(uint32_t(positions.size() / 3), kPositionLayout, 0);
    buffer->upload(positions.data(), GL_STATIC_DRAW);
    return buffer;
}

std::unique_ptr<OglMesh> createPositionMesh(const std::vector<float>& positions, const std::vector<uint32_t>& indices)
{
    if (positions.empty() || indices.empty())
        return nullptr;
    auto mesh = makeMesh(uint32_t(positions.size() / 3), kPositionLayout, 0, uint32_t(indices.size()));
    mesh->upload(indices.data(), positions.data(), GL_STATIC_DRAW);
    return mesh;
}

std::unique_ptr<MeshWithLayout> createImportedMesh(const aiMesh* mesh, std::array<float, 6>& box)
{
    if (!mesh || !mesh->mFaces || mesh->mNumFaces == 0)
        return nullptr;
    // Zero when there are no positions: every face then fails the range test and the function
    // returns null.
    const uint32_t vertexCount = mesh->mVertices ? mesh->mNumVertices : 0;
    // Points and lines have fewer than three indices, and a face naming a vertex the mesh lacks would make
    // the GPU read past the vertex buffer: such faces are left out.
    const auto isTriangle = [vertexCount](const aiFace& face) {
        return face.mNumIndices >= 3 && face.mIndices && face.mIndices[0] < vertexCount
            && face.mIndices[1] < vertexCount && face.mIndices[2] < vertexCount;
    };
    // The index buffer's size is fixed at creation, so triangles are counted first. The fill loop
    // below uses the same test, which keeps the count and the written indices equal.
    uint32_t triangles = 0;
    for (unsigned f = 0; f < mesh->mNumFaces; ++f)
        triangles += isTriangle(mesh->mFaces[f]) ? 1 : 0;
    if (triangles == 0)
        return nullptr;

    const bool any = vertexCount > 0;
    const bool normals = any && mesh->mNormals;
    // Tangents and bitangents are taken as a pair or not at all.
    const bool frames = any && mesh->mTangents && mesh->mBitangents;
    const bool colors = any && mesh->mColors[0];
    VertexAttributeSet attributes;
    attributes.set(OglUtils::Position);
    attributes.set(OglUtils::Normal, normals);
    attributes.set(OglUtils::Tangent, frames);
    attributes.set(OglUtils::Bitangent, frames);
    attributes.set(OglUtils::Color0, colors);
    // One past the highest set present, not the number of sets: with sets 0 and 2 it is 3, and the
    // write loop skips the gap at 1.
    unsigned uvSlots = 0;
    for (unsigned k = 0; k < AI_MAX_NUMBER_OF_TEXTURECOORDS && k < 8; ++k)
        if (any && mesh->mTextureCoords[k]) {
            attributes.set(size_t(OglUtils::Uv0) + k);
            uvSlots = k + 1;
        }

    auto result = makeMeshWithLayout(attributes, vertexCount, 3 * triangles);
    std::vector<float> vertices;
    // The stride is in bytes; dividing by 4 gives floats per vertex.
    vertices.reserve(size_t(vertexCount) * size_t(OglUtils::layoutStride(result->layout.data()) / 4));
    const auto put3 = [&](const aiVector3D& v) { vertices.insert(vertices.end(), { v.x, v.y, v.z }); };
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const aiVector3D& p = mesh->mVertices[i];
        put3(p);
        // The box is extended, not reset, so one box can gather several meshes. With the old bound
        // as first argument, a NaN coordinate leaves it unchanged.
        box[0] = std::min(box[0], p.x);
        box[1] = std::min(box[1], p.y);
        box[2] = std::min(box[2], p.z);
        box[3] = std::max(box[3], p.x);
        box[4] = std::max(box[4], p.y);
        box[5] = std::max(box[5], p.z);
        if (normals)
            put3(mesh->mNormals[i]);
        if (frames) {
            put3(mesh->mTangents[i]);
            put3(mesh->mBitangents[i]);
        }
        if (colors) {
            const aiColor4D& c = mesh->mColors[0][i];
            vertices.insert(vertices.end(), { c.r, c.g, c.b, c.a });
        }
        for (unsigned k = 0; k < uvSlots; ++k)
            if (attributes.test(size_t(OglUtils::Uv0) + k))
                vertices.insert(vertices.end(), { mesh->mTextureCoords[k][i].x, mesh->mTextureCoords[k][i].y });
    }
    std::vector<uint32_t> indices;
    indices.reserve(size_t(3) * triangles);
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
        const aiFace& face = mesh->mFaces[f];
        if (isTriangle(face))
            indices.insert(indices.end(), face.mIndices, face.mIndices + 3);
    }
    result->mesh.upload(indices.data(), vertices.empty() ? nullptr : vertices.data(), GL_STATIC_DRAW);
    return result;
}

std::unique_ptr<MeshWithLayout> makeMeshWithLayout(
    const VertexAttributeSet& attributes, uint32_t vertexCount, uint32_t indexCount)
{
    return std::make_unique<MeshWithLayout>(attributes, vertexCount, indexCount);
}

std::unique_ptr<VertexBuffer> makeVertexBuffer(uint32_t vertexCount, const VertexAttributeDesc* layout, int64_t stride)
{
    return std::make_unique<VertexBuffer>(vertexCount, layout, stride);
}

// The mesh points into the layout, so the caller must keep the table alive as long as the mesh.
std::unique_ptr<OglMesh> makeMesh(
    uint32_t vertexCount, const VertexAttributeDesc* layout, int64_t stride, uint32_t indexCount)
{
    return std::make_unique<OglMesh>(vertexCount, layout, stride, indexCount);
}

} // namespace Qvx::OGLHelpers
