/*
 * Holds mesh records in insertion order and hands them to visitors one by one. Adding stores
 * copies, a walk runs over a copy of the list, and the static helpers answer questions about mesh
 * lists without touching a scene.
 */
#include "baking/src/Scene.h"

#include "baking/src/SceneVisitor.h"

#include <set>

namespace Qvx::Baking {

void Scene::addMesh(const SceneMesh& mesh)
{
    meshes_.push_back(mesh);
}

void Scene::addScene(const std::shared_ptr<Scene>& other)
{
    if (!other)
        return;
    // A copy first: a scene may be added to itself.
    const std::vector<SceneMesh> theirs = other->meshes_;
    // Read before the sum below, so adding a scene with count 3 to itself gives 6.
    const std::int32_t count = other->sourceMeshCount_;
    meshes_.insert(meshes_.end(), theirs.begin(), theirs.end());
    sourceMeshCount_ += count;
}

void Scene::countSourceMesh()
{
    ++sourceMeshCount_;
}

void Scene::accept(SceneVisitor& visitor) const
{
    // A visitor may add meshes to this very scene: the walk neither breaks nor reaches the new
    // ones.
    const std::vector<SceneMesh> snapshot = meshes_;
    for (const SceneMesh& mesh : snapshot) {
        // Filter 3 takes flags 3 but not 1 or 2. The value -1 is tested apart, as hasFlags(-1)
        // would demand all 32 bits.
        const std::int32_t filter = visitor.meshFilter();
        if (filter == -1 || mesh.hasFlags(filter))
            visitor.visit(mesh);
    }
}

int Scene::sourceCount() const
{
    std::set<std::string> names;
    for (const SceneMesh& mesh : meshes_)
        names.insert(mesh.sourceName());
    return int(names.size());
}

bool Scene::hasAttribute(const SceneMesh& mesh, int slot)
{
    return slot >= 0 && slot < kAttributeSlotCount && mesh.hasAttribute(slot);
}

bool Scene::allHaveUvSet(const std::vector<SceneMesh>& meshes, int uvSet)
{
    const AttributeSlot slot = uvSlot(uvSet);
    for (const SceneMesh& mesh : meshes)
        if (slot == None || !hasAttribute(mesh, slot))
            return false;
    return true;
}

int Scene::distinctNameCount(const std::vector<SceneMesh>& meshes)
{
    std::set<std::string> names;
    for (const SceneMesh& mesh : meshes)
        names.insert(mesh.name());
    return int(names.size());
}

} // namespace Qvx::Baking
