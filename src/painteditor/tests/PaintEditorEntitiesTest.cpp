// The paint editor's entity world: typed handles, the rebuild of the document entities from a paint document
// and an imported mesh, and the edition events' dispatch.

#include "painteditor/src/PaintEditorEntities.h"

#include "data/src/DataContext.h"
#include "datautils/src/MaterialPresenter.h"
#include "paintdata/src/PaintDataClasses.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/EditionEvents.h"
#include "painteditor/tests/ObjSceneFixture.h"
#include "resources/src/ResourcesManager.h"

#include <QReadLocker>
#include <assimp/scene.h>
#include <functional>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

using namespace PaintData;

// The uids join the two inputs of the rebuild: files.import gets one per material name of the OBJ,
// and addTextureSet writes the same number into a set's sceneMaterialUID. They have to differ from
// each other, or meshes could be linked to the wrong set.
constexpr uint64_t kSkinUid = 0x5151;
constexpr uint64_t kClothUid = 0xC1C1;
constexpr uint64_t kUnusedUid = 0x0DD0;

// Skin lies on three UV tiles, one object each: (0, 0), (1, 0) and (2, 0). Cloth lies on (1, 1) and Unused on
// (0, 0).
constexpr char kObj[] = R"(mtllib scene.mtl
v 0 0 0
v 1 0 0
v 0 1 0
vn 0 0 1
vt 0.1 0.1
vt 0.9 0.1
vt 0.5 0.9
vt 1.1 0.1
vt 1.9 0.1
vt 1.5 0.9
vt 2.1 0.1
vt 2.9 0.1
vt 2.5 0.9
vt 1.1 1.1
vt 1.9 1.1
vt 1.5 1.9
o skinA
usemtl Skin
f 1/1/1 2/2/1 3/3/1
o skinB
usemtl Skin
f 1/4/1 2/5/1 3/6/1
o skinC
usemtl Skin
f 1/7/1 2/8/1 3/9/1
o cloth
usemtl Cloth
f 1/10/1 2/11/1 3/12/1
o unused
usemtl Unused
f 1/1/1 2/2/1 3/3/1
)";
// The names after newmtl have to match the usemtl names in kObj and the keys of the map given to
// files.import.
constexpr char kMtl[] = "newmtl Skin\nKd 1 0 0\nnewmtl Cloth\nKd 0 1 0\nnewmtl Unused\nKd 0 0 1\n";

// Turns the outcome of an action into text, so that a test can compare an expected exception by
// its message. A normal return gives "no error"; an exception that does not derive from
// std::exception passes through.
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

class PaintEditorEntitiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerPaintDataClasses();
        root = data.create<DataDocument>();
    }

    // The order of the calls is the order of the "materials" array, and the used sets come back in
    // that order in project.textureSets. The shaderId is an index: a set with id 3 is linked to
    // shaders[3].
    Object addTextureSet(uint64_t uid, uint64_t shaderId)
    {
        Object set = data.create<DataMaterial>();
        set.setPrimitive("sceneMaterialUID", Primitive(uid));
        set.setPrimitive("shaderId", Primitive(shaderId));
        root.appendObject("materials", set);
        return set;
    }
    Struct addTile(Object& set, int u, int v, bool active)
    {
        Struct tile = data.createStruct("DataUVTile");
        tile.setPrimitive("indices", Primitive(Int2(u, v)));
        tile.setPrimitive("active", Primitive(active));
        set.appendStruct("uvTiles", tile);
        // Gives back the tile as it stands in the array, -1 meaning the last element, and not the
        // local struct it was built from.
        return set.getStructAt("uvTiles", -1);
    }

    template <typename Record> std::size_t countOf()
    {
        // Counts in the registry and not in the record vectors, so entities left behind by a
        // rebuild would show up here.
        return world.registry.view<PaintComponent<Record>>().entities().size();
    }
    // Every live entity of the rebuild, for the version check.
    std::vector<ecs::Entity> projectEntities() const
    {
        std::vector<ecs::Entity> ids;
        // Dereferenced without a check: a rebuild must have succeeded before this is called. The
        // application's own entity is not in the list, since a rebuild does not replace it.
        const ProjectEntity& project = *application->project;
        ids.push_back(project.entity.entity());
        ids.push_back(project.scene->entity.entity());
        for (const MeshEntity& mesh : project.scene->meshes)
            ids.push_back(mesh.entity.entity());
        for (const TextureSetEntity& set : project.textureSets) {
            ids.push_back(set.entity.entity());
            for (const UVTileEntity& tile : set.tiles)
                ids.push_back(tile.entity.entity());
        }
        for (const ShaderEntity& shader : project.shaders)
            ids.push_back(shader.entity.entity());
        return ids;
    }
    // Finds a mesh by the name assimp took from the "o" line of the OBJ, or gives null. The
    // pointer leads into the current scene record, so it must not be used after another rebuild.
    const MeshEntity* meshNamed(const char* name) const
    {
        for (const MeshEntity& mesh : application->project->scene->meshes) {
            const auto& wrapper = world.registry.get<Scene3D::MeshWrapper>(mesh.entity.entity());
            if (std::string(wrapper.mesh->mName.C_Str()) == name)
                return &mesh;
        }
        return nullptr;
    }
    static std::pair<int, int> indicesOf(const UVTileEntity* tile)
    {
        if (!tile)
            return { -1, -1 };
        // Reads the indices through the handle component of the entity and not from the record,
        // which checks that the entity carries its tile data. A null tile gives (-1, -1), which no
        // tile in these scenes has.
        const auto& handle = tile->entity.world()->registry.get<DataHandle<DataUVTile>>(tile->entity.entity());
        return { handle->indices.x(), handle->indices.y() };
    }

    ResourcesManager_ registry;
    DataContext data;
    Object root;
    ecs::World world;
    // Declared after world and so destroyed before it: the records remove their entities from the
    // world's registry when they go.
    std::unique_ptr<ApplicationEntity> application = std::make_unique<ApplicationEntity>(world);
    test::ObjSceneFixture files;
};

