#pragma once

#include "renderer/src/DrawItem.h"
#include "renderer/src/DrawList.h"
#include "svt/src/SVTPool.h"

#include <cstdint>
#include <utility>

namespace Qvx::OglUtils {
class OglContextData;
} // namespace Qvx::OglUtils

namespace Qvx::K7Renderer {
struct DrawParameters;
} // namespace Qvx::K7Renderer

namespace Qvx {

class TexturesGroup;
// The per-draw record of the renderable meshes (their DrawContext).
struct RenderableMeshesDrawContext;

// How the renderable meshes have their meshes shaded: once per frame and render technique they ask the material
// to fill one render item, then copy it once per mesh into the render lists.
class RenderableMeshesMaterial
{
public:
    // Where a texture set lives in the sparse texture pool; the defaults mean "not in the pool".
    struct SVTUVTileIndexDesc
    {
        uint32_t uvTileIndex = 0; // slot + 1; 0 for none
        SVT::SVTLayout layout;
        std::array<uint32_t, 2> visibilitySizeLog2 { { 1, 1 } };
        bool lodCheckNeeded = false;
        GLuint lodMaskTexture = 0;

        // (2147483647, 2147483647) under repeat addressing (layout mode 1), else `indices`.
        std::pair<int32_t, int32_t> uvTileIndices(std::pair<int32_t, int32_t> indices) const
        {
            if (layout.fields[4] == 1)
                return { 2147483647, 2147483647 };
            return indices;
        }
    };

    RenderableMeshesMaterial() = default;
    virtual ~RenderableMeshesMaterial() = default;
    RenderableMeshesMaterial(const RenderableMeshesMaterial&) = delete;
    RenderableMeshesMaterial& operator=(const RenderableMeshesMaterial&) = delete;

    // 0 no selection, 1 a selection exists, 2 the selection is being edited.
    virtual void setSelectionState(int32_t state) = 0;
    // Fills `item` for `technique` (the material may move it to another `layer`); false draws nothing. The
    // parameters are the pass's camera, frame and the entity's world matrix.
    virtual bool prepare(K7Renderer::RenderItem& item, int32_t& layer, const K7Renderer::DrawParameters& parameters,
        K7Renderer::RenderTechnique technique, const TexturesGroup* textures,
        const RenderableMeshesDrawContext& context, OglUtils::OglContextData& glContext)
        = 0;
};

} // namespace Qvx
