/*
 * Renders a map in which each mesh's triangles, laid out by their UVs, carry a colour that encodes
 * a 32-bit key made from the mesh's name. The draw sets up the program, the cleared target and the
 * UV window, and then a visitor uploads and draws the meshes one at a time with that program
 * current. The result is read back into the caller's surface. The key is spread over four 8-bit
 * channels, so it can be recovered only from texels whose colours were not mixed.
 */
#include "baking/src/MeshIDMapParameters.h"

#include "baking/src/AttributeSlot.h"
#include "baking/src/BakeShaders.h"
#include "baking/src/BakeSurfacesGL.h"
#include "baking/src/MeshNames.h"
#include "baking/src/Scene.h"
#include "baking/src/SceneVisitor.h"
#include "baking/src/VertexAttributeSet.h"
#include "oglutils/src/OglBufferName.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglMesh.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLFramebufferObjectFormat>
#include <array>

namespace Qvx::Baking {

namespace {

// Only x and y of the input are used, and they hold UVs, so the mesh is drawn flat in UV space.
const char* const idVertexBody = "#ifdef QVX_SL_330\n"
                                 "layout(location = 0) QVX_IN(vec3, in_position)\n"
                                 "#else\n"
                                 "QVX_IN(vec3, in_position)\n"
                                 "#endif\n"
                                 "uniform vec2 uvBias;\n"
                                 "uniform vec2 uvScale;\n"
                                 "void main()\n"
                                 "{\n"
                                 "    vec2 pos2d = in_position.xy * uvScale - uvBias;\n"
                                 "    gl_Position = vec4(pos2d, 0.0, 1.0);\n"
                                 "}\n";

const char* const idFragmentBody = "uniform vec4 meshIdColor;\n"
                                   "void main() { QVX_FRAGCOLOR = meshIdColor; }\n";

// Draws each mesh's UVs in its mesh ID colour; a mesh without the UV set is skipped.
class MeshIDMapDrawVisitor : public SceneVisitor
{
public:
    MeshIDMapDrawVisitor(int meshFilter, int uvSet, GLuint program)
        : SceneVisitor(meshFilter, uvSet)
        , program_(program)
    {
        // Triangles all lie at depth 0 and may be mirrored in UV space; culling would drop the
        // mirrored ones.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
    }

    void visit(const SceneMesh& mesh) override
    {
        const AttributeSlot uv = uvSlot(uvSet());
        if (!mesh.hasAttribute(uv) || !mesh.indexData() || mesh.indexCount() == 0)
            return;
        const int components = mesh.attributeComponents(uv);
        // Released on every way out: buffers deleted, targets unbound, the array disabled.
        VertexAttributeSet enabled;
        OglUtils::ScopedBuffer uvs;
        OglUtils::ScopedBuffer indices;
        // Declared after the buffers and so destroyed before them: the targets are unbound first,
        // then the buffers deleted.
        OglUtils::unbindBuffer arrayUnbind { GL_ARRAY_BUFFER };
        OglUtils::unbindBuffer indexUnbind { GL_ELEMENT_ARRAY_BUFFER };
        // The UVs feed the `in_position` input.
        const GLuint location = attributeLocation(program_, Position);
        enabled.enable(location);
        glBindBuffer(GL_ARRAY_BUFFER, uvs.name());
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(components) * GLsizeiptr(mesh.vertexCount()) * 4,
            mesh.attributeData(uv), GL_STATIC_DRAW);
        // The values are tightly packed floats, so the stride is the component count times 4
        // bytes.
        glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, components * 4, nullptr);
        const std::uint32_t id = meshMatchKey(meshNameSuffixes(), QString::fromStdString(mesh.name()));
        // The lowest byte goes to red and the highest to alpha: 0x80402010 gives 16, 32, 64 and
        // 128, each over 255. An 8-bit channel stores such a fraction as the same byte.
        glUniform4f(glGetUniformLocation(program_, "meshIdColor"), float(id & 0xFFu) / 255.0f,
            float((id >> 8) & 0xFFu) / 255.0f, float((id >> 16) & 0xFFu) / 255.0f, float(id >> 24) / 255.0f);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.name());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indexCount()) * 4, mesh.indexData(), GL_STATIC_DRAW);
        glDrawElements(GL_TRIANGLES, GLsizei(mesh.indexCount()), GL_UNSIGNED_INT, nullptr);
    }

private:
    GLuint program_;
};

} // namespace

void MeshIDMapParameters::draw(const Scene& scene, QOpenGLFramebufferObject& framebuffer) const
{
    framebuffer.bind();
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    const float sx = window_.z();
    const float sy = window_.w();
    // Maps the window to clip space: its corner at tile + window.xy lands on -1 and the point 1 /
    // scale further on lands on 1. With tile x 1, window x 0.5 and scale 2 the bias is 1.5 * 4 + 1
    // = 7, so u = 1.5 gives 6 - 7 = -1 and u = 2 gives 8 - 7 = 1.
    const float biasX = (float(tile_.x()) + window_.x()) * 2.0f * sx + 1.0f;
    const float biasY = (float(tile_.y()) + window_.y()) * 2.0f * sy + 1.0f;
    const GLuint program = createProgram(vertexPrologue() + idVertexBody, fragmentPrologue() + idFragmentBody);
    glUseProgram(program);
    MeshIDMapDrawVisitor visitor(meshFilter_, uvSet_, program);
    // Texels that no triangle covers keep 0 in all four channels.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, framebuffer.width(), framebuffer.height());
    glUniform2f(glGetUniformLocation(program, "uvBias"), biasX, biasY);
    glUniform2f(glGetUniformLocation(program, "uvScale"), 2.0f * sx, 2.0f * sy);
    // The uniforms above must be set by now, since the visitor sets only the colour and draws at
    // once.
    scene.accept(visitor);
    glUseProgram(0);
    releaseProgram(program);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vertexArray);
    framebuffer.release();
}

void renderMeshIdMap(
    const Scene& scene, const QSize& size, int uvSet, const QPoint& tile, const QVector4D& window, SurfacePtr& output)
{
    if (!output || !output->hasData())
        return;
    // The flip is not undone, so the surface keeps the new orientation on return.
    if (output->pitch() < 0)
        output->flipVertically();
    QOpenGLFramebufferObjectFormat format;
    // No depth buffer is needed with depth testing off. The format also keeps its default of no
    // multisampling, which would average the IDs of two meshes along an edge into a third,
    // unrelated one.
    format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
    format.setTextureTarget(GL_TEXTURE_2D);
    format.setInternalTextureFormat(GL_RGBA8);
    QOpenGLFramebufferObject framebuffer(size, format);
    MeshIDMapParameters parameters;
    parameters.setUVSet(uvSet);
    parameters.setMeshFilter(2);
    parameters.setTile(tile);
    parameters.setWindow(window);
    parameters.draw(scene, framebuffer);
    readFramebufferTurned(framebuffer, *output);
}

} // namespace Qvx::Baking
