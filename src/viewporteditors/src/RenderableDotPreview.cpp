/*
 * Queues a small quad that its program shades as a ring or a disc of fixed pixel size. The mode
 * and the two colours held in Impl_ are resolved into plain values in draw, and the item's uniform
 * setter carries copies of them. The pixel size becomes projection units only when that setter
 * runs, as it needs the renderer's viewport. Program and quad are obtained on first use and kept.
 */
#include "viewporteditors/src/RenderableDotPreview.h"

#include "gizmo/src/GlContextTask.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglStates.h"
#include "renderer/src/RendererCamera.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "viewporteditors/src/RenderableGuideStates.h"
#include "viewporteditors/src/ViewportEditorResources.h"

namespace Qvx {

namespace {
const OglUtils::VertexAttributeDesc kLayout[] = { { OglUtils::Position, 2, 0, 0 }, { 0, 0, 0, 0 } };
const float kCorners[8] = { -1.f, -1.f, 1.f, -1.f, -1.f, 1.f, 1.f, 1.f };
// Both triangles share the diagonal between corners 1 and 2 and wind counter-clockwise.
const uint32_t kIndices[6] = { 0, 1, 2, 2, 1, 3 };
} // namespace

struct RenderableDotPreview::Impl_
{
    Eigen::Vector4f contrastColor { 1.f, 0.f, 0.f, 1.f };
    Eigen::Vector4f mainColor { 0.f, 0.f, 0.f, 1.f };
    // Owners set it before showing the dot; a filled dot until then.
    int mode = 0;
    std::unique_ptr<OglUtils::OglMesh> quad;
    const OglUtils::OglProgram* program = nullptr;
};

RenderableDotPreview::RenderableDotPreview()
    : impl_(std::make_unique<Impl_>())
{
}

RenderableDotPreview::~RenderableDotPreview()
{
    // The quad is built only by a draw that found its program, so a dot that never got that far
    // has nothing to free and needs no GL context.
    if (impl_->quad)
        inGlContext([this] { impl_->quad.reset(); });
}

void RenderableDotPreview::setColors(const PaintData::Float3& main, const PaintData::Float3& contrast)
{
    impl_->mainColor = Eigen::Vector4f(main.x(), main.y(), main.z(), 1.f);
    impl_->contrastColor = Eigen::Vector4f(contrast.x(), contrast.y(), contrast.z(), 1.f);
}

void RenderableDotPreview::setMode(int mode)
{
    impl_->mode = mode;
}

int RenderableDotPreview::mode() const
{
    return impl_->mode;
}

void RenderableDotPreview::draw(
    K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters, OglUtils::OglContextData& context)
{
    Impl_& d = *impl_;
    if (!d.program)
        d.program = loadViewportEditorProgram("duplicationPreview", context);
    if (!d.program)
        return;
    if (!d.quad) {
        d.quad = std::make_unique<OglUtils::OglMesh>(4u, kLayout, 0, 6u);
        d.quad->upload(kIndices, kCorners, GL_STATIC_DRAW);
    }
    const Eigen::Matrix4f transform = parameters.camera.projection * parameters.camera.view * parameters.transform;
    const bool ring = d.mode == 1;
    const float size = ring ? 8.f : 6.f;
    // The colours swap roles with the mode: a ring has the main colour inside and the contrast
    // colour outside, a disc the reverse.
    const Eigen::Vector4f inner = ring ? d.mainColor : d.contrastColor;
    const Eigen::Vector4f outer = ring ? d.contrastColor : d.mainColor;
    // No distance from the centre is below -1, so a disc gets no hole.
    const float holeRadius = ring ? 0.5f : -1.f;
    const float innerOuterRatio = ring ? 0.33f : 0.8333333f;

    K7Renderer::DrawItem item;
    item.geometry = static_cast<const OglUtils::OglMesh*>(d.quad.get());
    item.primitive = GL_TRIANGLES;
    item.program = d.program;
    item.setUniforms = [=](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder&,
                           const K7Renderer::RendererParameters& renderer) {
        float w = 1.f, h = 1.f;
        if (renderer.camera) {
            const Eigen::Vector2i extent = renderer.camera->viewport.max() - renderer.camera->viewport.min();
            // The lower bound of 1 keeps a viewport without extent from causing a division by
            // zero.
            w = float(std::max(extent.x(), 1));
            h = float(std::max(extent.y(), 1));
        }
        // The quad's corners reach from -1 to 1 and projection space is 2 wide, so size / w to
        // either side spans size pixels: 8 / 800 = 0.01 each way is 0.02 of 2, or 8 of 800 pixels.
        const float sizeInProjectionSpace[2] = { size / w, size / h };
        OglUtils::setMat4(binder.uniform("transform"), transform.data());
        OglUtils::setVec2(binder.uniform("sizeInProjectionSpace"), sizeInProjectionSpace);
        OglUtils::setVec4(binder.uniform("innerColor"), inner.data());
        OglUtils::setVec4(binder.uniform("outerColor"), outer.data());
        OglUtils::setFloat(binder.uniform("holeRadius"), holeRadius);
        OglUtils::setFloat(binder.uniform("innerOuterRatio"), innerOuterRatio);
    };
    item.setStates = [](OglUtils::OglStates* s) {
        s->set(OglUtils::OglStates::DepthTest, false);
        s->depthMask = false;
        // Straight alpha blending lets the scene show wherever a fragment's alpha is below 1, as
        // in the ring's centre.
        s->set(OglUtils::OglStates::Blend, true);
        s->setBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        s->blendEquationRgb = s->blendEquationAlpha = GL_FUNC_ADD;
    };
    list.add(kBucket, std::move(item));
}

} // namespace Qvx
