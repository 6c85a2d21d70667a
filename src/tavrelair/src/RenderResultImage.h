#pragma once

#include "engines/materialengine/src/TavrelEngine.h"
#include "tavrelair/src/RenderResultBase.h"
#include "tavrelair/src/TextureReleaser.h"

namespace TavrelAir {

// A computed image: an engine texture that belongs to the engine context that made it. Destroying the result
// while it still owns the texture queues the texture on its engine binding (released later on the render
// thread, never on the destroying one); after `releaseTexture` the caller gives it back instead.
class RenderResultImage : public RenderResultBase
{
public:
    RenderResultImage(
        const TavrelTextureDescriptor& texture, TavrelContext* engineContext, Details::TextureReleaser* engine);
    ~RenderResultImage() override;

    TavrelTextureDescriptor releaseTexture();

    TavrelTextureDescriptor texture;
    bool ownsTexture = true;
    TavrelContext* engineContext;
    Details::TextureReleaser* engine;
};

} // namespace TavrelAir
