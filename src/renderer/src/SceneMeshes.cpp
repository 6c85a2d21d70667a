/*
 * Turns a mesh scene into drawable entities, one record per texture set, and passes later setting
 * changes on to them. Building read-locks the scene, splits it into mesh groups and gives each an
 * entity, a texture group and renderable meshes. Calls with an id look up one record, while
 * scene-wide calls walk the whole map and push the value into the meshes, group or mask component.
 * The material override and the wireframe state are shared, and changing either decides anew which
 * material pointers the meshes are handed.
 */
#include "renderer/src/SceneMeshes.h"

#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/Transform.h"
#include "renderer/src/Transform2D.h"
#include "renderer/src/WireframeMaterial.h"
#include "renderer/src/World.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ViewportMeshes.h"

#include <unordered_map>

namespace Qvx {

namespace {

struct Record
{
    uint64_t textureSetId = 0;
    // Declared in the reverse of their destruction: the group goes first, then the meshes, then the entity
    // (with its components, the tile component the meshes read included).
    ecs::ScopedEntity entity;
    // Reads the tile component owned by the entity and is itself lent to the entity through a
    // borrowed handle, so neither may be replaced alone.
    std::unique_ptr<RenderableMeshes> meshes;
    std::unique_ptr<TexturesGroup> group;
    // The record's own choice, kept while an override is drawn so that lifting the override can
    // restore it.
    RenderableMeshesMaterial* material = nullptr;

    ecs::Mask& maskComponent() const { return entity.world()->registry.get<ecs::Mask>(entity.entity()); }
};

} // namespace

struct SceneMeshes::Impl_
{
    // Node-based: a record never moves, so the tile components may point at its group.
    std::unordered_map<uint64_t, Record> records;
    RenderableMeshesMaterial* materialOverride = nullptr;
    std::unique_ptr<WireframeMaterial> wireframe = std::make_unique<WireframeMaterial>();
    int32_t wireframeMode = 0;
    bool highlightActive = false;
    uint64_t highlightedId = 0;

    Impl_()
    {
        records.max_load_factor(1.0f);
        records.rehash(8);
    }

    ~Impl_()
    {
        wireframe.reset();
        for (auto& [id, record] : records) {
            record.group.reset();
            record.meshes.reset();
            record.entity.reset();
        }
        records.clear();
    }

    const Record* find(uint64_t id) const
    {
        const auto found = records.find(id);
        return found == records.end() ? nullptr : &found->second;
    }
    Record* find(uint64_t id)
    {
        const auto found = records.find(id);
        return found == records.end() ? nullptr : &found->second;
    }

    void updateWireframe()
    {
        for (auto& [id, record] : records) {
            // A highlight outranks the mode: with mode 1 and id 7 highlighted, only record 7 gets
            // the material. A highlighted id without record hides the wireframe everywhere.
            const bool shown = highlightActive ? id == highlightedId : wireframeMode != 0;
            record.meshes->setWireframeMaterial(shown ? wireframe.get() : nullptr);
        }
    }

