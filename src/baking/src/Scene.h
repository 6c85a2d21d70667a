#pragma once

// The meshes one side of a bake works on (the low-poly meshes, the high-poly meshes or the cage). A scene only
// grows; it owns copies of its mesh records, which share their arrays with other copies. Built on one thread,
// then read.

#include "baking/src/SceneMesh.h"

#include <memory>
#include <vector>

namespace Qvx::Baking {

class SceneVisitor;

class Scene
{
public:
    Scene() = default;

    void addMesh(const SceneMesh& mesh);
    void append(const SceneMesh& mesh) { addMesh(mesh); }
    // Copies of the other scene's meshes in their order; its source mesh count is added to this one's.
    void addScene(const std::shared_ptr<Scene>& other);
    // One more source mesh read, whether or not it gave a record.
    void countSourceMesh();
    std::int32_t sourceMeshCount() const { return sourceMeshCount_; }

    // Visits the meshes that pass the visitor's filter, in order, over a snapshot of the list.
    void accept(SceneVisitor& visitor) const;

    const std::vector<SceneMesh>& meshes() const { return meshes_; }
    // The number of distinct source names among the meshes.
    int sourceCount() const;

    // True when the slot (0 to 12) holds an array with data.
    static bool hasAttribute(const SceneMesh& mesh, int slot);
    // True when every mesh has UV set n (0 to 7); true for an empty list.
    static bool allHaveUvSet(const std::vector<SceneMesh>& meshes, int uvSet);
    static bool allHaveUVSet(const std::vector<SceneMesh>& meshes, int uvSet) { return allHaveUvSet(meshes, uvSet); }
    // Distinct mesh names, compared exactly.
    static int distinctNameCount(const std::vector<SceneMesh>& meshes);

private:
    std::vector<SceneMesh> meshes_;
    std::int32_t sourceMeshCount_ = 0;
};

} // namespace Qvx::Baking
