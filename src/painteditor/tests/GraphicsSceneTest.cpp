// The graphics scene and its synchroniser over a real mesh set of three materials: linking and unlinking the
// container, the solo override and the sky box's bits, shader slots and their stale custom textures; the
// synchroniser's notification filter, its per-frame display settings over the viewer-settings records, and the
// engine results (real result wrappers over scripted engine results) landing in the texture groups.
#include "painteditor/src/GraphicsScene.h"

#include "FakeSceneViewerSettings.h"
#include "ThreeMaterialsMesh.h"
#include "archive/src/FileSystemArchive.h"
#include "data/src/DataClassType.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/DataTypeRegistry.h"
#include "k7applicationstate/src/K7AppState.h"
#include "log/tests/RecordingDelegate.h"
#include "oglutils/src/OpenGlManager.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/PaintDataClasses.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/DocumentTexturesCache.h"
#include "painteditor/src/GraphicsSceneSynchronizer.h"
#include "painteditor/src/ViewerSettingsData.h"
#include "painteditor/src/ViewerSettingsDefaults.h"
#include "painteditor/src/ViewportMeshSet.h"
#include "renderer/src/GenericMaterial.h"
#include "renderer/src/Mask.h"
#include "renderer/src/RenderableMeshes.h"
#include "renderer/src/SceneMeshes.h"
#include "renderer/src/SkyBox.h"
#include "renderer/src/SoloMaterial.h"
#include "renderer/src/TextureReadback.h"
#include "renderer/src/World.h"
#include "renderservice/tests/FakeEngineResult.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ResourceShader.h"
#include "shaders/src/ShaderResources.h"
#include "svt/tests/pool/PlainTexturePool.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

using AK = TexturesGroup::AdditionalKeys;
using DocKey = TexturesGroup::DocumentChannelKey;

constexpr uint64_t kWoodUid = 77;
constexpr uint64_t kMetalUid = 88;
constexpr uint64_t kBareUid = 99;

using test::FakeSelection;
using test::FakeViewerSettings;

RenderResultPtr result(int status = 3)
{
    EngineTexture texture;
    if (status == 3)
        texture = RenderServiceTest::makeTexture();
    return RenderResultPtr::create(std::make_unique<RenderServiceTest::FakeEngineResult>(status, texture));
}

class GraphicsSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        K7AppState::resetInstance();
        const QString failure = mesh.start({ { "Wood", kWoodUid }, { "Metal", kMetalUid }, { "Bare", kBareUid } });
        if (!failure.isEmpty())
            GTEST_SKIP() << failure.toStdString();
        meshes = ViewportMeshSet::create(world, mesh.scene.get());
        ASSERT_TRUE(meshes->renderableMeshes());

        document = data.createObject("DataDocument");
        data.setRoot(document);
        // Metal before Wood: the subset merge sorts by uid.
        metal = addTextureSet("Metal", kMetalUid, 3);
        wood = addTextureSet("Wood", kWoodUid, 0);
        recorder = std::make_unique<GlobalRecorder>();
    }
    void TearDown() override
    {
        recorder.reset();
        synchronizer.reset();
        graphics.reset();
        meshes.reset();
        SVT::setSVTPoolFactory({});
        K7AppState::resetInstance();
        mesh.stop();
    }

    Object addTextureSet(const std::string& name, uint64_t uid, uint64_t shaderId)
    {
        Object material = data.createObject("DataMaterial");
        material.setPrimitive("sceneMaterialName", Primitive(name));
        material.setPrimitive("sceneMaterialUID", Primitive(uid));
        material.setPrimitive("resolutionLog2", Primitive(PaintData::Int2(2, 2)));
        material.setPrimitive("shaderId", Primitive(shaderId));
        material.setPrimitive("additionalNormalMapBlending", Primitive(PaintData::EnumBase(5)));
        Object stack = data.createObject("DataMaterialStack");
        stack.setPrimitive("label", Primitive(std::string()));
        for (const auto& [type, userName] :
            { std::make_pair(1, ""), std::make_pair(0x10000, "Gloss"), std::make_pair(0x20000, "") }) {
            Object channel = data.createObject("DataChannel");
            channel.setPrimitive("type", Primitive(PaintData::EnumBase(type)));
            channel.setPrimitive("userName", Primitive(std::string(userName)));
            stack.appendObject("channels", channel);
        }
        material.appendObject("stacks", stack);
        document.appendObject("materials", material);
        return material;
    }

    void makeScene()
    {
        OpenGlManager::runInContext([&] { graphics = std::make_unique<GraphicsScene>(&world); });
    }
    void makeSynchronizer()
    {
        makeScene();
        synchronizer = std::make_unique<GraphicsSceneSynchronizer>(
            document, meshes.get(), &settings, &selection, graphics.get());
    }

    TextureSetMaterials& container() const { return *meshes->renderableMeshes(); }
    const ecs::Mask& skyMask() const { return world.registry.get<ecs::Mask>(graphics->skyBox().renderableEntity()); }
    RenderableMeshesMaterial* drawnWith(uint64_t uid) const { return container().meshes(uid)->material(); }
    bool holds(uint64_t uid, const TexturesGroup::Key& key) const
    {
        return container().group(uid)->find(key) != nullptr;
    }
    // What reached the log about the synchroniser (other threads may log meanwhile).
    QStringList synchronizerLines()
    {
        QStringList lines;
        for (const Recorded& r : recorder->recorder->taken())
            if (r.channel.contains(QStringLiteral("Graphics Scene Synchronizer"))
                || r.message.contains(QStringLiteral("Graphics Scene Synchronizer")))
                lines << r.message;
        return lines;
    }
    const DataMemberType* member(const char* className, const char* name) const
    {
        return DataTypeRegistry::instance().findClass(className)->member(name);
    }

    // The settings records below are made as the fixture is constructed, before SetUp runs: their classes must be
    // registered by then, or a test run first (or alone) gets null records.
    struct RegisteredClasses
    {
        RegisteredClasses()
        {
            PaintData::registerPaintDataClasses();
            registerViewerSettingsClasses();
        }
    } registered;
    test::ThreeMaterialsScene mesh;
    ecs::World& world = mesh.world;
    std::unique_ptr<ViewportMeshSet> meshes;
    DataContext data;
    Object document, wood, metal;
    FakeViewerSettings settings { data };
    FakeSelection selection;
    std::unique_ptr<GlobalRecorder> recorder;
    std::unique_ptr<GraphicsScene> graphics;
    std::unique_ptr<GraphicsSceneSynchronizer> synchronizer;
};

