/*
 * Has the host's delegate draw the 2D view into a temporary texture, then passes that texture to
 * the render service and returns the padded copy. The framebuffer, states and clear must be set up
 * before the delegate draws, and the drawing must be finished before the padding reads it.
 */
#include "export/src/View2DTexture.h"

#include "export/src/ExportChannelMixing.h"
#include "export/src/PaddingParameters.h"
#include "renderservice/src/RenderService.h"

namespace Qvx {

OglUtils::OglAutoTexture renderViewTexture(OglUtils::OglContextData& context, const View2DRequest& request)
{
    if (!request.delegate || !request.textures || request.width <= 0 || request.height <= 0)
        return OglUtils::OglAutoTexture();
    const OglUtils::OglFormatInfo format = exportPixelFormat(request.parameters, GL_UNSIGNED_BYTE, 4);
    OglUtils::OglTextureDesc desc;
    desc.width = uint32_t(request.width);
    desc.height = uint32_t(request.height);
    desc.internalFormat = OglUtils::internalFormatFor(format);
    // A format without a matching internal format falls back to plain 8-bit RGBA.
    if (desc.internalFormat == 0)
        desc.internalFormat = GL_RGBA8;
    OglUtils::OglAutoTexture view = OglUtils::OglAutoTexture::create(desc);

    context.framebufferBinder.attachTextures(view.texture(), 0, OglUtils::OglTexture {});
    OglUtils::OglStates states;
    context.framebuffer.setupStates(states);
    context.setStates(states);
    // Texels the delegate leaves untouched stay opaque black.
    context.clear({ { 0.f, 0.f, 0.f, 1.f } }, 1.f, GL_COLOR_BUFFER_BIT);
    request.delegate->render(context, view.texture(), request.sceneMaterialUid, *request.textures);
    context.framebufferBinder.attachTextures(OglUtils::OglTexture {}, 0, OglUtils::OglTexture {});
    // Waits until the GPU has finished drawing, so the padding reads complete texels whichever
    // context it uses.
    glFinish();

    PaintEngine::EnginePaddingOperation operation;
    // The texture to pad: its name, its width and height (low and high halves) and its internal format.
    operation.passThrough[0] = view.id();
    // A 2048 x 1024 view gives 2048 in the low 32 bits and 1024 in the high ones. The height is
    // widened before the shift, which would otherwise exceed its 32 bits.
    operation.passThrough[1] = uint64_t(desc.width) | (uint64_t(desc.height) << 32);
    operation.passThrough[2] = desc.internalFormat;
    operation.request.uid = request.textureSetUid;
    operation.request.resolutionLog2 = { { request.sizeLog2.width(), request.sizeLog2.height() } };
    operation.materialUid = request.textureSetUid;
    const PaddingParameters padding = PaddingParameters::fromConfig(request.parameters);
    PaintEngine::EngineRenderOptions options;
    options.kind = padding.mode;
    options.option0 = padding.option;
    options.option1 = padding.kind;
    options.option2 = padding.width;
    // The operation carries only the texture's name, so `view` has to stay alive until this call
    // returns.
    OglUtils::OglAutoTexture padded = RenderService::instance().fillWithPadding(operation, options);
    return padded; // the unpadded texture goes with `view`
}

} // namespace Qvx
