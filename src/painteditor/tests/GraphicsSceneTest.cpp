// The graphics scene and its synchroniser over a real mesh set of three materials: linking and unlinking the
// container, the solo override and the sky box's bits, shader slots and their stale custom textures; the
// synchroniser's notification filter, its per-frame display settings over the viewer-settings records, and the
// engine results (real result wrappers over scripted engine results) landing in the texture groups.
#include "painteditor/src/GraphicsScene.h"

#include "FakeSceneViewerSettings.h"
#include "ThreeMaterialsMesh.h"
#include "archive/src/FileSystemArchive.h"
#include "data/src/BaseListener.h"
#include "data/src/DataClassType.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/DataTypeRegistry.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/ResourceLookup.h"
#include "k7applicationstate/src/K7AppState.h"
#include "log/tests/RecordingDelegate.h"
#include "oglutils/src/OpenGlManager.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/PaintDataClasses.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/CustomTexture.h"
#include "painteditor/src/DocumentTexturesCache.h"
#include "painteditor/src/GraphicsSceneSynchronizer.h"
#include "painteditor/src/ResourceSamplerService.h"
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
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ResourceShader.h"
#include "shaders/src/ShaderResources.h"
#include "svt/tests/pool/PlainTexturePool.h"
#include "toolpreset/src/ResourcePreset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

using AK = TexturesGroup::AdditionalKeys;
using DocKey = TexturesGroup::DocumentChannelKey;
using MatKey = TexturesGroup::MaterialChannelKey;

// Wood and Metal get texture sets in the document, while Bare exists in the mesh alone. That gives
// the container one group without a document counterpart, which the tests use to check that such a
// group is left out. The values also fix the uid order 77, 88, 99 that the subset merge depends
// on.
constexpr uint64_t kWoodUid = 77;
constexpr uint64_t kMetalUid = 88;
constexpr uint64_t kBareUid = 99;

using test::FakeSelection;
using test::FakeViewerSettings;

// Wraps a scripted engine result in the real result wrapper. A texture is made for status 3 and
// for no other, so result(1) stands for a result that delivered nothing. The tests call this
// inside OpenGlManager::runInContext, where the texture can be made.
RenderResultPtr result(int status = 3)
{
    EngineTexture texture;
    if (status == 3)
        texture = RenderServiceTest::makeTexture();
    return RenderResultPtr::create(std::make_unique<RenderServiceTest::FakeEngineResult>(status, texture));
}