TEST_F(GraphicsSceneTest, TheContainerIsLinkedToTheDefaultTexturesAndTheSoloModeChoosesTheMaterial)
{
    makeScene();
    EXPECT_EQ(graphics->svtPool(), nullptr) << "no pool factory is installed";
    EXPECT_FALSE(skyMask().enabled);
    EXPECT_TRUE(graphics->defaultTextures().contains(AK::Fallback, false));

    graphics->setSceneMeshes(meshes.get());
    EXPECT_EQ(graphics->textureSetMaterials(), &container());
    for (uint64_t uid : container().uids())
        EXPECT_EQ(container().group(uid)->parent(), &graphics->defaultTextures()) << uid;
    EXPECT_TRUE(skyMask().enabled);

    const struct
    {
        int mode;
        bool solo;
        uint32_t skyBits;
    } modes[] = { { 1, true, 0 }, { 0, false, 4 }, { 2, false, 0 } };
    for (const auto& m : modes) {
        graphics->setSoloMode(m.mode);
        EXPECT_EQ(drawnWith(kWoodUid), m.solo ? &graphics->soloMaterial() : nullptr) << m.mode;
        EXPECT_EQ(skyMask().bits, m.skyBits) << m.mode;
    }

    OpenGlManager::runInContext([&] {
        container().group(kWoodUid)->insert(AK::Id, [] { return OGLHelpers::SharedTexture(); });
        graphics->setSceneMeshes(nullptr);
    });
    EXPECT_EQ(graphics->textureSetMaterials(), nullptr);
    EXPECT_FALSE(holds(kWoodUid, AK::Id)) << "the caches of the container left behind are cleared";
    EXPECT_FALSE(skyMask().enabled);
}

