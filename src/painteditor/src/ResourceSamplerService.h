#pragma once

// What the viewport scene asks of the resource sampler service: the texture of an image a shader parameter
// names, and the channel textures of a material (a procedural material or a material preset) rendered in the
// background. The previews module provides the service and installs its adapter here at start-up; until then
// there is none, and the scene refreshes no custom textures.
//
// Threads: installed and called on the GUI thread; completions come back on the GUI thread.
#include "shaders/src/TextureCache.h"

#include <QMap>
#include <QSize>
#include <functional>
#include <optional>

class QObject;

namespace Qvx {

class ResourceImage;

class IResourceSamplerService
{
public:
    // Channel type (a single DataChannelType bit) to its texture.
    using ChannelTextures = QMap<int, OGLHelpers::SharedTexture>;
    using Completion = std::function<void(const ChannelTextures&)>;

    virtual ~IResourceSamplerService() = default;
    // The image's shared texture; null when it cannot be had.
    virtual OGLHelpers::SharedTexture imageTexture(ResourceImage* image) = 0;
    // The channel textures of the material at the size of base-2 logarithms `sizeLog2`: the map at once when it
    // is computed already; otherwise nothing, and later one call of `completion` with the map. Other kinds of
    // resource answer nothing and never complete.
    virtual std::optional<ChannelTextures> materialTextures(
        QObject* resource, Completion completion, const QSize& sizeLog2, int channel)
        = 0;
};

// Null until the service's adapter is installed. Not owned.
IResourceSamplerService* resourceSamplerService();
// Returns the previous one; null uninstalls.
IResourceSamplerService* installResourceSamplerService(IResourceSamplerService* service);

} // namespace Qvx
