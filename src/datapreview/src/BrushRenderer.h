#pragma once

// The brush previews' scene: a flat plane carrying a normal map, showing one document channel (user0) unlit,
// into which tool-preset thumbnails and the editor's stroke preview paint their stroke. Each renderer keeps its
// normal map in a resource context of its own, "brushrenderer-<n>" with n counting the renderers of the process.
#include "datapreview/src/IPreviewRenderer.h"

#include <memory>

namespace Qvx {

class BrushRenderer : public IPreviewRenderer
{
public:
    static constexpr uint32_t kChannelType = 0x4000;

    BrushRenderer();
    ~BrushRenderer() override;

    // Builds the plane's renderables and the default mesh maps on the calling thread's GL context.
    void initializeGL();
    uint32_t channelType() const { return kChannelType; }
    // The context holding the normal map.
    QString contextName() const;

    ResourceScene* mesh() const override;
    TexturesGroup& texturesGroup() override;
    // Usage 6 (normal) to the plane's normal map.
    std::map<int, AbstractResource*> meshMaps() const override;
    const K7Renderer::DrawParameters& renderParameters() const override;
    void render(K7Renderer::DrawList& lists, const K7Renderer::Camera::Viewport& viewport,
        OglUtils::OglContextData& gl) override;
    void clearTextures() override;
    QByteArray shaderVersion() const override { return {}; }

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