// Fixture with a mesh of three materials, a document with two texture sets, and fake settings and
// selection. SetUp stops before the scene and the synchroniser: each test calls makeScene or
// makeSynchronizer itself, because a pool factory, mesh map URLs or a resolution may have to be in
// place first.
class GraphicsSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application state is a process-wide instance, and a test may set its edited stack,
        // so it is reset before and after each test.
        K7AppState::resetInstance();
        const QString failure = mesh.start({ { "Wood", kWoodUid }, { "Metal", kMetalUid }, { "Bare", kBareUid } });
        // The skip leaves this function and no more. A derived SetUp has to ask IsSkipped() before
        // it goes on, and TearDown still runs, with the scene, the synchroniser and the mesh set
        // never created.
        if (!failure.isEmpty())
            GTEST_SKIP() << failure.toStdString();
        meshes = ViewportMeshSet::create(world, mesh.scene.get());
        // container() dereferences this pointer without a check, so the test ends here if the mesh
        // set has no renderable meshes.
        ASSERT_TRUE(meshes->renderableMeshes());

        document = data.createObject("DataDocument");
        data.setRoot(document);
        // Metal before Wood: the subset merge sorts by uid.
        metal = addTextureSet("Metal", kMetalUid, 3);
        // The last argument is the shader slot: Wood draws with slot 0 and Metal with slot 3. The
        // display settings test therefore needs four "shaders" entries before Metal's slot exists.
        wood = addTextureSet("Wood", kWoodUid, 0);
        recorder = std::make_unique<GlobalRecorder>();
    }
    void TearDown() override
    {
        // The synchroniser holds plain pointers to the scene and the mesh set, so it goes first,
        // then the scene, then the meshes. All of them must be gone before mesh.stop(). Leaving
        // this to the member destructors would be too late, as those run after TearDown.
        recorder.reset();
        synchronizer.reset();
        graphics.reset();
        meshes.reset();
        // The pool factory is process-wide. Left installed, it would give the next test's scene a
        // pool, and the test that expects svtPool() to be null would fail.
        SVT::setSVTPoolFactory({});
        K7AppState::resetInstance();
        mesh.stop();
    }

    // Appends a texture set with one unlabelled stack to the document. The resolution is stored as
    // base-2 logarithms, so (2, 2) means 4 x 4 texels, the size the mesh map tests ask the Python
    // script for. The blending value 5 is there to be read back through normalMapBlending().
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
        // One built-in channel type and two user channels, of which the first has a name. The
        // engine results test expects "Gloss" at index 2 of userChannelNames() and an empty text
        // at index 3.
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
        // The scene is built with a GL context current. On a second call the new scene is
        // constructed before the assignment destroys the old one, so both exist for a moment over
        // the same world.
        OpenGlManager::runInContext([&] { graphics = std::make_unique<GraphicsScene>(&world); });
    }
    // Makes a new scene each time it is called. An earlier synchroniser must be reset first, since
    // it would otherwise keep a pointer to the scene that makeScene replaces.
    void makeSynchronizer()
    {
        makeScene();
        synchronizer = std::make_unique<GraphicsSceneSynchronizer>(
            document, meshes.get(), &settings, &selection, graphics.get());
    }

    TextureSetMaterials& container() const { return *meshes->renderableMeshes(); }
    const ecs::Mask& skyMask() const { return world.registry.get<ecs::Mask>(graphics->skyBox().renderableEntity()); }
    // A null result means that nothing overrides the mesh's material. The tests use it for "no
    // solo material and no shader slot assigned". The uid must be one of the mesh's, as the result
    // of meshes(uid) is dereferenced at once.
    RenderableMeshesMaterial* drawnWith(uint64_t uid) const { return container().meshes(uid)->material(); }
    bool holds(uint64_t uid, const TexturesGroup::Key& key) const
    {
        // Looks the entry up without resolving it, so a producer stays a producer and no load is
        // started by asking.
        return container().group(uid)->find(key) != nullptr;
    }
    // What reached the log about the synchroniser (other threads may log meanwhile).
    QStringList synchronizerLines()
    {
        QStringList lines;
        // A line counts if the name appears in its channel or in its text, so it is found
        // whichever of the two carries the prefix.
        for (const Recorded& r : recorder->recorder->taken())
            if (r.channel.contains(QStringLiteral("Graphics Scene Synchronizer"))
                || r.message.contains(QStringLiteral("Graphics Scene Synchronizer")))
                lines << r.message;
        return lines;
    }
    const DataMemberType* member(const char* className, const char* name) const
    {
        // The class has to be registered, because the result of findClass is dereferenced at once.
        // A wrong member name is caught by the ASSERT_TRUE in the notification test.
        return DataTypeRegistry::instance().findClass(className)->member(name);
    }

    // The settings records below are made as the fixture is constructed, before SetUp runs: their classes must be
    // registered by then, or a test run first (or alone) gets null records.
    struct RegisteredClasses
    {
        // This works through the order of declaration: members are constructed from top to bottom,
        // so `registered` must stay above `data` and `settings`.
        RegisteredClasses()
        {
            PaintData::registerPaintDataClasses();
            registerViewerSettingsClasses();
        }
    } registered;
    test::ThreeMaterialsScene mesh;
    // A reference into `mesh`, which therefore has to be declared before it.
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
    // No factory has been installed at this point, so the scene is built without a sparse texture
    // pool and its sky box starts disabled.
    makeScene();
    EXPECT_EQ(graphics->svtPool(), nullptr) << "no pool factory is installed";
    EXPECT_FALSE(skyMask().enabled);
    EXPECT_TRUE(graphics->defaultTextures().contains(AK::Fallback, false));

    graphics->setSceneMeshes(meshes.get());
    EXPECT_EQ(graphics->textureSetMaterials(), &container());
    // With the default textures as parent, a group that lacks a key can fall back on them. The
    // loop covers all three mesh materials, including Bare, which the document does not know.
    for (uint64_t uid : container().uids())
        EXPECT_EQ(container().group(uid)->parent(), &graphics->defaultTextures()) << uid;
    EXPECT_TRUE(skyMask().enabled);

    // The order of the rows matters. Solo mode comes first, so the step to mode 0 also shows that
    // the solo material is taken off again and the sky box bits return from 0 to 4. Mode 2 hides
    // the sky box without bringing in the solo material.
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
        // The producer returns an empty texture, which is enough here: holds() asks whether the
        // entry exists and does not run it. Unlinking the container right after must drop the
        // entry.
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
    // The first shader declares one material sampler: its entry goes when the slot takes another shader.
    QFile code(mesh.dir.filePath("a.glsl"));
    // The shader resource reads this file, so it is written and closed, and thereby flushed,
    // before the resource is made.
    ASSERT_TRUE(code.open(QIODevice::WriteOnly));
    code.write("//: materials [ { \"id\": \"texture_wood\", \"label\": \"Wood\" } ]\n"
               "void shade(V2F inputs) { diffuseShadingOutput(vec3(1.0)); }\n");
    code.close();
    Owner<ResourceShader> first = ownResource(new ResourceShader(
        QStringLiteral("a"), QUrl::fromLocalFile(mesh.dir.filePath("a.glsl")), mesh.resources, QByteArray("1")));
    Owner<ResourceShader> second = ownResource(new ResourceShader(
        QStringLiteral("b"), QUrl::fromLocalFile(mesh.dir.filePath("b.glsl")), mesh.resources, QByteArray("1")));

    // Assigning a slot that has no material yet leaves the mesh without an override. The test
    // repeats the call once slot 2 exists and then sees its material.
    graphics->setTextureSetShader(kWoodUid, 2);
    EXPECT_EQ(drawnWith(kWoodUid), nullptr) << "slot 2 does not exist yet";
    // Slot 2 is made before slot 0, so the index order checked below cannot come from the order of
    // insertion. Slot 0 gets a null resource and still receives a material, while index 1 stays a
    // gap that hasShader reports as false.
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

    // The slot keeps this material object when its shader resource changes. The stale keys are
    // pairs of this pointer and a sampler name, so the pointer is still the right one to compare
    // after the second setShader.
    GenericMaterial* material = graphics->shaderMaterial(2);
    EXPECT_EQ(material->shader(), first.get());
    OpenGlManager::runInContext([&] { graphics->setShader(2, first.get(), slotData); });
    EXPECT_TRUE(graphics->staleCustomTextureKeys().isEmpty()) << "the same resource";
    // The first shader's only material sampler is texture_wood, hence a single stale key. Setting
    // the same resource again just before left the set empty, so it is the change of resource that
    // marks the entries.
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
    // The scene asks for its pool while it is constructed, so the factory must be installed before
    // makeSynchronizer. The scene owns the pool, and `made` is a plain pointer that is valid as
    // long as the scene lives.
    SVT::setSVTPoolFactory([&](OglUtils::OglContextData&) {
        auto pool = std::make_unique<SVT::PlainTexturePool>();
        made = pool.get();
        return pool;
    });
    makeSynchronizer();
    ASSERT_EQ(graphics->svtPool(), made);
    EXPECT_TRUE(made->texture(GraphicsSceneSynchronizer::svtTextureSetKey(kWoodUid)));
    EXPECT_TRUE(made->texture(GraphicsSceneSynchronizer::svtTextureSetKey(kMetalUid)));
    // The texture set's resolution logarithm is 2, and 2 to the power of 2 gives the width of 4.
    EXPECT_EQ(made->texture(GraphicsSceneSynchronizer::svtTextureSetKey(kWoodUid))->description.tileWidth, 4u);
    EXPECT_THROW(made->texture(GraphicsSceneSynchronizer::svtTextureSetKey(kBareUid)), std::out_of_range)
        << "no texture set of the document";

    // A channel result becomes a tile of the texture set's sparse texture.
    OpenGlManager::runInContext([&] {
        // The arguments are the channel results, the layer mask with its texture set, and the
        // selection with its texture set. Each channel result is keyed by the uid and stack label,
        // then by channel type. A null mask or selection comes with uid 0.
        synchronizer->synchronizeResults({ { { kWoodUid, QString() }, { { 1, result() } } } }, {}, 0, {}, 0);
    });
    const TexturesGroup::Entry* entry = container().group(kWoodUid)->find(DocKey { QString(), 1 });
    ASSERT_TRUE(entry);
    EXPECT_TRUE(std::holds_alternative<TexturesGroup::OwnedSvtTile>(entry->source));
    // Destroying the synchroniser also unlinks the mesh container from the scene, which itself
    // lives on.
    synchronizer.reset();
    EXPECT_EQ(graphics->textureSetMaterials(), nullptr);
}

