#pragma once

#include <cstdint>

namespace Qvx::Baking {

class SceneMesh;

// The base of scene visitors. A visitor visits the meshes whose flags hold every bit of its mesh filter, or
// every mesh for the filter -1, one at a time in scene order on the walking thread; it is never shared between
// threads.
class SceneVisitor
{
public:
    explicit SceneVisitor(std::int32_t meshFilter = -1, std::int32_t uvSet = 0)
        : meshFilter_(meshFilter)
        , uvSet_(uvSet)
    {
    }
    virtual ~SceneVisitor() = default;

    virtual void visit(const SceneMesh& mesh) = 0;

    std::int32_t meshFilter() const { return meshFilter_; }
    std::int32_t uvSet() const { return uvSet_; }

protected:
    // A visitor may change its filter while it visits: the scene reads it afresh for each mesh.
    void setMeshFilter(std::int32_t filter) { meshFilter_ = filter; }

private:
    std::int32_t meshFilter_;
    std::int32_t uvSet_;
};

} // namespace Qvx::Baking
