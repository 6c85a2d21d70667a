// The scene update: texture sets matched to the scene's materials (one table: a shared uid, an old name with a
// new uid, two new materials of one name, a name with regular-expression characters), UV tiles per UDIM tile,
// the "used" marks, and the update's checks and entities on imported OBJ scenes.

#include "painteditor/src/SceneSynchronizer.h"

#include "data/src/DataContext.h"
#include "data/src/Struct.h"
#include "datautils/src/MaterialPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "log/tests/RecordingDelegate.h"
#include "paintdata/src/PaintDataClasses.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/PaintEditorEntities.h"
#include "painteditor/tests/ObjSceneFixture.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourcesManager.h"

#include <QSignalSpy>
#include <assimp/scene.h>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

using namespace PaintData;

// A mesh whose only face lies in tile (u, v); an empty mesh when `faces` is false.
struct TileMesh
{
    // Builds one triangle inside UV tile (u, v). With `faces` false the vertices and UVs stay but
    // the mesh has no face, so a tile can't be derived from what it draws.
    TileMesh(float u, float v, bool faces = true)
    {
        // The corners sit 0.2 to 0.8 into the tile, so for (1, 0) u runs from 1.2 to 1.8. None
        // lies on a tile border, where the choice of tile would be ambiguous.
        uvs[0] = aiVector3D(u + 0.2f, v + 0.2f, 0);
        uvs[1] = aiVector3D(u + 0.8f, v + 0.2f, 0);
        uvs[2] = aiVector3D(u + 0.5f, v + 0.8f, 0);
        face.mNumIndices = 3;
        // The assimp records point into this object's own members, so a copy of a TileMesh would
        // still point at the arrays of the original.
        face.mIndices = indices;
        mesh.mNumVertices = 3;
        mesh.mTextureCoords[0] = uvs;
        mesh.mNumFaces = faces ? 1 : 0;
        mesh.mFaces = faces ? &face : nullptr;
    }
    // The assimp destructors call delete[] on the pointers they hold. The members are destroyed
    // after this body runs, so the pointers are cleared here or member arrays would be freed as
    // heap memory.
    ~TileMesh()
    {
        // The arrays are this record's, not the mesh's.
        mesh.mTextureCoords[0] = nullptr;
        mesh.mFaces = nullptr;
        face.mIndices = nullptr;
    }
    aiVector3D uvs[3];
    unsigned indices[3] = { 0, 1, 2 };
    aiFace face;
    aiMesh mesh;
};

// Holds a bare paint document and the surroundings a SceneSynchronizer asks for through its
// Context. Tests fill the document first, then build the synchronizer from context().
class SceneSynchronizerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The classes are registered before the first create, which needs to know DataDocument.
        registerPaintDataClasses();
        root = data.create<DataDocument>();
        data.setRoot(root);
    }
    // The application state is a singleton; dropping it keeps one test's state from reaching the
    // next.
    void TearDown() override { K7AppState::resetInstance(); }

    // Appends without looking for duplicates, so a test can put two sets with the same uid in the
    // document.
    Object addTextureSet(uint64_t uid, const char* name)
    {
        Object set = data.create<DataMaterial>();
        set.setPrimitive("sceneMaterialUID", Primitive(uid));
        set.setPrimitive("sceneMaterialName", Primitive(name));
        root.appendObject("materials", set);
        return set;
    }
    // Creates a resource in the project context under the given name. The owner goes to `owners`,
    // which keeps the image alive until the fixture is destroyed; the returned pointer is for
    // comparing only.
    ResourceImage* image(const QString& name)
    {
        auto* made = new ResourceImage(name, QUrl::fromLocalFile(files.dir.filePath(name)), resources, "1.png");
        owners.emplace_back(ownResource<AbstractResource>(made));
        return made;
    }
    // The callbacks capture the fixture, so a synchronizer built from this context must not
    // outlive it. No importCameras callback is set, which stands for a scene update without a
    // camera document.
    SceneSynchronizer::Context context()
    {
        SceneSynchronizer::Context made;
        made.documentRoot = [this] { return root; };
        // The new set is returned without being added to the root. Sets that a test later finds
        // under "materials" were appended by the synchronizer.
        made.createTextureSet = [this](uint64_t uid, const QByteArray& name) {
            Object set = data.create<DataMaterial>();
            set.setPrimitive("sceneMaterialUID", Primitive(uid));
            set.setPrimitive("sceneMaterialName", Primitive(name.toStdString()));
            return set;
        };
        made.resources = resources;
        made.application = &application;
        return made;
    }
    // Lists the sets in document order, so comparing with an expected list also checks that
    // existing sets keep their place.
    std::vector<std::pair<std::string, uint64_t>> textureSets() const
    {
        std::vector<std::pair<std::string, uint64_t>> sets;
        for (auto [it, end] = root.objects("materials"); it != end; ++it)
            sets.emplace_back(it->getPrimitive("sceneMaterialName").stringValue(),
                it->getPrimitive("sceneMaterialUID").uint64Value());
        return sets;
    }
    static bool isUsed(const Object& set) { return MaterialPresenter(set).isUsed(); }

    // Declaration order matters here: `resources` is made from `registry` and `application` from
    // `world`. Destruction runs in reverse, so `owners` releases the images while the registry
    // still exists.
    ResourcesManager_ registry;
    ResourceContext* resources = registry.createContext(QStringLiteral("project"), nullptr);
    std::vector<Owner<AbstractResource>> owners;
    DataContext data;
    Object root;
    ecs::World world;
    ApplicationEntity application { world };
    test::ObjSceneFixture files;
};