TEST_F(GraphicsSceneTest, ShaderSlotsComeInIndexOrderAndAnotherResourceMarksTheCustomTexturesStale)
{
    makeScene();
    graphics->setSceneMeshes(meshes.get());
    const Object slotData = data.createObject("ShaderData");
    Owner<ResourceShader> first = ownResource(new ResourceShader(
        QStringLiteral("a"), QUrl::fromLocalFile(mesh.dir.filePath("a.glsl")), mesh.resources, QByteArray("1")));
    Owner<ResourceShader> second = ownResource(new ResourceShader(
        QStringLiteral("b"), QUrl::fromLocalFile(mesh.dir.filePath("b.glsl")), mesh.resources, QByteArray("1")));

    graphics->setTextureSetShader(kWoodUid, 2);
    EXPECT_EQ(drawnWith(kWoodUid), nullptr) << "slot 2 does not exist yet";
    OpenGlManager::runInContext([&] {
        graphics->setShader(2, first.get(), slotData);
        graphics->setShader(0, nullptr, slotData);
    });
    ASSERT_EQ(graphics->shaderMaterials().size(), 2);
    EXPECT_EQ(graphics->shaderMaterials()[0], graphics->shaderMaterial(0));
    EXPECT_EQ(graphics->shaderMaterials()[1], graphics->shaderMaterial(2));
    EXPECT_TRUE(graphics->hasShader(2));
    EXPECT_FALSE(graphics->hasShader(1));
    graphics->setTextureSetShader(kWoodUid, 2);
    EXPECT_EQ(drawnWith(kWoodUid), graphics->shaderMaterial(2));

    GenericMaterial* material = graphics->shaderMaterial(2);
    EXPECT_EQ(material->shader(), first.get());
    OpenGlManager::runInContext([&] {
        material->textures()->insert(QStringLiteral("texture_wood"), [] { return OGLHelpers::SharedTexture(); });
    });
    OpenGlManager::runInContext([&] { graphics->setShader(2, first.get(), slotData); });
    EXPECT_TRUE(graphics->staleCustomTextureKeys().isEmpty()) << "the same resource";
    OpenGlManager::runInContext([&] { graphics->setShader(2, second.get(), slotData); });
    EXPECT_EQ(graphics->staleCustomTextureKeys(),
        (QSet<GraphicsScene::CustomTextureKey> { { material, QStringLiteral("texture_wood") } }));
    EXPECT_EQ(material->shader(), second.get());

    graphics->removeShader(0);
    EXPECT_EQ(graphics->shaderMaterials().size(), 1);
    graphics->clearShaders();
    EXPECT_TRUE(graphics->shaderMaterials().isEmpty());
}

TEST_F(GraphicsSceneTest, WithAPoolTheSynchronizerFilesEveryTextureSetUnderItsKey)
{
    SVT::PlainTexturePool* made = nullptr;
    SVT::setSVTPoolFactory([&](OglUtils::OglContextData&) {
        auto pool = std::make_unique<SVT::PlainTexturePool>();
        made = pool.get();
        return pool;
    });
    makeSynchronizer();
    ASSERT_EQ(graphics->svtPool(), made);
    EXPECT_TRUE(made->texture(GraphicsSceneSynchronizer::svtTextureSetKey(kWoodUid)));
    EXPECT_TRUE(made->texture(GraphicsSceneSynchronizer::svtTextureSetKey(kMetalUid)));
    EXPECT_EQ(made->texture(GraphicsSceneSynchronizer::svtTextureSetKey(kWoodUid))->description.tileWidth, 4u);
    EXPECT_THROW(made->texture(GraphicsSceneSynchronizer::svtTextureSetKey(kBareUid)), std::out_of_range)
        << "no texture set of the document";

    // A channel result becomes a tile of the texture set's sparse texture.
    OpenGlManager::runInContext([&] {
        synchronizer->synchronizeResults({ { { kWoodUid, QString() }, { { 1, result() } } } }, {}, 0, {}, 0);
    });
    const TexturesGroup::Entry* entry = container().group(kWoodUid)->find(DocKey { QString(), 1 });
    ASSERT_TRUE(entry);
    EXPECT_TRUE(std::holds_alternative<TexturesGroup::OwnedSvtTile>(entry->source));
    synchronizer.reset();
    EXPECT_EQ(graphics->textureSetMaterials(), nullptr);
}

TEST_F(GraphicsSceneTest, OnlyTheMembersTheSceneShowsAskForARedraw)
{
    makeSynchronizer();
    QSignalSpy redraws(synchronizer.get(), &GraphicsSceneSynchronizer::redrawRequested);
    const Object bitmap = data.createObject("DataBitmap");
    wood.setObject("normalMapBitmap", bitmap);
    const struct
    {
        uint32_t flags;
        Object object;
        const DataMemberType* member;
        bool dirty;
        bool redraw;
    } rows[] = {
        { 2, wood, member("DataMaterial", "resolutionLog2"), true, true },
        { 1 | 4 | 16, wood, member("DataMaterial", "resolutionLog2"), false, false },
        { 8, bitmap, member("DataBitmap", "urlToBitmapRes"), true, true },
        { 2, document, member("DataDocument", "normalMapSyscoord"), true, true },
        { 2, wood, member("DataMaterial", "paddingMode"), true, true },
        { 2, wood, member("DataMaterial", "shaderId"), false, true },
        { 2048, wood, member("DataMaterial", "additionalNormalMapBlending"), false, true },
        { 2, document, member("DataDocument", "tangentSpaceMode"), false, true },
        { 2, wood, member("DataMaterial", "description"), false, false },
        { 2, wood, member("DataMaterial", "useUVTiles"), false, false },
        { 64, Object(), nullptr, false, false },
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(row.member || !row.object.isValid());
        synchronizer->setMeshMapsDirty(false);
        redraws.clear();
        synchronizer->onNotification(row.flags, row.object, row.member);
        EXPECT_EQ(synchronizer->meshMapsDirty(), row.dirty) << (row.member ? row.member->name : "none");
        EXPECT_EQ(redraws.count(), row.redraw ? 1 : 0) << (row.member ? row.member->name : "none");
    }
}

