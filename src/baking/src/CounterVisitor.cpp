/*
 * Keeps running totals over visited meshes; integer division makes 8 indices count as 2 triangles.
 */
#include "baking/src/CounterVisitor.h"

#include "baking/src/SceneMesh.h"

namespace Qvx::Baking {

CounterVisitor::CounterVisitor()
    : SceneVisitor(-1, 0)
{
}

void CounterVisitor::visit(const SceneMesh& mesh)
{
    ++meshes_;
    vertices_ += mesh.vertexCount();
    triangles_ += mesh.indexCount() / 3u;
}

} // namespace Qvx::Baking