TEST_F(SceneSynchronizerTest, TextureSetsFollowTheSceneMaterialsByUidThenByName)
{
    const Object shared = addTextureSet(1, "Shared");
    // The scene has a single material of uid 1, and the set before this one takes it. This set is
    // left over, but it stays in the document.
    const Object sameUid = addTextureSet(1, "SharedToo");
    const Object old = addTextureSet(7, "Old");
    const Object unbound = addTextureSet(3, ".*");
    // The name is the material's name followed by the mesh map's suffix, which is how the map of
    // "Mat(1)" is found below.
    ResourceImage* occlusion = image(QStringLiteral("Mat(1)_ambient_occlusion"));
    image(QStringLiteral("Mat1_curvature")); // what "Mat(1)_curvature" would find as a pattern

    const QList<SceneMaterial> materials {
        { "Shared", 1, {}, 0 },
        { "Old", 8, {}, 1 }, // the old name with a new uid
        { "New", 20, {}, 2 },
        { "New", 21, {}, 3 }, // a second new material of that name
        { "Whatever", 3, {}, 4 },
        { "Mat(1)", 40, {}, 5 },
    };
    SceneSynchronizer sync(context());
    // The result holds uids, not sets. The last argument turns UV tiles off, which the loop over
    // useUVTiles checks.
    const QSet<uint64_t> unmatched = sync.matchTextureSets(root, materials, false);
    EXPECT_EQ(unmatched, QSet<uint64_t> { 1 }) << "the second texture set of uid 1 matched nothing";

    // The four existing sets keep their order and the new ones follow in the order of the
    // materials. ".*" was matched by uid 3, so it keeps its own name although the scene says
    // "Whatever"; the second "New" gets a number to stay distinct.
    const std::vector<std::pair<std::string, uint64_t>> expected {
        { "Shared", 1 },
        { "SharedToo", 1 },
        { "Old", 8 }, // took the new uid over
        { ".*", 3 },
        { "New", 20 },
        { "New 2", 21 },
        { "Mat(1)", 40 },
    };
    EXPECT_EQ(textureSets(), expected);
    for (auto [it, end] = root.objects("materials"); it != end; ++it)
        EXPECT_FALSE(it->getPrimitive("useUVTiles").boolValue());

    // Index 6 is the last of the seven sets, "Mat(1)".
    const Object named = root.getObjectAt("materials", 6);
    EXPECT_EQ(
        MaterialPresenter(named).meshMapUrl(MeshMapUsage_AmbientOcclusion), occlusion->resourceUrl().url().toString())
        << "the name is matched as it stands";
    // A fresh DataMaterial supplies the value of an unset map, so the test doesn't need to know
    // how that is written.
    EXPECT_EQ(MaterialPresenter(named).meshMapUrl(MeshMapUsage_Curvature),
        MaterialPresenter(data.create<DataMaterial>()).meshMapUrl(MeshMapUsage_Curvature))
        << "no curvature map: \"Mat1_curvature\" is another material's";

    // Usage is decided by uid. Both sets of uid 1 therefore end up unused, although the first one
    // did match a material.
    sync.updateMaterialsUsage(unmatched);
    EXPECT_FALSE(isUsed(shared)) << "its uid is among the unmatched ones";
    EXPECT_FALSE(isUsed(sameUid));
    // Its uid is 8 by now, which is not in the unmatched set; a match by name counts like one by
    // uid.
    EXPECT_TRUE(isUsed(old));
    // Uid 3 was matched and is not in the unmatched set, so it is the name that keeps this set
    // unused.
    EXPECT_FALSE(isUsed(unbound)) << "\".*\" is never used";
    EXPECT_TRUE(isUsed(root.getObjectAt("materials", 5)));
}