TEST_F(GraphicsSceneTest, TheDisplaySettingsOfEachModeReachTheMaterials)
{
    makeSynchronizer();
    document.setPrimitive("normalMapSyscoord", Primitive(PaintData::EnumBase(0)));
    settings.mode = 7;
    synchronizer->synchronizeDisplaySettings();
    EXPECT_EQ(graphics->normalMapSyscoord(), 0) << "an unknown mode only passes the convention";
    EXPECT_EQ(drawnWith(kWoodUid), nullptr);

    settings.mode = ViewerMode::Solo;
    synchronizer->synchronizeDisplaySettings();
    EXPECT_EQ(drawnWith(kWoodUid), &graphics->soloMaterial());
    EXPECT_EQ(skyMask().bits, 0u);

    // Material mode: a slot per "shaders" entry, in order, resolved or not; each texture set takes its slot.
    Object& material = settings.perMode[ViewerMode::Material];
    for (int i = 0; i < 4; ++i) {
        Object slot = data.createObject("ShaderData");
        slot.setPrimitive("shaderUrl", Primitive(std::string("resource://nowhere/shader") + std::to_string(i)));
        material.appendObject("shaders", slot);
    }
    settings.mode = ViewerMode::Material;
    selection.state = 2;
    synchronizer->synchronizeDisplaySettings();
    EXPECT_EQ(graphics->shaderMaterials().size(), 4);
    EXPECT_EQ(drawnWith(kWoodUid), graphics->shaderMaterial(0));
    EXPECT_EQ(drawnWith(kMetalUid), graphics->shaderMaterial(3));
    EXPECT_EQ(drawnWith(kBareUid), nullptr) << "not a texture set of the document";
    EXPECT_EQ(container().normalMapBlending(kWoodUid), 5);
    EXPECT_EQ(graphics->shaderMaterial(1)->normalMapSyscoord(), 0);
    EXPECT_EQ(skyMask().bits, 4u);
    EXPECT_TRUE(synchronizerLines().isEmpty()) << synchronizerLines().join('\n').toStdString();

    // A failing read is logged with where it happened and ends the pass; the next frame tries again.
    settings.broken = true;
    settings.mode = ViewerMode::Solo;
    {
        const ScopedMessageHandler routed;
        synchronizer->synchronizeDisplaySettings();
    }
    const QStringList lines = synchronizerLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("[DBG ERROR][Graphics Scene Synchronizer]")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("GraphicsSceneSynchronizer.cpp")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Null object access"))) << lines[0].toStdString();
}

