// The 2D view's image for texture export: the plug-in registers its delegate with the map exporter for its
// life, and a render draws the world's mesh buckets from a temporary camera over UV space [0, 1]², the exported
// texture set's mesh alone among the restricted ones, with the export's textures in front of the displayed
// ones; the world is left as it was.

#include "viewporteditors/src/ViewportExportPlugin.h"

#include "export/src/MapExporter.h"
#include "export/src/View2DRenderDelegate.h"
#include "gizmo/tests/GizmoTestSupport.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/ScreenQuad.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/RenderableMeshes.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/SimpleRenderable.h"
#include "renderer/src/TexturesGroup.h"
#include "renderer/src/Transform2D.h"
#include "renderer/src/World.h"
#include "shaders/src/TextureCache.h"
#include "viewporteditors/src/RenderableGuideStates.h"
#include "viewporteditors/src/ViewportEditorResources.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

const QUrl kViewportUrl(QStringLiteral("export-preset-generator://viewport2d"));
constexpr int kSize = 64;
constexpr int kBaseColor = 1;

// A painted mesh as the 2D view draws it: a square of UV space in one colour, in the given bucket, noting the
// camera it was drawn for and the textures its texture set showed then.
class FakeMesh : public K7Renderer::SimpleRenderable
{
public:
    FakeMesh(Eigen::Vector4f color, Eigen::AlignedBox2f square, int bucket, const UvTileComponent* tile)
        : color_(std::move(color))
        , square_(square)
        , bucket_(bucket)
        , tile_(tile)
    {
    }
    void draw(K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters,
        OglUtils::OglContextData& context) override
    {
        ++draws;
        projection = parameters.camera.projection;
        viewport = parameters.camera.viewport;
        if (tile_) {
            textures = tile_->textures;
            baseColor = tile_->textures
                ? tile_->textures->texture(TexturesGroup::DocumentChannelKey { QString(), kBaseColor }).desc().width
                : 0;
            normal = tile_->textures ? tile_->textures->contains(TexturesGroup::AdditionalKeys::Normal) : false;
        }
        const OglUtils::OglProgram* program = loadViewportEditorProgram("plane", context);
        const OglUtils::OglMesh* quad = OGLHelpers::screenQuad();
        if (!program || !quad)
            return;
        // The screen quad spans [-1, 1]²: scaled and moved onto the square.
        Eigen::Matrix4f model = Eigen::Matrix4f::Identity();
        model(0, 0) = square_.sizes().x() / 2.f;
        model(1, 1) = square_.sizes().y() / 2.f;
        model.block<2, 1>(0, 3) = square_.center();
        K7Renderer::DrawItem item;
        item.geometry = quad;
        item.program = program;
        item.setUniforms = detail::transformAndColor(
            parameters.camera.projection * parameters.camera.view * parameters.transform * model, color_);
        item.setStates = [](OglUtils::OglStates* s) {
            s->set(OglUtils::OglStates::DepthTest, false);
            s->depthMask = false;
        };
        list.add(bucket_, std::move(item));
    }

    int draws = 0;
    Eigen::Matrix4f projection = Eigen::Matrix4f::Zero();
    K7Renderer::Camera::Viewport viewport;
    TexturesGroup* textures = nullptr;
    uint32_t baseColor = 0;
    bool normal = false;

private:
    Eigen::Vector4f color_;
    Eigen::AlignedBox2f square_;
    int bucket_;
    const UvTileComponent* tile_;
};

class ViewportExportPluginTest : public GizmoTest::GizmoGlFixture
{
protected:
    void SetUp() override
    {
        GizmoGlFixture::SetUp();
        registerViewportEditorResources();
        context = std::make_unique<OglUtils::OglContextData>();
    }
    void TearDown() override
    {
        meshes.clear();
        entities.clear();
        OGLHelpers::releaseScreenQuad();
        context.reset();
        OGLHelpers::releaseTextureCache();
    }
    // An entity of the 2D view drawing `mesh`; with a texture set when `tile` is given.
    FakeMesh& add(uint32_t bits, Eigen::Vector4f color, Eigen::AlignedBox2f square, int bucket, UvTileComponent* tile)
    {
        meshes.push_back(std::make_unique<FakeMesh>(color, square, bucket, tile));
        entities.emplace_back(world);
        const ecs::Entity e = entities.back().entity();
        world.registry.emplace<ecs::Mask>(e, bits);
        world.registry.emplace<ecs::Transform2D>(e);
        world.registry.emplace<ecs::Handle<K7Renderer::Renderable>>(
            e, ecs::Handle<K7Renderer::Renderable>::borrowed(meshes.back().get()));
        if (tile)
            world.registry.emplace<ecs::Handle<UvTileComponent>>(e, ecs::Handle<UvTileComponent>::borrowed(tile));
        return *meshes.back();
    }
    size_t cameras() { return world.registry.view<ecs::Camera>().entities().size(); }

    std::unique_ptr<OglUtils::OglContextData> context;
    ecs::World world;
    std::vector<std::unique_ptr<FakeMesh>> meshes;
    std::vector<ecs::ScopedEntity> entities;
};

