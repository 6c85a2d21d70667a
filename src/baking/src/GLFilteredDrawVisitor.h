#pragma once

// Draws meshes in UV space with the current program: the UV set feeds `in_position` (location 0), the normal,
// tangent and binormal locations 1, 2 and 3, and "normalMatrix" the inverse transpose of the mesh transform's
// 3 x 3 part. A mesh without one of those arrays leaves its location disabled, so the stage reads the constant
// attribute; a mesh without the UV set or without indices draws nothing. Disables depth test and face culling
// when made. Used on the bake's thread with its GL context current.

#include "baking/src/SceneVisitor.h"

namespace Qvx::Baking {

class GLFilteredDrawVisitor : public SceneVisitor
{
public:
    GLFilteredDrawVisitor(int meshFilter, int uvSet, unsigned int program);
    void visit(const SceneMesh& mesh) override;

private:
    unsigned int program_;
};

} // namespace Qvx::Baking
