#pragma once

// One texture of a texture set alone on its meshes, instead of the shaded material: a painted channel, a mesh map,
// a resource image, or the normal composed from the mesh normal map, the height channel and the normal channel.
// The viewport scene installs it on every renderable meshes while the editor shows the channel or mesh-map view;
// it also answers the tile visibility pass, so that what it shows gets streamed in.
#include "renderer/src/RenderableMeshesMaterial.h"
#include "renderer/src/TexturesGroup.h"

#include <array>
#include <memory>

namespace Qvx {

class SoloMaterial : public RenderableMeshesMaterial
{
public:
    // The string key of the composed normal.
    static const QString kComposedNormal;

    SoloMaterial();
    ~SoloMaterial() override;

    void setSelectionState(int32_t state) override;
    // What to show; by default the mesh normal map (additional map 3).
    void setChannel(const TexturesGroup::Key& channel);
    // Signed float channels in the negative and positive colours.
    void setEnableColors(int32_t enable);
    void setNegativeColor(const std::array<float, 3>& color);
    void setPositiveColor(const std::array<float, 3>& color);
    void setColorScale(float scale);
    void setLit(bool lit);
    void setUseCheckerboard(bool use);
    // How the normal channel blends over the mesh normal map in the composed normal.
    void setNormalBlendingMode(int32_t mode);
    // Non-zero: the normal maps' green axis points down.
    void setNormalYInverted(int32_t inverted);

    // The viewport scene's names for the same setters.
    void setChannelKey(const TexturesGroup::Key& channel) { setChannel(channel); }
    void setColorsEnabled(int32_t enable) { setEnableColors(enable); }
    void setNormalMapSyscoord(int32_t syscoord) { setNormalYInverted(syscoord); }
    void setAdditionalNormalMapBlending(int32_t mode) { setNormalBlendingMode(mode); }
    void setSelectionMode(int32_t state) { setSelectionState(state); }

    // Draws in the shading ("qt:///solo-view") and visibility ("qt:///visibility-render") techniques only; false
    // for the others and while the program does not build. The layer stays.
    bool prepare(K7Renderer::RenderItem& item, int32_t& layer, const K7Renderer::DrawParameters& parameters,
        K7Renderer::RenderTechnique technique, const TexturesGroup* textures,
        const RenderableMeshesDrawContext& context, OglUtils::OglContextData& glContext) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
