#pragma once

// The viewport scene's road to the material sampling service: an image's texture, and a procedural material's
// or a tool preset's channel textures rendered in the background. Installed at start-up once the service
// exists.
//
// Threads: GUI thread only, as the service; completions come back on it.
#include "painteditor/src/ResourceSamplerService.h"

namespace Qvx {

class SceneSamplerAdapter : public IResourceSamplerService
{
public:
    OGLHelpers::SharedTexture imageTexture(ResourceImage* image) override;
    std::optional<ChannelTextures> materialTextures(
        QObject* resource, Completion completion, const QSize& sizeLog2, int channel) override;
};

} // namespace Qvx