TEST_F(ViewportExportPluginTest, TheTwoDViewPresetIsOfferedWhileThePluginLives)
{
    MapExporter* exporter = MapExporter::instance();
    {
        ViewportExportPlugin plugin(world);
        EXPECT_EQ(exporter->view2DRenderDelegate(), plugin.renderDelegate());
        EXPECT_TRUE(exporter->virtualPresets().contains(kViewportUrl));
        EXPECT_EQ(plugin.createToolBarWidget(), nullptr);
        EXPECT_EQ(plugin.createViewportWidget(), nullptr);
    }
    EXPECT_EQ(exporter->view2DRenderDelegate(), nullptr);
    EXPECT_FALSE(exporter->virtualPresets().contains(kViewportUrl));

    // A delegate registered after the plug-in's stays when the plug-in goes.
    auto plugin = std::make_unique<ViewportExportPlugin>(world);
    ViewportExportPlugin other(world);
    plugin.reset();
    EXPECT_EQ(exporter->view2DRenderDelegate(), other.renderDelegate());
}

// Two painted meshes restricted to the export (layer 0x100): the exported one is drawn with the export's
// textures, the other not at all; an unrestricted 2D entity in the mesh buckets is drawn; the interface bucket
// (labels, dots, gizmos) is not. Afterwards the textures group, the layer bits and the cameras are as before.
TEST_F(ViewportExportPluginTest, ARenderDrawsTheExportedTextureSetInUvSpace)
{
    TexturesGroup displayed;
    OGLHelpers::SharedTexture displayedNormal = OGLHelpers::defaultTexture(0);
    displayed.insert(TexturesGroup::AdditionalKeys::Normal, displayedNormal);
    TexturesGroup other;
    UvTileComponent exported { 0xE1, &displayed };
    UvTileComponent notExported { 0xE2, &other };
    const uint32_t restricted = ecs::Scene2D | 0x100;
    FakeMesh& target = add(restricted, { 1, 0, 0, 1 },
        Eigen::AlignedBox2f(Eigen::Vector2f(0.f, 0.f), Eigen::Vector2f(0.5f, 0.5f)), 2, &exported);
    FakeMesh& skipped = add(restricted, { 0, 1, 0, 1 },
        Eigen::AlignedBox2f(Eigen::Vector2f(0.5f, 0.5f), Eigen::Vector2f(1.f, 1.f)), 2, &notExported);
    FakeMesh& plain = add(ecs::Scene2D, { 0, 0, 1, 1 },
        Eigen::AlignedBox2f(Eigen::Vector2f(0.5f, 0.f), Eigen::Vector2f(1.f, 0.5f)), 3, nullptr);
    add(ecs::Scene2D, { 1, 1, 1, 1 }, Eigen::AlignedBox2f(Eigen::Vector2f(0.f, 0.5f), Eigen::Vector2f(0.5f, 1.f)), 7,
        nullptr);
    const size_t camerasBefore = cameras();

    ViewportExportPlugin plugin(world);
    View2DTextures textures;
    textures.label = QStringLiteral("Body");
    const OGLHelpers::SharedTexture channel = OGLHelpers::defaultTexture(1);
    textures.channels.insert(uint32_t(kBaseColor), channel->texture());

    const GizmoTest::ColorDepthTarget frame(*context, kSize);
    const float black[4] = { 0.f, 0.f, 0.f, 0.f };
    frame.frame.clear(*context, black, 1.f, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    plugin.renderDelegate()->render(*context, frame.color, 0xE1, textures);
    const std::vector<uint8_t> rgba = GizmoTest::readRgba(frame.color.id, kSize);
    const auto at = [&](int x, int y) {
        const uint8_t* p = &rgba[size_t((y * kSize + x) * 4)];
        return std::array<int, 4> { p[0], p[1], p[2], p[3] };
    };

    EXPECT_EQ(target.draws, 1);
    EXPECT_EQ(skipped.draws, 0);
    EXPECT_EQ(plain.draws, 1);
    EXPECT_EQ(target.viewport.max(), Eigen::Vector2i(kSize, kSize));
    EXPECT_TRUE(target.projection.isApprox(K7Renderer::makeOrthographic(0, 1, 0, 1, 0, 1).projection));
    EXPECT_NE(target.textures, &displayed) << "the export's group";
    EXPECT_EQ(target.baseColor, channel->texture().desc.width) << "the export's channel";
    EXPECT_TRUE(target.normal) << "a map the export lacks falls back to the displayed group";
    EXPECT_EQ(at(kSize / 4, kSize / 4), (std::array<int, 4> { 255, 0, 0, 255 })) << "the exported mesh";
    EXPECT_EQ(at(3 * kSize / 4, 3 * kSize / 4), (std::array<int, 4> { 0, 0, 0, 0 })) << "not the other texture set";
    EXPECT_EQ(at(3 * kSize / 4, kSize / 4), (std::array<int, 4> { 0, 0, 255, 255 })) << "an unrestricted entity";
    EXPECT_EQ(at(kSize / 4, 3 * kSize / 4), (std::array<int, 4> { 0, 0, 0, 0 })) << "no interface bucket";

    EXPECT_EQ(exported.textures, &displayed);
    EXPECT_EQ(notExported.textures, &other);
    EXPECT_EQ(displayed.parent(), nullptr);
    for (const ecs::ScopedEntity& e : entities)
        EXPECT_EQ(world.registry.get<ecs::Mask>(e.entity()).bits & ViewportExportPlugin::exportTargetLayer(), 0u);
    EXPECT_EQ(cameras(), camerasBefore);

    // A texture set without a mesh: nothing of the restricted meshes is drawn.
    frame.frame.clear(*context, black, 1.f, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    plugin.renderDelegate()->render(*context, frame.color, 0xE9, textures);
    const std::vector<uint8_t> none = GizmoTest::readRgba(frame.color.id, kSize);
    EXPECT_EQ(none[size_t((kSize / 4 * kSize + kSize / 4) * 4)], 0);
    EXPECT_EQ(target.draws, 1);
    EXPECT_EQ(cameras(), camerasBefore);
}

} // namespace
} // namespace Qvx
