#pragma once

// The edges of the project's meshes as one-pixel lines over the shaded meshes, in a plain wire colour; with an ID
// selection the edges over the picked ID region take black or white (whichever contrasts more with the picked
// colour) and the other edges the ID map's own colour.
#include "renderer/src/RenderableMeshes.h"
#include "renderer/src/TexturesGroup.h"

#include <memory>

namespace Qvx {

class WireframeMaterial : public MeshEdgesMaterial
{
public:
    // Takes the shared uniform-white texture in a task on the GL context; without a manager, at the first
    // preparation.
    WireframeMaterial();
    ~WireframeMaterial() override;
    WireframeMaterial(const WireframeMaterial&) = delete;
    WireframeMaterial& operator=(const WireframeMaterial&) = delete;

    // sRGB colour; the alpha is also the alpha of the selection's wire colours.
    void setColor(float r, float g, float b, float a);
    // `color` (sRGB) picked in `idMap`, the texture set's ID mesh map.
    void setIdSelection(const std::array<float, 3>& color, const TextureReference& idMap);
    void clearIdSelection();

    // Loads "qt:///wireframe" on first use (false while it cannot be loaded), then fills the item's program,
    // uniform and state setters; primitive, geometry and sharing key stay the caller's.
    bool prepare(K7Renderer::RenderItem& item, const K7Renderer::DrawParameters& parameters,
        const RenderableMeshesDrawContext& context, OglUtils::OglContextData& glContext) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
