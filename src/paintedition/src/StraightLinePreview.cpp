/*
 * Draws one line segment with direct OpenGL calls. The first successful draw loads the program and
 * creates the vertex array, and later draws reuse both from the private struct. Each draw uploads
 * the two end points in window pixels and hands the shader the pixel-to-NDC matrix and the
 * reference point as uniforms. The enable flags for depth test, blending and line smoothing are
 * saved before the draw call and put back after it.
 */
#include "paintedition/src/StraightLinePreview.h"

#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/ShaderProgram.h"

#include <QUrl>
#include <array>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initPaintEditionResources()
{
    Q_INIT_RESOURCE(paintedition);
}

namespace Qvx {

struct StraightLinePreview::Impl_
{
    OglUtils::OglProgram* program = nullptr; // owned by the context's program cache
    // 0 means not created yet; draw and the destructor both test for it, so a preview that never
    // drew deletes nothing.
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;

    ~Impl_()
    {
        if (vertexBuffer)
            glDeleteBuffers(1, &vertexBuffer);
        if (vertexArray)
            glDeleteVertexArrays(1, &vertexArray);
    }
};

StraightLinePreview::StraightLinePreview()
    : impl_(std::make_unique<Impl_>())
{
    initPaintEditionResources();
}

StraightLinePreview::~StraightLinePreview() = default;

std::array<float, 9> StraightLinePreview::windowToNDC(const QRect& viewport)
{
    // QRect's right and bottom are inclusive: the width and height are the exclusive edges minus the origin.
    const float w = float(viewport.width());
    const float h = float(viewport.height());
    // For an 800×600 viewport, pixel (0, 0) becomes (-1, 1) and (400, 300) becomes (0, 0). The
    // negative y scale with the +1 offset turns y downwards into y upwards.
    return { 2.f / w, 0.f, 0.f, 0.f, -2.f / h, 0.f, -1.f, 1.f, 1.f };
}

bool StraightLinePreview::draw(OglUtils::OglProgramCache& cache, const QRect& viewport, QPoint reference, QPoint end)
{
    Impl_& d = *impl_;
    if (!d.program) {
        d.program
            = OGLHelpers::loadProgram(QUrl(QStringLiteral("qt:///straightLines")), cache, nullptr, nullptr, nullptr);
        if (!d.program || !d.program->isLinked()) {
            // Back to null, so the next draw tries the load again instead of using an unlinked
            // program.
            d.program = nullptr;
            return false;
        }
    }
    // The third component is 1 so that the matrix's last column adds its offset.
    const std::array<float, 6> vertices
        = { float(reference.x()), float(reference.y()), 1.f, float(end.x()), float(end.y()), 1.f };
    // Two vertices: a fresh buffer each frame costs nothing worth keeping one for.
    if (d.vertexBuffer)
        glDeleteBuffers(1, &d.vertexBuffer);
    glGenBuffers(1, &d.vertexBuffer);
    if (!d.vertexArray)
        glGenVertexArrays(1, &d.vertexArray);
    glBindVertexArray(d.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, d.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof vertices), vertices.data(), GL_STREAM_DRAW);
    const GLint location = d.program->attributeLocations()[OglUtils::Position];
    if (location >= 0) {
        glEnableVertexAttribArray(GLuint(location));
        // Records the buffer bound at this moment, so it must follow the bind and be repeated for
        // each new buffer.
        glVertexAttribPointer(GLuint(location), 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    }

    OglUtils::OglProgram::Binder binder(*d.program);
    const std::array<float, 9> transform = windowToNDC(viewport);
    OglUtils::setMat3(binder.uniform("windowToNDC"), transform.data());
    const std::array<float, 2> ref = { float(reference.x()), float(reference.y()) };
    OglUtils::setVec2(binder.uniform("ref_position"), ref.data());

    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean blend = glIsEnabled(GL_BLEND);
    const GLboolean smooth = glIsEnabled(GL_LINE_SMOOTH);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);
    glViewport(viewport.x(), viewport.y(), viewport.width(), viewport.height());
    glDrawArrays(GL_LINES, 0, 2);
    // Leave the states as the frame had them.
    depth ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    smooth ? glEnable(GL_LINE_SMOOTH) : glDisable(GL_LINE_SMOOTH);
    // Acts on the bound vertex array, hence before the unbinding below.
    if (location >= 0)
        glDisableVertexAttribArray(GLuint(location));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    return true;
}

} // namespace Qvx