TEST_F(SceneSynchronizerTest, SplitMeshesActivateTheirUdimTilesAndKeepTheOthers)
{
    Object tiled = addTextureSet(30, "Tiled");
    // Both tiles start active, so the test can tell a tile that is kept active from one that gets
    // switched off.
    for (const Int2& indices : { Int2(0, 0), Int2(5, 5) }) {
        Struct tile = data.createStruct("DataUVTile");
        tile.setPrimitive("indices", Primitive(indices));
        tile.setPrimitive("active", Primitive(true));
        tiled.appendStruct("uvTiles", tile);
    }
    // The faceless mesh has its UVs in tile (3, 3). No such tile is expected below, because
    // without faces it counts for tile (0, 0).
    TileMesh first(0.f, 0.f), second(1.f, 0.f), empty(3.f, 3.f, false);
    SceneSynchronizer sync(context());
    sync.matchTextureSets(root, { { "Tiled", 30, { &first.mesh, &second.mesh, &empty.mesh }, 0 } }, true);

    EXPECT_TRUE(tiled.getPrimitive("useUVTiles").boolValue());
    std::vector<std::pair<Int2, bool>> tiles;
    for (std::size_t i = 0; i < tiled.arraySize("uvTiles"); ++i) {
        const Struct tile = tiled.getStructAt("uvTiles", int32_t(i));
        tiles.emplace_back(tile.getPrimitive("indices").int2Value(), tile.getPrimitive("active").boolValue());
    }
    // Existing tiles keep their position and the new one is appended.
    const std::vector<std::pair<Int2, bool>> expected {
        { Int2(0, 0), true }, // the first mesh's, and the faceless mesh's
        { Int2(5, 5), false }, // no mesh: kept, inactive
        { Int2(1, 0), true }, // new
    };
    EXPECT_EQ(tiles, expected);

    // Only the first mesh is passed this time. If tiles were still recomputed with the option off,
    // (1, 0) would turn inactive.
    sync.matchTextureSets(root, { { "Tiled", 30, { &first.mesh }, 0 } }, false);
    EXPECT_FALSE(tiled.getPrimitive("useUVTiles").boolValue());
    EXPECT_EQ(tiled.arraySize("uvTiles"), 3u) << "the tiles stay as they are";
}

constexpr char kMtl[] = "newmtl Skin\nKd 1 0 0\n";
// One triangle whose face entries are vertex/texture/normal, so it comes with UV coordinates.
constexpr char kValidObj[] = "mtllib scene.mtl\nv 0 0 0\nv 2 0 0\nv 0 2 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\n"
                             "usemtl Skin\nf 1/1/1 2/2/1 3/3/1\n";
// The same triangle without vt lines. In "1//1" the texture index between the slashes is empty, so
// the imported mesh has no UVs.
constexpr char kNoUvObj[] = "mtllib scene.mtl\nv 0 0 0\nv 2 0 0\nv 0 2 0\nvn 0 0 1\nusemtl Skin\nf 1//1 2//1 3//1\n";

