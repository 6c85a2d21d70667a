/*
 * Finishes a rendered image into a target texture. A present call masks the steps on offer with
 * the pass's own, runs the post effects first, then ends with at most one draw: the colour
 * profile, an sRGB encoding or a copy. The intermediate texture is kept between calls and remade
 * when the source size changes. While a call runs, a non-zero intermediate name means that the
 * effects write there and not into the target.
 */
#include "painteditor/src/ResultPresentationPass.h"

#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/OglTexture.h"
#include "oglutils/src/OpenGlManager.h"
#include "renderer/src/BlitCompositor.h"
#include "renderer/src/RenderableEntity.h"

namespace Qvx {

namespace {

const OglUtils::OglSamplerParam kPresentSampler[]
    = { { GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE, {} }, { GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE, {} },
          { GL_TEXTURE_MIN_FILTER, GL_LINEAR, {} }, { GL_TEXTURE_MAG_FILTER, GL_LINEAR, {} } };

} // namespace

PresentationServices& PresentationServices::installed()
{
    // One instance is made on the first call and handed out by reference, so functions set on it
    // are seen by each later present.
    static PresentationServices services;
    return services;
}

bool isFloatingPointFormat(uint32_t internalFormat)
{
    const GLenum type = OglUtils::internalFormatInfo(GLenum(internalFormat)).type;
    return type == GL_FLOAT || type == GL_HALF_FLOAT;
}

std::unique_ptr<ResultPresentationPass> ResultPresentationPass::create(int enabledSteps)
{
    return std::unique_ptr<ResultPresentationPass>(new ResultPresentationPass(enabledSteps));
}

ResultPresentationPass::ResultPresentationPass(int enabledSteps)
    : enabledSteps_(enabledSteps)
{
}

ResultPresentationPass::~ResultPresentationPass()
{
    if (intermediateTexture_ != 0) {
        // The name is copied so that the lambda holds no pointer to the pass being destroyed.
        const GLuint name = intermediateTexture_;
        OpenGlManager::runInContext([name] { glDeleteTextures(1, &name); });
    }
}

int ResultPresentationPass::availablePresentationSteps()
{
    const PresentationServices& services = PresentationServices::installed();
    int steps = 0;
    if (services.postEffects)
        steps |= PostEffects;
    // Calling an empty std::function throws, so colorProfileEnabled is tested before it is asked.
    if (services.colorProfile && services.colorProfileEnabled && services.colorProfileEnabled())
        steps |= ColorProfile;
    return steps;
}

void ResultPresentationPass::releaseGlResources()
{
    if (intermediateTexture_ != 0)
        glDeleteTextures(1, &intermediateTexture_);
    intermediateTexture_ = 0;
    // Name and size are cleared together, so the next present that needs an intermediate makes a
    // new one and the destructor has nothing left to delete.
    intermediateWidth_ = intermediateHeight_ = 0;
}

void ResultPresentationPass::present(const OglUtils::OglTexture& target, const OglUtils::OglTexture& secondInput,
    const OglUtils::OglTexture& source, const PresentationViewSettings& viewSettings,
    const std::array<int32_t, 4>& viewportRect, OglUtils::OglContextData& glState)
{
    const PresentationServices& services = PresentationServices::installed();
    // With both steps on offer (1 | 2 = 3) and a mask of 2, the result is 2: the colour profile
    // runs and the post effects do not.
    const int active = availablePresentationSteps() & enabledSteps_;
    const bool colorProfile = (active & ColorProfile) != 0;
    const bool postEffects = (active & PostEffects) != 0;
    const bool targetFloat = isFloatingPointFormat(target.desc.internalFormat);

    OglUtils::OglTexture image = source;
    if (!postEffects || targetFloat) {
        // Dropping the texture here keeps the later test on its name valid: non-zero means that
        // this call uses the intermediate.
        releaseGlResources();
    } else {
        const OglUtils::OglTextureDesc wanted { source.desc.width, source.desc.height, 0, GL_RGBA16F };
        // A texture of the source's size is reused; a change from 512 x 512 to 1024 x 512 fails
        // the width test and makes a new one.
        if (intermediateTexture_ == 0 || intermediateWidth_ != wanted.width || intermediateHeight_ != wanted.height) {
            releaseGlResources();
            intermediateTexture_ = OglUtils::createTexture(GL_TEXTURE_2D);
            intermediateWidth_ = wanted.width;
            intermediateHeight_ = wanted.height;
            OglUtils::setTextureData(intermediateTexture_, wanted);
        }
        image = OglUtils::OglTexture { intermediateTexture_, wanted };
    }

    if (postEffects)
        services.postEffects(
            source, secondInput, intermediateTexture_ != 0 ? image : target, viewSettings, postEffectsFlag_, glState);

    // Attached after the post effects, which work on the same glState, so that the draws below
    // reach the target.
    glState.framebufferBinder.attachTextures(target, 0, OglUtils::OglTexture {});
    OglUtils::OglStates states;
    glState.framebuffer.setupStates(states);
    // Corners become origin and size: (10, 20, 110, 70) gives a viewport at (10, 20) of 100 x 50.
    // An empty or inverted rectangle keeps the viewport from setupStates.
    const bool restricted = viewportRect[0] < viewportRect[2] && viewportRect[1] < viewportRect[3];
    if (!postEffects && restricted)
        states.viewport = { viewportRect[0], viewportRect[1], viewportRect[2] - viewportRect[0],
            viewportRect[3] - viewportRect[1] };

    if (colorProfile) {
        services.colorProfile(image, states, glState);
        return;
    }
    // The image, not only the source: post effects written into the float intermediate are linear too, and a
    // target that is not floating point shows them only once encoded.
    if (isFloatingPointFormat(image.desc.internalFormat) && !targetFloat) {
        glState.setStates(states);
        // Loaded on first need and then kept; after a failure the pointer stays null, so the next
        // present that gets here tries again.
        if (!linearToSrgbProgram_) {
            K7Renderer::initRendererResources();
            linearToSrgbProgram_ = K7Renderer::loadRenderableProgram(QStringLiteral("linear2sRGB"), glState);
            if (!linearToSrgbProgram_)
                return; // the loader logged why
        }
        OglUtils::OglProgram::Binder binder(*linearToSrgbProgram_);
        OglUtils::setInt(binder.uniform("decode_srgb"), 0);
        OglUtils::OglProgram::TextureBinding texture(
            binder, "tex_src", image.id, std::begin(kPresentSampler), std::end(kPresentSampler));
        glDrawArrays(GL_TRIANGLES, 0, 3);
        return;
    }
    // Post effects get this far only with a floating-point target, which they have already
    // written; a copy of the source would overwrite their result.
    if (!postEffects) {
        glState.setStates(states);
        K7Renderer::drawCopy(glState, source.id, std::begin(kPresentSampler), std::end(kPresentSampler));
    }
}

} // namespace Qvx
