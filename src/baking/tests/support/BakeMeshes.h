#pragma once

// The ray-casting fixtures of the baking tests: OBJ files written by tests/data/make_bake_meshes.py, read
// through Assimp into baking scenes, and gathered into the flat arrays a ray scene takes.

#include "baking/src/RayScene.h"
#include "baking/src/Scene.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace Qvx::test {

// The folder holding plane.obj, heightfield.obj, backwards.obj and overlap.obj, written once per test run;
// empty when the script failed (the reason goes to the test's output).
QString bakeMeshFolder();

// One mesh record per mesh of the file (positions and triangles, in the file's order and winding); null when
// Assimp cannot read it.
std::shared_ptr<Baking::Scene> loadBakeScene(const QString& path);

// Every mesh's vertices (x, y, z, 1) and triangles in one numbering, and each triangle's mesh index.
struct BakeGeometry
{
    std::vector<float> vertices;
    std::vector<std::uint32_t> triangles;
    std::vector<std::int32_t> meshIds;
    std::uint32_t vertexCount() const { return std::uint32_t(vertices.size() / 4); }
    std::uint32_t triangleCount() const { return std::uint32_t(triangles.size() / 3); }
};
BakeGeometry gatherGeometry(const Baking::Scene& scene);

// The ray scene of a fixture file in bakeMeshFolder(), each triangle carrying its mesh index; null (with the
// reason in the test's output) when the file cannot be read or the scene built.
std::unique_ptr<Baking::RayScene> loadRayScene(const QString& file);

} // namespace Qvx::test