// One synchronizer goes through an unloaded scene, an invalid one and a valid one. needsSetUp()
// stays true until an update has gone through to the end.
TEST_F(SceneSynchronizerTest, AnUpdateChecksTheSceneThenMatchesRebuildsAndIsDone)
{
    GlobalRecorder log;
    ScopedMessageHandler messages;
    QSignalSpy scales(K7AppState::instance(), &K7AppState::uiSceneScaleChanged);
    SceneSynchronizer sync(context());

    // Not loaded, then without UV coordinates: the viewers' scene goes, the scale falls back to 1.
    Owner<ResourceScene> unloaded = files.import(kValidObj, kMtl, { { "Skin", 5 } }, false, false);
    // The synchronizer gets a plain pointer; the test keeps the owner, which has to live as long
    // as the scene is in use.
    sync.setScene(unloaded.get());
    sync.updateScene();
    EXPECT_TRUE(sync.needsSetUp());
    ASSERT_EQ(scales.count(), 1);
    EXPECT_EQ(scales.takeFirst().at(0).toFloat(), 1.f);
    EXPECT_EQ(application.project, nullptr);

    Owner<ResourceScene> withoutUvs = files.import(kNoUvObj, kMtl, { { "Skin", 5 } });
    ASSERT_FALSE(withoutUvs.isEmpty());
    ASSERT_TRUE(withoutUvs->isLoaded());
    sync.setScene(withoutUvs.get());
    // Drops what was logged so far, so that the search below sees the messages of this update
    // alone.
    log.recorder->taken();
    sync.updateScene();
    EXPECT_TRUE(sync.needsSetUp());
    // Other messages may be logged as well, and the mesh's name is the importer's affair. The
    // search therefore accepts any entry with the right severity, channel, beginning and end.
    bool said = false;
    for (const Recorded& r : log.recorder->taken())
        said = said
            || (r.severity == LogSeverity::Error && r.channel == QStringLiteral("Paint editor")
                && r.message.startsWith(QStringLiteral("Invalid scene, mesh '"))
                && r.message.endsWith(QStringLiteral("' has no UV coordinates")));
    EXPECT_TRUE(said);
    // The checks come before the matching, so a refused scene leaves the document untouched.
    EXPECT_EQ(textureSets().size(), 0u) << "an invalid scene changes no texture set";

    // A valid scene: one texture set made, the entities rebuilt, the cameras' flag kept without a camera
    // document, the scale from the scene.
    Owner<ResourceScene> valid = files.import(kValidObj, kMtl, { { "Skin", 5 } });
    ASSERT_FALSE(valid.isEmpty());
    ASSERT_TRUE(valid->isLoaded());
    // Set by hand so the test can see whether the update clears it.
    valid->setMetaData(SceneKeys::importCameras(), true);
    valid->setMetaData(SceneKeys::preNormalizationRadius(), 2.5f);
    sync.setScene(valid.get());
    // The update of the invalid scene may have left a signal in the spy, which would spoil the
    // count of one.
    scales.clear();
    sync.updateScene();
    EXPECT_FALSE(sync.needsSetUp());
    ASSERT_EQ(scales.count(), 1);
    EXPECT_FLOAT_EQ(scales.takeFirst().at(0).toFloat(), 2.5f);
    EXPECT_EQ(textureSets(), (std::vector<std::pair<std::string, uint64_t>> { { "Skin", 5 } }));
    ASSERT_NE(application.project, nullptr);
    ASSERT_EQ(application.project->scene->meshes.size(), 1u);
    ASSERT_EQ(application.project->textureSets.size(), 1u);
    // Compared by address: the mesh must refer to the very tile held by the texture set's entity,
    // not to an equal copy.
    EXPECT_EQ(application.project->scene->meshes[0].tile, &application.project->textureSets[0].tiles[0]);
    EXPECT_TRUE(valid->metaData(SceneKeys::importCameras()).toBool());

    // Camera import once the camera document is there: once per scene.
    int imported = 0;
    // A second synchronizer, now with the callback, on the same scene. The flag is still set from
    // before, so the cameras are imported once and the flag is cleared.
    SceneSynchronizer::Context withCameras = context();
    withCameras.importCameras = [&imported](ResourceScene&) { ++imported; };
    SceneSynchronizer cameras(withCameras);
    cameras.setScene(valid.get());
    cameras.updateScene();
    EXPECT_EQ(imported, 1);
    EXPECT_FALSE(valid->metaData(SceneKeys::importCameras()).toBool());
}

TEST_F(SceneSynchronizerTest, ADataErrorEndsTheUpdateAndLeavesItToTryAgain)
{
    GlobalRecorder log;
    ScopedMessageHandler messages;
    SceneSynchronizer::Context broken = context();
    // Returns an object of the wrong class, a DataChannel where a DataMaterial is needed, so that
    // using it as a texture set raises a data error.
    broken.createTextureSet = [this](uint64_t, const QByteArray&) { return data.create<DataChannel>(); };
    SceneSynchronizer sync(broken);
    Owner<ResourceScene> valid = files.import(kValidObj, kMtl, { { "Skin", 5 } });
    sync.setScene(valid.get());
    // The error must not leave updateScene(): an exception escaping here would fail the test. It
    // is logged instead.
    sync.updateScene();
    // Still true, so a later update starts over rather than taking the half-done one as finished.
    EXPECT_TRUE(sync.needsSetUp());
    bool said = false;
    for (const Recorded& r : log.recorder->taken())
        said = said
            || (r.severity == LogSeverity::DebugError
                && r.message.startsWith(QStringLiteral("\"[DBG ERROR][Paint editor]\""))
                && r.message.contains(QStringLiteral("1085")));
    EXPECT_TRUE(said);
}

} // namespace
} // namespace Qvx