// Feeds hand-made notifications to the filter and checks two separate outcomes: whether the mesh
// maps must be synchronised again, and whether a redraw is requested. In the table a dirty row
// also redraws, but shaderId, the blending and the tangent space mode redraw without dirtying the
// maps.
TEST_F(GraphicsSceneTest, OnlyTheMembersTheSceneShowsAskForARedraw)
{
    makeSynchronizer();
    QSignalSpy redraws(synchronizer.get(), &GraphicsSceneSynchronizer::redrawRequested);
    const Object bitmap = data.createObject("DataBitmap");
    // The bitmap is attached to a texture set, so the row with flag 8 reports a change on an
    // object below the material and not on the material itself.
    wood.setObject("normalMapBitmap", bitmap);
    // The flags are a bit set. The first two rows use the same member: flag 2 gets through, while
    // 1, 4 and 16 together do not, so a member the scene shows is not enough without a fitting
    // kind of change.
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
        // A misspelt member name would give a null member, and its row would then test something
        // else. Null is accepted for the last row alone, whose object is invalid on purpose.
        ASSERT_TRUE(row.member || !row.object.isValid());
        // Both outcomes are cleared before each row, so a result cannot be carried over from the
        // row before.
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
    // No mode has this number. The pass must still hand the document's normal map convention to
    // the scene and must leave the materials as they are.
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
    // None of the URLs leads to a shader, yet the scene gets four materials. If unresolved entries
    // were skipped, the later slots would move up and Metal's shaderId of 3 would point to another
    // entry or to none.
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
        // The handler is installed for this one call and removed at the closing brace, before the
        // lines are read.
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
    // The whole block runs in a context, because result() makes textures and the synchroniser
    // files them in the groups.
    OpenGlManager::runInContext([&] {
        const RenderResultPtr mask = result();
        const RenderResultPtr chosen = result();
        // Uid 12345 belongs to no mesh material and must be passed over without an error. The mask
        // goes to Wood and the selection to Metal, so a mix-up of the two uids would show in the
        // checks below.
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
        // The input ascends by uid. Uid 5 lies below those of all groups and 500 above them, so
        // the merge has to skip at both ends, and uid 77 comes twice to show that a group is not
        // left after its first match.
        synchronizer->synchronizeResultsSubset(
            { { { 5, QString() }, { { 1, result() } } }, { { kWoodUid, QString() }, { { 1, result() } } },
                { { kWoodUid, QStringLiteral("Mask") }, { { 8, result() } } },
                { { 500, QString() }, { { 1, result() } } } });
        EXPECT_NE(container().group(kWoodUid)->find(DocKey { QString(), 1 })->version.value(), before);
        EXPECT_TRUE(holds(kWoodUid, DocKey { QStringLiteral("Mask"), 8 }));
        // A result that delivered nothing leaves the entry as it was.
        const uint64_t kept = container().group(kMetalUid)->find(DocKey { QString(), 1 })->version.value();
        // Status 1 carries no texture. Metal's entry must keep its version, so the last picture
        // stays until a real result replaces it.
        synchronizer->synchronizeResultsSubset({ { { kMetalUid, QString() }, { { 1, result(1) } } } });
        EXPECT_EQ(container().group(kMetalUid)->find(DocKey { QString(), 1 })->version.value(), kept);
    });

    // A synchroniser over a null document can be constructed; the error comes with the first read.
    // Even an empty subset has to touch the document, which is why the call below throws without
    // any results to file.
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
    // Saving has to come before the synchroniser is reset, because the reset empties the groups
    // the cache is written from.
    DocumentTexturesCache::save(*mesh.folder, container(), document);
    synchronizer.reset();
    EXPECT_FALSE(holds(kWoodUid, DocKey { QString(), 1 })) << "closing drops the texture sets' textures";

    makeSynchronizer();
    QStringList restored;
    // The callback reports each restored stack as uid and label. Wood alone received a result, and
    // its stack has an empty label, so the one line is "77:".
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
    // The pixel value 0xff3366cc is laid out with its lowest byte first, so memory holds cc, 66,
    // 33, ff.
    EXPECT_EQ(
        std::vector<uint8_t>(shown.begin(), shown.begin() + 4), (std::vector<uint8_t> { 0xcc, 0x66, 0x33, 0xff }));
}

TEST(GraphicsSceneSynchronizerKeyTest, TheSetKeyAndTheSelectionDisplay)
{
    // Python: (u * 0x35A98F4D286A90B9 - 0x34CB3A51FC270F68) % 2**64
    EXPECT_EQ(GraphicsSceneSynchronizer::svtTextureSetKey(1), 0x00de54fb2c438151ull);
    EXPECT_EQ(GraphicsSceneSynchronizer::svtTextureSetKey(0x123456789ull), 0x10578876d1f7d299ull);
    // Indexed by the selection state: state 2 displays as 2 and state 3 as 1, while 0, 1 and 4
    // display nothing.
    const int display[] = { 0, 0, 2, 1, 0 };
    for (int state = 0; state < 5; ++state)
        EXPECT_EQ(GraphicsSceneSynchronizer::selectionDisplayMode(state), display[state]) << state;
}

