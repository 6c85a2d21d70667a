/*
 * Appends six draws of one mesh that together show its visible part, its hidden part and a
 * one-pixel outline. The two fills come first; then the destination's alpha channel serves as a
 * stencil, set to zero over the grown silhouette and back to one inside it, so that the last two
 * draws colour just the ring left at zero. The order of the draws is therefore part of the result.
 * Matrices and colours are fixed when the draws are appended, while the pixel size is read when
 * they run.
 */
#include "gizmo/src/RenderableMesh.h"

#include "gizmo/src/GizmoResources.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/ShaderProgram.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"

#include <array>

namespace Qvx {

namespace {

using OglUtils::OglStates;

// (1 / width, 1 / height) of the pixels the pass draws to, read when the draw runs.
std::array<float, 2> pixelSize(const K7Renderer::RendererParameters& parameters)
{
    // Stays (0, 0) without a frame or a camera, or for an empty rectangle, which also avoids a
    // division by zero.
    std::array<float, 2> size = { 0.f, 0.f };
    if (!parameters.frame || !parameters.camera)
        return size;
    const K7Renderer::Region rect = parameters.frame->toPixelRect(*parameters.camera);
    const int width = rect.max().x() - rect.min().x();
    const int height = rect.max().y() - rect.min().y();
    // A rectangle of 800 x 500 pixels gives (0.00125, 0.002).
    if (width > 0 && height > 0)
        size = { 1.f / float(width), 1.f / float(height) };
    return size;
}

// The depth-tested fills and outline passes: no depth writes.
void depthTested(OglStates* states, GLenum function)
{
    // GL_LESS passes fragments in front of the scene and GL_GEQUAL the rest, so the two together
    // cover each fragment once. As no depth is written, the mesh's own fills do not disturb the
    // tests of the draws after them.
    states->set(OglStates::DepthTest, true);
    states->depthFunc = function;
    states->depthMask = false;
}

void blended(OglStates* states, GLenum source, GLenum destination)
{
    states->set(OglStates::Blend, true);
    states->setBlend(source, destination);
    states->blendEquationRgb = states->blendEquationAlpha = GL_FUNC_ADD;
}

} // namespace

struct RenderableMesh::Impl_
{
    Eigen::Vector4f fillColor { 0.5f, 0.5f, 0.5f, 0.5f };
    Eigen::Vector4f occludedColor { 0.f, 0.f, 0.f, 0.f };
    std::optional<Eigen::AlignedBox3f> localBounds;
    const OglUtils::OglMesh* mesh = nullptr;
    // The three programs stay null until draw has a context to load them with.
    const OglUtils::OglProgram* fillProgram = nullptr;
    const OglUtils::OglProgram* contourProgram = nullptr;
    const OglUtils::OglProgram* whiteProgram = nullptr;
};

RenderableMesh::RenderableMesh()
    : impl_(std::make_unique<Impl_>())
{
}

RenderableMesh::RenderableMesh(const OglUtils::OglMesh* mesh)
    : RenderableMesh()
{
    // The bounds stay unset, so draw hands its items an empty box.
    impl_->mesh = mesh;
}

RenderableMesh::RenderableMesh(const OglUtils::OglMesh* mesh, const Eigen::AlignedBox3f& localBounds)
    : RenderableMesh()
{
    setMesh(mesh, localBounds);
}

RenderableMesh::~RenderableMesh() = default;

void RenderableMesh::setColor(const Eigen::Vector4f& rgba)
{
    impl_->fillColor = rgba;
    // (0.4, 0.8, 1, 0.5) gives the hidden fill (0.3, 0.6, 0.75, 0.1). Both colours are set here
    // together, so they cannot drift apart.
    impl_->occludedColor = Eigen::Vector4f(0.75f * rgba.x(), 0.75f * rgba.y(), 0.75f * rgba.z(), 0.2f * rgba.w());
}

Eigen::Vector4f RenderableMesh::fillColor() const
{
    return impl_->fillColor;
}

Eigen::Vector4f RenderableMesh::occludedColor() const
{
    return impl_->occludedColor;
}

void RenderableMesh::setMesh(const OglUtils::OglMesh* mesh)
{
    impl_->mesh = mesh;
    // The old box described the old mesh and would give the new one wrong bounds.
    impl_->localBounds.reset();
}

void RenderableMesh::setMesh(const OglUtils::OglMesh* mesh, const Eigen::AlignedBox3f& localBounds)
{
    impl_->mesh = mesh;
    impl_->localBounds = localBounds;
}

const OglUtils::OglMesh* RenderableMesh::mesh() const
{
    return impl_->mesh;
}

std::optional<Eigen::AlignedBox3f> RenderableMesh::boundingBox() const
{
    return impl_->localBounds;
}

void RenderableMesh::draw(
    K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters, OglUtils::OglContextData& context)
{
    Impl_& d = *impl_;
    // Until the fill program builds, all three are asked for again at every draw.
    if (!d.fillProgram) {
        d.fillProgram = loadGizmoProgram("meshfill", OGLHelpers::vertexFragmentStages(), context);
        d.contourProgram = loadGizmoProgram("meshcontour", OGLHelpers::vertexGeometryFragmentStages(), context);
        d.whiteProgram = loadGizmoProgram("meshwhite", OGLHelpers::vertexFragmentStages(), context);
    }
    // All or nothing: the draws that write alpha make sense only with the ring draws that read it.
    if (!d.mesh || !d.fillProgram || !d.contourProgram || !d.whiteProgram)
        return;

    const Eigen::Matrix4f& model = parameters.transform;
    const Eigen::Matrix4f& view = parameters.camera.view;
    const Eigen::Matrix4f mvp = parameters.camera.projection * view * model;
    // The camera's z axis carried into the mesh's frame.
    const Eigen::Vector3f viewz = (view.block<1, 3>(2, 0) * model.block<3, 3>(0, 0)).transpose().normalized();
    Eigen::AlignedBox3f worldBounds;
    // All eight corners are needed because the model may rotate: a box from -1 to 1 turned by 45
    // degrees about z reaches about 1.41 in x and y, which the two extreme corners alone would
    // miss. With no local bounds the world box stays empty.
    if (d.localBounds && !d.localBounds->isEmpty())
        for (int corner = 0; corner < 8; ++corner) {
            const Eigen::Vector3f p = d.localBounds->corner(Eigen::AlignedBox3f::CornerType(corner));
            worldBounds.extend((model * p.homogeneous()).head<3>());
        }

    K7Renderer::DrawItem base;
    base.geometry = d.mesh;
    base.primitive = GL_TRIANGLES;
    base.bounds = worldBounds;

    auto fill = [&](const Eigen::Vector4f& color, K7Renderer::DrawItem::StateSetter states) {
        K7Renderer::DrawItem item = base;
        item.program = d.fillProgram;
        // Captured by value, since the setter is kept in the list and can run after draw's locals
        // are gone.
        item.setUniforms = [mvp, color, viewz](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder&,
                               const K7Renderer::RendererParameters&) {
            OglUtils::setMat4(binder.uniform("transform"), mvp.data());
            OglUtils::setVec4(binder.uniform("color"), color.data());
            OglUtils::setVec3(binder.uniform("viewz"), viewz.data());
        };
        item.setStates = std::move(states);
        list.add(kBucket, std::move(item));
    };
    auto contour = [&](const Eigen::Vector4f& color, K7Renderer::DrawItem::StateSetter states) {
        K7Renderer::DrawItem item = base;
        item.program = d.contourProgram;
        item.setUniforms = [mvp, color](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder&,
                               const K7Renderer::RendererParameters& renderer) {
            // Taken from the parameters of the running pass, so the ring's width follows the size
            // of the target actually drawn to.
            const std::array<float, 2> pixel = pixelSize(renderer);
            OglUtils::setMat4(binder.uniform("transform"), mvp.data());
            OglUtils::setVec2(binder.uniform("pixelsize"), pixel.data());
            OglUtils::setVec4(binder.uniform("outfscolor"), color.data());
        };
        item.setStates = std::move(states);
        list.add(kBucket, std::move(item));
    };
    const Eigen::Vector4f clear = Eigen::Vector4f::Zero();
    const Eigen::Vector4f grey = Eigen::Vector4f::Constant(0.5f);

    // 1. The hidden part: a faint premultiplied fill over the scene.
    fill(d.occludedColor, [](OglStates* s) {
        // With a source alpha of 0.1 the scene keeps 0.9 of its colour and the fill's output is
        // added unscaled.
        blended(s, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        depthTested(s, GL_GEQUAL);
    });
    // 2. The visible part, opaque.
    fill(d.fillColor, [](OglStates* s) { depthTested(s, GL_LESS); });
    // 3. Destination alpha 0 over the silhouette grown by one pixel.
    contour(clear, [](OglStates* s) { s->colorMask = 8; });
    // 4. Alpha 1 over the exact silhouette: 0 is left on a one-pixel ring.
    K7Renderer::DrawItem white = base;
    // Must come after step 3, whose zeros would otherwise overwrite these ones and leave the whole
    // silhouette marked as ring.
    white.program = d.whiteProgram;
    white.setUniforms
        = [mvp](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder&,
              const K7Renderer::RendererParameters&) { OglUtils::setMat4(binder.uniform("transform"), mvp.data()); };
    white.setStates = [](OglStates* s) { s->colorMask = 8; };
    list.add(kBucket, std::move(white));
    // 5. The visible ring: the destination times its alpha, black on the ring.
    contour(clear, [](OglStates* s) {
        // The alpha channel is multiplied by itself as well: 0 stays 0 and 1 stays 1, so step 6
        // still finds the ring.
        blended(s, GL_ZERO, GL_DST_ALPHA);
        depthTested(s, GL_LESS);
    });
    // 6. The hidden ring, mid grey.
    contour(grey, [](OglStates* s) {
        // On the ring, alpha 0 gives 0.5 * 1 + scene * 0 = 0.5; inside, alpha 1 gives 0.5 * 0 +
        // scene * 1, the scene unchanged.
        blended(s, GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA);
        depthTested(s, GL_GEQUAL);
    });
}

} // namespace Qvx
