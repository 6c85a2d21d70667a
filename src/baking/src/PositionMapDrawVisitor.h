#pragma once

// Draws meshes in UV space with their object positions (location 0), the UV set (location 5) and their
// transform as "model", for the position drawing. A mesh without positions or without the UV set is logged
// by name and left out. Used on the bake's thread with its GL context current.

#include "baking/src/SceneVisitor.h"

namespace Qvx::Baking {

class PositionMapDrawVisitor : public SceneVisitor
{
public:
    PositionMapDrawVisitor(int meshFilter, int uvSet, unsigned int program);
    void visit(const SceneMesh& mesh) override;

private:
    unsigned int program_;
};

} // namespace Qvx::Baking
