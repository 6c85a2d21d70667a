/*
 * Splits meshes so that the faces of each one lie on a single UV tile, and on request splits the
 * materials the same way. split sorts every mesh's faces by faceTile, lets piece build one mesh
 * per tile, and has relistMeshes renumber the nodes' mesh lists. meshTiles runs parallel to the
 * new mesh list and tells splitMaterials which tile each mesh is on. Everything happens in place,
 * and replaced meshes and pointer arrays are freed on the way.
 */
#include "resources/src/importer/UdimSplit.h"

#include "paintdata/src/DataDocument.h"

#include <assimp/material.h>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Qvx::UdimSplit {

namespace {

std::string tileName(const aiString& name, const Tile& tile)
{
    // "Body" on a tile with number 1001 becomes "Body_1001".
    return std::string(name.C_Str()) + "_" + std::to_string(tile.udim());
}

template <typename T> T* copyVertices(const T* from, const std::vector<unsigned>& used)
{
    // A channel the source mesh lacks stays null in the piece. Otherwise the new array belongs to
    // the aiMesh it is stored in.
    if (!from)
        return nullptr;
    T* to = new T[used.size()];
    for (size_t i = 0; i < used.size(); ++i)
        to[i] = from[used[i]];
    return to;
}

// The faces `faces` of `mesh` as a mesh of their own.
aiMesh* piece(const aiMesh* mesh, const std::vector<unsigned>& faces, const Tile& tile)
{
    std::vector<unsigned> used; // new vertex -> old vertex
    std::vector<int64_t> remap(mesh->mNumVertices, -1);
    // Numbers vertices in the order the faces first use them. Faces (5,7,9) and (7,9,12) give used
    // = 5, 7, 9, 12 and become (0,1,2) and (1,2,3). A vertex shared by faces on different tiles is
    // copied into each piece.
    for (unsigned f : faces) {
        const aiFace& face = mesh->mFaces[f];
        for (unsigned c = 0; c < face.mNumIndices; ++c) {
            const unsigned v = face.mIndices[c];
            if (remap[v] < 0) {
                remap[v] = int64_t(used.size());
                used.push_back(v);
            }
        }
    }
    // Held by a unique_ptr until the end, so a failing allocation frees the half-built mesh;
    // release then hands it to the caller.
    auto out = std::make_unique<aiMesh>();
    out->mPrimitiveTypes = mesh->mPrimitiveTypes;
    out->mMaterialIndex = mesh->mMaterialIndex;
    out->mName = aiString(tileName(mesh->mName, tile));
    out->mMethod = mesh->mMethod;
    out->mNumVertices = unsigned(used.size());
    out->mVertices = copyVertices(mesh->mVertices, used);
    out->mNormals = copyVertices(mesh->mNormals, used);
    out->mTangents = copyVertices(mesh->mTangents, used);
    out->mBitangents = copyVertices(mesh->mBitangents, used);
    for (unsigned k = 0; k < AI_MAX_NUMBER_OF_COLOR_SETS; ++k)
        out->mColors[k] = copyVertices(mesh->mColors[k], used);
    for (unsigned k = 0; k < AI_MAX_NUMBER_OF_TEXTURECOORDS; ++k) {
        out->mTextureCoords[k] = copyVertices(mesh->mTextureCoords[k], used);
        out->mNumUVComponents[k] = mesh->mNumUVComponents[k];
        if (mesh->HasTextureCoordsName(k))
            out->SetTextureCoordsName(k, *mesh->mTextureCoordsNames[k]);
    }
    out->mNumFaces = unsigned(faces.size());
    out->mFaces = new aiFace[faces.size()];
    for (size_t i = 0; i < faces.size(); ++i) {
        const aiFace& face = mesh->mFaces[faces[i]];
        aiFace& copy = out->mFaces[i];
        copy.mNumIndices = face.mNumIndices;
        copy.mIndices = new unsigned[face.mNumIndices];
        for (unsigned c = 0; c < face.mNumIndices; ++c)
            copy.mIndices[c] = unsigned(remap[face.mIndices[c]]);
    }
    out->mAABB = mesh->mAABB;
    return out.release();
}

void relistMeshes(aiNode* node, const std::vector<std::vector<unsigned>>& newIndices)
{
    if (!node)
        return;
    if (node->mNumMeshes) {
        // Each old index is replaced by all its pieces, in place. If mesh 0 became 0 and 1 and
        // mesh 1 became 2, a node listing 1, 0 now lists 2, 0, 1. The new list is complete before
        // the old array is deleted.
        std::vector<unsigned> listed;
        for (unsigned i = 0; i < node->mNumMeshes; ++i) {
            const unsigned old = node->mMeshes[i];
            if (old < newIndices.size())
                listed.insert(listed.end(), newIndices[old].begin(), newIndices[old].end());
        }
        delete[] node->mMeshes;
        node->mNumMeshes = unsigned(listed.size());
        node->mMeshes = listed.empty() ? nullptr : new unsigned[listed.size()];
        std::copy(listed.begin(), listed.end(), node->mMeshes);
    }
    for (unsigned c = 0; c < node->mNumChildren; ++c)
        relistMeshes(node->mChildren[c], newIndices);
}

void splitMaterials(aiScene* scene, const std::vector<Tile>& meshTiles)
{
    // Per material, the tiles of its meshes.
    std::vector<std::map<Tile, std::vector<unsigned>>> byMaterial(scene->mNumMaterials);
    // Gathered in full before any mMaterialIndex changes, since the loop below rewrites them.
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const unsigned material = scene->mMeshes[m]->mMaterialIndex;
        if (material < scene->mNumMaterials)
            byMaterial[material][meshTiles[m]].push_back(m);
    }
    std::vector<aiMaterial*> materials(scene->mMaterials, scene->mMaterials + scene->mNumMaterials);
    for (unsigned index = 0; index < byMaterial.size(); ++index) {
        // A material whose meshes share one tile, or that has no mesh, is kept as it is.
        if (byMaterial[index].size() < 2)
            continue;
        aiString name;
        scene->mMaterials[index]->Get(AI_MATKEY_NAME, name);
        for (const auto& [tile, meshes] : byMaterial[index]) {
            auto* copy = new aiMaterial();
            aiMaterial::CopyPropertyList(copy, scene->mMaterials[index]);
            const aiString copyName(tileName(name, tile));
            // The copied properties include the old name; adding one under the same key replaces
            // it.
            copy->AddProperty(&copyName, AI_MATKEY_NAME);
            // Copies go to the end, so existing indices stay valid. With two materials, splitting
            // material 0 over two tiles adds 2 and 3; the original keeps slot 0 but no mesh uses
            // it any more.
            for (unsigned m : meshes)
                scene->mMeshes[m]->mMaterialIndex = unsigned(materials.size());
            materials.push_back(copy);
        }
    }
    if (materials.size() == scene->mNumMaterials)
        return;
    auto** list = new aiMaterial*[materials.size()];
    std::copy(materials.begin(), materials.end(), list);
    // Frees only the array of pointers; the materials live on in the new list.
    delete[] scene->mMaterials;
    scene->mMaterials = list;
    scene->mNumMaterials = unsigned(materials.size());
}

} // namespace