// --- mesh maps and custom textures, over images PIL writes

QByteArray runMeshMapsScript(const QStringList& arguments)
{
    // Runs the script in one of two ways: "write" puts the test images into a directory, and
    // "expect" prints the texels of an image at a given size. The output is trimmed, so the final
    // newline does not spoil the comparison with texelsOf. A timeout or a failing exit code fails
    // the test and gives an empty array.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        QStringList { QStringLiteral(LIMNEX_TEST_DATA_DIR "/mesh_maps.py") } + arguments);
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return python.readAllStandardOutput().trimmed();
}

// Turns the event loop until `done` holds, for two seconds at most; whether it holds.
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 2000)
        QTest::qWait(5);
    // The condition is asked once more after the loop, so one that became true during the last
    // wait still counts.
    return done();
}

QByteArray texelsOf(TexturesGroup::Entry& entry)
{
    // Reads the texture back in a GL context and returns the bytes as lower-case hex, the form in
    // which the script prints its expectation, so a mismatch is readable in the test log.
    std::vector<uint8_t> texels;
    OpenGlManager::runWithContextData(
        [&](OglUtils::OglContextData& context) { readTextureInto(entry.texture(), context, &texels); });
    return QByteArray(reinterpret_cast<const char*>(texels.data()), int(texels.size())).toHex();
}

// Adds real images and a resource lookup to the scene fixture. The tests compare what arrives in
// Wood's group with texels computed independently by the Python script.
class MeshMapsTest : public GraphicsSceneTest
{
protected:
    void SetUp() override
    {
        GraphicsSceneTest::SetUp();
        // A skip in the base SetUp returns to this point and does not stop it. Without the check
        // the script would write into a scene that never started.
        if (IsSkipped())
            return;
        runMeshMapsScript({ QStringLiteral("write"), mesh.dir.path() });
        // The lookup turns the URLs stored in the records into resources. It is process-wide, so
        // TearDown takes it away again.
        setResourceLookup(registryResourceLookup());
    }
    void TearDown() override
    {
        setResourceLookup(nullptr);
        // The synchroniser goes before the images, and the images before the base TearDown, which
        // stops the mesh fixture whose resources context they were created in.
        synchronizer.reset();
        images.clear();
        GraphicsSceneTest::TearDown();
    }

    // The absolute URL text of a new image of the fixture file.
    QString addImage(const QString& file)
    {
        // The vector owns the image, so the resource lives until its entry is dropped. A test can
        // release one image by its index, which is the order of the addImage calls.
        images.push_back(ResourceImage::create(
            file, QUrl::fromLocalFile(mesh.dir.filePath(file)), mesh.resources, QByteArray("1.") + file.toLatin1()));
        EXPECT_TRUE(images.back()) << file.toStdString();
        return absoluteResourceUrlText(images.back().get());
    }
    QByteArray expected(const QString& file, int width, int height)
    {
        return runMeshMapsScript(
            { QStringLiteral("expect"), mesh.dir.filePath(file), QString::number(width), QString::number(height) });
    }
    TexturesGroup& woodGroup() const { return *container().group(kWoodUid); }
    void synchronize()
    {
        OpenGlManager::runInContext([&] { synchronizer->synchronizeMeshMaps(); });
    }
    // What a draw resolving the key does first: a delayed map asks for its load.
    void resolve(const TexturesGroup::Key& key)
    {
        OpenGlManager::runInContext([&] { woodGroup().texture(key); });
    }

    std::vector<Owner<ResourceImage>> images;
};

// The stamp depends on the version text and the size, so the same image at 1024 and at 2048 gets
// different stamps and is loaded again after a change of resolution. Usages 0 to 6 have a texture
// key; 7, 8 and -1 have none.
TEST(MeshMapStampTest, VersionBytesThenTheSizeAndTheUsageTable)
{
    // Python: the 64-bit hash_combine of 0 with 97, 98, 99, then width and height.
    EXPECT_EQ(GraphicsSceneSynchronizer::meshMapStamp("abc", 1024, 1024), 0x918ee6b5ce268debull);
    EXPECT_EQ(GraphicsSceneSynchronizer::meshMapStamp("abc", 2048, 2048), 0xf7646d0e7ad78dafull);
    const std::optional<AK> keys[] = { AK::Id, AK::AmbientOcclusion, AK::Curvature, AK::WorldSpaceNormal, AK::Position,
        AK::Thickness, AK::Normal, std::nullopt, std::nullopt };
    for (int usage = 0; usage < 9; ++usage)
        EXPECT_EQ(GraphicsSceneSynchronizer::meshMapAdditionalKey(usage), keys[usage]) << usage;
    EXPECT_EQ(GraphicsSceneSynchronizer::meshMapAdditionalKey(-1), std::nullopt);
}