TEST_F(PaintEditorEntitiesTest, HandlesCarryTheTypedInstanceOrSayWhyNot)
{
    const Object set = data.create<DataMaterial>();
    const DataHandle<DataMaterial> handle(set);
    EXPECT_EQ(handle.get(), set.as<DataMaterial>());
    const DataHandle<DataMaterial> copy = handle;
    EXPECT_EQ(copy.get(), handle.get());
    EXPECT_EQ(copy.handle(), set);

    // A null handle may be built and asked with get(); only typed() throws. An object of a wrong
    // class is refused earlier, by the constructor itself, as the next check with root, a
    // DataDocument, shows.
    const DataHandle<DataMaterial> empty { Object() };
    EXPECT_EQ(empty.get(), nullptr);
    EXPECT_EQ(errorOf([&] { empty.typed(); }), "Null object access is invalid.");
    EXPECT_EQ(errorOf([&] { DataHandle<DataMaterial> { root }; }), "Bad typed access : invalid type");

    const Struct tile = data.createStruct("DataUVTile");
    const DataHandle<DataUVTile> tileHandle(tile);
    EXPECT_EQ(tileHandle.get(), static_cast<DataUVTile*>(tile.instance()));
    // Null struct handles and null object handles fail with different messages, so the word
    // "struct" tells which kind was empty.
    EXPECT_EQ(errorOf([&] { DataHandle<DataUVTile>().typed(); }), "Null struct access is invalid.");
    EXPECT_EQ(errorOf([&] { DataHandle<DataUVTile> { data.createStruct("DataAdditionalMap") }; }),
        "Bad typed access : invalid type");
}

