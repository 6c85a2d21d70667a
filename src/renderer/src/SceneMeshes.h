#pragma once

// What the viewport draws of one imported mesh scene: one entity of the viewport's world per texture set (the
// meshes of one scene material), each with its renderable meshes and its own texture group, addressed by the
// texture set's 64-bit id (the material's uid). One wireframe material is lent to the meshes that show their
// edges.
//
// Threads: built, used and destroyed by the thread that owns the entity world, with the renderer's GL context
// current (the meshes' buffers are made and deleted there). Nothing is locked; `build` holds the scene's read lock
// while it reads the scene.
#include "engines/ecs/src/Entity.h"
#include "renderer/src/RenderableMeshes.h"
#include "renderer/src/TexturesGroup.h"

#include <QList>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

namespace Qvx {

class ResourceScene;

namespace OglUtils {
class OglContextData;
}

namespace ecs {
struct World;
} // namespace ecs

class SceneMeshes
{
public:
    // Every id-based call takes an id without record quietly: setters do nothing, getters answer null or these.
    static constexpr int32_t kDefaultAoMapBlending = 4;
    static constexpr int32_t kDefaultNormalMapBlending = 26;
    // The mask flag word of a new entity: the 3D and 2D scene bits and 128.
    static constexpr uint32_t kEntityMaskBits = 140;

    // One entity per texture set of `scene` (in the order the scene lists its materials' meshes), each group a
    // child of `parentGroup` (may be null). Loads the scene when needed; a scene that cannot be read, or has no
    // meshes, gives no records.
    static std::unique_ptr<SceneMeshes> build(
        ecs::World& world, ResourceScene* scene, TexturesGroup* parentGroup = nullptr);
    // Destroys the wireframe material first, then each record's group, meshes and entity.
    ~SceneMeshes();
    SceneMeshes(const SceneMeshes&) = delete;
    SceneMeshes& operator=(const SceneMeshes&) = delete;

    // The ids of all records, in the map's own order.
    QList<uint64_t> textureSetIds() const;
    // The ids whose entity's mask flag word shares a bit with `bits`.
    QList<uint64_t> textureSetIdsWithMask(uint32_t bits) const;
    TexturesGroup* group(uint64_t id) const;
    RenderableMeshesMaterial* material(uint64_t id) const;
    RenderableMeshes* meshes(uint64_t id) const;
    // The record's entity, ecs::nullEntity for an id without record.
    ecs::Entity entity(uint64_t id) const;
    int32_t aoMapBlending(uint64_t id) const;
    int32_t normalMapBlending(uint64_t id) const;
    // The entity's mask flag word, 0 for an id without record.
    uint32_t mask(uint64_t id) const;

    // Stored in the record; the meshes take it unless an override is set. Not owned.
    void setMaterial(uint64_t id, RenderableMeshesMaterial* material);
    void setAoMapBlending(uint64_t id, int32_t value);
    void setNormalMapBlending(uint64_t id, int32_t value);
    void setMask(uint64_t id, uint32_t flags);
    // Sets `bits` in the flag word when `on`, clears them otherwise; other bits stay.
    void setMaskBits(uint64_t id, uint32_t bits, bool on);

    // Every meshes draws with the override while one is set, else with its record's material. Not owned.
    void setMaterialOverride(RenderableMeshesMaterial* material);
    void setParentGroup(TexturesGroup* group);
    void clearTextures();
    // Erases that additional key from every record's group (the parent group keeps its own).
    void eraseAdditional(TexturesGroup::AdditionalKeys key);
    // The leading on/off flag of every entity's mask.
    void setMaskEnabled(bool enabled);
    void setRenderLayer(int32_t layer);
    void setFlattenInTextureView(bool flatten);
    void setSvtPool(SVT::SVTPool* pool);
    // The LOD bias and the anisotropy exponent.
    void setLodBiasAndAnisotropy(const std::pair<float, int32_t>& value);

    // Mode 0 shows no wireframe, any other mode every texture set's (unless one is highlighted).
    void setWireframeMode(int32_t mode);
    // Only this texture set shows its wireframe, in the plain wire colour.
    void highlight(uint64_t id);
    void clearHighlight();
    // Only this texture set shows its wireframe, with the edges over `colour` (sRGB) in its ID map contrasting.
    void highlightIdColour(uint64_t id, const std::array<float, 3>& colour);
    // sRGB with alpha.
    void setWireframeColour(const std::array<float, 4>& colour);

    // --- the names the paint viewer's tools and the scene synchroniser know these by ---
    static std::unique_ptr<SceneMeshes> create(
        ecs::World& world, OglUtils::OglContextData&, ResourceScene* scene, TexturesGroup* parentGroup = nullptr)
    {
        return build(world, scene, parentGroup);
    }
    QList<uint64_t> names() const { return textureSetIds(); }
    QList<uint64_t> uids() const { return textureSetIds(); }
    TexturesGroup* texturesOf(uint64_t id) const { return group(id); }
    TexturesGroup* texturesGroup(uint64_t id) const { return group(id); }
    RenderableMeshesMaterial* materialOf(uint64_t id) const { return material(id); }
    void setOverrideMaterial(RenderableMeshesMaterial* material) { setMaterialOverride(material); }
    void setNormalBlending(uint64_t id, int32_t value) { setNormalMapBlending(id, value); }
    void setAmbientOcclusionBlending(uint64_t id, int32_t value) { setAoMapBlending(id, value); }
    void removeAdditional(TexturesGroup::AdditionalKeys key) { eraseAdditional(key); }

private:
    SceneMeshes();

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The per-scene-material mesh entities of the paint viewer's tools, and the per-texture-set container of the
// graphics scene.
using SceneMeshEntities = SceneMeshes;
using TextureSetMaterials = SceneMeshes;

} // namespace Qvx
