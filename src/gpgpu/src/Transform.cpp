#include "gpgpu/src/Transform.h"

#include "gpgpu/src/Context.h"
#include "oglutils/src/ImageSurfaceGL.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglMesh.h"

namespace Qvx::GpGpu {

namespace {

struct Target
{
    OglUtils::OglTexture texture;
    OglUtils::OglStates states;
};

// A new texture of the description as the only colour target, with default states (no blending) that
// cover it applied. Texture name 0 (and an error logged) when the format cannot be rendered to.
Target setUpTarget(const Context& context, const OglUtils::OglTextureDesc& desc)
{
    Target target;
    target.texture.desc = desc;
    target.texture.id = OglUtils::createTexture(GL_TEXTURE_2D);
    OglUtils::setTextureData(target.texture.id, desc);
    context.glData->framebufferBinder.attachTextures(target.texture, 0, OglUtils::OglTexture {});
    if (!framebufferIsComplete(context, QStringLiteral("transform into format 0x%1").arg(desc.internalFormat, 0, 16))) {
        context.glData->framebufferBinder.attachTextures(OglUtils::OglTexture {}, 0, OglUtils::OglTexture {});
        OglUtils::OglAutoTexture dropped(target.texture);
        return {};
    }
    context.glData->framebuffer.setupStates(target.states);
    context.glData->setStates(target.states);
    return target;
}

} // namespace

bool applyTransform(const Context& context, const OglUtils::OglTexture& source,
    const std::shared_ptr<Transform>& transform, SamplerParams samplerParams)
{
    if (!framebufferIsComplete(context, QStringLiteral("transform")))
        return false;
    OglUtils::OglTimer timer;
    startPassTimer(context, timer);
    const OglUtils::OglProgram* program = context.glData->programCache.program(
        transform->vertexShader(), transform->fragmentShader(), fullScreenAttributes());
    OglUtils::OglProgram::Binder binder(*program);
    OglUtils::OglVertexAttribBinder attributes(context.fullScreenTriangle, program->attributeLocations());
    OglUtils::OglProgram::TextureBinding texture(binder, "src0", source.id, samplerParams, nullptr);
    transform->setUniforms(binder, source);
    attributes.drawArrays(GL_TRIANGLES, 0, 3);
    if (timer.isRunning())
        logPassTime(
            context, QStringLiteral("level(%1x%2)").arg(source.desc.width).arg(source.desc.height), timer.elapsedMs());
    return true;
}

OglUtils::OglTexture transformTexture(const Context& context, const OglUtils::OglTexture& source,
    const std::shared_ptr<Transform>& transform, GLenum internalFormat, SamplerParams samplerParams)
{
    OglUtils::OglTextureDesc desc = source.desc;
    desc.flags &= ~uint32_t(OglUtils::OglTextureDesc::Mipmaps);
    if (internalFormat != 0)
        desc.internalFormat = internalFormat;
    const Target target = setUpTarget(context, desc);
    if (target.texture.id == 0)
        return {};
    applyTransform(context, source, transform, samplerParams);
    return target.texture;
}

OglUtils::OglTexture composeTransforms(const Context& context, const std::list<TransformInput>& inputs,
    GLenum internalFormat, std::pair<int32_t, int32_t> sizeExponents, SamplerParams samplerParams)
{
    // Beyond 2^30 a side cannot be shifted, let alone allocated.
    if (inputs.empty() || sizeExponents.first < 0 || sizeExponents.second < 0 || sizeExponents.first > 30
        || sizeExponents.second > 30)
        return {};
    OglUtils::OglTextureDesc desc;
    desc.width = 1u << sizeExponents.first;
    desc.height = 1u << sizeExponents.second;
    desc.internalFormat = internalFormat;
    Target target = setUpTarget(context, desc);
    if (target.texture.id == 0)
        return {};
    context.glData->clear({ 0.f, 0.f, 0.f, 1.f }, 1.f, GL_COLOR_BUFFER_BIT);
    for (const TransformInput& input : inputs) {
        target.states.colorMask = input.colourMask & 0xFu;
        context.glData->setStates(target.states);
        applyTransform(context, input.texture, input.transform, samplerParams);
    }
    return target.texture;
}

void transformSurface(const Context& context, const Image::Surface& source, Image::Surface& destination,
    const std::shared_ptr<Transform>& transform, uint32_t pixelFormat)
{
    const auto format = Image::PixelFormat(pixelFormat != 0 ? pixelFormat : uint32_t(source.format()));
    OglUtils::OglAutoTexture uploaded(Image::textureFromSurface(source, Image::TFS_Flip));
    if (uploaded.id() == 0)
        return;
    OglUtils::OglTextureDesc desc = uploaded.desc();
    desc.flags &= ~uint32_t(OglUtils::OglTextureDesc::Mipmaps);
    if (const GLenum internalFormat = Image::glInternalFormatFor(format))
        desc.internalFormat = internalFormat;
    const Target target = setUpTarget(context, desc);
    if (target.texture.id == 0) {
        destination = Image::Surface();
        return;
    }
    OglUtils::OglAutoTexture result(target.texture);
    applyTransform(context, uploaded.texture(), transform);
    Image::surfaceFromGLTexture(result.texture(), destination);
}

} // namespace Qvx::GpGpu
