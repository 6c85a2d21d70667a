/*
 * Keeps line geometry on the CPU and records it as two draw items per draw() call. The constructor
 * stores the arrays and measures their bounds; the shader program, mesh and dash texture are
 * obtained lazily in draw(), which needs the GL context, and are then kept in Impl_ for later
 * calls. The make functions build the vertex and index arrays, with the sphere gathered from three
 * circles through LineSetBuilder, and move them into a new renderable.
 */
#include "viewporteditors/src/RenderablePreviewLines.h"

#include "gizmo/src/GizmoResources.h"
#include "gizmo/src/GlContextTask.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglSampler.h"
#include "oglutils/src/OglStates.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/TexturesBinder.h"
#include "shaders/src/TextureCache.h"
#include "viewporteditors/src/RenderableGuideStates.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace Qvx {

namespace {

// A single attribute of four floats carries the position and the dash coordinate together, so one
// vertex is four consecutive entries of the array.
const OglUtils::VertexAttributeDesc kLayout[] = { { OglUtils::Position, 4, 0, 0 }, { 0, 0, 0, 0 } };
// Trilinear minification picks the level from the segment's length on screen, which keeps a dash period
// near 8 pixels; segments a few pixels long sample the all-zero levels and vanish.
const OglUtils::OglSamplerParam kDotsSampler[]
    = { { GL_TEXTURE_WRAP_S, GL_REPEAT, {} }, { GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR, {} } };

} // namespace

struct RenderablePreviewLines::Impl_
{
    // Kept after the upload; the vertex count is the array's size divided by 4.
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    Eigen::Vector4f color { 0.8f, 0.8f, 0.8f, 1.f };
    std::unique_ptr<OglUtils::OglMesh> mesh;
    // Null until a draw() call manages to load it.
    const OglUtils::OglProgram* program = nullptr;
    OGLHelpers::SharedTexture dotsTexture;
    // The bounds start inverted, at the largest and the most negative float, so the first vertex
    // replaces both corners.
    Eigen::Vector3f boundsMin = Eigen::Vector3f::Constant(std::numeric_limits<float>::max());
    Eigen::Vector3f boundsMax = Eigen::Vector3f::Constant(-std::numeric_limits<float>::max());
};

RenderablePreviewLines::RenderablePreviewLines(std::vector<float> vertices, std::vector<uint32_t> indices)
    : impl_(std::make_unique<Impl_>())
{
    impl_->vertices = std::move(vertices);
    impl_->indices = std::move(indices);
    // Testing i + 4 against the size avoids an unsigned subtraction that would wrap for fewer than
    // four floats, and skips an incomplete last vertex: with 10 floats it visits 0 and 4, then
    // stops because 12 exceeds 10.
    for (std::size_t i = 0; i + 4 <= impl_->vertices.size(); i += 4) {
        const Eigen::Vector3f p(impl_->vertices[i], impl_->vertices[i + 1], impl_->vertices[i + 2]);
        impl_->boundsMin = impl_->boundsMin.cwiseMin(p);
        impl_->boundsMax = impl_->boundsMax.cwiseMax(p);
    }
}

RenderablePreviewLines::~RenderablePreviewLines()
{
    // The mesh is released here, inside the context task; left to the destruction of Impl_, it
    // would be freed outside that task.
    inGlContext([this] { impl_->mesh.reset(); });
}

void RenderablePreviewLines::setColor(const Eigen::Vector4f& rgba)
{
    // Takes effect at the next draw(), since recorded items hold their own copy of the colour.
    impl_->color = rgba;
}

Eigen::Vector4f RenderablePreviewLines::color() const
{
    return impl_->color;
}

std::optional<Eigen::AlignedBox3f> RenderablePreviewLines::boundingBox() const
{
    return Eigen::AlignedBox3f(impl_->boundsMin, impl_->boundsMax);
}

void RenderablePreviewLines::draw(
    K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters, OglUtils::OglContextData& context)
{
    Impl_& d = *impl_;
    // After a failed load the pointer stays null, so the next draw() tries again.
    if (!d.program) {
        d.program = loadGizmoProgram("rectangle", OGLHelpers::vertexFragmentStages(), context);
        if (!d.program)
            return;
    }
    if (!d.mesh) {
        // An empty set draws nothing, and this test keeps a mesh with a zero count from being
        // created.
        if (d.vertices.empty() || d.indices.empty())
            return;
        d.mesh = std::make_unique<OglUtils::OglMesh>(
            uint32_t(d.vertices.size() / 4), kLayout, 0, uint32_t(d.indices.size()));
        d.mesh->upload(d.indices.data(), d.vertices.data(), GL_STATIC_DRAW);
    }
    if (!d.dotsTexture) {
        d.dotsTexture = OGLHelpers::dotsTexture();
        if (!d.dotsTexture)
            return;
    }
    // Applied from right to left: entity frame to world, world to camera, camera to clip space.
    const Eigen::Matrix4f transform = parameters.camera.projection * parameters.camera.view * parameters.transform;
    const GLuint texture = d.dotsTexture->id();
    // In front of the scene in the full colour, behind it at 35 %.
    for (const auto& [alpha, depthFunc] : { std::pair<float, GLenum>(d.color.w(), GL_LEQUAL),
             std::pair<float, GLenum>(0.35f, GL_GREATER) }) {
        // The alpha of the set colour counts in the front pass alone; the pass behind the scene
        // replaces it with its fixed value.
        const Eigen::Vector4f color(d.color.x(), d.color.y(), d.color.z(), alpha);
        K7Renderer::DrawItem item;
        item.geometry = static_cast<const OglUtils::OglMesh*>(d.mesh.get());
        item.primitive = GL_LINES;
        item.program = d.program;
        // The matrix, colour and texture name are captured by value because the function outlives
        // this loop iteration; references to these locals would dangle.
        item.setUniforms = [transform, color, texture](OglUtils::OglProgram::Binder& binder,
                               K7Renderer::TexturesBinder& textures, const K7Renderer::RendererParameters&) {
            OglUtils::setVec4(binder.uniform("color"), color.data());
            OglUtils::setMat4(binder.uniform("transform"), transform.data());
            OglUtils::setInt(binder.uniform("dashedline"), 1);
            textures.bind(binder, "dotsTexture", texture, kDotsSampler, std::end(kDotsSampler));
        };
        // The init-capture makes an ordinary copy of the structured binding, which C++17 does not
        // let a lambda capture by name.
        item.setStates = [depthFunc = depthFunc](OglUtils::OglStates* s) {
            s->set(OglUtils::OglStates::DepthTest, true);
            s->depthFunc = depthFunc;
            // Without depth writes the first pass leaves the depth buffer as the scene made it, so
            // the complementary tests of the two passes split the line cleanly between them.
            s->depthMask = false;
            s->set(OglUtils::OglStates::LineSmooth, true);
            s->set(OglUtils::OglStates::Blend, true);
            s->setBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            s->blendEquationRgb = s->blendEquationAlpha = GL_FUNC_ADD;
        };
        list.add(kBucket, std::move(item));
    }
}

