/*
 * Runs the post effects over the scene image along one of two paths, chosen by the output's
 * format. A directly writable output is handed to the manager as its target; otherwise the manager
 * fills an intermediate texture, and a second draw converts that into the output. If the manager
 * reports that it is not ready, the second draw takes the input instead. The usage, format and
 * region answers describe what render needs: a sampled half-float image of the whole viewport.
 */
#include "posteffects/src/PostEffectsCompositor.h"

#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/OglTexture.h"
#include "posteffects/src/PostEffectsManager_.h"
#include "renderer/src/BlitCompositor.h"
#include "renderer/src/CompositorChain.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/RendererCamera.h"

#include <iterator>

namespace Qvx {

using namespace K7Renderer;

namespace {

// Clamping keeps linear filtering at the border from blending in the opposite edge.
const OglUtils::OglSamplerParam kSampler[]
    = { { GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE, {} }, { GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE, {} },
          { GL_TEXTURE_MIN_FILTER, GL_LINEAR, {} }, { GL_TEXTURE_MAG_FILTER, GL_LINEAR, {} } };

bool writtenDirectly(GLenum format)
{
    return format == GL_SRGB8_ALPHA8 || isLinearCapable(format);
}

Region viewportOf(const Camera& camera)
{
    return Region(camera.viewport.min(), camera.viewport.max());
}

} // namespace

struct PostEffectsCompositor::Impl_
{
    // Borrowed from the program loader: it is forgotten in destroyResources, not deleted.
    const OglUtils::OglProgram* linearToSrgb = nullptr;
    // Owned by this object and freed by releaseConverted, which needs a current GL context; id 0
    // means there is none.
    OglUtils::OglTexture converted;
    int texturesMade = 0;

    void releaseConverted()
    {
        if (converted.id)
            glDeleteTextures(1, &converted.id);
        converted = OglUtils::OglTexture();
    }
    const OglUtils::OglTexture& convertedFor(const OglUtils::OglTexture& target)
    {
        // The format is fixed, so only the size is compared. The storage is immutable, so going
        // from 800x600 to 801x600 needs a new texture, while further frames at 801x600 reuse it.
        if (!converted.id || converted.desc.width != target.desc.width || converted.desc.height != target.desc.height) {
            releaseConverted();
            converted = OglUtils::OglTexture { OglUtils::createTexture(GL_TEXTURE_2D),
                { target.desc.width, target.desc.height, OglUtils::OglTextureDesc::Immutable, GL_RGBA16F } };
            converted.setTextureData();
            ++texturesMade;
        }
        return converted;
    }
};

PostEffectsCompositor::PostEffectsCompositor()
    : impl_(std::make_unique<Impl_>())
{
}

PostEffectsCompositor::~PostEffectsCompositor() = default;

bool PostEffectsCompositor::isEnabled() const
{
    const PostEffectsManager_* manager = PostEffectsManager_::instance();
    return manager && manager->isEnabled();
}

int PostEffectsCompositor::inputUsage() const
{
    return SampledInput;
}

int PostEffectsCompositor::outputUsage() const
{
    return Replace;
}

int PostEffectsCompositor::depthUsage() const
{
    return NoDepthNeeded;
}

GLenum PostEffectsCompositor::outputFormat(GLenum requested) const
{
    return requested;
}

GLenum PostEffectsCompositor::inputFormat(GLenum) const
{
    // Half-float whatever the output is, so values above 1 survive until the effects have run.
    return GL_RGBA16F;
}

Region PostEffectsCompositor::damagedRegion(
    const Region&, const Camera& camera, const FrameDescription&, CompositorContext&)
{
    // The damage passed in is ignored: effects such as glare spread light well beyond the pixels
    // that changed.
    return viewportOf(camera);
}

Region PostEffectsCompositor::inputRegion(const Region&, const Camera& camera) const
{
    // For the same reason even a small piece of output needs the whole input.
    return viewportOf(camera);
}

void PostEffectsCompositor::render(const OglTextureRef& input, const Camera& camera, const FrameDescription& frame,
    const OglTextureRef& output, CompositorContext& context)
{
    OglUtils::OglContextData* gl = context.glContext();
    PostEffectsManager_* manager = PostEffectsManager_::instance();
    if (!gl || !manager)
        return;
    const bool direct = writtenDirectly(output.desc.internalFormat);
    // This copies a texture handle, not pixels; the intermediate texture still belongs to Impl_.
    const OglUtils::OglTexture effectTarget = direct ? output : impl_->convertedFor(output);
    const OglTextureRef depth = context.findTexture(CompositorContext::DepthKey);
    const bool ready = manager->render(effectTarget, depth, input, camera.zNear, camera.zFar, camera.fovY, *gl, false);
    // The manager has already written the output, so drawing again would overwrite its result.
    if (direct && ready)
        return;

    // Not ready: the input itself, so the view never shows what the engine did not write.
    const OglUtils::OglTexture& shown = ready ? effectTarget : input;
    // The remaining paths draw into the output themselves, so it is attached before the
    // framebuffer and viewport states are set up.
    gl->framebufferBinder.attachTextures(output, 0, OglUtils::OglTexture());
    OglUtils::OglStates states;
    gl->framebuffer.setupStates(states);
    frame.applyViewport(camera, states);
    gl->setStates(states);
    // Only a manager that was not ready leads here, so the texture shown is the input, and this
    // format needs no conversion.
    if (direct) {
        drawCopy(*gl, shown.id, std::begin(kSampler), std::end(kSampler));
        return;
    }
    // Loaded on first need and then kept; a failed load leaves the pointer null, so the next
    // converting frame tries again.
    if (!impl_->linearToSrgb) {
        initRendererResources();
        impl_->linearToSrgb = loadRenderableProgram(QStringLiteral("linear2sRGB"), *gl);
        if (!impl_->linearToSrgb)
            return; // the loader logged why
    }
    OglUtils::OglProgram::Binder binder(*impl_->linearToSrgb);
    OglUtils::setInt(binder.uniform("decode_srgb"), 0);
    OglUtils::OglProgram::TextureBinding texture(binder, "tex_src", shown.id, std::begin(kSampler), std::end(kSampler));
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void PostEffectsCompositor::releaseResources(OglUtils::OglContextData&)
{
    // Drops only the texture, which the next converting frame makes again; the program pointer
    // stays usable.
    impl_->releaseConverted();
}

void PostEffectsCompositor::destroyResources(OglUtils::OglContextData&)
{
    impl_->releaseConverted();
    // Cleared so that a later render asks the loader again instead of using a program from the
    // destroyed resources.
    impl_->linearToSrgb = nullptr;
}

int PostEffectsCompositor::texturesMade() const
{
    return impl_->texturesMade;
}

} // namespace Qvx
