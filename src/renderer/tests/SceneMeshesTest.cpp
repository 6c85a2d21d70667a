// The scene meshes of an imported mesh: one entity per texture set, checked against what Assimp's own command-line
// tool lists for Debian's spider model; how overrides, mask bits and the wireframe rules reach each texture set's
// meshes (one table); the calls forwarded to every record; the order in which the records are taken apart.
#include "renderer/src/SceneMeshes.h"

#include "ThreeMaterialsObj.h"
#include "archive/src/FileSystemArchive.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/Transform.h"
#include "renderer/src/Transform2D.h"
#include "renderer/src/World.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ShaderResources.h"
#include "shaders/src/TextureCache.h"
#include "svt/tests/pool/PlainTexturePool.h"
#include "testsupport/src/GlTestContext.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

// Where Debian's package of Assimp test models puts its OBJ files; the spider test is skipped if
// the model is not there.
const char kModelsFolder[] = "/usr/share/assimp/models/OBJ";

// Shades nothing; only its address matters.
class NullMaterial : public RenderableMeshesMaterial
{
public:
    void setSelectionState(int32_t) override { }
    bool prepare(K7Renderer::RenderItem&, int32_t&, const K7Renderer::DrawParameters&, K7Renderer::RenderTechnique,
        const TexturesGroup*, const RenderableMeshesDrawContext&, OglUtils::OglContextData&) override
    {
        return false;
    }
};

// Runs a callback when destroyed (a moved-from probe is silent).
struct DestructionProbe
{
    // Held through a pointer because moving a unique_ptr is sure to leave null behind. A
    // moved-from std::function could still be callable, and the probe would then report twice.
    std::unique_ptr<std::function<void()>> onDestroyed;
    DestructionProbe() = default;
    DestructionProbe(DestructionProbe&&) noexcept = default;
    // The pools move their last component over a removed one: the overwritten probe reports as destroyed.
    DestructionProbe& operator=(DestructionProbe&& other) noexcept
    {
        // Reports before the old callback is overwritten; otherwise the destruction of the
        // replaced component would go unnoticed.
        fire();
        onDestroyed = std::move(other.onDestroyed);
        return *this;
    }
    ~DestructionProbe() { fire(); }
    void fire()
    {
        if (onDestroyed)
            (*onDestroyed)();
        // Dropped after the call, so one callback runs at most once even if the probe is first
        // overwritten and then destroyed.
        onDestroyed.reset();
    }
};

// Holds the GL context, the world and the imported scene behind the scene meshes under test. A
// test calls build() or buildThreeMaterials() first and then checks HasFatalFailure(), because a
// failed ASSERT in a helper only leaves the helper. The cleanup order matters and is spelled out
// in TearDown().
class SceneMeshesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs GL calls
        // without a context.
        ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
        ASSERT_TRUE(OglUtils::initializeGl());
        initShaderResources(); // the wireframe's program imports the sparse-texture library
    }
    void TearDown() override
    {
        // From user to used: the scene meshes were built from the scene, and the scene was read
        // through the archive. The world and the GL context are members and still exist here, so
        // entities and buffers can be released properly.
        meshes.reset();
        scene = Owner<ResourceScene>();
        folder.reset();
        OGLHelpers::releaseTextureCache(); // the wireframe took a default texture of this context
    }

    // Imports `file` of `path` as the project's mesh and builds its scene meshes under `parent`.
    void build(const QString& path, const QString& file, TexturesGroup* parent = nullptr)
    {
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(path), AbstractArchive::ReadOnly);
        ASSERT_TRUE(folder->mount());
        ResourceContext* context = registry.createContext(QStringLiteral("meshes"), folder.get());
        scene = ownResource(validOrDelete(new ResourceScene(file, QUrl::fromLocalFile(path + "/" + file), context)));
        ASSERT_TRUE(scene);
        // The world, the scene and the parent group are passed by address and stay owned by the
        // caller; a null parent leaves the groups without one.
        meshes = SceneMeshes::build(world, scene.get(), parent);
        ASSERT_TRUE(meshes);
    }

    void buildThreeMaterials(TexturesGroup* parent = nullptr)
    {
        for (const auto& [name, text] :
            { std::make_pair("three.obj", threeMaterialsObj), std::make_pair("three.mtl", threeMaterialsMtl) }) {
            // Opened anew in each round and closed at its end, so both files are complete before
            // build() imports them.
            QFile out(dir.filePath(name));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(text);
        }
        build(dir.path(), QStringLiteral("three.obj"), parent);
    }

    // The ids by material name.
    QHash<QString, uint64_t> idsByName()
    {
        const QMap<uint64_t, QString> names = scene->materialNames();
        QHash<QString, uint64_t> ids;
        // Insert replaces an earlier entry of the same name, so this map is complete only if the
        // material names are unique, as they are in the three-material file.
        for (uint64_t id : meshes->textureSetIds())
            ids.insert(names.value(id), id);
        return ids;
    }

    // Whether the texture set's meshes draw edges (they hold the wireframe material).
    bool drawsEdges(uint64_t id)
    {
        // Rendering only fills this local list. Bucket 4 is where the wireframe material's items
        // go, so one item there means that edges are drawn.
        K7Renderer::DrawList list(K7Renderer::Shading);
        K7Renderer::DrawParameters parameters;
        meshes->meshes(id)->render(list, parameters, glContext);
        return !list.buckets[4].empty();
    }

    // Declared first and therefore destroyed last, after the members that may hold GL objects.
    GlTestContext gl;
    OglUtils::OglContextData glContext;
    QTemporaryDir dir;
    ResourcesManager_ registry;
    std::unique_ptr<FileSystemArchive> folder;
    Owner<ResourceScene> scene;
    // Must stay above the scene meshes: they take their entities out of this world when they are
    // destroyed.
    ecs::World world;
    std::unique_ptr<SceneMeshes> meshes;
};

