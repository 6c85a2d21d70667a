/*
 * Turns the meshes of one texture set into draw items. Each render call gathers the current
 * settings into a draw context, lets the mesh material prepare one item and copies it for each
 * entry with triangles; the wireframe material does the same for edges. The setters only store
 * values, so a change shows from the next render call on. Materials, pool and texture set are held
 * as plain pointers and must stay alive while they are set.
 */
#include "renderer/src/RenderableMeshes.h"

#include "oglutils/src/MeshWithLayout.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "svt/src/SVTPool.h"

namespace Qvx {

namespace {

// Bit 3 of a pass's camera mask bits marks the 2D view.
constexpr uint32_t kTextureViewBit = 8;
// Mixed into the address of a renderable to make the sharing key of its edges, apart from texture-set ids.
constexpr uint64_t kEdgesKeyMask = 0xFD9B736762809675ull;

// Reads the six floats as minimum x, y, z, then maximum x, y, z.
Eigen::AlignedBox3f boxOf(const std::array<float, 6>& bounds)
{
    return Eigen::AlignedBox3f(
        Eigen::Vector3f(bounds[0], bounds[1], bounds[2]), Eigen::Vector3f(bounds[3], bounds[4], bounds[5]));
}

} // namespace

RenderableMeshesMaterial::SVTUVTileIndexDesc RenderableMeshesDrawContext::uvTileIndexDesc() const
{
    RenderableMeshesMaterial::SVTUVTileIndexDesc desc;
    const uint64_t key = poolKey(textureSetId);
    if (!svtPool || !svtPool->contains(key))
        return desc;
    const SVT::SVTEntry& entry = svtPool->entry(key);
    // Slots are passed on shifted by one: slot 0 becomes index 1.
    desc.uvTileIndex = uint32_t(entry.slot + 1);
    desc.layout = entry.layout;
    desc.visibilitySizeLog2 = entry.visibilitySizeLog2;
    desc.lodCheckNeeded = svtPool->isSparse() || svtPool->hasPendingWork();
    desc.lodMaskTexture = entry.lodMaskTexture;
    return desc;
}

struct RenderableMeshes::Impl_
{
    std::vector<MeshEntry> entries;
    // Per entry, the bounds as the items carry them.
    std::vector<Eigen::AlignedBox3f> entryBounds;
    Eigen::AlignedBox3f bounds;
    const UvTileComponent* textureSet = nullptr;
    RenderableMeshesMaterial* material = nullptr;
    MeshEdgesMaterial* wireframeMaterial = nullptr;
    int32_t layer = 2;
    bool flattenInTextureView = true;
    int32_t normalMapBlending = 26;
    int32_t aoMapBlending = 4;
    float sceneRadius = 1.0f;
    SVT::SVTPool* svtPool = nullptr;
    float lodBias = 0.0f;
    int32_t anisotropyLog2 = 0;

