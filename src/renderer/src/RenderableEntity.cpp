/*
 * Holds the steps renderables share: joining a world, fetching a shader program and setting
 * overlay states. The passes reach a renderable through the components on its entity, so it must
 * keep the returned owner for as long as it is to be drawn.
 */
#include "renderer/src/RenderableEntity.h"

#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/ShaderProgram.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/Renderable.h"
#include "renderer/src/Transform.h"
#include "renderer/src/Transform2D.h"
#include "renderer/src/World.h"

#include <QUrl>

namespace Qvx {
namespace K7Renderer {

ecs::ScopedEntity registerRenderable(
    ecs::World& world, Renderable* renderable, uint32_t maskBits, RenderableSpace space)
{
    ecs::ScopedEntity entity(world);
    ecs::Registry& registry = world.registry;
    registry.emplace<ecs::Handle<Renderable>>(entity.entity(), ecs::Handle<Renderable>::borrowed(renderable));
    registry.emplace<ecs::Mask>(entity.entity(), maskBits);
    registry.emplace<ecs::Transform2D>(entity.entity());
    // Only the 3D transform depends on the space; the 2D one is added either way.
    if (space == RenderableSpace::Also3D)
        registry.emplace<ecs::Transform<>>(entity.entity());
    return entity;
}

const OglUtils::OglProgram* loadRenderableProgram(
    const QString& name, OglUtils::OglContextData& context, const OGLHelpers::ShaderDefines* defines)
{
    const OGLHelpers::ShaderStageMask stages = OGLHelpers::vertexFragmentStages();
    const OGLHelpers::ShaderDefines none;
    const OglUtils::OglProgram* program = OGLHelpers::loadProgram(
        QUrl(QStringLiteral("qt:///") + name), context.programCache, defines ? defines : &none, nullptr, &stages);
    // A program that was found but is not linked also becomes null, so callers have one case to
    // test.
    return program && program->isLinked() ? program : nullptr;
}

void setOverlayBlending(OglUtils::OglStates& states)
{
    states.set(OglUtils::OglStates::DepthTest, false);
    states.set(OglUtils::OglStates::Blend, true);
    // With alpha 0.25 the colour becomes a quarter overlay and three quarters scene.
    states.blendSrcRgb = states.blendSrcAlpha = GL_SRC_ALPHA;
    states.blendDstRgb = states.blendDstAlpha = GL_ONE_MINUS_SRC_ALPHA;
}

} // namespace K7Renderer
} // namespace Qvx