TEST_F(SceneMeshesTest, SpiderGivesOneEntityPerMaterialThatAssimpListsWithMeshes)
{
    const QString path = QString::fromLatin1(kModelsFolder);
    if (!QFile::exists(path + "/spider.obj"))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    // Assimp's tool drops the materials no mesh uses (the library lists five, one unused) and names the rest.
    QProcess info;
    info.start("assimp", { "info", path + "/spider.obj" });
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString report = QString::fromUtf8(info.readAllStandardOutput());
    // Names are read only between these two headings, so quoted text elsewhere in the report is
    // not taken for a material.
    const int named = report.indexOf(QStringLiteral("Named Materials:"));
    const int references = report.indexOf(QStringLiteral("Texture Refs:"), named);
    ASSERT_GE(named, 0) << report.toStdString();
    QSet<QString> listed;
    // Matches lines indented by four spaces, such as "    'Skin' (prop)", and captures the text
    // between the quotes.
    QRegularExpression line(QStringLiteral("^    '([^']+)' \\(prop\\)"), QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(report.mid(named, references - named)); it.hasNext();)
        listed.insert(it.next().captured(1));
    // Pins the number the tool reports, so a change in its output format fails here and does not
    // lead to a comparison of empty sets.
    ASSERT_EQ(listed.size(), 4) << report.toStdString();

    TexturesGroup parent;
    build(path, QStringLiteral("spider.obj"), &parent);
    const QList<uint64_t> ids = meshes->textureSetIds();
    const QMap<uint64_t, QString> names = scene->materialNames();
    QSet<QString> built;
    for (uint64_t id : ids)
        built.insert(names.value(id));
    EXPECT_EQ(built, listed);
    // The sets above would hide two ids with the same name; equal sizes rule that out, and the
    // next line adds that each id has exactly one entity.
    EXPECT_EQ(ids.size(), listed.size());
    EXPECT_EQ(world.registry.alive(), size_t(ids.size()));

    const float radius = scene->preNormalizationRadius();
    EXPECT_GT(radius, 1.f); // the spider is about 100 units wide before normalisation
    ecs::Registry& registry = world.registry;
    for (uint64_t id : ids) {
        SCOPED_TRACE(names.value(id).toStdString());
        const ecs::Entity entity = meshes->entity(id);
        ASSERT_TRUE(registry.valid(entity));
        // 140 is 128 + 8 + 4, the mask that every texture set starts with.
        EXPECT_EQ(registry.get<ecs::Mask>(entity).bits, 140u);
        EXPECT_TRUE(registry.get<ecs::Mask>(entity).enabled);
        EXPECT_EQ(meshes->mask(id), 140u);
        EXPECT_TRUE(registry.get<ecs::Transform<>>(entity).local.isIdentity());
        EXPECT_TRUE(registry.get<ecs::Transform2D>(entity).local.isIdentity());
        // The entity owns the tile component the meshes read; it borrows the meshes.
        const ecs::Handle<UvTileComponent>& tile = registry.get<ecs::Handle<UvTileComponent>>(entity);
        // which() tells how the handle holds its object: 1 here for an owned one, 0 further down
        // for the borrowed meshes.
        EXPECT_EQ(tile.which(), 1);
        EXPECT_EQ(tile->id, id);
        EXPECT_EQ(tile->textures, meshes->group(id));
        // The meshes point straight at the component held by the entity, so the entity has to
        // outlive them.
        EXPECT_EQ(meshes->meshes(id)->textureSet(), tile.get());
        const ecs::Handle<K7Renderer::Renderable>& renderable
            = registry.get<ecs::Handle<K7Renderer::Renderable>>(entity);
        EXPECT_EQ(renderable.which(), 0);
        EXPECT_EQ(renderable.get(), meshes->meshes(id));
        EXPECT_FALSE(meshes->meshes(id)->entries().empty());
        EXPECT_EQ(meshes->group(id)->parent(), &parent);
        // The radius from before normalisation is handed to drawing, although the imported
        // geometry itself has been rescaled.
        EXPECT_EQ(meshes->meshes(id)->drawContext(K7Renderer::DrawParameters()).sceneRadius, radius);
        EXPECT_EQ(meshes->material(id), nullptr);
    }

    meshes.reset();
    EXPECT_EQ(world.registry.alive(), 0u);
}

