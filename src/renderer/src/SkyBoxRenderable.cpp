/*
 * Turns the sky settings and the frame's camera into one full-screen draw item. draw() first makes
 * sure the program exists, then has skyUniforms() compute the matrices and blur level and copy
 * them with the settings into one value. The item's uniform setter captures that value, so it does
 * not touch the SkyBoxData when it runs. Blending and depth states are set apart, by
 * setSkyStates().
 */
#include "renderer/src/SkyBoxRenderable.h"

#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglSampler.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/ScreenQuad.h"
#include "renderer/src/BlitCompositor.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/OutputConversion.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/SkyBoxData.h"
#include "renderer/src/TexturesBinder.h"

#include <algorithm>
#include <iterator>

namespace Qvx {

namespace {

// Longitude repeats across the seam, latitude clamps at the poles.
const OglUtils::OglSamplerParam kPanoramaSampler[] = {
    { GL_TEXTURE_WRAP_S, GL_REPEAT, {} },
    { GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE, {} },
    { GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR, {} },
    { GL_TEXTURE_MAG_FILTER, GL_LINEAR, {} },
};

// What the uniform setter reads, taken when the item is made: later changes of the settings reach the next
// frame only. The shared textures stay alive until the item is drawn.
struct SkyUniforms
{
    // Takes a clip-space position back to world space, which gives a pixel's view direction once
    // worldPosition is subtracted.
    Eigen::Matrix4f inverseProjectionView;
    Eigen::Vector4f worldPosition;
    OGLHelpers::SharedTexture environment;
    OGLHelpers::SharedTexture blurred;
    float opacity = 1.0f;
    float rotation = 0.0f;
    float exposure = 1.0f;
    float blur = 0.0f;

    // The fixed-size Eigen members need more than the default alignment on some platforms, so a
    // SkyUniforms made with new must go through this operator.
    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

SkyUniforms skyUniforms(const SkyBoxData& data, const K7Renderer::Camera& camera)
{
    // An orthographic camera still sees the sky, through a narrow perspective of the same aspect ratio.
    const Eigen::Matrix4f projection = camera.kind == ecs::CameraProjection::Perspective
        ? camera.projection
        : K7Renderer::makePerspective(SkyBoxRenderable::kOrthographicFovY, camera.aspect, 0.5f, 1.5f).projection;
    const Eigen::Matrix4f inverseView = camera.view.inverse();
    SkyUniforms uniforms;
    // The inverse of projection * view is the inverse view times the inverse projection, in that
    // order; the inverse view serves again for the camera position.
    uniforms.inverseProjectionView = inverseView * projection.inverse();
    // The camera sits at the origin of view space, so the inverse view carries that point to its
    // world position.
    uniforms.worldPosition = inverseView * Eigen::Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
    uniforms.environment = data.environment.texture;
    uniforms.blurred = data.environment.blurredTexture;
    uniforms.opacity = data.opacity;
    uniforms.rotation = data.rotation;
    uniforms.exposure = data.exposure;
    // The coarsest levels of the blurred panorama hold too few texels to show: 100 % stops four levels short.
    const float levels = data.environment.maxLod > 3 ? float(data.environment.maxLod - 3) : 0.0f;
    // From percent to a mip level: with maxLod 11, levels is 8 and a blur of 50 gives 50 * 0.01 *
    // 8 = 4. A maxLod of 3 or less gives level 0 whatever the blur.
    uniforms.blur = data.blur * 0.01f * levels;
    return uniforms;
}

void setSkyStates(OglUtils::OglStates* states)
{
    // With its depth test off, GL writes no depth either, so the full-screen quad cannot hide
    // meshes drawn after it.
    states->set(OglUtils::OglStates::DepthTest, false);
    states->set(OglUtils::OglStates::Blend, true);
    // A sky alpha of 0.25 shows a quarter of the sky over three quarters of the background.
    states->setBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    states->blendEquationRgb = GL_FUNC_ADD;
    states->blendEquationAlpha = GL_FUNC_ADD;
}

} // namespace

SkyBoxRenderable::SkyBoxRenderable(const SkyBoxData* data)
    : data_(data)
{
}

SkyBoxRenderable::~SkyBoxRenderable() = default;

void SkyBoxRenderable::draw(
    K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters, OglUtils::OglContextData& context)
{
    if (!data_)
        return;
    if (!program_) {
        K7Renderer::initRendererResources();
        program_ = K7Renderer::loadRenderableProgram(QStringLiteral("cubeMap"), context);
        if (!program_)
            return;
    }
    // Tested after the program is built, so program() can be set while no map is loaded yet.
    if (!data_->environment.isValid())
        return;

    K7Renderer::RenderItem item;
    item.geometry = static_cast<const OglUtils::OglMesh*>(OGLHelpers::screenQuad());
    item.primitive = GL_TRIANGLES;
    item.program = program_;
    item.refreshMask = 4;
    item.uniformKey = 0;
    item.gatherFlag = false;
    item.setUniforms = [uniforms = skyUniforms(*data_, parameters.camera)](OglUtils::OglProgram::Binder& binder,
                           K7Renderer::TexturesBinder& textures, const K7Renderer::RendererParameters& draw) {
        OglUtils::setMat4(binder.uniform("inverseProjectionView"), uniforms.inverseProjectionView.data());
        OglUtils::setVec4(binder.uniform("worldPosition"), uniforms.worldPosition.data());
        OglUtils::setFloat(binder.uniform("cubemapOpacity"), uniforms.opacity);
        OglUtils::setFloat(binder.uniform("cubemapRotation"), uniforms.rotation);
        OglUtils::setFloat(binder.uniform("exposure"), uniforms.exposure);
        // The conversion depends on the target being drawn to, known only from the setter's own
        // argument, so it is not part of the captured values.
        K7Renderer::setOutputConversionUniforms(binder, K7Renderer::outputConversionMode(draw));
        OglUtils::setFloat(binder.uniform("blur"), uniforms.blur);
        if (uniforms.environment) {
            textures.bind(binder, "environment_tex", uniforms.environment->id(), std::begin(kPanoramaSampler),
                std::end(kPanoramaSampler));
            // Without a blurred copy, texture id 0 is passed for this sampler.
            textures.bind(binder, "blurred_environment_tex", uniforms.blurred ? uniforms.blurred->id() : 0,
                std::begin(kPanoramaSampler), std::end(kPanoramaSampler));
        }
    };
    item.setStates = &setSkyStates;
    list.add(kBucket, std::move(item));
}

} // namespace Qvx
