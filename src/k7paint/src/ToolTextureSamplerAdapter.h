#pragma once

// The tool textures' road to the material sampling service: the current tool's source rendered for a stack and
// a channel at a size, handed over as the first texture of the sampled map.
//
// Threads: GUI thread only, as the service; results come back on it.
#include "painteditor/src/IToolTextureSampler.h"

namespace Qvx {

class ToolTextureSamplerAdapter : public IToolTextureSampler
{
public:
    std::optional<ToolTexture> sample(
        const ToolTextureRequest& request, std::function<void(ToolTexture)> done) override;
    // The previews manager's preview size; 128 x 128 without a manager.
    QSize thumbnailSize() const override;
};

} // namespace Qvx