TEST_F(SceneMeshesTest, OverridesMaskBitsAndWireframeRulesReachEachTextureSet)
{
    buildThreeMaterials();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(meshes->textureSetIds().size(), 3);
    const QHash<QString, uint64_t> ids = idsByName();
    const uint64_t wood = ids.value("Wood"), metal = ids.value("Metal"), bare = ids.value("Bare");
    // Mixes the ids into a number that should belong to no set. For ids 10, 20 and 30 the first
    // two give 30, the third brings that to 0, and the last step gives 1. It equals one of the ids
    // only if the other two differ in just their lowest bit.
    const uint64_t absent = wood ^ metal ^ bare ^ 1u;
    // Told apart by address: own and other are set on single texture sets, overriding is laid over
    // all of them.
    NullMaterial own, other, overriding;
    using Act = std::function<void(SceneMeshes&)>;
    // Per texture set in the order wood, metal, bare.
    struct Expected
    {
        // What material(id) returns, which is the set's own choice. The drawn one is what its
        // meshes really use; the two differ only while an override is active.
        RenderableMeshesMaterial* stored;
        RenderableMeshesMaterial* drawn;
        uint32_t mask;
        bool edges;
    };
    // Each row starts from newly built scene meshes, so its action describes the whole history and
    // rows may be added or reordered freely.
    const struct
    {
        const char* name;
        Act act;
        std::array<Expected, 3> expected;
    } cases[] = {
        { "as built", [](SceneMeshes&) {},
            { { { nullptr, nullptr, 140, false }, { nullptr, nullptr, 140, false },
                { nullptr, nullptr, 140, false } } } },
        { "a material without override is drawn", [&](SceneMeshes& m) { m.setMaterial(wood, &own); },
            { { { &own, &own, 140, false }, { nullptr, nullptr, 140, false }, { nullptr, nullptr, 140, false } } } },
        { "a material under an override is stored, the override drawn",
            [&](SceneMeshes& m) {
                // Set before the material here and after it in the next row: the override wins in
                // either order, and the set's own material is kept for later.
                m.setMaterialOverride(&overriding);
                m.setMaterial(wood, &own);
            },
            { { { &own, &overriding, 140, false }, { nullptr, &overriding, 140, false },
                { nullptr, &overriding, 140, false } } } },
        { "clearing the override gives each its own back",
            [&](SceneMeshes& m) {
                m.setMaterial(wood, &own);
                m.setMaterial(bare, &other);
                m.setMaterialOverride(&overriding);
                // A null override restores what each set had stored, so metal, which never got a
                // material, goes back to null.
                m.setMaterialOverride(nullptr);
            },
            { { { &own, &own, 140, false }, { nullptr, nullptr, 140, false }, { &other, &other, 140, false } } } },
        { "a mask bit set", [&](SceneMeshes& m) { m.setMaskBits(metal, 64, true); },
            { { { nullptr, nullptr, 140, false }, { nullptr, nullptr, 204, false },
                { nullptr, nullptr, 140, false } } } },
        { "a mask bit set and cleared, a built-in bit cleared",
            [&](SceneMeshes& m) {
                // Setting 64 gives 140 + 64 = 204 and clearing it returns to 140. Clearing 4 on
                // the other set gives 136, so bits present from the start can be removed too.
                m.setMaskBits(metal, 64, true);
                m.setMaskBits(metal, 64, false);
                m.setMaskBits(bare, 4, false);
            },
            { { { nullptr, nullptr, 140, false }, { nullptr, nullptr, 140, false },
                { nullptr, nullptr, 136, false } } } },
        { "a mask word replaced", [&](SceneMeshes& m) { m.setMask(wood, 1); },
            { { { nullptr, nullptr, 1, false }, { nullptr, nullptr, 140, false },
                { nullptr, nullptr, 140, false } } } },
        { "a highlight in mode 0 shows that set's edges", [&](SceneMeshes& m) { m.highlight(metal); },
            { { { nullptr, nullptr, 140, false }, { nullptr, nullptr, 140, true },
                { nullptr, nullptr, 140, false } } } },
        { "clearing the highlight in mode 0 shows none",
            [&](SceneMeshes& m) {
                m.highlight(metal);
                // Without a highlight the mode decides again, and mode 0 draws no edges.
                m.clearHighlight();
            },
            { { { nullptr, nullptr, 140, false }, { nullptr, nullptr, 140, false },
                { nullptr, nullptr, 140, false } } } },
        { "mode 1 shows every set's edges", [&](SceneMeshes& m) { m.setWireframeMode(1); },
            { { { nullptr, nullptr, 140, true }, { nullptr, nullptr, 140, true }, { nullptr, nullptr, 140, true } } } },
        { "a highlight in mode 1 shows only that set's",
            [&](SceneMeshes& m) {
                m.setWireframeMode(1);
                // A highlight narrows mode 1 from all sets to one, whereas in mode 0 it adds one
                // to none.
                m.highlight(bare);
            },
            { { { nullptr, nullptr, 140, false }, { nullptr, nullptr, 140, false },
                { nullptr, nullptr, 140, true } } } },
        { "clearing it in mode 1 shows all again",
            [&](SceneMeshes& m) {
                m.setWireframeMode(1);
                m.highlight(bare);
                m.clearHighlight();
            },
            { { { nullptr, nullptr, 140, true }, { nullptr, nullptr, 140, true }, { nullptr, nullptr, 140, true } } } },
        { "an ID-colour highlight shows that set's",
            [&](SceneMeshes& m) {
                // The mode is still 0 here, so the highlight alone is enough to bring up the
                // edges, as with the plain highlight.
                m.highlightIdColour(wood, { 1, 0, 0 });
            },
            { { { nullptr, nullptr, 140, true }, { nullptr, nullptr, 140, false },
                { nullptr, nullptr, 140, false } } } },
        { "an id without record changes nothing but the highlight",
            [&](SceneMeshes& m) {
                m.setWireframeMode(1);
                m.setMaterial(absent, &own);
                m.setMask(absent, 1);
                m.setMaskBits(absent, 64, true);
                m.setNormalMapBlending(absent, 3);
                // The highlight is remembered even though no set has this id. Mode 1 then draws
                // edges for the highlighted set only, which matches none, so all three lose
                // theirs.
                m.highlight(absent);
            },
            { { { nullptr, nullptr, 140, false }, { nullptr, nullptr, 140, false },
                { nullptr, nullptr, 140, false } } } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Releases the old records first. Assigning the new ones directly would build them while
        // the old entities were still in the world.
        meshes.reset();
        meshes = SceneMeshes::build(world, scene.get());
        // The actions captured ids from the first build, so they are valid only if a rebuild
        // yields the same ones.
        ASSERT_EQ(idsByName(), ids) << "texture-set ids are the materials' uids";
        row.act(*meshes);
        // Must match the order of the expected values in the table.
        const uint64_t order[3] = { wood, metal, bare };
        QList<uint64_t> with64;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const Expected& want = row.expected[size_t(i)];
            EXPECT_EQ(meshes->material(order[i]), want.stored);
            EXPECT_EQ(meshes->meshes(order[i])->material(), want.drawn);
            EXPECT_EQ(meshes->mask(order[i]), want.mask);
            // The word returned by mask() and the one in the entity's component must agree, since
            // other code sees only the component.
            EXPECT_EQ(world.registry.get<ecs::Mask>(meshes->entity(order[i])).bits, want.mask);
            EXPECT_EQ(drawsEdges(order[i]), want.edges);
            if (want.mask & 64)
                with64.append(order[i]);
        }
        // Bit 64 is set in just one row, where metal has 204; for the other rows both lists are
        // empty.
        EXPECT_EQ(meshes->textureSetIdsWithMask(64), with64);
        EXPECT_EQ(meshes->material(absent), nullptr);
        EXPECT_EQ(meshes->group(absent), nullptr);
        EXPECT_EQ(meshes->meshes(absent), nullptr);
        EXPECT_EQ(meshes->entity(absent), ecs::nullEntity);
        // Asking for an unknown id creates no record and gives the same blending values, 4 and 26,
        // that a known set has before anyone changes them.
        EXPECT_EQ(meshes->aoMapBlending(absent), 4);
        EXPECT_EQ(meshes->normalMapBlending(absent), 26);
        EXPECT_EQ(meshes->mask(absent), 0u);
    }
}