int32_t Tile::udim() const
{
    return PaintData::udimNumber(u, v);
}

Tile faceTile(const aiMesh* mesh, const aiFace& face)
{
    // Faces without UVs all get the default tile, so a mesh with no UVs is never split.
    if (!mesh->HasTextureCoords(0) || face.mNumIndices == 0)
        return {};
    double u = 0, v = 0;
    for (unsigned c = 0; c < face.mNumIndices; ++c) {
        u += mesh->mTextureCoords[0][face.mIndices[c]].x;
        v += mesh->mTextureCoords[0][face.mIndices[c]].y;
    }
    // The mean of the corners decides, so a face that only touches a border stays on its side: u
    // of 0.5, 1.0 and 1.0 average 0.83, tile 0. floor also keeps negatives apart: -0.2 gives -1,
    // where a plain cast would give 0.
    return { int32_t(std::floor(u / face.mNumIndices)), int32_t(std::floor(v / face.mNumIndices)) };
}

void split(aiScene* scene, Mode mode)
{
    if (!scene || !scene->mMeshes)
        return;
    std::vector<aiMesh*> meshes;
    std::vector<Tile> meshTiles; // the tile of each new mesh
    std::vector<std::vector<unsigned>> newIndices(scene->mNumMeshes);
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        aiMesh* mesh = scene->mMeshes[m];
        std::map<Tile, std::vector<unsigned>> tiles;
        for (unsigned f = 0; f < mesh->mNumFaces; ++f)
            tiles[faceTile(mesh, mesh->mFaces[f])].push_back(f);
        // A mesh on one tile, or without faces, moves over as the same object with its name
        // unchanged.
        if (tiles.size() < 2) {
            newIndices[m].push_back(unsigned(meshes.size()));
            meshes.push_back(mesh);
            meshTiles.push_back(tiles.empty() ? Tile() : tiles.begin()->first);
            continue;
        }
        for (const auto& [tile, faces] : tiles) {
            newIndices[m].push_back(unsigned(meshes.size()));
            meshes.push_back(piece(mesh, faces, tile));
            meshTiles.push_back(tile);
        }
        // The pieces hold copies of all they need, so the source can go now.
        delete mesh;
    }
    // Every mesh yields at least one entry, so equal counts mean nothing was split and the old
    // array and node lists still hold.
    if (meshes.size() != scene->mNumMeshes) {
        auto** list = new aiMesh*[meshes.size()];
        std::copy(meshes.begin(), meshes.end(), list);
        delete[] scene->mMeshes;
        scene->mMeshes = list;
        scene->mNumMeshes = unsigned(meshes.size());
        relistMeshes(scene->mRootNode, newIndices);
    }
    // Needed even when no mesh was split: two whole meshes on different tiles may share one
    // material.
    if (mode == Materials)
        splitMaterials(scene, meshTiles);
}

} // namespace Qvx::UdimSplit
