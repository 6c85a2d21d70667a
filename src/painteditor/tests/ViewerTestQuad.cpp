/*
 * Puts a flat-coloured quad into the renderer's world and reads engine and texture state back for
 * tests. The constructor sets the colour and registers the renderable by address, so the entity
 * has to go before the renderable does. When drawn, the renderable queues one item whose callbacks
 * set the colour and the GL states. The engine queries share one route, a dynamic cast from the
 * integration's engine, and give empty results when it fails.
 */
#include "ViewerTestQuad.h"

#include "engineintegration/src/EngineFrontEndBinding.h"
#include "engineintegration/src/EngineIntegration.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/OpenGlManager.h"
#include "oglutils/src/ScreenQuad.h"
#include "paintengine/src/core/EngineBackEnd.h"
#include "paintengine/src/core/EngineFrontEnd.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/Renderable.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/TexturesBinder.h"

namespace Qvx::test {

namespace {

// No camera matrix takes part: a corner at (1, -1) comes out at (0.5, -0.5) for any view.
const char kVertex[] = R"(#version 330
in vec4 in_position;
void main()
{
    gl_Position = vec4(in_position.xy * 0.5, 0.0, 1.0);
}
)";
const char kFragment[] = R"(#version 330
uniform vec4 color;
out vec4 ocolor0;
void main()
{
    ocolor0 = color;
}
)";

class QuadRenderable : public K7Renderer::Renderable
{
public:
    std::array<float, 4> rgba {};

    void render(
        K7Renderer::DrawList& list, const K7Renderer::DrawParameters&, OglUtils::OglContextData& context) override
    {
        // Fetched at the first draw, since the cache comes with the context; the raw pointer is
        // kept for later draws and owns nothing.
        if (!program)
            program = context.programCache.program(kVertex, kFragment, OglUtils::defaultVertexAttributes());
        K7Renderer::RenderItem item;
        item.geometry = static_cast<const OglUtils::OglMesh*>(OGLHelpers::screenQuad());
        item.program = program;
        // A copy for the lambda to capture by value, so the queued item does not look back into
        // this object when its uniforms are set.
        const std::array<float, 4> color = rgba;
        item.setUniforms
            = [color](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder&,
                  const K7Renderer::RendererParameters&) { OglUtils::setVec4(binder.uniform("color"), color.data()); };
        // Flat in clip space: neither culled nor depth-tested.
        item.setStates = [](OglUtils::OglStates* states) {
            states->set(OglUtils::OglStates::DepthTest, false);
            states->set(OglUtils::OglStates::CullFace, false);
        };
        // After the opaque bucket, where the graphics scene's background covers the view.
        list.add(1, item);
    }

private:
    const OglUtils::OglProgram* program = nullptr;
};

} // namespace

struct ViewerTestQuad::Impl_
{
    QuadRenderable renderable;
    // Declared after the renderable, so member destruction also drops the entity first.
    std::unique_ptr<ecs::ScopedEntity> entity;
};

ViewerTestQuad::ViewerTestQuad(ecs::World& world, uint32_t maskBits, const std::array<float, 4>& rgba)
    : impl_(std::make_unique<Impl_>())
{
    impl_->renderable.rgba = rgba;
    impl_->entity = std::make_unique<ecs::ScopedEntity>(
        K7Renderer::registerRenderable(world, &impl_->renderable, maskBits, K7Renderer::RenderableSpace::Also3D));
}

ViewerTestQuad::~ViewerTestQuad()
{
    impl_->entity.reset();
}

std::string engineName(EngineIntegration* integration)
{
    // A null integration and an engine of another type both end as a null binding.
    auto* binding = integration ? dynamic_cast<EngineFrontEndBinding*>(integration->engine()) : nullptr;
    return binding ? binding->frontEnd().name() : std::string();
}

std::vector<uint64_t> engineBudgets(EngineIntegration* integration)
{
    auto* binding = integration ? dynamic_cast<EngineFrontEndBinding*>(integration->engine()) : nullptr;
    if (!binding || !binding->frontEnd().backEnd())
        return {};
    const PaintEngine::EngineBudgets& budgets = binding->frontEnd().backEnd()->budgets();
    // Copied out, so the result does not depend on the back end staying alive.
    return { budgets.begin(), budgets.end() };
}

QImage readTexture(unsigned texture, int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    // The width and height must be those of level 0: glGetTexImage writes the whole level,
    // whatever the image can hold.
    OpenGlManager::runInContext([&] {
        glFinish();
        glBindTexture(GL_TEXTURE_2D, texture);
        // Rows are packed without padding: 3 pixels take 12 bytes, as in the RGBA8888 image.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
        glBindTexture(GL_TEXTURE_2D, 0);
    });
    // GL's first row is the bottom one.
    return image.mirrored(false, true);
}

} // namespace Qvx::test