TEST_F(SceneMeshesTest, CallsForAllTextureSetsReachEveryRecord)
{
    TexturesGroup parent, otherParent;
    buildThreeMaterials(&parent);
    ASSERT_FALSE(HasFatalFailure());
    const QList<uint64_t> ids = meshes->textureSetIds();
    ASSERT_EQ(ids.size(), 3);
    // The checks below ask only whether a key is present, so a loader that yields no texture is
    // enough.
    const TexturesGroup::LazyTexture none = [] { return TexturesGroup::SharedTexture(); };
    parent.insert(TexturesGroup::AdditionalKeys::Id, none);
    for (uint64_t id : ids) {
        meshes->group(id)->insert(TexturesGroup::AdditionalKeys::Id, none);
        meshes->group(id)->insert(TexturesGroup::AdditionalKeys::Normal, none);
    }

    // The ID map leaves every record's group; the parent keeps its own, and lookups fall through to it.
    meshes->eraseAdditional(TexturesGroup::AdditionalKeys::Id);
    for (uint64_t id : ids) {
        // The second argument decides about the parent: false looks only in the group itself, true
        // goes on to the parent. The Normal entry is there to show that only the named key is
        // erased.
        EXPECT_FALSE(meshes->group(id)->contains(TexturesGroup::AdditionalKeys::Id, false));
        EXPECT_TRUE(meshes->group(id)->contains(TexturesGroup::AdditionalKeys::Id, true));
        EXPECT_TRUE(meshes->group(id)->contains(TexturesGroup::AdditionalKeys::Normal, false));
    }
    EXPECT_TRUE(parent.contains(TexturesGroup::AdditionalKeys::Id, false));

    // One value is changed on the first set and the other on the second; each set's untouched
    // value must keep its default, which would reveal a write to the wrong record or field.
    meshes->setAoMapBlending(ids[0], 1);
    meshes->setNormalMapBlending(ids[1], 7);
    EXPECT_EQ(meshes->aoMapBlending(ids[0]), 1);
    EXPECT_EQ(meshes->normalMapBlending(ids[0]), 26);
    EXPECT_EQ(meshes->normalMapBlending(ids[1]), 7);
    EXPECT_EQ(meshes->aoMapBlending(ids[1]), 4);

    SVT::PlainTexturePool pool;
    meshes->setSvtPool(&pool);
    meshes->setLodBiasAndAnisotropy({ -0.5f, 3 });
    meshes->setRenderLayer(7);
    meshes->setMaskEnabled(false);
    meshes->setParentGroup(&otherParent);
    // Empties each record's own group. The first parent is not touched and still has its single Id
    // entry, as checked after the loop.
    meshes->clearTextures();
    for (uint64_t id : ids) {
        K7Renderer::DrawParameters view3D;
        view3D.camera.visibilityMask = int32_t(ecs::Scene3D);
        const RenderableMeshes::DrawContext context = meshes->meshes(id)->drawContext(view3D);
        EXPECT_EQ(context.svtPool, &pool);
        EXPECT_EQ(context.lodBias, -0.5f);
        EXPECT_EQ(context.anisotropyLog2, 3);
        EXPECT_EQ(meshes->meshes(id)->renderLayer(), 7);
        // Switching the mask off uses a flag of its own and leaves the mask word out of it.
        EXPECT_FALSE(world.registry.get<ecs::Mask>(meshes->entity(id)).enabled);
        EXPECT_EQ(meshes->group(id)->parent(), &otherParent);
        EXPECT_TRUE(meshes->group(id)->entries().empty());
    }
    EXPECT_EQ(parent.entries().size(), 1u);
    // The pool is a local and dies at the end of this test, while the scene meshes live until
    // TearDown(), so they must let go of it first.
    meshes->setSvtPool(nullptr);
}