TEST_F(MeshMapsTest, WithoutAPoolTheNormalMapIsATextureAtOnceAndTheOthersComeWhenDrawn)
{
    MaterialPresenter presented(wood);
    presented.setMeshMapUrl(addImage("normal.png"), MeshMapUsage_Normal);
    presented.setMeshMapUrl(addImage("ao.png"), MeshMapUsage_AmbientOcclusion);
    presented.setMeshMapUrl(addImage("curvature.tga"), MeshMapUsage_Curvature);
    makeSynchronizer();
    QSignalSpy redraws(synchronizer.get(), &GraphicsSceneSynchronizer::redrawRequested);
    // A new synchroniser does its first pass without being marked dirty by the test. The pass
    // clears the flag, so the later passes here set it by hand.
    synchronize();
    EXPECT_FALSE(synchronizer->meshMapsDirty());

    TexturesGroup::Entry* normal = woodGroup().find(AK::Normal);
    ASSERT_TRUE(normal);
    // The source is a variant: index 1 is a finished texture and index 3 a producer that still has
    // to be asked.
    EXPECT_EQ(normal->source.index(), 1u) << "uploaded during the frame";
    EXPECT_EQ(texelsOf(*normal), expected("normal.png", 4, 4));
    EXPECT_FALSE(holds(kWoodUid, AK::Id)) << "no map of that usage";
    EXPECT_FALSE(holds(kMetalUid, AK::Normal));

    // The others are producers until a draw asks, and their load has run from the event loop.
    for (const auto& [key, file] : { std::make_pair(AK::AmbientOcclusion, QStringLiteral("ao.png")),
             std::make_pair(AK::Curvature, QStringLiteral("curvature.tga")) }) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(woodGroup().find(key));
        EXPECT_EQ(woodGroup().find(key)->source.index(), 3u);
        redraws.clear();
        // Asking twice before the event loop turns must lead to one load. The draw itself gets no
        // texture yet; the load runs from processEvents, requests a redraw, and the next resolve
        // puts the texture in the producer's place.
        resolve(key);
        resolve(key);
        EXPECT_EQ(woodGroup().find(key)->source.index(), 3u) << "nothing loads inside the draw";
        QCoreApplication::processEvents();
        EXPECT_EQ(redraws.count(), 1) << "one load, however often the draw asked";
        resolve(key);
        EXPECT_EQ(woodGroup().find(key)->source.index(), 1u) << "the texture replaces the producer";
        EXPECT_EQ(texelsOf(*woodGroup().find(key)), expected(file, 4, 4));
    }

    // Unchanged images at an unchanged size are not scheduled again; a cleared map goes.
    const uint64_t revision = woodGroup().revision(false);
    synchronizer->setMeshMapsDirty(true);
    synchronize();
    EXPECT_EQ(woodGroup().revision(false), revision);
    presented.setMeshMapUrl(QString(), MeshMapUsage_Curvature);
    synchronizer->setMeshMapsDirty(true);
    synchronize();
    EXPECT_FALSE(holds(kWoodUid, AK::Curvature));
    EXPECT_TRUE(holds(kWoodUid, AK::AmbientOcclusion));
}

