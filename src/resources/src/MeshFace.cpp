/*
 * Reads vertex attributes of an Assimp mesh and blends them over a triangle with barycentric
 * weights. Each face goes through `faceCorners`, so points and lines are handled like triangles.
 * The `...At` methods test for the attribute and then call the unchecked `interpolated...` ones.
 * All of them dereference `mesh`, so a default-constructed face or vertex must not be asked for
 * anything.
 */
#include "resources/src/MeshFace.h"

#include <assimp/mesh.h>

namespace Qvx {

namespace {
Vec3 toVec(const aiVector3D& v)
{
    return { v.x, v.y, v.z };
}

// `values` must be non-null and cover each corner index. When the three corners coincide, the
// result is that vertex's value times the sum of the weights.
Vec3 blend(const aiVector3D* values, const aiFace& face, const Vec3& w)
{
    uint32_t corners[3];
    faceCorners(face, corners);
    Vec3 out { 0, 0, 0 };
    for (unsigned c = 0; c < 3; ++c) {
        const aiVector3D& v = values[corners[c]];
        out[0] += w[c] * v.x, out[1] += w[c] * v.y, out[2] += w[c] * v.z;
    }
    return out;
}
} // namespace

void faceCorners(const aiFace& face, uint32_t (&corners)[3])
{
    for (unsigned c = 0; c < 3; ++c)
        corners[c] = face.mNumIndices == 0 ? 0 : face.mIndices[face.mNumIndices >= 3 ? c : 0];
}

Vec3 MeshVertex::position() const
{
    return toVec(mesh->mVertices[index]);
}
Vec3 MeshVertex::normal() const
{
    return toVec(mesh->mNormals[index]);
}
Vec3 MeshVertex::tangent() const
{
    return toVec(mesh->mTangents[index]);
}
Vec3 MeshVertex::bitangent() const
{
    return toVec(mesh->mBitangents[index]);
}
Vec3 MeshVertex::uv(uint32_t channel) const
{
    return toVec(mesh->mTextureCoords[channel][index]);
}

MeshVertex MeshFace::vertexIndex(uint32_t corner) const
{
    uint32_t corners[3];
    faceCorners(mesh->mFaces[face], corners);
    // A corner number above 2 falls back to corner 0.
    return { mesh, corners[corner < 3 ? corner : 0] };
}
Vec3 MeshFace::interpolatedPosition(const Vec3& w) const
{
    return blend(mesh->mVertices, mesh->mFaces[face], w);
}
Vec3 MeshFace::interpolatedNormal(const Vec3& w) const
{
    return blend(mesh->mNormals, mesh->mFaces[face], w);
}
Vec3 MeshFace::interpolatedTangent(const Vec3& w) const
{
    return blend(mesh->mTangents, mesh->mFaces[face], w);
}
Vec3 MeshFace::interpolatedBitangent(const Vec3& w) const
{
    return blend(mesh->mBitangents, mesh->mFaces[face], w);
}
Vec2 MeshFace::interpolatedUv(uint32_t channel, const Vec3& w) const
{
    const Vec3 uvw = blend(mesh->mTextureCoords[channel], mesh->mFaces[face], w);
    return { uvw[0], uvw[1] };
}
Vec3 MeshFace::normalAt(const Vec3& w) const
{
    // The blend is not rescaled: halfway between (1, 0, 0) and (0, 1, 0) it gives (0.5, 0.5, 0),
    // shorter than a unit vector.
    return mesh->HasNormals() && mesh->mNumVertices ? interpolatedNormal(w) : Vec3 { 0, 0, 1 };
}
Vec3 MeshFace::tangentAt(const Vec3& w) const
{
    return mesh->HasTangentsAndBitangents() && mesh->mNumVertices ? interpolatedTangent(w) : Vec3 { 1, 0, 0 };
}
Vec3 MeshFace::bitangentAt(const Vec3& w) const
{
    return mesh->HasTangentsAndBitangents() && mesh->mNumVertices ? interpolatedBitangent(w) : Vec3 { 0, 1, 0 };
}
Vec2 MeshFace::uvAt(const Vec3& w, uint32_t channel) const
{
    // A mesh has eight texture coordinate channels, and the unchecked call below indexes their
    // array directly.
    if (channel >= 8 || !mesh->HasTextureCoords(channel) || !mesh->mNumVertices)
        return { 0, 0 };
    return interpolatedUv(channel, w);
}

} // namespace Qvx
