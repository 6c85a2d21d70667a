/*
 * Puts a grid of quads into the world as one renderable and offers a GL texture and a wait for GL
 * beside it. Rendering draws nothing itself: each call adds 256 items to the draw list, which
 * share one mesh and one program and differ in the offset their callback sets. The constructor
 * hands the world the address of the field, so the registration must end before the field does.
 * The texture and finish calls go straight to GL and need a current context.
 */
#include "ViewerOrbitScene.h"

#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglTexture.h"
#include "oglutils/src/ScreenQuad.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/Mask.h"
#include "renderer/src/Renderable.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/TexturesBinder.h"

#include <Eigen/Geometry>
#include <vector>

namespace Qvx {

namespace {

constexpr int kQuads = 16; // 16 x 16 quads in the plane z = 0, each with some work per fragment

const char kVertex[] = R"(#version 330
in vec4 in_position;
uniform mat4 mvp;
uniform vec2 offset;
out vec2 uv;
void main()
{
    uv = in_position.xy;
    gl_Position = mvp * vec4(offset + in_position.xy * 0.06, 0.0, 1.0);
}
)";
// The six weights 1/4 to 1/128 add up to about 0.492, so the grey stays between about 0.25 and
// 0.75 and never clips.
const char kFragment[] = R"(#version 330
in vec2 uv;
out vec4 ocolor0;
void main()
{
    float pattern = 0.0;
    float scale = 4.0;
    for (int i = 0; i < 6; ++i) {
        pattern += sin(uv.x * scale + cos(uv.y * scale * 1.3)) / scale;
        scale *= 2.0;
    }
    ocolor0 = vec4(vec3(0.5 + 0.5 * pattern), 1.0);
}
)";

class QuadField : public K7Renderer::Renderable
{
public:
    void render(K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters,
        OglUtils::OglContextData& context) override
    {
        // The program is fetched on the first render, when a context is at hand. Later frames
        // reuse the pointer, so the cache must keep that program.
        if (!program)
            program = context.programCache.program(kVertex, kFragment, OglUtils::defaultVertexAttributes());
        const Eigen::Matrix4f mvp = parameters.camera.projection * parameters.camera.view;
        for (int y = 0; y < kQuads; ++y)
            for (int x = 0; x < kQuads; ++x) {
                K7Renderer::RenderItem item;
                item.geometry = static_cast<const OglUtils::OglMesh*>(OGLHelpers::screenQuad());
                item.program = program;
                // Offsets run from -0.9 to -0.9 + 0.12 * 15 = 0.9, which centres the grid on the
                // origin.
                const float offset[2] = { -0.9f + 0.12f * float(x), -0.9f + 0.12f * float(y) };
                const std::array<float, 2> at { offset[0], offset[1] };
                // Matrix and offset are captured by value, since the item carries the callback
                // beyond this loop pass.
                item.setUniforms = [mvp, at](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder&,
                                       const K7Renderer::RendererParameters&) {
                    OglUtils::setMat4(binder.uniform("mvp"), mvp.data());
                    OglUtils::setVec2(binder.uniform("offset"), at.data());
                };
                list.add(1, item);
            }
    }

private:
    const OglUtils::OglProgram* program = nullptr;
};

} // namespace

struct OrbitScene::Impl_
{
    // Declared before the entity, so it is destroyed after it: the registration holds its address.
    QuadField field;
    std::unique_ptr<ecs::ScopedEntity> entity;
    OglUtils::OglTexture target;
};

OrbitScene::OrbitScene(ecs::World& world)
    : impl_(std::make_unique<Impl_>())
{
    impl_->entity = std::make_unique<ecs::ScopedEntity>(
        K7Renderer::registerRenderable(world, &impl_->field, ecs::Scene3D, K7Renderer::RenderableSpace::Also3D));
}

OrbitScene::~OrbitScene()
{
    if (impl_->target.id != 0)
        glDeleteTextures(1, &impl_->target.id);
    impl_->entity.reset();
}

unsigned OrbitScene::texture(int width, int height)
{
    // Only the first call's size counts; later calls return the same texture.
    if (impl_->target.id == 0) {
        impl_->target = OglUtils::OglTexture { OglUtils::createTexture(GL_TEXTURE_2D),
            { uint32_t(width), uint32_t(height), OglUtils::OglTextureDesc::Immutable, GL_RGBA8 } };
        impl_->target.setTextureData();
    }
    return impl_->target.id;
}

void OrbitScene::finish()
{
    glFinish();
}

} // namespace Qvx
