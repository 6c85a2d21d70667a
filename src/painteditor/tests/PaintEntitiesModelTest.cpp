// The explorer's tree of the paint entities, built over records made by hand in a world of their own: its
// labels, the element numbers of the lists, the component and tag names of each entity in the order of their
// type indices, the references between records, and Qt's model checker over the result.

#include "painteditor/src/PaintEntitiesModel.h"

#include "engines/ecs/src/TypeIndex.h"
#include "painteditor/src/PaintEditorEntities.h"

#include <QAbstractItemModelTester>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Qvx {
namespace {

// A tag of the application entity, as the editor's services might own one.
struct InspectedTag
{
    int value = 0;
};
// A component no record carries, for the entity stripped of its own.
struct StrayComponent
{
};

// The names a type table gives, shown by short names the test can read.
struct TypeLabels
{
    // The key is the compiler's own type name, which differs between compilers. The label is kept
    // as a bare pointer, so pass string literals.
    template <typename T> void add(const char* label) { labels[typeid(T).name()] = label; }
    QString operator()(const QString& name) const
    {
        // A name without a label comes back unchanged, so a forgotten label shows up as a raw type
        // name in the mismatch.
        const auto found = labels.find(name.toStdString());
        return found == labels.end() ? name : QString::fromLatin1(found->second);
    }
    std::map<std::string, const char*> labels;
};

// One line per item, two spaces deeper per level; the children of "components" checked to come in the order of
// their type indices, components before tags.
void dump(
    const QAbstractItemModel& model, const QModelIndex& parent, int depth, const TypeLabels& labels, QStringList& lines)
{
    // Walks depth first, writing an item before its children, and reads column 0 only. The depth
    // sets the indent alone: depth 2 gives four spaces.
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const QString text = index.data().toString();
        // Only direct children of a "components" item hold type names, so labels are applied there
        // and nowhere else. Top-level items have an invalid parent and keep their text.
        const bool underComponents = parent.isValid() && parent.data().toString() == QStringLiteral("components");
        lines << QString(depth * 2, QLatin1Char(' ')) + (underComponents ? labels(text) : text);
        // Checked for every item visited, so one editable item anywhere in the tree fails the
        // test.
        EXPECT_FALSE(model.flags(index) & Qt::ItemIsEditable) << text.toStdString();
        dump(model, index, depth + 1, labels, lines);
    }
}

// Expected lists are sorted by this number instead of a fixed order, so the tests do not depend on
// which type got its index first.
template <typename T> std::uint32_t componentIndex()
{
    return ecs::componentTypeIndex<T>();
}

QStringList& complaints()
{
    // A Qt message handler is a plain function pointer, so its lambda cannot capture a local list.
    // This static list is the place both it and the fixture can reach, and it keeps its content
    // until cleared.
    static QStringList messages;
    return messages;
}

class PaintEntitiesModelFixture : public ::testing::Test
{
protected:
    PaintEntitiesModelFixture()
    {
        // Each component or tag type expected in a tree needs a label here; without one the dumped
        // line would carry the compiler's name and differ from the expected text.
        labels.add<PaintComponent<ApplicationEntity>>("PaintComponent<ApplicationEntity>");
        labels.add<PaintComponent<ProjectEntity>>("PaintComponent<ProjectEntity>");
        labels.add<PaintComponent<SceneEntity>>("PaintComponent<SceneEntity>");
        labels.add<PaintComponent<MeshEntity>>("PaintComponent<MeshEntity>");
        labels.add<PaintComponent<TextureSetEntity>>("PaintComponent<TextureSetEntity>");
        labels.add<PaintComponent<UVTileEntity>>("PaintComponent<UVTileEntity>");
        labels.add<PaintComponent<ShaderEntity>>("PaintComponent<ShaderEntity>");
        labels.add<DataHandle<PaintData::DataDocument>>("DataHandle<DataDocument>");
        labels.add<DataHandle<PaintData::DataMaterial>>("DataHandle<DataMaterial>");
        labels.add<DataHandle<PaintData::DataUVTile>>("DataHandle<DataUVTile>");
        labels.add<Scene3D::MeshWrapper>("MeshWrapper");
        labels.add<InspectedTag>("InspectedTag");
    }

