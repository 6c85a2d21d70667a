#include "baking/src/PositionMapDrawVisitor.h"

#include "baking/src/AttributeSlot.h"
#include "baking/src/BakingLogger.h"
#include "baking/src/SceneMesh.h"
#include "oglutils/src/OglInclude.h"

#include <array>

namespace Qvx::Baking {

PositionMapDrawVisitor::PositionMapDrawVisitor(int meshFilter, int uvSet, unsigned int program)
    : SceneVisitor(meshFilter, uvSet)
    , program_(program)
{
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
    if (!mesh.indexData() || mesh.indexCount() == 0)
        return;
    std::array<GLuint, 3> buffers {};
    glGenBuffers(GLsizei(buffers.size()), buffers.data());
    const std::array<std::pair<AttributeSlot, GLuint>, 2> attributes { { { Position, 0 }, { uv, 5 } } };
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        const auto [slot, location] = attributes[i];
        const int components = mesh.attributeComponents(slot);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[i]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(components) * GLsizeiptr(mesh.vertexCount()) * 4,
            mesh.attributeData(slot), GL_STATIC_DRAW);
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, components * 4, nullptr);
    }
    glUniformMatrix4fv(glGetUniformLocation(program_, "model"), 1, GL_FALSE, mesh.transform().data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indexCount()) * 4, mesh.indexData(), GL_STATIC_DRAW);
    glDrawElements(GL_TRIANGLES, GLsizei(mesh.indexCount()), GL_UNSIGNED_INT, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(5);
    glDeleteBuffers(GLsizei(buffers.size()), buffers.data());
}

} // namespace Qvx::Baking