TEST_F(MeshMapsTest, WithAPoolTheMapsAreLayersAndANewSizeInvalidatesTheVisibilityOnce)
{
    SVT::setSVTPoolFactory([](OglUtils::OglContextData&) { return std::make_unique<SVT::PlainTexturePool>(); });
    MaterialPresenter presented(wood);
    presented.setMeshMapUrl(addImage("normal.png"), MeshMapUsage_Normal);
    const QString ao = addImage("ao.png");
    presented.setMeshMapUrl(ao, MeshMapUsage_AmbientOcclusion);
    makeSynchronizer();
    QSignalSpy invalidations(synchronizer.get(), &GraphicsSceneSynchronizer::invalidateSVTVisibility);
    QSignalSpy redraws(synchronizer.get(), &GraphicsSceneSynchronizer::redrawRequested);
    synchronize();
    // Creating the set's sparse texture for the first time is no reason to invalidate; the signal
    // is for replacing one that was already in use.
    EXPECT_EQ(invalidations.count(), 0);

    ASSERT_TRUE(woodGroup().find(AK::Normal));
    EXPECT_TRUE(std::holds_alternative<TexturesGroup::OwnedSvtTile>(woodGroup().find(AK::Normal)->source));
    EXPECT_EQ(texelsOf(*woodGroup().find(AK::Normal)), expected("normal.png", 4, 4));
    ASSERT_TRUE(woodGroup().find(AK::AmbientOcclusion));
    EXPECT_TRUE(std::holds_alternative<TexturesGroup::OwnedSvtTile>(woodGroup().find(AK::AmbientOcclusion)->source));
    // With a pool the ambient occlusion entry is a tile from the start, but its texels are still
    // loaded late: the draw asks, the event loop loads, and the redraw follows.
    resolve(AK::AmbientOcclusion);
    EXPECT_EQ(redraws.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(redraws.count(), 1);
    EXPECT_EQ(texelsOf(*woodGroup().find(AK::AmbientOcclusion)), expected("ao.png", 4, 4));

    // A new size makes the set's texture again: once invalidated, every map again at the new size.
    wood.setPrimitive("resolutionLog2", Primitive(PaintData::Int2(1, 1)));
    synchronizer->setMeshMapsDirty(true);
    synchronize();
    EXPECT_EQ(invalidations.count(), 1);
    EXPECT_EQ(texelsOf(*woodGroup().find(AK::Normal)), expected("normal.png", 2, 2));
    redraws.clear();
    resolve(AK::AmbientOcclusion);
    QCoreApplication::processEvents();
    EXPECT_EQ(redraws.count(), 1);
    EXPECT_EQ(texelsOf(*woodGroup().find(AK::AmbientOcclusion)), expected("ao.png", 2, 2));

    // An image gone before its load: nothing is written, nothing is signalled.
    synchronizer->setMeshMapsDirty(true);
    wood.setPrimitive("resolutionLog2", Primitive(PaintData::Int2(2, 2)));
    synchronize();
    redraws.clear();
    resolve(AK::AmbientOcclusion);
    // Index 1 is ao.png, the second image added. It is released after the draw asked for the load
    // and before the event loop runs it, so the pending load has to notice that its image is gone.
    images[1] = Owner<ResourceImage>();
    QCoreApplication::processEvents();
    EXPECT_EQ(redraws.count(), 0);
    // The total counts both changes of size: to 2 x 2 and back to 4 x 4. The lost image adds
    // nothing.
    EXPECT_EQ(invalidations.count(), 2);
}

TEST_F(MeshMapsTest, TheMeshMapDisplayShowsTheChosenImageOnTheEditedTextureSetAndSelectionsGoWithoutOne)
{
    const QString ao = addImage("ao.png");
    makeSynchronizer();
    // The image is shown on the texture set that owns the edited stack. Wood is chosen here, so
    // Metal must not get the entry.
    K7AppState::instance()->setEditedStack(wood.getObjectAt("stacks", 0));
    Object& settingsOfMode = settings.perMode[ViewerMode::AdditionalMap];

    // A usage of 0 or more leaves the resource image alone.
    settingsOfMode.setPrimitive("meshMapUsage", Primitive(int32_t(2)));
    settingsOfMode.setPrimitive("resourceImageUrl", Primitive(ao.toStdString()));
    synchronize();
    EXPECT_FALSE(holds(kWoodUid, ao));

    // The entry is filed under the image's URL text and not under a mesh map key, so it stands
    // beside the ordinary maps of the group. A negative usage is what lets the URL count.
    settingsOfMode.setPrimitive("meshMapUsage", Primitive(int32_t(-1)));
    synchronize();
    ASSERT_TRUE(holds(kWoodUid, ao));
    EXPECT_FALSE(holds(kMetalUid, ao)) << "only the edited texture set";
    EXPECT_EQ(texelsOf(*woodGroup().find(ao)), expected("ao.png", 4, 4));

    settingsOfMode.setPrimitive("resourceImageUrl", Primitive(std::string()));
    synchronize();
    EXPECT_FALSE(holds(kWoodUid, ao));

    // Without a selection, the selection map goes from every group, every frame.
    OpenGlManager::runInContext([&] {
        // Both groups are filled by hand, so the removal can be seen on each of them. State 2 has
        // a selection to display and keeps the entries; state 1 displays none, as the
        // selectionDisplayMode table has it, and clears them.
        woodGroup().insert(AK::Selection, OGLHelpers::defaultTexture(1));
        container().group(kMetalUid)->insert(AK::Selection, OGLHelpers::defaultTexture(1));
    });
    selection.state = 2;
    synchronize();
    EXPECT_TRUE(holds(kWoodUid, AK::Selection));
    selection.state = 1;
    synchronize();
    EXPECT_FALSE(holds(kWoodUid, AK::Selection));
    EXPECT_FALSE(holds(kMetalUid, AK::Selection));
}

// Answers image textures at once and material channels at once or later, as the sampler service does.
class FakeSamplerService : public IResourceSamplerService
{
public:
    struct Request
    {
        QObject* resource;
        QSize size;
        int channel;
        Completion completion;
    };

    OGLHelpers::SharedTexture imageTexture(ResourceImage* image) override
    {
        // Images always come as 4 x 4, the size at which the test asks the script for the texels
        // of tweak.png.
        return OGLHelpers::resourceTexture(image, 4, 4);
    }
    std::optional<ChannelTextures> materialTextures(
        QObject* resource, Completion completion, const QSize& size, int channel) override
    {
        // The request is recorded before the answer is chosen, so the tests can count requests in
        // both ways of answering. The completion is kept here and can be called later, even after
        // its entry is gone.
        requests.push_back({ resource, size, channel, std::move(completion) });
        if (atOnce)
            return ChannelTextures { { channel, answer } };
        return std::nullopt;
    }

    bool atOnce = false;
    OGLHelpers::SharedTexture answer;
    std::vector<Request> requests;
};

// Two image parameters, one with a default colour and one without, and three material samplers.
// Their sizes cover both ends of the clamping: 100000 is above the largest size, 16 below the
// smallest, and the last names none.
const char kSamplersShader[] = R"(//: param custom { "default": "", "default_color": [1.0, 0.0, 0.0], "label": "Image" }
uniform sampler2D image_tex;
//: param custom { "default": "", "label": "Plain" }
uniform sampler2D plain_tex;
//: materials [ { "id": "mat_big", "label": "Big", "size": 100000 }, { "id": "mat_small", "label": "Small", "size": 16 }, { "id": "mat_none", "label": "None" } ]
void shade(V2F inputs) { diffuseShadingOutput(texture(image_tex, inputs.tex_coord).rgb + texture(plain_tex, inputs.tex_coord).rgb); }
)";

