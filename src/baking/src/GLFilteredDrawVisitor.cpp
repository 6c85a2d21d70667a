#include "baking/src/GLFilteredDrawVisitor.h"

#include "baking/src/AttributeSlot.h"
#include "baking/src/SceneMesh.h"
#include "oglutils/src/OglInclude.h"

#include <QMatrix3x3>
#include <QMatrix4x4>
#include <array>
#include <vector>

namespace Qvx::Baking {

namespace {

// Buffers and enabled arrays of one draw, released on every way out.
struct DrawResources
{
    std::vector<GLuint> buffers;
    std::vector<GLuint> locations;
    ~DrawResources()
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        if (!buffers.empty())
            glDeleteBuffers(GLsizei(buffers.size()), buffers.data());
        for (GLuint location : locations)
            glDisableVertexAttribArray(location);
    }
    GLuint newBuffer()
    {
        GLuint name = 0;
        glGenBuffers(1, &name);
        buffers.push_back(name);
        return name;
    }
};

} // namespace

GLFilteredDrawVisitor::GLFilteredDrawVisitor(int meshFilter, int uvSet, unsigned int program)
    : SceneVisitor(meshFilter, uvSet)
    , program_(program)
{
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

void GLFilteredDrawVisitor::visit(const SceneMesh& mesh)
{
    const AttributeSlot uv = uvSlot(uvSet());
    if (!mesh.hasAttribute(uv) || !mesh.indexData() || mesh.indexCount() == 0)
        return;
    DrawResources resources;
    const std::array<std::pair<AttributeSlot, GLuint>, 4> attributes { { { uv, 0 }, { Normal, 1 }, { Tangent, 2 },
        { Binormal, 3 } } };
    for (const auto& [slot, location] : attributes) {
        const int components = mesh.attributeComponents(slot);
        if (!mesh.hasAttribute(slot) || components <= 0)
            continue;
        glBindBuffer(GL_ARRAY_BUFFER, resources.newBuffer());
        glEnableVertexAttribArray(location);
        resources.locations.push_back(location);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(components) * GLsizeiptr(mesh.vertexCount()) * 4,
            mesh.attributeData(slot), GL_STATIC_DRAW);
        glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, components * 4, nullptr);
    }

    const QMatrix4x4 transform(mesh.transform().data());
    // QMatrix4x4 reads row-major: the column-major array arrives transposed.
    const QMatrix3x3 linear = transform.transposed().toGenericMatrix<3, 3>();
    bool invertible = false;
    const QMatrix4x4 inverse = QMatrix4x4(linear).inverted(&invertible);
    const QMatrix3x3 normalMatrix = inverse.transposed().toGenericMatrix<3, 3>();
    std::array<float, 9> columns {};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            columns[std::size_t(3 * c + r)] = normalMatrix(r, c);
    glUniformMatrix3fv(glGetUniformLocation(program_, "normalMatrix"), 1, GL_FALSE, columns.data());

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, resources.newBuffer());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indexCount()) * 4, mesh.indexData(), GL_STATIC_DRAW);
    glDrawElements(GL_TRIANGLES, GLsizei(mesh.indexCount()), GL_UNSIGNED_INT, nullptr);
}

} // namespace Qvx::Baking