TEST_F(SceneMeshesTest, EachRecordLosesItsGroupThenItsMeshesThenItsEntity)
{
    buildThreeMaterials();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> events;
    for (uint64_t id : meshes->textureSetIds()) {
        // The record's first index buffer tells whether its meshes still exist.
        const GLuint buffer = meshes->meshes(id)->entries().front().gpuMesh->mesh.indexBuffer();
        // The reports below rely on this name being a live buffer now; otherwise they would say
        // "without" no matter when the meshes were released.
        ASSERT_TRUE(glIsBuffer(buffer));
        // Builds a callback that looks at the buffer when it runs, not when it is made. For id 5
        // and "group" it records "5 group with meshes" if the buffer still exists at that moment.
        // The event list is captured by reference and must outlive all probes.
        auto note = [&events, buffer, id](const char* what) {
            return [&events, buffer, id, what] {
                events.push_back(std::to_string(id) + " " + what + (glIsBuffer(buffer) ? " with meshes" : " without"));
            };
        };
        // Shared because the loader lambda may be copied: the copies hold one probe, which reports
        // once, when the last of them is gone.
        auto groupProbe = std::make_shared<DestructionProbe>();
        groupProbe->onDestroyed = std::make_unique<std::function<void()>>(note("group"));
        meshes->group(id)->insert(TexturesGroup::AdditionalKeys::Other,
            TexturesGroup::LazyTexture([groupProbe] { return TexturesGroup::SharedTexture(); }));
        // From here on only the group's entry keeps the probe alive, so the report marks the
        // moment the group lets go of its entries.
        groupProbe.reset();
        // Lives as a component of the entity and so reports when the entity is destroyed.
        world.registry.emplace<DestructionProbe>(meshes->entity(id)).onDestroyed
            = std::make_unique<std::function<void()>>(note("entity"));
    }
    // Read before the reset, since afterwards there is nothing left to ask.
    const QList<uint64_t> ids = meshes->textureSetIds();
    meshes.reset();
    EXPECT_EQ(world.registry.alive(), 0u);
    std::vector<std::string> expected;
    // The order is per record: a record is taken apart completely before the next begins. The
    // group goes while the buffer exists, and the entity goes last, because the meshes point at
    // its tile component until they are gone.
    for (uint64_t id : ids) {
        expected.push_back(std::to_string(id) + " group with meshes");
        expected.push_back(std::to_string(id) + " entity without");
    }
    EXPECT_EQ(events, expected);
}

TEST_F(SceneMeshesTest, ASceneThatCannotBeReadGivesNoRecords)
{
    // A null scene gives an object without records, not a null pointer, so callers can use the
    // result without a check.
    meshes = SceneMeshes::build(world, nullptr);
    EXPECT_TRUE(meshes->textureSetIds().isEmpty());
    QFile out(dir.filePath("broken.obj"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("v 0 0 0\nthis is not a mesh\n");
    // Closed explicitly because the object is still in scope when build() reads the file;
    // unwritten text would otherwise stay in its buffer.
    out.close();
    build(dir.path(), QStringLiteral("broken.obj"));
    // build() also asserts that the scene resource was made, so reaching the next line means that
    // a file which fails to import still gives a usable, empty result.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(meshes->textureSetIds().isEmpty());
    EXPECT_EQ(world.registry.alive(), 0u);
    // Calls on an empty set are harmless.
    meshes->setWireframeMode(1);
    // No record has this id, so the call has no edges to show.
    meshes->highlightIdColour(5, { 0, 0, 0 });
    meshes->setMaterialOverride(nullptr);
}

} // namespace
} // namespace Qvx