TEST_F(GraphicsSceneTest, EngineResultsLandInTheirTextureSetsGroups)
{
    makeSynchronizer();
    OpenGlManager::runInContext([&] {
        const RenderResultPtr mask = result();
        const RenderResultPtr chosen = result();
        synchronizer->synchronizeResults(
            { { { kWoodUid, QString() }, { { 1, result() }, { 0x10000, result() } } },
                { { kMetalUid, QString() }, { { 1, result() } } }, { { 12345, QString() }, { { 1, result() } } } },
            mask, kWoodUid, chosen, kMetalUid);
        EXPECT_TRUE(holds(kWoodUid, DocKey { QString(), 1 }));
        EXPECT_TRUE(holds(kWoodUid, DocKey { QString(), 0x10000 }));
        EXPECT_TRUE(holds(kMetalUid, DocKey { QString(), 1 }));
        EXPECT_TRUE(holds(kWoodUid, AK::LayerMask));
        EXPECT_FALSE(holds(kMetalUid, AK::LayerMask));
        EXPECT_TRUE(holds(kMetalUid, AK::Selection));
        EXPECT_FALSE(holds(kWoodUid, AK::Selection));
        EXPECT_FALSE(holds(kBareUid, AK::Selection));
        // The group holds the wrapper itself; it is resolved when a draw binds it.
        EXPECT_EQ(std::get<TextureSourcePtr>(container().group(kWoodUid)->find(AK::LayerMask)->source), mask);
        EXPECT_EQ(container().group(kWoodUid)->userChannelNames()[2], QStringLiteral("Gloss"));
        EXPECT_TRUE(container().group(kWoodUid)->userChannelNames()[3].isEmpty()) << "no user name";

        // No outputs: the mask and the selection go from every group.
        synchronizer->synchronizeResults({}, {}, 0, {}, 0);
        EXPECT_FALSE(holds(kWoodUid, AK::LayerMask));
        EXPECT_FALSE(holds(kMetalUid, AK::Selection));

        // A subset: merged by uid; two stacks of one texture set; an unknown uid ignored.
        const uint64_t before = container().group(kWoodUid)->find(DocKey { QString(), 1 })->version.value();
        synchronizer->synchronizeResultsSubset(
            { { { 5, QString() }, { { 1, result() } } }, { { kWoodUid, QString() }, { { 1, result() } } },
                { { kWoodUid, QStringLiteral("Mask") }, { { 8, result() } } },
                { { 500, QString() }, { { 1, result() } } } });
        EXPECT_NE(container().group(kWoodUid)->find(DocKey { QString(), 1 })->version.value(), before);
        EXPECT_TRUE(holds(kWoodUid, DocKey { QStringLiteral("Mask"), 8 }));
        // A result that delivered nothing leaves the entry as it was.
        const uint64_t kept = container().group(kMetalUid)->find(DocKey { QString(), 1 })->version.value();
        synchronizer->synchronizeResultsSubset({ { { kMetalUid, QString() }, { { 1, result(1) } } } });
        EXPECT_EQ(container().group(kMetalUid)->find(DocKey { QString(), 1 })->version.value(), kept);
    });

    GraphicsSceneSynchronizer orphan(Object(), meshes.get(), &settings, &selection, graphics.get());
    try {
        orphan.synchronizeResultsSubset({});
        ADD_FAILURE() << "no error";
    } catch (const DataException& error) {
        EXPECT_STREQ(error.what(), "Null object access is invalid.");
    }
}

TEST_F(GraphicsSceneTest, AReopenedSceneShowsTheSavedChannelsBeforeTheEngineRecomputesThem)
{
    // The texture set is as large as the engine's deliveries.
    wood.setPrimitive("resolutionLog2", Primitive(PaintData::Int2(2, 1)));
    makeSynchronizer();
    OpenGlManager::runInContext([&] {
        synchronizer->synchronizeResults({ { { kWoodUid, QString() }, { { 1, result() } } } }, {}, 0, {}, 0);
    });
    DocumentTexturesCache::save(*mesh.folder, container(), document);
    synchronizer.reset();
    EXPECT_FALSE(holds(kWoodUid, DocKey { QString(), 1 })) << "closing drops the texture sets' textures";

    makeSynchronizer();
    QStringList restored;
    DocumentTexturesCache::restore(*mesh.folder, *graphics, document,
        [&](quint64 uid, const QString& label) { restored << QStringLiteral("%1:%2").arg(uid).arg(label); });
    EXPECT_EQ(restored, QStringList { "77:" });
    TexturesGroup::Entry* entry = container().group(kWoodUid)->find(DocKey { QString(), 1 });
    ASSERT_TRUE(entry);
    std::vector<uint8_t> shown;
    OpenGlManager::runWithContextData(
        [&](OglUtils::OglContextData& context) { readTextureInto(entry->texture(), context, &shown); });
    // The engine's 4 x 2 delivery of 0xff3366cc, as the cache stored it.
    ASSERT_EQ(shown.size(), 32u);
    EXPECT_EQ(
        std::vector<uint8_t>(shown.begin(), shown.begin() + 4), (std::vector<uint8_t> { 0xcc, 0x66, 0x33, 0xff }));
}

TEST(GraphicsSceneSynchronizerKeyTest, TheSetKeyAndTheSelectionDisplay)
{
    // Python: (u * 0x35A98F4D286A90B9 - 0x34CB3A51FC270F68) % 2**64
    EXPECT_EQ(GraphicsSceneSynchronizer::svtTextureSetKey(1), 0x00de54fb2c438151ull);
    EXPECT_EQ(GraphicsSceneSynchronizer::svtTextureSetKey(0x123456789ull), 0x10578876d1f7d299ull);
    const int display[] = { 0, 0, 2, 1, 0 };
    for (int state = 0; state < 5; ++state)
        EXPECT_EQ(GraphicsSceneSynchronizer::selectionDisplayMode(state), display[state]) << state;
}

} // namespace
} // namespace Qvx