TEST_F(PaintEditorEntitiesTest, TheRebuildMirrorsUsedTextureSetsTheirTilesShadersAndMeshes)
{
    Owner<ResourceScene> scene
        = files.import(kObj, kMtl, { { "Skin", kSkinUid }, { "Cloth", kClothUid }, { "Unused", kUnusedUid } });
    ASSERT_FALSE(scene.isEmpty());
    ASSERT_TRUE(scene->isLoaded());
    {
        // The read lock covers only this block and is released before the scene goes to the
        // rebuild.
        QReadLocker lock(scene->readWriteLock());
        ASSERT_EQ(scene->scene()->mNumMeshes, 5u) << "one mesh per object";
    }

    Object skin = addTextureSet(kSkinUid, 3);
    skin.setPrimitive("useUVTiles", Primitive(true));
    addTile(skin, 0, 0, true);
    addTile(skin, 1, 0, true);
    addTile(skin, 2, 0, false);
    // Shader id 7 would call for eight shader slots if this set counted. The check for four below
    // holds only because the set is marked as unused.
    Object unused = addTextureSet(kUnusedUid, 7);
    MaterialPresenter(unused).setUsed(false);
    Object cloth = addTextureSet(kClothUid, 0);

    rebuildDocumentEntities(*application, root, scene.get());
    ProjectEntity& project = *application->project;
    // The component points back to the record that owns the entity. Comparing addresses shows that
    // the record was not moved or copied after its entity was made.
    EXPECT_EQ(world.registry.get<PaintComponent<ProjectEntity>>(project.entity.entity()).record, &project);
    EXPECT_EQ(world.registry.get<DataHandle<DataDocument>>(project.entity.entity()).handle(), root);
    EXPECT_EQ(
        world.registry.get<PaintComponent<ApplicationEntity>>(application->entity.entity()).record, application.get());
    EXPECT_EQ(world.registry.get<WeakRef<ResourceScene>>(project.scene->entity.entity()).rawPointer(), scene.get());

    // Skin and Cloth, not Unused (which does not count for the shaders either).
    ASSERT_EQ(project.textureSets.size(), 2u);
    EXPECT_EQ(countOf<TextureSetEntity>(), 2u);
    const TextureSetEntity& skinSet = project.textureSets[0];
    const TextureSetEntity& clothSet = project.textureSets[1];
    EXPECT_EQ(world.registry.get<DataHandle<DataMaterial>>(skinSet.entity.entity()).handle(), skin);
    // The highest shaderId of the used sets is 3, from Skin, so there are slots 0 to 3. Slots 1
    // and 2 exist without any texture set, which keeps the id usable as an index.
    ASSERT_EQ(project.shaders.size(), 4u);
    EXPECT_EQ(skinSet.shader, &project.shaders[3]);
    EXPECT_EQ(clothSet.shader, &project.shaders[0]);
    EXPECT_TRUE(project.shaders[1].textureSets.empty());
    EXPECT_TRUE(project.shaders[2].textureSets.empty());
    EXPECT_EQ(project.shaders[3].textureSets, std::vector<TextureSetEntity*> { &project.textureSets[0] });

    // The inactive tile (2, 0) has no entity; Cloth without tiles has the default one, outside the document.
    ASSERT_EQ(skinSet.tiles.size(), 2u);
    EXPECT_EQ(indicesOf(&skinSet.tiles[0]), std::make_pair(0, 0));
    EXPECT_EQ(indicesOf(&skinSet.tiles[1]), std::make_pair(1, 0));
    ASSERT_EQ(clothSet.tiles.size(), 1u);
    EXPECT_EQ(indicesOf(&clothSet.tiles[0]), std::make_pair(0, 0));
    EXPECT_EQ(cloth.arraySize("uvTiles"), 0u);
    EXPECT_EQ(countOf<UVTileEntity>(), 3u);
    EXPECT_EQ(countOf<ShaderEntity>(), 4u);
    // The mesh of the unused set is counted as well: it gets an entity, but no tile.
    EXPECT_EQ(countOf<MeshEntity>(), 5u);

    // The tile follows from the mean UV of the first face. For skinB the mean u is (1.1 + 1.9 +
    // 1.5) / 3 = 1.5 and the mean v about 0.37, which gives tile (1, 0).
    const struct
    {
        const char* mesh;
        const UVTileEntity* tile;
    } links[] = {
        { "skinA", &skinSet.tiles[0] },
        { "skinB", &skinSet.tiles[1] },
        { "skinC", &skinSet.tiles[0] }, // its tile (2, 0) is inactive: (0, 0) of the same uid
        { "cloth", &clothSet.tiles[0] }, // (1, 1) of a set without tiles: its default tile
        { "unused", nullptr },
    };
    for (const auto& link : links) {
        const MeshEntity* mesh = meshNamed(link.mesh);
        ASSERT_NE(mesh, nullptr) << link.mesh;
        EXPECT_EQ(mesh->tile, link.tile) << link.mesh;
        // The link goes both ways: the mesh points to its tile and the tile lists the mesh. A mesh
        // without a tile has no second side to check.
        if (link.tile) {
            const auto& meshes = link.tile->meshes;
            EXPECT_NE(std::find(meshes.begin(), meshes.end(), mesh), meshes.end()) << link.mesh;
        }
    }

    // A second rebuild replaces every entity: the ids come back with the next version.
    const std::vector<ecs::Entity> before = projectEntities();
    rebuildDocumentEntities(*application, root, scene.get());
    const std::vector<ecs::Entity> after = projectEntities();
    ASSERT_EQ(after.size(), before.size());
    for (ecs::Entity old : before) {
        EXPECT_FALSE(world.registry.valid(old));
        // An entity id holds an index and a version. The new entities take over the freed indices
        // with the version raised by one, but not necessarily in the same order, hence the search
        // through the whole list.
        const ecs::Entity reused = ecs::makeEntity(ecs::entityIndex(old), ecs::entityVersion(old) + 1);
        EXPECT_NE(std::find(after.begin(), after.end(), reused), after.end()) << old;
    }
    EXPECT_EQ(countOf<MeshEntity>(), 5u);

    // The application owns the project and through it every other record, so this one reset must
    // leave the registry empty.
    application.reset();
    EXPECT_EQ(world.registry.alive(), 0u) << "the records take their entities with them";
}

