/*
 * Queues up to two items per draw: a translucent fill on the shared screen quad and an opaque
 * outline from a buffer of its own. Both use the same program and transform and differ in colour,
 * primitive and blending. setColor and setFilled only store values, which the next draw copies
 * into its items.
 */
#include "viewporteditors/src/RenderablePlane.h"

#include "gizmo/src/GlContextTask.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/ScreenQuad.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "viewporteditors/src/RenderableGuideStates.h"
#include "viewporteditors/src/ViewportEditorResources.h"

namespace Qvx {

namespace {
const OglUtils::VertexAttributeDesc kLayout[] = { { OglUtils::Position, 3, 0, 0 }, { 0, 0, 0, 0 } };
// The corners go around the square in order, so a line loop closes it without repeating the first.
const float kOutline[12] = { -1.f, -1.f, 0.f, 1.f, -1.f, 0.f, 1.f, 1.f, 0.f, -1.f, 1.f, 0.f };
} // namespace

struct RenderablePlane::Impl_
{
    Eigen::Vector4f fillColor { 0.9f, 0.1f, 0.1f, 0.1f };
    Eigen::Vector4f outlineColor { 0.9f, 0.1f, 0.1f, 1.0f };
    int filled = 1;
    std::unique_ptr<OglUtils::VertexBuffer> outline;
    const OglUtils::OglProgram* program = nullptr; // the context's program cache owns it
};

RenderablePlane::RenderablePlane()
    : impl_(std::make_unique<Impl_>())
{
}

RenderablePlane::~RenderablePlane()
{
    // Freeing the buffer is a GL call, so it happens inside the context task and not later, when
    // impl_ is destroyed.
    inGlContext([this] { impl_->outline.reset(); });
}

void RenderablePlane::setColor(const PaintData::Float3& rgb)
{
    // At alpha 0.1 the scene stays readable through the fill: a channel of 0.9 over a scene value
    // of 0.5 gives 0.09 + 0.45 = 0.54.
    impl_->fillColor = Eigen::Vector4f(rgb.x(), rgb.y(), rgb.z(), 0.1f);
    impl_->outlineColor = Eigen::Vector4f(rgb.x(), rgb.y(), rgb.z(), 1.0f);
}

void RenderablePlane::setFilled(int filled)
{
    impl_->filled = filled;
}

int RenderablePlane::isFilled() const
{
    return impl_->filled;
}

Eigen::Vector4f RenderablePlane::fillColor() const
{
    return impl_->fillColor;
}

Eigen::Vector4f RenderablePlane::outlineColor() const
{
    return impl_->outlineColor;
}

void RenderablePlane::draw(
    K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters, OglUtils::OglContextData& context)
{
    Impl_& d = *impl_;
    if (!d.outline) {
        d.outline = std::make_unique<OglUtils::VertexBuffer>(4u, kLayout);
        d.outline->upload(kOutline, GL_STATIC_DRAW);
    }
    // Tried again on each draw while the program is null; the outline buffer made above is kept
    // meanwhile.
    if (!d.program)
        d.program = loadViewportEditorProgram("plane", context);
    if (!d.program)
        return;
    const Eigen::Matrix4f transform = parameters.camera.projection * parameters.camera.view * parameters.transform;
    // Exactly 1 fills; 0, 2 or another value leaves just the outline.
    if (d.filled == 1) {
        // When there is no screen quad, the fill is left out and the outline is still queued.
        if (const OglUtils::OglMesh* quad = OGLHelpers::screenQuad()) {
            K7Renderer::DrawItem fill;
            fill.geometry = quad;
            fill.primitive = GL_TRIANGLES;
            fill.program = d.program;
            fill.setUniforms = detail::transformAndColor(transform, d.fillColor);
            fill.setStates = detail::overlayStates(true);
            list.add(kBucket, std::move(fill));
        }
    }
    K7Renderer::DrawItem outline;
    outline.geometry = static_cast<const OglUtils::VertexBuffer*>(d.outline.get());
    outline.primitive = GL_LINE_LOOP;
    outline.program = d.program;
    outline.setUniforms = detail::transformAndColor(transform, d.outlineColor);
    outline.setStates = detail::overlayStates(false);
    list.add(kBucket, std::move(outline));
}

} // namespace Qvx
