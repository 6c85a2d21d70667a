#pragma once

#include "baking/src/SceneVisitor.h"

#include <array>

namespace Qvx::Baking {

// The world-space box of the visited meshes: every position transformed by its mesh's matrix. It grows over
// every mesh and every walk it is given; before any vertex it is the inverted box (FLT_MAX, -FLT_MAX).
class BBoxVisitor : public SceneVisitor
{
public:
    explicit BBoxVisitor(std::int32_t meshFilter = -1, std::int32_t uvSet = 0);

    void visit(const SceneMesh& mesh) override;

    const std::array<float, 3>& min() const { return min_; }
    const std::array<float, 3>& max() const { return max_; }

private:
    std::array<float, 3> min_;
    std::array<float, 3> max_;
};

} // namespace Qvx::Baking
