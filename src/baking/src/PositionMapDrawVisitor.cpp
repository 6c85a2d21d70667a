/*
 * Uploads one mesh at a time into temporary buffers, draws its triangles in UV space and frees the
 * buffers before the next mesh. The program given to the constructor must be current and a vertex
 * array bound while the scene is visited, because visit sets a uniform on the one and attribute
 * pointers on the other.
 */
#include "baking/src/PositionMapDrawVisitor.h"

#include "baking/src/AttributeSlot.h"
#include "baking/src/BakeShaders.h"
#include "baking/src/BakingLogger.h"
#include "baking/src/SceneMesh.h"
#include "baking/src/VertexAttributeSet.h"
#include "oglutils/src/OglBufferName.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglMesh.h"

#include <array>

namespace Qvx::Baking {

PositionMapDrawVisitor::PositionMapDrawVisitor(int meshFilter, int uvSet, unsigned int program)
    : SceneVisitor(meshFilter, uvSet)
    , program_(program)
{
    // The unwrapped mesh lies flat at depth 0, so there is no depth to compare: where UVs overlap,
    // the triangle drawn last wins. Mirrored UV islands wind the other way round, and culling
    // would drop them. Both switches stay off after the visitor is gone.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

void PositionMapDrawVisitor::visit(const SceneMesh& mesh)
{
    const AttributeSlot uv = uvSlot(uvSet());
    // Checked before any buffer exists; the mesh is left out of the map and the bake goes on.
    if (!mesh.hasAttribute(Position)) {
        logger().error() << "ERROR : mesh " << mesh.name() << "doesn't have positions";
        return;
    }
    if (!mesh.hasAttribute(uv)) {
        logger().error() << "ERROR : mesh " << mesh.name() << "doesn't have UVs for uv set " << uvSet();
        return;
    }
    // A mesh without triangles has nothing to draw and is passed over without a log entry.
    if (!mesh.indexData() || mesh.indexCount() == 0)
        return;
    // Released on every way out: buffers deleted, target unbound, arrays disabled.
    VertexAttributeSet enabled;
    const std::array<AttributeSlot, 2> slots { Position, uv };
    // Declared outside the loop because the attribute pointers set in it refer to these buffers
    // until the draw call.
    std::array<OglUtils::ScopedBuffer, 2> buffers;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const AttributeSlot slot = slots[i];
        const int components = mesh.attributeComponents(slot);
        const GLuint location = attributeLocation(program_, slot);
        enabled.enable(location);
        OglUtils::unbindBuffer arrayUnbind { GL_ARRAY_BUFFER };
        glBindBuffer(GL_ARRAY_BUFFER, buffers[i].name());
        // The values are tightly packed 32-bit floats: 3 components and 100 vertices take 3 * 100
        // * 4 = 1200 bytes, read with a stride of 12.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(components) * GLsizeiptr(mesh.vertexCount()) * 4,
            mesh.attributeData(slot), GL_STATIC_DRAW);
        glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, components * 4, nullptr);
    }
    glUniformMatrix4fv(glGetUniformLocation(program_, "model"), 1, GL_FALSE, mesh.transform().data());
    OglUtils::ScopedBuffer indices;
    // Declared after the buffer and so destroyed before it: the target is unbound first, then the
    // buffer is deleted.
    OglUtils::unbindBuffer indexUnbind { GL_ELEMENT_ARRAY_BUFFER };
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.name());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indexCount()) * 4, mesh.indexData(), GL_STATIC_DRAW);
    glDrawElements(GL_TRIANGLES, GLsizei(mesh.indexCount()), GL_UNSIGNED_INT, nullptr);
}

} // namespace Qvx::Baking
