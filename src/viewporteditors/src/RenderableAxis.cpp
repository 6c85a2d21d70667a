/*
 * Queues one coloured line segment per draw call. The vertex buffer and the program are obtained
 * on first use and kept; after that a draw only builds an item from the current colour and
 * transform. The destructor releases the buffer inside a GL context.
 */
#include "viewporteditors/src/RenderableAxis.h"

#include "gizmo/src/GlContextTask.h"
#include "oglutils/src/OglMesh.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "viewporteditors/src/RenderableGuideStates.h"
#include "viewporteditors/src/ViewportEditorResources.h"

namespace Qvx {

namespace {
const OglUtils::VertexAttributeDesc kLayout[] = { { OglUtils::Position, 3, 0, 0 }, { 0, 0, 0, 0 } };
const float kLine[6] = { -1.f, 0.f, 0.f, 1.f, 0.f, 0.f };
} // namespace

struct RenderableAxis::Impl_
{
    Eigen::Vector4f color { 1.f, 0.f, 0.f, 1.f };
    std::unique_ptr<OglUtils::VertexBuffer> line;
    const OglUtils::OglProgram* program = nullptr;
};

RenderableAxis::RenderableAxis()
    : impl_(std::make_unique<Impl_>())
{
}

RenderableAxis::~RenderableAxis()
{
    // Deleting the buffer is a GL call, so it is released here explicitly, before impl_ would
    // destroy it outside this context task.
    inGlContext([this] { impl_->line.reset(); });
}

void RenderableAxis::setColor(const PaintData::Float3& rgb)
{
    impl_->color = Eigen::Vector4f(rgb.x(), rgb.y(), rgb.z(), 1.f);
}

Eigen::Vector4f RenderableAxis::color() const
{
    return impl_->color;
}

void RenderableAxis::draw(
    K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters, OglUtils::OglContextData& context)
{
    Impl_& d = *impl_;
    if (!d.program)
        d.program = loadViewportEditorProgram("axis", context);
    if (!d.line) {
        d.line = std::make_unique<OglUtils::VertexBuffer>(2u, kLayout);
        d.line->upload(kLine, GL_STATIC_DRAW);
    }
    // A failed load leaves the pointer null, so nothing is queued and the next draw tries again.
    if (!d.program)
        return;
    K7Renderer::DrawItem item;
    item.geometry = static_cast<const OglUtils::VertexBuffer*>(d.line.get());
    // With two vertices the loop runs there and back over the same segment; being opaque, it looks
    // like a single line.
    item.primitive = GL_LINE_LOOP;
    item.program = d.program;
    item.setUniforms = detail::transformAndColor(
        parameters.camera.projection * parameters.camera.view * parameters.transform, d.color);
    item.setStates = detail::overlayStates(false);
    list.add(kBucket, std::move(item));
}

} // namespace Qvx