TEST_F(PaintEditorEntitiesTest, AMeshTileIsTheFloorOfItsFirstFacesMeanAndTileZeroWithoutOne)
{
    // The first three points have a mean of (1.35, 0.5), so tile (1, 0), although the third point
    // alone lies in tile (0, 0).
    aiVector3D uvs[] = { { 1.2f, 0.5f, 0 }, { 1.9f, 0.2f, 0 }, { 0.95f, 0.8f, 0 }, { -0.5f, 3.5f, 0 } };
    unsigned indices[] = { 0, 1, 2 };
    unsigned straddling[] = { 2, 3 };
    aiFace faces[2];
    aiMesh mesh;
    mesh.mNumVertices = 4;
    mesh.mTextureCoords[0] = uvs;
    mesh.mNumFaces = 1;
    mesh.mFaces = faces;
    faces[0].mNumIndices = 3;
    faces[0].mIndices = indices;
    EXPECT_EQ(meshTile(&mesh), std::make_pair(1, 0));
    faces[0].mNumIndices = 2;
    // The two points lie in tiles (0, 0) and (-1, 3), yet the result is (0, 2): the mean is taken
    // first and the floor after it.
    faces[0].mIndices = straddling; // mean (0.225, 2.15)
    EXPECT_EQ(meshTile(&mesh), std::make_pair(0, 2));

    faces[0].mNumIndices = 0;
    faces[0].mIndices = nullptr;
    // A mean over no index would divide by zero, so this case has to be caught before the sum is
    // used.
    EXPECT_EQ(meshTile(&mesh), std::make_pair(0, 0)) << "a first face without indices";
    mesh.mNumFaces = 0;
    EXPECT_EQ(meshTile(&mesh), std::make_pair(0, 0)) << "no face";
    mesh.mNumFaces = 1;
    faces[0].mNumIndices = 3;
    faces[0].mIndices = indices;
    mesh.mTextureCoords[0] = nullptr;
    EXPECT_EQ(meshTile(&mesh), std::make_pair(0, 0)) << "no UV set 0";
    EXPECT_EQ(meshTile(nullptr), std::make_pair(0, 0));
    mesh.mFaces = nullptr; // the mesh does not own these arrays
    mesh.mNumFaces = 0;
    // The destructor of aiFace deletes mIndices, which here points to arrays on the stack. The
    // checks above are all EXPECT, which go on after a failure, so this clean-up is reached.
    for (auto& face : faces)
        face.mIndices = nullptr;
}

TEST_F(PaintEditorEntitiesTest, ARootThatIsNoDocumentChangesNothing)
{
    // A null scene is allowed: the project is built with an empty mesh list and a null scene
    // reference.
    rebuildDocumentEntities(*application, root, nullptr);
    ProjectEntity* first = application->project.get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->scene->meshes.empty());
    EXPECT_TRUE(world.registry.get<WeakRef<ResourceScene>>(first->scene->entity.entity()).isNull());
    EXPECT_EQ(first->shaders.size(), 1u) << "at least one shader slot";

    // The root is checked before anything is replaced. That is why the project pointer is still
    // the same after both failed calls.
    EXPECT_EQ(
        errorOf([&] { rebuildDocumentEntities(*application, Object(), nullptr); }), "Null object access is invalid.");
    EXPECT_EQ(errorOf([&] { rebuildDocumentEntities(*application, data.create<DataMaterial>(), nullptr); }),
        "Bad typed access : invalid type");
    EXPECT_EQ(application->project.get(), first);
}

// The calls vector is shared by the listeners, so it records the order between them. The address
// kept in seen is only compared, as the event does not outlive the trigger.
struct Listener
{
    void onMaterial(const EditedMaterialChanged& event)
    {
        calls->push_back(name);
        seen = &event;
    }
    char name;
    std::vector<char>* calls;
    const EditedMaterialChanged* seen = nullptr;
};

TEST_F(PaintEditorEntitiesTest, EventsReachTheirHandlersLastConnectedFirstWithOneCopy)
{
    std::vector<char> calls;
    Listener a { 'a', &calls }, b { 'b', &calls }, c { 'c', &calls };
    for (Listener* listener : { &a, &b, &c })
        world.dispatcher.sink<EditedMaterialChanged>().connect<&Listener::onMaterial>(listener);
    const Object set = data.create<DataMaterial>();
    // The argument is what the event is built from; the dispatcher then hands that one event by
    // reference to each handler.
    world.dispatcher.trigger<EditedMaterialChanged>(DataHandle<DataMaterial>(set));
    EXPECT_EQ(calls, (std::vector<char> { 'c', 'b', 'a' }));
    EXPECT_EQ(a.seen, c.seen) << "one event for every handler";
    // Nothing was connected to or triggered for this event type, so the dispatcher holds no signal
    // for it.
    EXPECT_FALSE(world.dispatcher.hasSignal<EditionTargetChangedEvent>());
}

} // namespace
} // namespace Qvx
