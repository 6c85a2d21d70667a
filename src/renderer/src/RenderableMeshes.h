#pragma once

// The meshes of one texture set as the viewport draws them: it owns their GPU geometry and has a mesh material
// shade them, one preparation per render technique whose item is copied once per mesh, and an edge material
// draw their edges. GL thread only; the entries never change after construction, so nothing is locked.
#include "renderer/src/DrawItem.h"
#include "renderer/src/Renderable.h"
#include "renderer/src/RenderableMeshesMaterial.h"
#include "resources/src/ViewportMeshes.h"

#include <Eigen/Geometry>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Qvx {

namespace SVT {
class SVTPool;
}

class TexturesGroup;

// A texture set as its renderable meshes see it: the set's id (the material uid of its meshes) and its channel
// textures. Owned by the scene; it outlives the renderables that point to it.
struct UvTileComponent
{
    uint64_t id = 0;
    TexturesGroup* textures = nullptr;
};

// The record every mesh material receives from the renderable meshes, built for one render call.
struct RenderableMeshesDrawContext
{
    bool isTextureView = false;
    int32_t normalMapBlending = 26;
    int32_t aoMapBlending = 4;
    float sceneRadius = 1.0f;
    uint64_t textureSetId = 0;
    SVT::SVTPool* svtPool = nullptr;
    float lodBias = 0.0f;
    int32_t anisotropyLog2 = 0;

    // The key the scene files a texture set under in the sparse pool (wrapping 64-bit arithmetic).
    static uint64_t poolKey(uint64_t textureSetId)
    {
        return textureSetId * 0x35A98F4D286A90B9ull - 0x34CB3A51FC270F68ull;
    }
    // The texture set's entry in the pool; the default descriptor without a pool or when the pool lacks the set.
    RenderableMeshesMaterial::SVTUVTileIndexDesc uvTileIndexDesc() const;
};

// Draws the edge meshes of the renderable meshes (the wireframe over the shaded meshes).
class MeshEdgesMaterial
{
public:
    virtual ~MeshEdgesMaterial() = default;
    // Fills `item` (primitive GL_LINES, its sharing key set); false draws no edges.
    virtual bool prepare(K7Renderer::RenderItem& item, const K7Renderer::DrawParameters& parameters,
        const RenderableMeshesDrawContext& context, OglUtils::OglContextData& glContext)
        = 0;
};

class RenderableMeshes : public K7Renderer::Renderable
{
public:
    // The triangles, the edges over the same vertices (may be null) and the object-space bounds of one mesh.
    using MeshEntry = ViewportMeshPart;
    using DrawContext = RenderableMeshesDrawContext;

    // Takes the entries (the vector is left empty); `textureSet` must outlive the renderable.
    RenderableMeshes(std::vector<MeshEntry>&& entries, const UvTileComponent* textureSet);
    ~RenderableMeshes() override;

    void render(K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters,
        OglUtils::OglContextData& context) override;
    // The union of the entries' bounds; the empty box (min FLT_MAX, max -FLT_MAX) without entries.
    std::optional<Eigen::AlignedBox3f> boundingBox() const override;

    // Appends a copy of `item` per entry with a mesh, with that mesh and its bounds, to `layer` (the viewport
    // editors draw the meshes again with programs of their own).
    void appendMeshItems(K7Renderer::DrawList& list, const K7Renderer::RendererParameters* parameters,
        OglUtils::OglContextData* context, const K7Renderer::RenderItem& item, int layer) const;

    // Null draws no mesh items; not owned.
    void setMaterial(RenderableMeshesMaterial* material);
    RenderableMeshesMaterial* material() const;
    // Null draws no edges; not owned.
    void setWireframeMaterial(MeshEdgesMaterial* material);
    void setRenderLayer(int32_t layer);
    int32_t renderLayer() const;
    void setFlattenInTextureView(bool flatten);
    void setNormalMapBlending(int32_t mode);
    int32_t normalMapBlending() const;
    void setAoMapBlending(int32_t mode);
    int32_t aoMapBlending() const;
    void setSceneRadius(float radius);
    void setSvtPool(SVT::SVTPool* pool);
    void setLodBias(float bias);
    void setAnisotropyLog2(int32_t value);

    const std::vector<MeshEntry>& entries() const;
    const UvTileComponent* textureSet() const;
    // The record render hands the materials for these parameters.
    DrawContext drawContext(const K7Renderer::DrawParameters& parameters) const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
