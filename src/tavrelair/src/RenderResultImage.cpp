/*
 * Keeps track of who must release an engine texture: releaseTexture clears ownsTexture, after
 * which the destructor queues nothing.
 */
#include "tavrelair/src/RenderResultImage.h"

#include "tavrelair/src/ValueTraits.h"

namespace TavrelAir {

RenderResultImage::RenderResultImage(
    const TavrelTextureDescriptor& texture_, TavrelContext* engineContext_, Details::TextureReleaser* engine_)
    : RenderResultBase(Image)
    , texture(texture_)
    , engineContext(engineContext_)
    , engine(engine_)
{
}

RenderResultImage::~RenderResultImage()
{
    if (ownsTexture && engine)
        engine->queueTextureRelease(releaseTexture());
}

TavrelTextureDescriptor RenderResultImage::releaseTexture()
{
    // The descriptor stays readable in the result after ownership has passed on.
    ownsTexture = false;
    return texture;
}

} // namespace TavrelAir
