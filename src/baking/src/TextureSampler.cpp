/*
 * Chooses how a texture is read and widens it to four channels when bilinear filtering cannot take
 * its format directly.
 */
#include "baking/src/TextureSampler.h"

#include "baking/src/BakingSamplers.h"

namespace Qvx::Baking {

std::shared_ptr<Surfaces::IGenericSampler> createTextureSampler(SurfacePtr& texture, std::int32_t filteringMode)
{
    if (!texture || !texture->data())
        return nullptr;
    if (filteringMode != 1)
        return createNearestSampler(*texture);
    if (auto sampler = createBilinearSampler(*texture))
        return sampler;
    const Image::PixelFormat format = texture->format();
    Image::PixelFormat wide = Image::UNKNOWN;
    // Tested before the channel size: a half float also has two bytes per channel and would
    // otherwise become RGBA16.
    if (Image::isFloatingPoint(format))
        wide = Image::RGBA32F;
    else if (Image::bytesPerChannel(format) == 2)
        wide = Image::RGBA16;
    else if (Image::bytesPerChannel(format) == 1)
        wide = Image::RGBA8;
    if (wide == Image::UNKNOWN)
        return nullptr;
    auto converted = SurfacePtr::create();
    if (!texture->convert(*converted, wide))
        return nullptr;
    // Replaces the caller's handle so the converted pixels live on after this function returns; a
    // failed conversion leaves it untouched.
    texture = converted;
    return createBilinearSampler(*texture);
}

} // namespace Qvx::Baking
