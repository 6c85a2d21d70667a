/*
 * Uploads a mesh's vertex arrays and indices into temporary GL buffers, sets the normal matrix and
 * issues one indexed draw. The constructor prepares the GL state, and each visit() then stands
 * alone, since its buffers and enabled arrays last only for that call.
 */
#include "baking/src/GLFilteredDrawVisitor.h"

#include "baking/src/AttributeSlot.h"
#include "baking/src/SceneMesh.h"
#include "baking/src/VertexAttributeSet.h"
#include "oglutils/src/OglBufferName.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglMesh.h"

#include <QMatrix3x3>
#include <QMatrix4x4>
#include <array>
#include <memory>
#include <vector>

namespace Qvx::Baking {

GLFilteredDrawVisitor::GLFilteredDrawVisitor(int meshFilter, int uvSet, unsigned int program)
    : SceneVisitor(meshFilter, uvSet)
    , program_(program)
{
    // Triangles laid out in UV space can overlap or be mirrored, so a depth test or culling could
    // drop some of them.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

void GLFilteredDrawVisitor::visit(const SceneMesh& mesh)
{
    const AttributeSlot uv = uvSlot(uvSet());
    if (!mesh.hasAttribute(uv) || !mesh.indexData() || mesh.indexCount() == 0)
        return;
    // Released on every way out: buffers deleted, targets unbound, arrays disabled.
    VertexAttributeSet enabled;
    std::vector<std::unique_ptr<OglUtils::ScopedBuffer>> buffers;
    OglUtils::unbindBuffer arrayUnbind { GL_ARRAY_BUFFER };
    OglUtils::unbindBuffer indexUnbind { GL_ELEMENT_ARRAY_BUFFER };
    const std::array<std::pair<AttributeSlot, GLuint>, 4> attributes { { { uv, 0 }, { Normal, 1 }, { Tangent, 2 },
        { Binormal, 3 } } };
    for (const auto& [slot, location] : attributes) {
        const int components = mesh.attributeComponents(slot);
        if (!mesh.hasAttribute(slot) || components <= 0)
            continue;
        // Kept in the vector so that the buffer outlives this pass and still exists at the draw
        // call.
        buffers.push_back(std::make_unique<OglUtils::ScopedBuffer>());
        glBindBuffer(GL_ARRAY_BUFFER, buffers.back()->name());
        enabled.enable(location);
        // Four bytes per float: 1000 vertices of 3 components take 12000 bytes. Widening before
        // multiplying keeps large meshes from overflowing an int.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(components) * GLsizeiptr(mesh.vertexCount()) * 4,
            mesh.attributeData(slot), GL_STATIC_DRAW);
        // Records the buffer bound at this moment, so binding the next one does not disturb this
        // attribute; the null pointer means offset 0.
        glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, components * 4, nullptr);
    }

    const QMatrix4x4 transform(mesh.transform().data());
    // QMatrix4x4 reads row-major: the column-major array arrives transposed.
    const QMatrix3x3 linear = transform.transposed().toGenericMatrix<3, 3>();
    bool invertible = false;
    // The inverse transpose keeps normals perpendicular under uneven scaling: a scale of (2, 1, 1)
    // gives (0.5, 1, 1). For a singular matrix Qt returns the identity, so the draw goes on.
    const QMatrix4x4 inverse = QMatrix4x4(linear).inverted(&invertible);
    const QMatrix3x3 normalMatrix = inverse.transposed().toGenericMatrix<3, 3>();
    std::array<float, 9> columns {};
    // GL takes the matrix column by column, so row 0 of column 1 lands at index 3.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            columns[std::size_t(3 * c + r)] = normalMatrix(r, c);
    // glUniform calls act on the program in use, so program_ has to be the current one here.
    glUniformMatrix3fv(glGetUniformLocation(program_, "normalMatrix"), 1, GL_FALSE, columns.data());

    buffers.push_back(std::make_unique<OglUtils::ScopedBuffer>());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.back()->name());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indexCount()) * 4, mesh.indexData(), GL_STATIC_DRAW);
    glDrawElements(GL_TRIANGLES, GLsizei(mesh.indexCount()), GL_UNSIGNED_INT, nullptr);
}

} // namespace Qvx::Baking
