#pragma once

// What the tool textures ask of the resource sampler service: a source object sampled for a stack and a
// channel at a size, answered at once or later through a callback, on any thread. The service itself comes
// with the previews; tests answer with a fake.

#include "data/src/Object.h"
#include "oglutils/src/OglTexture.h"

#include <QSize>
#include <functional>
#include <memory>
#include <optional>

namespace Qvx {

struct ToolTextureRequest
{
    Object source;
    Object stack;
    // The channel types to sample (all bits for the transparency and stencil sources).
    uint32_t channelTypes = 0;
    // Log2 of the width and height.
    int log2Width = 0;
    int log2Height = 0;
};

// The first texture of a sample's texture map; null for an empty map. Whoever made it releases the GL texture
// when the last holder lets go.
using ToolTexture = std::shared_ptr<const OglUtils::OglTexture>;

class IToolTextureSampler
{
public:
    virtual ~IToolTextureSampler() = default;
    // A result ready at once is returned and `done` is never called; otherwise `done` receives it later, from
    // the thread on which the service delivers.
    virtual std::optional<ToolTexture> sample(const ToolTextureRequest& request, std::function<void(ToolTexture)> done)
        = 0;
    // The previews manager's thumbnail size.
    virtual QSize thumbnailSize() const = 0;
};

} // namespace Qvx