    // Makes one record and links its parts. The tile component needs the group's address and the
    // meshes need the tile's, so the group, the tile and the meshes must be made in this order.
    void add(ecs::World& world, ViewportMaterialMeshes& meshes, TexturesGroup* parentGroup, float sceneRadius)
    {
        ecs::ScopedEntity entity(world);
        ecs::Registry& registry = world.registry;
        // 140 is 128 + 8 + 4, so a query for any of these three bits finds a new entity.
        registry.emplace<ecs::Mask>(entity.entity()).bits = kEntityMaskBits;
        registry.emplace<ecs::Transform<>>(entity.entity());
        registry.emplace<ecs::Transform2D>(entity.entity());
        auto group = std::make_unique<TexturesGroup>(parentGroup);
        const UvTileComponent* tile = registry
                                          .emplace<ecs::Handle<UvTileComponent>>(entity.entity(),
                                              ecs::Handle<UvTileComponent>::owned(std::make_unique<UvTileComponent>(
                                                  UvTileComponent { meshes.uid, group.get() })))
                                          .get();
        auto renderable = std::make_unique<RenderableMeshes>(std::move(meshes.parts), tile);
        renderable->setSceneRadius(sceneRadius);
        // Borrowed: the record stays the owner, so destroying the entity does not delete the
        // meshes.
        registry.emplace<ecs::Handle<K7Renderer::Renderable>>(
            entity.entity(), ecs::Handle<K7Renderer::Renderable>::borrowed(renderable.get()));
        // When a uid comes twice, emplace keeps the first record and the second is destroyed with
        // its group, meshes and entity. Moving the unique pointers leaves the heap objects in
        // place, so the addresses stored above stay valid.
        records.emplace(
            meshes.uid, Record { meshes.uid, std::move(entity), std::move(renderable), std::move(group), nullptr });
    }
};

SceneMeshes::SceneMeshes()
    : impl_(std::make_unique<Impl_>())
{
}

SceneMeshes::~SceneMeshes() = default;

std::unique_ptr<SceneMeshes> SceneMeshes::build(ecs::World& world, ResourceScene* scene, TexturesGroup* parentGroup)
{
    std::unique_ptr<SceneMeshes> result(new SceneMeshes());
    if (!scene)
        return result;
    // Held until the function returns, because the mesh groups are read from the scene. A failed
    // lock gives an empty container, not null.
    const ResourceLockGuard guard(ResourceLockGuard::Read, scene);
    if (!guard.isLocked())
        return result;
    const float radius = scene->preNormalizationRadius();
    std::vector<ViewportMaterialMeshes> groups = buildViewportMeshes(*scene);
    for (ViewportMaterialMeshes& meshes : groups)
        result->impl_->add(world, meshes, parentGroup, radius);
    return result;
}

QList<uint64_t> SceneMeshes::textureSetIds() const
{
    QList<uint64_t> ids;
    for (const auto& entry : impl_->records)
        ids.append(entry.first);
    return ids;
}

QList<uint64_t> SceneMeshes::textureSetIdsWithMask(uint32_t bits) const
{
    QList<uint64_t> ids;
    // One shared bit is enough: word 140 matches bits 12 but not bits 3, and bits 0 select no
    // record.
    for (const auto& [id, record] : impl_->records)
        if (record.maskComponent().bits & bits)
            ids.append(id);
    return ids;
}

TexturesGroup* SceneMeshes::group(uint64_t id) const
{
    const Record* record = impl_->find(id);
    return record ? record->group.get() : nullptr;
}

RenderableMeshesMaterial* SceneMeshes::material(uint64_t id) const
{
    const Record* record = impl_->find(id);
    return record ? record->material : nullptr;
}

RenderableMeshes* SceneMeshes::meshes(uint64_t id) const
{
    const Record* record = impl_->find(id);
    return record ? record->meshes.get() : nullptr;
}

ecs::Entity SceneMeshes::entity(uint64_t id) const
{
    const Record* record = impl_->find(id);
    return record ? record->entity.entity() : ecs::nullEntity;
}

int32_t SceneMeshes::aoMapBlending(uint64_t id) const
{
    const Record* record = impl_->find(id);
    return record ? record->meshes->aoMapBlending() : kDefaultAoMapBlending;
}

int32_t SceneMeshes::normalMapBlending(uint64_t id) const
{
    const Record* record = impl_->find(id);
    return record ? record->meshes->normalMapBlending() : kDefaultNormalMapBlending;
}

uint32_t SceneMeshes::mask(uint64_t id) const
{
    const Record* record = impl_->find(id);
    return record ? record->maskComponent().bits : 0u;
}

void SceneMeshes::setMaterial(uint64_t id, RenderableMeshesMaterial* material)
{
    Record* record = impl_->find(id);
    if (!record)
        return;
    record->material = material;
    // While an override is set the meshes keep drawing with it; the stored material reaches them
    // once setMaterialOverride is called with null.
    if (!impl_->materialOverride)
        record->meshes->setMaterial(material);
}

void SceneMeshes::setAoMapBlending(uint64_t id, int32_t value)
{
    if (Record* record = impl_->find(id))
        record->meshes->setAoMapBlending(value);
}

void SceneMeshes::setNormalMapBlending(uint64_t id, int32_t value)
{
    if (Record* record = impl_->find(id))
        record->meshes->setNormalMapBlending(value);
}

void SceneMeshes::setMask(uint64_t id, uint32_t flags)
{
    if (Record* record = impl_->find(id))
        record->maskComponent().bits = flags;
}

void SceneMeshes::setMaskBits(uint64_t id, uint32_t bits, bool on)
{
    Record* record = impl_->find(id);
    if (!record)
        return;
    // Bound by reference, so the assignment below writes the component itself. Clearing bit 8 in
    // 140 leaves 132; setting it again gives 140.
    uint32_t& word = record->maskComponent().bits;
    word = on ? (word | bits) : (word & ~bits);
}

void SceneMeshes::setMaterialOverride(RenderableMeshesMaterial* material)
{
    impl_->materialOverride = material;
    // Null lifts the override and hands back each record's own material, which is itself null if
    // none was set.
    for (auto& entry : impl_->records)
        entry.second.meshes->setMaterial(material ? material : entry.second.material);
}

void SceneMeshes::setParentGroup(TexturesGroup* group)
{
    for (auto& entry : impl_->records)
        entry.second.group->setParent(group);
}

void SceneMeshes::clearTextures()
{
    for (auto& entry : impl_->records)
        entry.second.group->clear();
}

void SceneMeshes::eraseAdditional(TexturesGroup::AdditionalKeys key)
{
    for (auto& entry : impl_->records)
        entry.second.group->erase(key);
}

void SceneMeshes::setMaskEnabled(bool enabled)
{
    // The flag word is left alone, so switching back on finds the same bits.
    for (auto& entry : impl_->records)
        entry.second.maskComponent().enabled = enabled;
}

void SceneMeshes::setRenderLayer(int32_t layer)
{
    for (auto& entry : impl_->records)
        entry.second.meshes->setRenderLayer(layer);
}

void SceneMeshes::setFlattenInTextureView(bool flatten)
{
    for (auto& entry : impl_->records)
        entry.second.meshes->setFlattenInTextureView(flatten);
}

void SceneMeshes::setSvtPool(SVT::SVTPool* pool)
{
    for (auto& entry : impl_->records)
        entry.second.meshes->setSvtPool(pool);
}

void SceneMeshes::setLodBiasAndAnisotropy(const std::pair<float, int32_t>& value)
{
    for (auto& entry : impl_->records) {
        entry.second.meshes->setLodBias(value.first);
        entry.second.meshes->setAnisotropyLog2(value.second);
    }
}

void SceneMeshes::setWireframeMode(int32_t mode)
{
    // Stored even while a highlight hides its effect, so clearHighlight falls back to the latest
    // mode.
    impl_->wireframeMode = mode;
    impl_->updateWireframe();
}

void SceneMeshes::highlight(uint64_t id)
{
    impl_->highlightActive = true;
    impl_->highlightedId = id;
    // Drops the colour selection left by an earlier highlightIdColour, so that the plain wire
    // colour is used.
    impl_->wireframe->clearIdSelection();
    impl_->updateWireframe();
}

void SceneMeshes::clearHighlight()
{
    // highlightedId may keep its old value, since updateWireframe reads it only while the flag is
    // on.
    impl_->highlightActive = false;
    impl_->wireframe->clearIdSelection();
    impl_->updateWireframe();
}

void SceneMeshes::highlightIdColour(uint64_t id, const std::array<float, 3>& colour)
{
    impl_->highlightActive = true;
    impl_->highlightedId = id;
    // An id without record has no ID map to select from. The highlight is active all the same, so
    // no texture set shows its edges.
    if (const Record* record = impl_->find(id))
        impl_->wireframe->setIdSelection(colour, record->group->texture(TexturesGroup::AdditionalKeys::Id, true));
    else
        impl_->wireframe->clearIdSelection();
    impl_->updateWireframe();
}

void SceneMeshes::setWireframeColour(const std::array<float, 4>& colour)
{
    // The one shared material is changed in place, so the meshes holding it need no new pointer.
    impl_->wireframe->setColor(colour[0], colour[1], colour[2], colour[3]);
}

} // namespace Qvx