    // The model's lines, once Qt's model checker has gone over it without a complaint.
    QStringList tree(const ApplicationEntity& application)
    {
        std::unique_ptr<QStandardItemModel> model = buildEntityModel(application);
        EXPECT_TRUE(model);
        // Drops messages left over from an earlier call, which would otherwise count against this
        // model.
        complaints().clear();
        const QtMessageHandler previous
            = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
                  // Debug and info output is ignored; warnings and anything graver count as
                  // complaints.
                  if (type != QtDebugMsg && type != QtInfoMsg)
                      complaints() << message;
              });
        {
            // The tester runs its checks while being constructed and, in Warning mode, reports
            // failures through Qt's message log instead of aborting. That is why the handler has
            // to be installed before this point.
            QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
        }
        // Restored before the expectations, once the tester is gone, so later messages reach the
        // usual handler again.
        qInstallMessageHandler(previous);
        EXPECT_TRUE(complaints().isEmpty()) << complaints().join('\n').toStdString();
        QStringList lines;
        dump(*model, QModelIndex(), 0, labels, lines);
        return lines;
    }

    // "id: N" of an entity.
    static QString id(const ecs::ScopedEntity& entity, int depth)
    {
        // The number comes from the live entity, so the expected text holds whatever number the
        // registry hands out.
        return QString(depth * 2, QLatin1Char(' ')) + QStringLiteral("id: %1").arg(entity.entity());
    }
    static QString ref(const ecs::ScopedEntity& entity, int depth)
    {
        return QString(depth * 2, QLatin1Char(' ')) + QStringLiteral("ref: id( %1 )").arg(entity.entity());
    }
    // The "components" item with the given (label, type index) entries in index order.
    static QStringList components(int depth, std::vector<std::pair<QString, std::uint32_t>> entries)
    {
        // The entries arrive by value, so callers may list them in any order. With indices 7 and 4
        // the second entry is printed first.
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        // The heading sits at the given depth and the names one level deeper. An empty list would
        // give the heading alone.
        QStringList lines { QString(depth * 2, QLatin1Char(' ')) + QStringLiteral("components") };
        for (const auto& entry : entries)
            lines << QString((depth + 1) * 2, QLatin1Char(' ')) + entry.first;
        return lines;
    }
    static QString line(const char* text, int depth)
    {
        return QString(depth * 2, QLatin1Char(' ')) + QLatin1String(text);
    }

    // As a fixture member the world outlives the application entity each test creates locally, so
    // the records are destroyed while their registry still exists.
    ecs::World world;
    TypeLabels labels;
};

TEST_F(PaintEntitiesModelFixture, AnApplicationWithoutProjectShowsItsIdItsComponentsAndItsTags)
{
    ApplicationEntity application(world);
    // The tree shows just the type name of a tag, so the value 3 appears nowhere in the expected
    // lines.
    world.registry.assignTag<InspectedTag>(application.entity.entity(), 3);
    QStringList expected { line("application", 0), id(application.entity, 1) };
    // The tag is appended after the sorted components and not sorted in with them, because tags
    // follow components whatever their type indices are.
    expected << components(
        1, { { "PaintComponent<ApplicationEntity>", componentIndex<PaintComponent<ApplicationEntity>>() } })
             << line("InspectedTag", 2);
    EXPECT_EQ(tree(application), expected) << tree(application).join('\n').toStdString();

    // An index past the end of the type table gives an empty name instead of reading out of range.
    EXPECT_EQ(ecs::componentTypeNames().name(ecs::componentTypeNames().size() + 5), std::string());
}