// The axis has to be of unit length: `v` takes its length from it while `u` is normalised, so
// another length would turn the circle into an ellipse. For axis X, e is Y, u is -Z and v is Y,
// and the first vertex lies at -Z times the radius.
LineSet makeCircleLines(int segments, const Eigen::Vector3f& axis, float radius)
{
    // The coordinate axis least aligned with `axis` (ties: x, then y, then z) spans the circle's plane.
    const Eigen::Vector3f a = axis.cwiseAbs();
    int smallest = 0;
    if (a.y() < a[smallest])
        smallest = 1;
    if (a.z() < a[smallest])
        smallest = 2;
    // Choosing the least aligned axis keeps the cross product well away from zero, so it can be
    // normalised.
    const Eigen::Vector3f e = Eigen::Vector3f::Unit(smallest);
    const Eigen::Vector3f u = e.cross(axis).normalized();
    const Eigen::Vector3f v = axis.cross(u);
    LineSet set;
    for (int i = 0; i < segments; ++i) {
        const float theta = float(i) * 6.2831855f / float(segments);
        const Eigen::Vector3f p = radius * (std::cos(theta) * u + std::sin(theta) * v);
        // An even count makes the closing segment run from dash coordinate 1 back to 0; with an
        // odd count both its ends would hold 0.
        set.vertices.insert(set.vertices.end(), { p.x(), p.y(), p.z(), (i % 2) ? 1.f : 0.f });
    }
    // The closing segment comes first: 4 segments give 3-0, 0-1, 1-2, 2-3. The guard matters for
    // zero, where segments - 1 would convert to the largest 32-bit index.
    if (segments > 0) {
        set.indices.insert(set.indices.end(), { uint32_t(segments - 1), 0u });
        for (int i = 1; i < segments; ++i)
            set.indices.insert(set.indices.end(), { uint32_t(i - 1), uint32_t(i) });
    }
    return set;
}

void LineSetBuilder::append(const LineSet& set)
{
    // Must be computed before the new vertices are inserted. With one circle of 32 already
    // gathered the offset is 32, so the second circle's index 31 becomes 63.
    const uint32_t offset = uint32_t(set_.vertices.size() / 4);
    for (uint32_t index : set.indices)
        set_.indices.push_back(index + offset);
    set_.vertices.insert(set_.vertices.end(), set.vertices.begin(), set.vertices.end());
}

std::unique_ptr<RenderablePreviewLines> makeBoxPreviewLines()
{
    // Bits 0, 1 and 2 of a vertex number select the positive side in x, y and z, and the dash
    // coordinate is the parity of those bits: vertex 3 has two bits set and gets 0, vertex 7 has
    // three and gets 1. An edge flips one bit, so its ends differ in dash coordinate.
    std::vector<float> vertices = { -1, -1, -1, 0, 1, -1, -1, 1, -1, 1, -1, 1, 1, 1, -1, 0, -1, -1, 1, 1, 1, -1, 1, 0,
        -1, 1, 1, 0, 1, 1, 1, 1 };
    std::vector<uint32_t> indices = { 0, 1, 2, 3, 4, 5, 6, 7, 0, 2, 1, 3, 4, 6, 5, 7, 0, 4, 1, 5, 2, 6, 3, 7 };
    return std::make_unique<RenderablePreviewLines>(std::move(vertices), std::move(indices));
}

std::unique_ptr<RenderablePreviewLines> makeSquarePreviewLines()
{
    // The corners follow the box's numbering in the plane z = 0, and the indices walk 0, 1, 3, 2
    // and back so that no segment is a diagonal.
    std::vector<float> vertices = { -1, -1, 0, 0, 1, -1, 0, 1, -1, 1, 0, 1, 1, 1, 0, 0 };
    std::vector<uint32_t> indices = { 0, 1, 1, 3, 3, 2, 2, 0 };
    return std::make_unique<RenderablePreviewLines>(std::move(vertices), std::move(indices));
}

std::unique_ptr<RenderablePreviewLines> makeSpherePreviewLines()
{
    // Gives 96 vertices and 96 segments; the circles cross without sharing vertices.
    LineSetBuilder builder;
    for (int k = 0; k < 3; ++k)
        builder.append(makeCircleLines(32, Eigen::Vector3f::Unit(k), 1.f));
    LineSet set = builder.take();
    return std::make_unique<RenderablePreviewLines>(std::move(set.vertices), std::move(set.indices));
}

} // namespace Qvx
