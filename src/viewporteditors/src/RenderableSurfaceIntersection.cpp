/*
 * Redraws the scene's painted meshes with a guide's shader program. draw() prepares one item
 * holding the program, uniforms and GL states, then walks the registry and lets each matching mesh
 * append its geometry with that item. The derived guide adds its own uniforms through
 * guideUniforms(), while width and colours set beforehand are copied into the item at each draw.
 */
#include "viewporteditors/src/RenderableSurfaceIntersection.h"

#include "oglutils/src/OglStates.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/RenderableMeshes.h"
#include "renderer/src/RendererCamera.h"
#include "renderer/src/World.h"
#include "viewporteditors/src/ViewportEditorResources.h"

#include <Eigen/LU>

namespace Qvx {
namespace detail {

namespace {
// The painted meshes: entities of the scene with a texture set.
constexpr uint32_t kPaintedMeshBit = 0x80;
} // namespace

struct RenderableSurfaceIntersection::Impl_
{
    Impl_(ecs::World& w, const char* name)
        : world(w)
        , programName(name)
    {
    }

    ecs::World& world;
    // Just the pointer is stored, and it is read at the first draw, so the string has to outlive
    // this object; a literal does.
    const char* programName;
    Eigen::Vector3f innerColor { 1.f, 0.f, 0.f };
    Eigen::Vector3f outerColor { 0.f, 0.f, 0.f };
    float width = 8.f;
    const OglUtils::OglProgram* program = nullptr;
};

RenderableSurfaceIntersection::RenderableSurfaceIntersection(ecs::World& world, const char* program)
    : impl_(std::make_unique<Impl_>(world, program))
{
}

RenderableSurfaceIntersection::~RenderableSurfaceIntersection() = default;

void RenderableSurfaceIntersection::setWidth(float pixels)
{
    // Full width of the band; draw() hands half of it to the program.
    impl_->width = pixels;
}

float RenderableSurfaceIntersection::width() const
{
    return impl_->width;
}

void RenderableSurfaceIntersection::setColors(const PaintData::Float3& inner, const PaintData::Float3& outer)
{
    impl_->innerColor = inner;
    impl_->outerColor = outer;
}

void RenderableSurfaceIntersection::draw(
    K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters, OglUtils::OglContextData& context)
{
    Impl_& d = *impl_;
    // Cameras that do not show the 3D scene leave before the program is loaded or a matrix
    // computed.
    if ((parameters.cameraMaskBits() & ecs::Scene3D) == 0)
        return;
    // Loaded once and kept; after a failure the next draw tries again.
    if (!d.program)
        d.program = loadViewportEditorProgram(d.programName, context);
    if (!d.program)
        return;

    // Uses this renderable's own transform for the whole set of meshes, so the matrix and its
    // inverse are computed once per draw.
    const Eigen::Matrix4f mvp = parameters.camera.projection * parameters.camera.view * parameters.transform;
    const Eigen::Matrix4f inverse = mvp.inverse();
    const Eigen::Vector3f inner = d.innerColor;
    const Eigen::Vector3f outer = d.outerColor;
    const float halfWidth = d.width * 0.5f;
    const std::function<void(OglUtils::OglProgram::Binder&)> guide = guideUniforms();
    K7Renderer::RenderItem item;
    item.primitive = GL_TRIANGLES;
    item.program = d.program;
    // Captures by value, including the guide's function, because the uniforms are uploaded after
    // these locals may have gone.
    item.setUniforms = [=](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder&,
                           const K7Renderer::RendererParameters& renderer) {
        float viewport[2] = { 1.f, 1.f };
        // Without a camera the size stays 1 by 1, and an empty viewport is raised to 1 per side,
        // so the program is never given a zero size.
        if (renderer.camera) {
            const Eigen::Vector2i extent = renderer.camera->viewport.max() - renderer.camera->viewport.min();
            viewport[0] = float(std::max(extent.x(), 1));
            viewport[1] = float(std::max(extent.y(), 1));
        }
        OglUtils::setVec3(binder.uniform("innerColor"), inner.data());
        OglUtils::setVec3(binder.uniform("outerColor"), outer.data());
        OglUtils::setFloat(binder.uniform("halfWidth"), halfWidth);
        OglUtils::setMat4(binder.uniform("mvp"), mvp.data());
        OglUtils::setMat4(binder.uniform("mvp_inv"), inverse.data());
        OglUtils::setVec2(binder.uniform("viewport"), viewport);
        guide(binder);
    };
    // The same surfaces are drawn a second time at equal depth, so the test has to accept
    // equality; GL_LESS would reject them. Depth writes stay off, as the meshes' depth is already
    // there.
    item.setStates = [](OglUtils::OglStates* s) {
        s->set(OglUtils::OglStates::CullFace, true);
        s->cullFace = GL_BACK;
        s->set(OglUtils::OglStates::DepthTest, true);
        s->depthFunc = GL_LEQUAL;
        s->depthMask = false;
        s->set(OglUtils::OglStates::Blend, true);
        s->setBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        s->blendEquationRgb = s->blendEquationAlpha = GL_FUNC_ADD;
    };
    // The view yields just the entities that have all three components; the mask bit then narrows
    // them to the painted ones.
    d.world.registry.view<ecs::Mask, ecs::Handle<K7Renderer::Renderable>, ecs::Handle<UvTileComponent>>().each(
        [&](ecs::Entity, ecs::Mask& mask, ecs::Handle<K7Renderer::Renderable>& renderable,
            ecs::Handle<UvTileComponent>&) {
            if ((mask.bits & kPaintedMeshBit) == 0)
                return;
            // A renderable of another class fails the cast and is skipped.
            if (const auto* meshes = dynamic_cast<const RenderableMeshes*>(renderable.get()))
                meshes->appendMeshItems(list, nullptr, &context, item, kBucket);
        });
}

} // namespace detail

} // namespace Qvx
