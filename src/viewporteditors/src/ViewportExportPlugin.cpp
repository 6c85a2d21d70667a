#include "viewporteditors/src/ViewportExportPlugin.h"

#include "export/src/MapExporter.h"
#include "export/src/View2DRenderDelegate.h"
#include "renderer/src/BasicCompositor.h"
#include "renderer/src/CameraRenderer.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/CompositorChain.h"
#include "renderer/src/Handle.h"
#include "renderer/src/ITextureSource.h"
#include "renderer/src/Mask.h"
#include "renderer/src/RenderableMeshes.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/TexturesGroup.h"
#include "renderer/src/World.h"

#include <QSharedPointer>
#include <vector>

namespace Qvx {

namespace {

// Allocated at static initialisation, the only time the allocator may be called.
const uint32_t kExportCameraLayer = ecs::Mask::allocateBit();
const uint32_t kExportTargetLayer = ecs::Mask::allocateBit();

// Entities carrying this bit are drawn only when tagged as the export's target.
constexpr uint32_t kRestrictedLayer = 0x100;

// A texture of the export lent to the textures group for one render; the export keeps and deletes it.
class LentTexture : public ITextureSource
{
public:
    explicit LentTexture(const OglUtils::OglTexture& texture)
        : texture_(texture)
    {
    }
    bool hasNewTexture() const override { return false; }
    void markTaken() override { }
    bool finishedWithoutTexture() const override { return texture_.id == 0; }
    OglUtils::OglTexture texture() const override { return texture_; }

private:
    OglUtils::OglTexture texture_;
};

// The export's textures as a group: the rendered channels under the stack's label (and as the plain channels
// the materials read) and the mesh maps made on first use.
void fillExportGroup(TexturesGroup& group, View2DTextures& textures)
{
    for (auto it = textures.channels.cbegin(); it != textures.channels.cend(); ++it) {
        const TextureSourcePtr source(new LentTexture(it.value()));
        group.insert(TexturesGroup::DocumentChannelKey { textures.label, int(it.key()) }, source);
        if (!textures.label.isEmpty())
            group.insert(TexturesGroup::DocumentChannelKey { QString(), int(it.key()) }, source);
    }
    for (int slot = 0; slot < View2DTextures::kSlotCount; ++slot) {
        if (!textures.hasMeshMapSlot(slot))
            continue;
        group.insert(TexturesGroup::AdditionalKeys(slot),
            TexturesGroup::LazyTexture([&textures, slot] { return textures.meshMap(slot); }));
    }
}

// The export's group put in place of the first target's for the life of the guard; every target carries the
// target layer meanwhile. Restores on any exit, a throwing render included.
class TargetTagging
{
public:
    TargetTagging(ecs::World& world, uint64_t uid, TexturesGroup& group)
        : world_(world)
        , uid_(uid)
        , group_(group)
    {
        visit([this](UvTileComponent& tile, ecs::Mask& mask) {
            if (!hasSaved_) {
                saved_ = tile.textures;
                hasSaved_ = true;
                group_.setParent(saved_);
                tile.textures = &group_;
            }
            mask.bits |= kExportTargetLayer;
        });
    }
    ~TargetTagging()
    {
        bool restored = false;
        visit([this, &restored](UvTileComponent& tile, ecs::Mask& mask) {
            if (hasSaved_ && !restored) {
                tile.textures = saved_;
                restored = true;
            }
            mask.bits &= ~kExportTargetLayer;
        });
        group_.setParent(nullptr);
    }
    TargetTagging(const TargetTagging&) = delete;
    TargetTagging& operator=(const TargetTagging&) = delete;

private:
    template <typename F> void visit(F&& f)
    {
        world_.registry.view<ecs::Mask, ecs::Handle<UvTileComponent>>().each(
            [&](ecs::Entity, ecs::Mask& mask, ecs::Handle<UvTileComponent>& handle) {
                if (UvTileComponent* tile = handle.get(); tile && tile->id == uid_)
                    f(*tile, mask);
            });
    }

    ecs::World& world_;
    uint64_t uid_;
    TexturesGroup& group_;
    TexturesGroup* saved_ = nullptr;
    bool hasSaved_ = false;
};

} // namespace

class ViewportExportPlugin::Impl_ : public View2DRenderDelegate
{
public:
    explicit Impl_(ecs::World& world)
        : world_(&world)
    {
    }

    void render(OglUtils::OglContextData& contextData, const OglUtils::OglTexture& target, uint64_t sceneMaterialUid,
        View2DTextures& textures) override
    {
        ecs::ScopedEntity camera(*world_);
        K7Renderer::setupCamera2D(camera, kExportCameraLayer | ecs::Scene2D);
        auto& component = world_->registry.get<ecs::Camera>(camera.entity());
        component.setProjection(K7Renderer::makeOrthographic(0.f, 1.f, 0.f, 1.f, 0.f, 1.f));
        component.viewport = ecs::Camera::Viewport(
            Eigen::Vector2i(0, 0), Eigen::Vector2i(int(target.desc.width), int(target.desc.height)));
        K7Renderer::CompositorChain chain;
        // The mesh buckets only: the 2D view's interface (tile labels, dots, gizmos) stays out of the image.
        chain.addCompositor(1, std::make_unique<K7Renderer::BasicCompositor>(2, 4));
        auto& placed = world_->registry.emplace<K7Renderer::CompositorChain>(camera.entity(), std::move(chain));
        struct ChainRelease
        {
            K7Renderer::CompositorChain& chain;
            OglUtils::OglContextData& context;
            ~ChainRelease() { chain.clear(context); }
        } release { placed, contextData };

        TexturesGroup group;
        fillExportGroup(group, textures);
        const TargetTagging tagging(*world_, sceneMaterialUid, group);
        const K7Renderer::RenderFilter filter
            = [](uint32_t bits) { return !(bits & kRestrictedLayer) || (bits & kExportTargetLayer); };
        K7Renderer::renderCameras(kExportCameraLayer, filter, *world_, 1.f, target, contextData, 1);
    }

private:
    ecs::World* world_;
};

ViewportExportPlugin::ViewportExportPlugin(ecs::World& world)
    : impl_(std::make_unique<Impl_>(world))
{
    MapExporter::instance()->setView2DRenderDelegate(impl_.get());
}

ViewportExportPlugin::~ViewportExportPlugin()
{
    // The exporter would otherwise keep offering the preset through a deleted delegate.
    MapExporter* exporter = MapExporter::instance();
    if (exporter->view2DRenderDelegate() == impl_.get())
        exporter->setView2DRenderDelegate(nullptr);
}

View2DRenderDelegate* ViewportExportPlugin::renderDelegate() const
{
    return impl_.get();
}

uint32_t ViewportExportPlugin::exportCameraLayer()
{
    return kExportCameraLayer;
}

uint32_t ViewportExportPlugin::exportTargetLayer()
{
    return kExportTargetLayer;
}

std::unique_ptr<PaintEditorPlugin> makeViewportExportPlugin(ecs::World& world)
{
    return std::make_unique<ViewportExportPlugin>(world);
}

} // namespace Qvx
