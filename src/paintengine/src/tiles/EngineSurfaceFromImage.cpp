/*
 * Turns a CPU image into a pool surface in two stages: a plain texture upload, then a one-tile
 * EngineTileConversion draw. The parameters are resolved first, since both the upload options and
 * the conversion depend on them. When the upload alone can provide the sRGB decoding, the
 * conversion is told that its input is linear, so the decode happens once. A failed upload gives
 * an empty reference.
 */
#include "paintengine/src/tiles/EngineSurfaceFromImage.h"

#include "oglutils/src/ImageSurfaceGL.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineTiledSurface.h"

namespace Qvx::PaintEngine {

using namespace OglUtils;
namespace CS = ConversionColorSpace;
namespace AL = ConversionAlpha;

ConversionParams imageConversionParams(
    const ConversionParams& given, Image::PixelFormat format, int32_t defaultInputAlpha)
{
    ConversionParams p = given;
    if (p.sourceAlphaType == AL::Auto)
        p.sourceAlphaType = defaultInputAlpha;
    if (p.sourceColorSpace == CS::Auto) {
        const GLenum type = Image::glTypeInfoFor(format).type;
        p.sourceColorSpace = colorSpaceFor(p.semantic, type == GL_FLOAT || type == GL_HALF_FLOAT);
    }
    p.normalize();
    return p;
}

uint32_t imageUploadOptions(const ConversionParams& p)
{
    uint32_t options = Image::TFS_Flip;
    // Differing alpha types need shader arithmetic, so such images take the plain upload and leave
    // the colour decode to the conversion.
    if (p.sourceColorSpace == CS::Srgb && p.targetColorSpace == CS::Linear && (p.layout == 0 || p.layout == 4)
        && p.sourceAlphaType == p.targetAlphaType)
        options |= Image::TFS_Srgb;
    if (p.mipmapped == 1)
        options |= Image::TFS_Mipmaps;
    return options;
}

EngineSurfaceRef surfaceFromImage(
    EngineSurfacePool& pool, const Image::Surface& image, const EngineConversionBlock& block, int32_t defaultInputAlpha)
{
    ConversionParams p = imageConversionParams(block.params, image.format(), defaultInputAlpha);
    const OglTexture texture = Image::textureFromSurface(image, imageUploadOptions(p));
    if (texture.id == 0)
        return {};
    EngineSurfaceRef uploaded = pool.createSurface();
    uploaded->reformat(texture);
    if (!uploaded->hasTexture())
        return {};
    // The sRGB texture decodes when sampled: what the conversion reads is linear already.
    if (texture.desc.internalFormat == GL_SRGB8_ALPHA8)
        p.sourceColorSpace = CS::Linear;

    EngineTiledSurface in(uploaded.get());
    EngineSurfaceReader reader(&in);
    EngineConversionContext context;
    context.renderContext = pool.renderContext();
    context.pool = &pool;
    EngineTileConversion conversion;
    conversion.setupNew(context, &reader, nullptr, p, 0);
    // setupNew has to run first, as it picks the format this descriptor is made from. The output
    // must then be set before buildProgram, which reads its mode.
    EngineTiledSurface out(&pool, 0, conversion.newSurfaceDescriptor());
    conversion.output = &out;
    conversion.buildProgram();
    conversion.renderFirstTile();
    if (p.mipmapped == 1 && out.desc().hasMipmaps())
        out.generateMipmaps();
    return out.tileAt(0, 0);
}

} // namespace Qvx::PaintEngine
