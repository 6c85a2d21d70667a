#pragma once

#include <assimp/scene.h>
#include <cstdint>

// Splitting an imported scene along its UDIM tiles, in place, before triangulation (so each face is still
// a whole source polygon and a polygon is never cut between tiles).
//
// The rule: a face belongs to the tile holding the centroid of its corners' texture coordinates of set 0,
// tile (floor(u), floor(v)), numbered 1001 + u + 10 v. A mesh without texture coordinates, or whose faces
// all lie in one tile, stays as it is. Any other mesh becomes one mesh per tile, in tile order (v, then u),
// named "<name>_<udim>", each with that tile's faces in their order and the vertices they use (in order of
// first use) with every per-vertex attribute; bones and morph targets are not carried over (the import has
// removed them). Every node that listed the mesh lists its pieces instead.
//
// Splitting materials as well: a material whose meshes then lie in more than one tile gets one copy per
// tile, named "<name>_<udim>", for that tile's meshes; the original is left without meshes (the preparation
// removes unused materials afterwards). A material in one tile keeps its name.
namespace Qvx::UdimSplit {

enum Mode
{
    Meshes,
    Materials,
};

// The tile of a face by the centroid of its UV-0 corners; (0, 0) without texture coordinates.
struct Tile
{
    int32_t u = 0;
    int32_t v = 0;
    int32_t udim() const;
    friend bool operator<(const Tile& a, const Tile& b) { return a.v != b.v ? a.v < b.v : a.u < b.u; }
    friend bool operator==(const Tile& a, const Tile& b) { return a.u == b.u && a.v == b.v; }
};
Tile faceTile(const aiMesh* mesh, const aiFace& face);

void split(aiScene* scene, Mode mode);

} // namespace Qvx::UdimSplit
