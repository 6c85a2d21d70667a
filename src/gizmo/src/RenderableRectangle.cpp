/*
 * Draws a square outline from -1 to 1 in the xy plane of its entity as a blended line loop, solid
 * or dashed, in a normal or a highlight colour. The setters only store values; draw creates the
 * program, mesh and texture when they are first needed and appends one item. That item's uniform
 * setter reads the stored colour and dash flag through this object when it runs, so the rectangle
 * must outlive the list's drawing.
 */
#include "gizmo/src/RenderableRectangle.h"

#include "gizmo/src/GizmoResources.h"
#include "gizmo/src/GlContextTask.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglSampler.h"
#include "oglutils/src/OglStates.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/TexturesBinder.h"
#include "shaders/src/TextureCache.h"

#include <iterator>

namespace Qvx {

namespace {

// xyz in the entity's frame, w the coordinate along each edge that indexes the dash texture.
const OglUtils::VertexAttributeDesc kLayout[] = { { OglUtils::Position, 4, 0, 0 }, { 0, 0, 0, 0 } };
// w alternates 0, 1, 0, 1 around the corners, so each edge runs over the full range from 0 to 1 or
// back, including the closing one from the last corner (1) to the first (0).
const float kVertices[16] = { -1.f, -1.f, 0.f, 0.f, 1.f, -1.f, 0.f, 1.f, 1.f, 1.f, 0.f, 0.f, -1.f, 1.f, 0.f, 1.f };
// Four indices are enough for four edges, because a line loop joins the last vertex to the first.
const uint32_t kIndices[4] = { 0, 1, 2, 3 };
// The level whose texels match the pixels along the edge, so that dashes and gaps stay about four pixels
// long at any size: the binder's default (nearest, no mipmaps) would sample a fixed phase of the finest level
// on edges of a power-of-two length and draw them all gap.
const OglUtils::OglSamplerParam kDotsSampler[]
    = { { GL_TEXTURE_WRAP_S, GL_REPEAT, {} }, { GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST, {} } };

} // namespace

struct RenderableRectangle::Impl_
{
    Eigen::Vector4f color { 0.5f, 0.5f, 0.5f, 1.f };
    Eigen::Vector4f highlightColor { 1.f, 1.f, 1.f, 1.f };
    bool highlighted = false;
    std::unique_ptr<OglUtils::OglMesh> mesh;
    const OglUtils::OglProgram* program = nullptr; // the context's program cache owns it
    OGLHelpers::SharedTexture dotsTexture;
    bool dashed = false;
};

RenderableRectangle::RenderableRectangle()
    : impl_(std::make_unique<Impl_>())
{
}

RenderableRectangle::~RenderableRectangle()
{
    // Freeing the GL buffers needs a context. The mesh exists only after a draw, so a rectangle
    // that was never drawn skips the task.
    if (impl_->mesh)
        inGlContext([this] { impl_->mesh.reset(); });
}

void RenderableRectangle::setColor(const Eigen::Vector4f& rgba)
{
    impl_->color = rgba;
}

void RenderableRectangle::setHighlightColor(const Eigen::Vector4f& rgba)
{
    impl_->highlightColor = rgba;
}

void RenderableRectangle::setHighlighted(bool highlighted)
{
    impl_->highlighted = highlighted;
}

void RenderableRectangle::setDashed(bool dashed)
{
    impl_->dashed = dashed;
}

Eigen::Vector4f RenderableRectangle::color() const
{
    return impl_->color;
}

Eigen::Vector4f RenderableRectangle::highlightColor() const
{
    return impl_->highlightColor;
}

bool RenderableRectangle::isHighlighted() const
{
    return impl_->highlighted;
}

bool RenderableRectangle::isDashed() const
{
    return impl_->dashed;
}

void RenderableRectangle::draw(
    K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters, OglUtils::OglContextData& context)
{
    Impl_& d = *impl_;
    if (!d.program) {
        // A failed load leaves the pointer null, so nothing is drawn this time and the next draw
        // tries again.
        d.program = loadGizmoProgram("rectangle", OGLHelpers::vertexFragmentStages(), context);
        if (!d.program)
            return;
    }
    if (!d.mesh) {
        // Uploaded once: position and size come from parameters.transform, so the corners
        // themselves stay fixed.
        d.mesh = std::make_unique<OglUtils::OglMesh>(4u, kLayout, 0, 4u);
        d.mesh->upload(kIndices, kVertices, GL_STATIC_DRAW);
    }
    if (!d.dotsTexture) {
        d.dotsTexture = OGLHelpers::dotsTexture();
        // Needed for solid lines too, since the uniform setter binds the texture whether or not
        // the line is dashed.
        if (!d.dotsTexture)
            return;
    }

    K7Renderer::DrawItem item;
    item.geometry = static_cast<const OglUtils::OglMesh*>(d.mesh.get());
    item.primitive = GL_LINE_LOOP;
    item.program = d.program;
    const Eigen::Matrix4f mvp = parameters.camera.projection * parameters.camera.view * parameters.transform;
    item.setUniforms = [this, mvp](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder& textures,
                           const K7Renderer::RendererParameters&) {
        // Read when the item runs, so a colour or highlight set after draw still takes effect; the
        // matrix, captured by value, is the one from draw.
        const Impl_& r = *impl_;
        const Eigen::Vector4f& color = r.highlighted ? r.highlightColor : r.color;
        OglUtils::setVec4(binder.uniform("color"), color.data());
        OglUtils::setMat4(binder.uniform("transform"), mvp.data());
        OglUtils::setInt(binder.uniform("dashedline"), r.dashed ? 1 : 0);
        textures.bind(binder, "dotsTexture", r.dotsTexture->id(), kDotsSampler, std::end(kDotsSampler));
    };
    item.setStates = [](OglUtils::OglStates* s) {
        s->set(OglUtils::OglStates::DepthTest, true);
        // Lets the outline show on a surface at exactly its own depth, where GL_LESS would reject
        // it.
        s->depthFunc = GL_LEQUAL;
        s->set(OglUtils::OglStates::LineSmooth, true);
        s->set(OglUtils::OglStates::Blend, true);
        // Line smoothing puts its coverage into the fragment's alpha, so the soft edges appear
        // only with this blending.
        s->setBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        s->blendEquationRgb = s->blendEquationAlpha = GL_FUNC_ADD;
    };
    list.add(kBucket, std::move(item));
}

} // namespace Qvx
