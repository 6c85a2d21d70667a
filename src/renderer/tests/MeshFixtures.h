#pragma once

#include "resources/src/ResourceScene.h"

#include <Eigen/Core>
#include <assimp/mesh.h>
#include <memory>
#include <vector>

// Imported meshes made in code.
struct MeshSpec
{
    std::vector<Eigen::Vector3f> positions;
    std::vector<std::array<unsigned, 3>> faces;
    std::vector<Eigen::Vector2f> uvs; // empty: no texture coordinates
    std::vector<Eigen::Vector3f> normals; // empty: no normals
    std::vector<Eigen::Vector3f> tangents; // with bitangents, or both empty
    std::vector<Eigen::Vector3f> bitangents;
};

inline std::unique_ptr<aiMesh> makeMesh(const MeshSpec& spec)
{
    auto mesh = std::make_unique<aiMesh>();
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mNumVertices = unsigned(spec.positions.size());
    mesh->mVertices = new aiVector3D[mesh->mNumVertices];
    auto copy = [&](const std::vector<Eigen::Vector3f>& from, aiVector3D*& to) {
        if (from.empty())
            return;
        to = new aiVector3D[mesh->mNumVertices];
        for (unsigned i = 0; i < mesh->mNumVertices; ++i)
            to[i] = aiVector3D(from[i].x(), from[i].y(), from[i].z());
    };
    copy(spec.positions, mesh->mVertices);
    copy(spec.normals, mesh->mNormals);
    copy(spec.tangents, mesh->mTangents);
    copy(spec.bitangents, mesh->mBitangents);
    if (!spec.uvs.empty()) {
        mesh->mTextureCoords[0] = new aiVector3D[mesh->mNumVertices];
        mesh->mNumUVComponents[0] = 2;
        for (unsigned i = 0; i < mesh->mNumVertices; ++i)
            mesh->mTextureCoords[0][i] = aiVector3D(spec.uvs[i].x(), spec.uvs[i].y(), 0.f);
    }
    mesh->mNumFaces = unsigned(spec.faces.size());
    mesh->mFaces = new aiFace[mesh->mNumFaces];
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
        mesh->mFaces[f].mNumIndices = 3;
        mesh->mFaces[f].mIndices = new unsigned[3] { spec.faces[f][0], spec.faces[f][1], spec.faces[f][2] };
    }
    return mesh;
}

// One material of a scene made in code: its meshes in order.
inline Qvx::MaterialInfo materialOf(const std::vector<const aiMesh*>& meshes, std::uint64_t uid = 0)
{
    Qvx::MaterialInfo material;
    material.uid = uid;
    for (const aiMesh* mesh : meshes)
        material.meshes.append(mesh);
    return material;
}

// A strip of `count` triangles along x at height z, with UVs (u = x / count, v = y) when asked.
inline MeshSpec strip(unsigned count, float z, bool withUv)
{
    MeshSpec spec;
    for (unsigned i = 0; i <= count; ++i) {
        spec.positions.emplace_back(float(i), 0.f, z);
        spec.positions.emplace_back(float(i), 1.f, z);
        if (withUv) {
            spec.uvs.emplace_back(float(i) / float(count), 0.f);
            spec.uvs.emplace_back(float(i) / float(count), 1.f);
        }
    }
    for (unsigned t = 0; t < count; ++t) {
        const unsigned column = t / 2;
        if (t % 2 == 0)
            spec.faces.push_back({ 2 * column, 2 * column + 2, 2 * column + 1 });
        else
            spec.faces.push_back({ 2 * column + 2, 2 * column + 3, 2 * column + 1 });
    }
    // Odd counts leave one unused column of vertices: harmless.
    return spec;
}
