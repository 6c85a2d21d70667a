#pragma once

#include <array>
#include <cstdint>

struct aiFace;
struct aiMesh;

namespace Qvx {

using Vec3 = std::array<float, 3>;
using Vec2 = std::array<float, 2>;

// One vertex of an Assimp mesh, by value; valid while the scene is (the caller holds the read lock).
struct MeshVertex
{
    const aiMesh* mesh = nullptr;
    uint32_t index = 0;

    Vec3 position() const;
    Vec3 normal() const;
    Vec3 tangent() const;
    Vec3 bitangent() const;
    Vec3 uv(uint32_t channel) const;
};

// The three corner vertex indices of a face: its first three; a point or a line (fewer than three) repeats
// its first index, so it stays a degenerate triangle in its place and the face numbering stays aligned.
void faceCorners(const aiFace& face, uint32_t (&corners)[3]);

// One triangle of an Assimp mesh, with barycentric interpolation (w0·a0 + w1·a1 + w2·a2, not normalised).
struct MeshFace
{
    const aiMesh* mesh = nullptr;
    uint32_t face = 0;

    MeshVertex vertexIndex(uint32_t corner) const;
    // Unchecked: the mesh must have the attribute (positions: at least one vertex).
    Vec3 interpolatedPosition(const Vec3& weights) const;
    Vec3 interpolatedNormal(const Vec3& weights) const;
    Vec3 interpolatedTangent(const Vec3& weights) const;
    Vec3 interpolatedBitangent(const Vec3& weights) const;
    Vec2 interpolatedUv(uint32_t channel, const Vec3& weights) const;
    // Checked: a default when the mesh lacks the attribute.
    Vec3 normalAt(const Vec3& weights) const; // (0, 0, 1)
    Vec3 tangentAt(const Vec3& weights) const; // (1, 0, 0)
    Vec3 bitangentAt(const Vec3& weights) const; // (0, 1, 0)
    Vec2 uvAt(const Vec3& weights, uint32_t channel) const; // (0, 0)
};

} // namespace Qvx