    // One copy of `item` per entry that has the geometry `geometryOf` picks.
    template <typename GeometryOf>
    void appendCopies(K7Renderer::DrawList& list, K7Renderer::RenderItem& item, int layerIndex, GeometryOf geometryOf)
    {
        for (size_t i = 0; i < entries.size(); ++i) {
            const OglUtils::OglMesh* mesh = geometryOf(entries[i]);
            if (!mesh)
                continue;
            // Geometry and bounds are overwritten for each entry, while the rest of the item stays
            // as prepared. entryBounds runs parallel to entries, so one index serves both.
            item.geometry = mesh;
            item.bounds = entryBounds[i];
            list.add(layerIndex, item);
        }
    }
};

namespace {

const OglUtils::OglMesh* triangles(const RenderableMeshes::MeshEntry& entry)
{
    // The pointer does not own the mesh: items built from it rely on the entry keeping it alive.
    return entry.gpuMesh ? &entry.gpuMesh->mesh : nullptr;
}

const OglUtils::OglMesh* edges(const RenderableMeshes::MeshEntry& entry)
{
    return entry.edges.get();
}

// A fresh item as the materials receive it: triangles, refresh mask 4, everything else empty.
K7Renderer::RenderItem freshItem(uint32_t primitive, uint64_t key)
{
    K7Renderer::RenderItem item;
    item.primitive = primitive;
    item.uniformKey = key;
    return item;
}

} // namespace

RenderableMeshes::RenderableMeshes(std::vector<MeshEntry>&& entries, const UvTileComponent* textureSet)
    : impl_(std::make_unique<Impl_>())
{
    impl_->entries = std::move(entries);
    // The standard leaves a moved-from vector valid but does not fix its contents in general, so
    // this makes sure the caller gets it back empty.
    entries.clear();
    impl_->textureSet = textureSet;
    impl_->entryBounds.reserve(impl_->entries.size());
    for (const MeshEntry& entry : impl_->entries) {
        impl_->entryBounds.push_back(boxOf(entry.bounds));
        // The union starts as Eigen's empty box, so the first entry sets it outright. Boxes
        // spanning x from 0 to 1 and from 3 to 4 give 0 to 4.
        impl_->bounds.extend(impl_->entryBounds.back());
    }
}

// Defined here because the unique_ptr needs the complete Impl_ to delete it.
RenderableMeshes::~RenderableMeshes() = default;

RenderableMeshes::DrawContext RenderableMeshes::drawContext(const K7Renderer::DrawParameters& parameters) const
{
    DrawContext context;
    // It counts as a texture view only while flattening is on: mask bits 12 contain the value 8
    // and pass, mask bits 4 do not. With flattening off, the 2D view is reported like the 3D one
    // and keeps its anisotropy.
    context.isTextureView = (parameters.cameraMaskBits() & kTextureViewBit) != 0 && impl_->flattenInTextureView;
    context.normalMapBlending = impl_->normalMapBlending;
    context.aoMapBlending = impl_->aoMapBlending;
    context.sceneRadius = impl_->sceneRadius;
    context.textureSetId = impl_->textureSet ? impl_->textureSet->id : 0;
    context.svtPool = impl_->svtPool;
    context.lodBias = impl_->lodBias;
    context.anisotropyLog2 = context.isTextureView ? 0 : impl_->anisotropyLog2;
    return context;
}

void RenderableMeshes::render(
    K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters, OglUtils::OglContextData& context)
{
    const DrawContext drawContext = this->drawContext(parameters);
    const TexturesGroup* textures = impl_->textureSet ? impl_->textureSet->textures : nullptr;
    if (impl_->material) {
        K7Renderer::RenderItem item = freshItem(GL_TRIANGLES, 0);
        // A local copy goes to prepare, so the configured layer still holds for the next call
        // whatever comes back.
        int32_t layer = impl_->layer;
        if (impl_->material->prepare(item, layer, parameters, list.technique, textures, drawContext, context)) {
            // Set after prepare, so the key is the texture set's id whatever prepare left there;
            // without a texture set it is 0.
            item.uniformKey = drawContext.textureSetId;
            // The copies share the prepared setters and their bound snapshot.
            impl_->appendCopies(list, item, layer, triangles);
        }
    }
    // Edges are added in the shading technique only, and to layer 4 whatever the configured layer
    // is.
    if (impl_->wireframeMaterial && list.technique == K7Renderer::Shading) {
        // XOR with a constant keeps different addresses different, so two live renderables never
        // start with the same edge key.
        K7Renderer::RenderItem item = freshItem(GL_LINES, uint64_t(reinterpret_cast<uintptr_t>(this)) ^ kEdgesKeyMask);
        if (impl_->wireframeMaterial->prepare(item, parameters, drawContext, context))
            impl_->appendCopies(list, item, 4, edges);
    }
}

std::optional<Eigen::AlignedBox3f> RenderableMeshes::boundingBox() const
{
    return impl_->bounds;
}

void RenderableMeshes::appendMeshItems(K7Renderer::DrawList& list, const K7Renderer::RendererParameters*,
    OglUtils::OglContextData*, const K7Renderer::RenderItem& item, int layer) const
{
    // appendCopies writes geometry and bounds into the item it is given, so the caller's const
    // item is copied first.
    K7Renderer::RenderItem copy = item;
    impl_->appendCopies(list, copy, layer, triangles);
}

void RenderableMeshes::setMaterial(RenderableMeshesMaterial* material)
{
    impl_->material = material;
}

RenderableMeshesMaterial* RenderableMeshes::material() const
{
    return impl_->material;
}

void RenderableMeshes::setWireframeMaterial(MeshEdgesMaterial* material)
{
    impl_->wireframeMaterial = material;
}

void RenderableMeshes::setRenderLayer(int32_t layer)
{
    // Moves the shaded meshes only; the edges keep their own layer.
    impl_->layer = layer;
}

int32_t RenderableMeshes::renderLayer() const
{
    return impl_->layer;
}

void RenderableMeshes::setFlattenInTextureView(bool flatten)
{
    impl_->flattenInTextureView = flatten;
}

void RenderableMeshes::setNormalMapBlending(int32_t mode)
{
    impl_->normalMapBlending = mode;
}

int32_t RenderableMeshes::normalMapBlending() const
{
    return impl_->normalMapBlending;
}

void RenderableMeshes::setAoMapBlending(int32_t mode)
{
    impl_->aoMapBlending = mode;
}

int32_t RenderableMeshes::aoMapBlending() const
{
    return impl_->aoMapBlending;
}

void RenderableMeshes::setSceneRadius(float radius)
{
    impl_->sceneRadius = radius;
}

void RenderableMeshes::setSvtPool(SVT::SVTPool* pool)
{
    impl_->svtPool = pool;
}

void RenderableMeshes::setLodBias(float bias)
{
    impl_->lodBias = bias;
}

void RenderableMeshes::setAnisotropyLog2(int32_t value)
{
    // Has no effect in a flattened texture view, where drawContext passes 0 instead.
    impl_->anisotropyLog2 = value;
}

const std::vector<RenderableMeshes::MeshEntry>& RenderableMeshes::entries() const
{
    return impl_->entries;
}

const UvTileComponent* RenderableMeshes::textureSet() const
{
    return impl_->textureSet;
}

} // namespace Qvx