TEST_F(PaintEntitiesModelFixture, AProjectShowsItsRecordsNumberedFromZeroWithTheirReferences)
{
    ApplicationEntity application(world);
    application.project = std::make_unique<ProjectEntity>(world, &application);
    ProjectEntity& project = *application.project;
    // The project's constructor has already made the scene; the test only fills it.
    SceneEntity& scene = *project.scene;
    // This reference, like the ones below, is used after further elements are added to the same
    // list, so the test needs lists whose elements stay in place as they grow.
    MeshEntity& onTile = scene.meshes.emplace_back(world, Scene3D::MeshWrapper {});
    MeshEntity& alone = scene.meshes.emplace_back(world, Scene3D::MeshWrapper {});
    TextureSetEntity& tiled = project.textureSets.emplace_back(world, DataHandle<PaintData::DataMaterial>());
    UVTileEntity& tile0 = tiled.tiles.emplace_back(world, DataHandle<PaintData::DataUVTile>());
    UVTileEntity& tile1 = tiled.tiles.emplace_back(world, DataHandle<PaintData::DataUVTile>());
    TextureSetEntity& untiled = project.textureSets.emplace_back(world, DataHandle<PaintData::DataMaterial>());
    ShaderEntity& used = project.shaders.emplace_back(world);
    ShaderEntity& unused = project.shaders.emplace_back(world);
    // The links cover the different cases: one mesh on a tile and one on none, a tile with a mesh
    // and one without, a shader shared by two texture sets and one used by nobody. Each call is
    // made from one side, yet the expected tree shows the reference at both ends.
    onTile.linkTo(&tile1);
    tiled.linkTo(&used);
    untiled.linkTo(&used);
    // An entity without components shows an empty "components" item.
    world.registry.remove<PaintComponent<ShaderEntity>>(unused.entity.entity());
    // A component added and removed again must leave no trace: the expected application entity
    // below lists its own component alone.
    world.registry.emplace<StrayComponent>(application.entity.entity());
    world.registry.remove<StrayComponent>(application.entity.entity());

    const std::uint32_t projectIndex = componentIndex<PaintComponent<ProjectEntity>>();
    const std::uint32_t sceneIndex = componentIndex<PaintComponent<SceneEntity>>();
    const std::uint32_t meshIndex = componentIndex<PaintComponent<MeshEntity>>();
    const std::uint32_t wrapperIndex = componentIndex<Scene3D::MeshWrapper>();
    const std::uint32_t textureSetIndex = componentIndex<PaintComponent<TextureSetEntity>>();
    const std::uint32_t materialIndex = componentIndex<DataHandle<PaintData::DataMaterial>>();
    const std::uint32_t tileIndex = componentIndex<PaintComponent<UVTileEntity>>();
    const std::uint32_t tileHandleIndex = componentIndex<DataHandle<PaintData::DataUVTile>>();
    const std::uint32_t shaderIndex = componentIndex<PaintComponent<ShaderEntity>>();
    // The pairs recur at several places in the tree, so each helper takes the depth and leaves the
    // order of its two names to the sort.
    const auto mesh = [&](int depth) {
        return components(depth, { { "PaintComponent<MeshEntity>", meshIndex }, { "MeshWrapper", wrapperIndex } });
    };
    const auto textureSet = [&](int depth) {
        return components(depth,
            { { "PaintComponent<TextureSetEntity>", textureSetIndex }, { "DataHandle<DataMaterial>", materialIndex } });
    };
    const auto uvTile = [&](int depth) {
        return components(
            depth, { { "PaintComponent<UVTileEntity>", tileIndex }, { "DataHandle<DataUVTile>", tileHandleIndex } });
    };

    QStringList expected { line("application", 0), id(application.entity, 1) };
    expected << components(
        1, { { "PaintComponent<ApplicationEntity>", componentIndex<PaintComponent<ApplicationEntity>>() } });
    expected << line("project", 1) << id(project.entity, 2)
             << components(2, { { "PaintComponent<ProjectEntity>", projectIndex } });
    expected << line("scene", 2) << id(scene.entity, 3)
             << components(3, { { "PaintComponent<SceneEntity>", sceneIndex } });
    // Numbering restarts in each list, so "0" appears under meshes, texture_sets, uv_tiles and
    // shaders alike.
    expected << line("meshes", 3);
    expected << line("0", 4) << id(onTile.entity, 5) << mesh(5) << line("uv_tile", 5) << ref(tile1.entity, 6);
    // A mesh without a tile has no "uv_tile" item at all, whereas an empty list, such as the
    // meshes of the first tile below, still shows its heading.
    expected << line("1", 4) << id(alone.entity, 5) << mesh(5);
    expected << line("texture_sets", 2);
    expected << line("0", 3) << id(tiled.entity, 4) << textureSet(4) << line("uv_tiles", 4);
    expected << line("0", 5) << id(tile0.entity, 6) << uvTile(6) << line("meshes", 6);
    // The back reference to the link made from the mesh: the mesh shows this tile's id, and the
    // tile shows the mesh's.
    expected << line("1", 5) << id(tile1.entity, 6) << uvTile(6) << line("meshes", 6) << ref(onTile.entity, 7);
    expected << line("shader", 4) << ref(used.entity, 5);
    // This texture set has no tiles, so its "uv_tiles" heading is followed directly by "shader".
    expected << line("1", 3) << id(untiled.entity, 4) << textureSet(4) << line("uv_tiles", 4) << line("shader", 4)
             << ref(used.entity, 5);
    expected << line("shaders", 2);
    // Both texture sets point at this shader, and their references come in the order in which they
    // were linked.
    expected << line("0", 3) << id(used.entity, 4) << components(4, { { "PaintComponent<ShaderEntity>", shaderIndex } })
             << line("texture_sets", 4) << ref(tiled.entity, 5) << ref(untiled.entity, 5);
    expected << line("1", 3) << id(unused.entity, 4) << line("components", 4) << line("texture_sets", 4);

    const QStringList built = tree(application);
    EXPECT_EQ(built, expected) << built.join('\n').toStdString() << "\n---\n" << expected.join('\n').toStdString();

    // A snapshot: two builds are two models, and the first does not follow a later change.
    std::unique_ptr<QStandardItemModel> first = buildEntityModel(application);
    // Linked between the two builds, so only the second can show it: in the form used above, a
    // "uv_tile" item with its reference under mesh 1, and a mesh reference under tile 0.
    alone.linkTo(&tile0);
    std::unique_ptr<QStandardItemModel> second = buildEntityModel(application);
    EXPECT_NE(first.get(), second.get());
    QStringList before, after;
    // Dumped directly, because tree() would build a fresh model and hide whether the first one had
    // changed.
    dump(*first, QModelIndex(), 0, labels, before);
    dump(*second, QModelIndex(), 0, labels, after);
    EXPECT_EQ(before, expected);
    EXPECT_NE(after, expected);
}

} // namespace
} // namespace Qvx
