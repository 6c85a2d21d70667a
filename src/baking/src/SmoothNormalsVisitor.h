#pragma once

#include "baking/src/SceneVisitor.h"

#include <memory>

namespace Qvx::Baking {

class Scene;

// Appends to its own scene a copy of each visited mesh whose vertices at exactly the same position share one
// normal: the normalised sum of their distinct normals (normals within 0.0001 per component of one already
// kept count once, so the result does not depend on how many vertices repeat a normal).
class SmoothNormalsVisitor : public SceneVisitor
{
public:
    explicit SmoothNormalsVisitor(std::int32_t meshFilter = -1, std::int32_t uvSet = 0);

    void visit(const SceneMesh& mesh) override;

    // The smoothed copies in visiting order; the caller may keep it after the visitor is gone.
    std::shared_ptr<Scene> scene() const { return scene_; }

private:
    std::shared_ptr<Scene> scene_;
};

} // namespace Qvx::Baking