// Drives the custom textures without a synchroniser: the tests fill the slot record with tweaks
// and call frame() where a real frame would pass the slot to the scene.
class CustomTexturesTest : public MeshMapsTest
{
protected:
    void SetUp() override
    {
        MeshMapsTest::SetUp();
        if (IsSkipped())
            return;
        // The service is process-wide and must be in place before a frame resolves a sampler.
        installResourceSamplerService(&service);
        QFile file(mesh.dir.filePath("samplers.glsl"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kSamplersShader);
        file.close();
        shader = ownShader(QStringLiteral("samplers.glsl"), QUrl::fromLocalFile(file.fileName()), mesh.resources, {});
        ASSERT_TRUE(shader);
        preset = ownResource(new ResourcePreset(QStringLiteral("brush"),
            QUrl::fromLocalFile(mesh.dir.filePath("brush.tlpr")), mesh.resources, QByteArray("1.tlpr")));
        makeScene();
        slot = data.createObject("ShaderData");
    }
    void TearDown() override
    {
        // The scene goes while the service, the shader and the preset still exist, since its
        // materials and custom texture entries refer to them.
        graphics.reset();
        installResourceSamplerService(nullptr);
        shader = Owner<ResourceShader>();
        preset = Owner<ResourcePreset>();
        MeshMapsTest::TearDown();
    }

    Object tweak(const std::string& identifier, const QString& value)
    {
        Object made = data.createObject("DataTweakResourceUrl");
        made.setPrimitive("identifier", Primitive(identifier));
        made.setPrimitive("value", Primitive(value.toStdString()));
        // Tweaks are read back by position, so the order of the tweak() calls matters: in the
        // first test index 3 is mat_small.
        slot.appendObject("tweaks", made);
        return made;
    }
    GenericMaterial& frame()
    {
        OpenGlManager::runWithContextData([&](OglUtils::OglContextData& context) {
            // One frame passes the slot to the scene and then lets the scene update its custom
            // textures from the tweaks. It can be repeated with the same shader, since setting an
            // equal resource marks nothing stale.
            graphics->setShader(0, shader.get(), slot);
            graphics->update(context);
        });
        return *graphics->shaderMaterial(0);
    }
    TexturesGroup::Texture resolved(GenericMaterial& material, const TexturesGroup::Key& key)
    {
        TexturesGroup::Texture texture;
        OpenGlManager::runInContext([&] { texture = material.textures()->texture(key, false); });
        return texture;
    }

    FakeSamplerService service;
    Owner<ResourceShader> shader;
    Owner<ResourcePreset> preset;
    Object slot;
};

TEST_F(CustomTexturesTest, TweaksBecomeImagesDefaultColoursAndMaterialChannels)
{
    const QString image = addImage("tweak.png");
    Object imageTweak = tweak("image_tex", QStringLiteral("tweak.png"));
    tweak("plain_tex", QString());
    tweak("mat_big", QStringLiteral("brush"));
    tweak("mat_small", QStringLiteral("brush"));
    tweak("mat_none", QStringLiteral("brush"));
    GenericMaterial& material = frame();
    TexturesGroup& group = *material.textures();

    // A named image shows itself; an empty tweak the parameter's default colour.
    ASSERT_TRUE(group.find(QStringLiteral("image_tex")));
    EXPECT_EQ(texelsOf(*group.find(QStringLiteral("image_tex"))), expected("tweak.png", 4, 4));
    ASSERT_TRUE(group.find(QStringLiteral("plain_tex")));
    // Sixteen hex digits are one texel of four 16-bit channels. Each colour channel is 0x8000,
    // half of the range with its low byte first, and alpha is 0xffff.
    EXPECT_EQ(texelsOf(*group.find(QStringLiteral("plain_tex"))).left(16), QByteArray("008000800080ffff"))
        << "mid grey without a default_color, in 16-bit texels";
    // Five tweaks give three keys, as many as the shader has material samplers. The next test gets
    // the same number of keys with a single tweak.
    EXPECT_EQ(graphics->customTextureKeys().size(), 3);

    // Two frames with the same tweaks change nothing.
    const uint64_t revision = group.revision(false);
    frame();
    EXPECT_EQ(group.revision(false), revision);

    // The relative URL is written back absolute one event-loop turn later.
    EXPECT_EQ(imageTweak.getByteArray("value"), "tweak.png");
    EXPECT_TRUE(waitFor([&] { return QString::fromStdString(imageTweak.getByteArray("value")) == image; }));
    frame();
    // Writing the absolute URL back changes the record. If the stamp came from the text as stored,
    // this frame would load the image a second time.
    EXPECT_EQ(group.revision(false), revision) << "the same absolute URL, the same stamp";

    // Channels are asked for when drawn, once each, at the sampler's clamped size.
    EXPECT_TRUE(service.requests.empty());
    QSignalSpy changed(graphics.get(), &GraphicsScene::customTexturesChanged);
    EXPECT_FALSE(resolved(material, MatKey { "mat_big", 1 }).isValid());
    EXPECT_FALSE(resolved(material, MatKey { "mat_big", 1 }).isValid());
    resolved(material, MatKey { "mat_small", 1 });
    resolved(material, MatKey { "mat_none", 1 });
    ASSERT_EQ(service.requests.size(), 3u);
    // The sizes are base-2 logarithms: 100000 is cut to 12, which is 4096 texels, and 16, whose
    // logarithm is 4, is raised to 7, which is 128.
    EXPECT_EQ(service.requests[0].size, QSize(12, 12));
    EXPECT_EQ(service.requests[1].size, QSize(7, 7));
    EXPECT_EQ(service.requests[2].size, QSize(7, 7)) << "no size: the minimum";
    EXPECT_EQ(service.requests[0].resource, preset.get());

    OpenGlManager::runInContext([&] { service.answer = OGLHelpers::defaultTexture(1); });
    // The test answers the first request by hand, as the service would do later. The answer is
    // announced once, so the viewer can redraw and find the texture.
    service.requests[0].completion({ { 1, service.answer } });
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(resolved(material, MatKey { "mat_big", 1 }).glTexture().id, service.answer->id());
    EXPECT_EQ(group.find(MatKey { "mat_big", 1 })->source.index(), 1u) << "the group keeps the texture";

    // A completion for an entry rebound meanwhile is dropped, and its channels go.
    Object(slot.getObjectAt("tweaks", 3)).setPrimitive("value", Primitive(std::string()));
    frame();
    EXPECT_FALSE(group.contains(MatKey { "mat_small", 1 }, false));
    service.requests[1].completion({ { 1, service.answer } });
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(group.contains(MatKey { "mat_small", 1 }, false));

    // A material removed takes its entries first.
    graphics->removeShader(0);
    EXPECT_TRUE(graphics->customTextureKeys().isEmpty());
    // The request of mat_none is still open when its material is removed. Its completion is called
    // all the same and must have no effect.
    service.requests[2].completion({ { 1, service.answer } });
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(CustomTexturesTest, ServiceAnswersAtOnceAndAnotherShaderGetsFreshEntries)
{
    tweak("mat_big", QStringLiteral("brush"));
    GenericMaterial& material = frame();
    OpenGlManager::runInContext([&] { service.answer = OGLHelpers::defaultTexture(2); });
    service.atOnce = true;
    // An immediate answer is returned by the same resolve that asked for it, without a further
    // frame, and the group keeps the texture.
    EXPECT_EQ(resolved(material, MatKey { "mat_big", 4 }).glTexture().id, service.answer->id());
    EXPECT_EQ(material.textures()->find(MatKey { "mat_big", 4 })->source.index(), 1u);

    // The same sampler names on another shader: the old entries are purged at the next frame.
    QFile file(mesh.dir.filePath("again.glsl"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(kSamplersShader) + "\n// another file\n");
    file.close();
    Owner<ResourceShader> other
        = ownShader(QStringLiteral("again.glsl"), QUrl::fromLocalFile(file.fileName()), mesh.resources, {});
    ASSERT_TRUE(other);
    // The sampler names are equal, so names alone could not tell the two shaders apart; the
    // changed resource marks the three keys stale, and update() then replaces their entries. The
    // slot keeps its material, so `material` may still be used.
    OpenGlManager::runInContext([&] { graphics->setShader(0, other.get(), slot); });
    EXPECT_EQ(graphics->staleCustomTextureKeys().size(), 3);
    OpenGlManager::runWithContextData([&](OglUtils::OglContextData& context) { graphics->update(context); });
    EXPECT_TRUE(graphics->staleCustomTextureKeys().isEmpty());
    EXPECT_EQ(material.textures()->find(MatKey { "mat_big", 4 })->source.index(), 3u) << "a fresh producer";
    // `other` is local and dies at the end of this test, before TearDown. The scene still refers
    // to it and has to go first.
    graphics.reset();
}

TEST_F(CustomTexturesTest, TheTweakWriterSetsAChangedValueAndOnlyNotifiesAnEqualOne)
{
    struct Heard : BaseListener
    {
        explicit Heard(DataContext* context)
            : BaseListener(context, 1)
        {
        }
        void onNotification(uint32_t flags, const Object&, const DataMemberType* member) override
        {
            // Creating a tweak also sets its identifier, so the listener records changes of
            // "value" and ignores other members.
            if (member && member->name == "value")
                flags_.push_back(flags);
        }
        std::vector<uint32_t> flags_;
    } heard(&data);
    Object written = tweak("image_tex", QStringLiteral("short"));
    TweakValueWriter::schedule(written, QStringLiteral("resource://meshes/long"));
    EXPECT_EQ(written.getByteArray("value"), "short") << "not before the event loop turns";
    EXPECT_TRUE(waitFor([&] { return written.getByteArray("value") == "resource://meshes/long"; }));
    EXPECT_FALSE(heard.flags_.empty()) << "the set is announced";

    // Forgets the notifications of the first write, so what is recorded from here on comes from
    // writing the equal value.
    heard.flags_.clear();
    TweakValueWriter::schedule(written, QStringLiteral("resource://meshes/long"));
    EXPECT_TRUE(waitFor([&] { return !heard.flags_.empty(); }));
    // The extra wait gives a second, unwanted notification time to arrive before the list is
    // compared as a whole.
    QTest::qWait(20);
    EXPECT_EQ(heard.flags_, std::vector<uint32_t> { 128u }) << "an equal value is only announced, once";
    EXPECT_EQ(written.getByteArray("value"), "resource://meshes/long");
    // A tweak gone meanwhile is left alone.
    TweakValueWriter::schedule(Object(), QStringLiteral("resource://meshes/other"));
    QTest::qWait(20);
}

TEST(CustomTextureHelpersTest, DefaultColoursAndSizes)
{
    // A black parameter named "other" stands in front of "tex". A lookup that took the first
    // declaration instead of matching the name would give black in each row.
    const auto declarations = [](const QVariant& color) {
        ShaderSamplerDeclarations d;
        d.parameters.append(
            { QStringLiteral("other"), { { QStringLiteral("default_color"), QVariantList { 0, 0, 0 } } } });
        d.parameters.append({ QStringLiteral("tex"), { { QStringLiteral("default_color"), color } } });
        return d;
    };
    // A colour is accepted as a vector, or as a list of three or four numbers, where three get an
    // alpha of 1. Text and lists of two or five numbers fall back to opaque mid grey, the same as
    // for a name that is not declared.
    const struct
    {
        QVariant color;
        QVector4D expected;
    } colors[] = {
        { QVariant(QStringLiteral("red")), QVector4D(0.5f, 0.5f, 0.5f, 1.f) },
        { QVariant::fromValue(QVector4D(0.1f, 0.2f, 0.3f, 0.4f)), QVector4D(0.1f, 0.2f, 0.3f, 0.4f) },
        { QVariantList { 1.0, 0.5, 0.25 }, QVector4D(1.f, 0.5f, 0.25f, 1.f) },
        { QVariantList { 1.0, 0.5, 0.25, 0.75 }, QVector4D(1.f, 0.5f, 0.25f, 0.75f) },
        { QVariantList { 1.0, 0.5 }, QVector4D(0.5f, 0.5f, 0.5f, 1.f) },
        { QVariantList { 1, 1, 1, 1, 1 }, QVector4D(0.5f, 0.5f, 0.5f, 1.f) },
    };
    for (const auto& row : colors)
        EXPECT_EQ(defaultParameterColor(declarations(row.color), QStringLiteral("tex")), row.expected)
            << row.color.toString().toStdString();
    EXPECT_EQ(
        defaultParameterColor(declarations(QVariant()), QStringLiteral("absent")), QVector4D(0.5f, 0.5f, 0.5f, 1.f));

    // The logarithm is rounded down and kept between 7 and 12: 1500 lies between 1024 and 2048 and
    // gives 10, and 100000 would give 16 and becomes 12. Zero and negative sizes take the minimum.
    const std::pair<int, int> sizes[] = { { 100000, 12 }, { 16, 7 }, { 0, 7 }, { -5, 7 }, { 1024, 10 }, { 1500, 10 } };
    for (const auto& [size, log2] : sizes)
        EXPECT_EQ(materialSamplerSizeLog2(size), log2) << size;

    EXPECT_EQ(urlStamp(QStringLiteral("a")), urlStamp(QStringLiteral("a")));
    EXPECT_NE(urlStamp(QStringLiteral("a")), urlStamp(QStringLiteral("b")));
    // 0 and -0 are equal as numbers but differ in their bits, so the stamp cannot be taken from
    // the raw bytes; otherwise an equal colour would look changed.
    EXPECT_EQ(colorStamp(1, QVector4D(0.f, 1.f, 1.f, 1.f)), colorStamp(1, QVector4D(-0.f, 1.f, 1.f, 1.f)));
}

} // namespace
} // namespace Qvx
