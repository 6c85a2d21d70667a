// The viewport background: its two entities, the colours it hands its renderables (seen in the 3-D view's
// pixels), and the UV-tile board of the 2-D view computed from a mesh imported split per UV tile: an OBJ made in
// code (checked by assimp's own command-line tool), whose edited texture set's tiles show in the checker colour,
// placed relative to the lowest tile.

#include "painteditor/src/Background.h"

#include "OverlayFrame.h"
#include "archive/src/FileSystemArchive.h"
#include "data/src/DataContext.h"
#include "k7applicationstate/src/K7AppState.h"
#include "paintdata/src/PaintDataClasses.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/BackgroundColorSource.h"
#include "renderer/src/BackgroundRenderable.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Renderable.h"
#include "resources/src/Owner.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <memory>

namespace Qvx {
namespace {

// The uids that import() gives the materials Skin and Cloth. stackOf() writes the same numbers
// into a data material, which is how an edited stack is matched with the meshes of the scene.
constexpr uint64_t kSkinUid = 0x5151;
constexpr uint64_t kClothUid = 0xC1C1;

// One quad per line of `tiles`: "usemtl", then the quad covering the middle of tile (u, v). With uv false the
// quads have no texture coordinates.
QByteArray udimObj(const std::vector<std::tuple<const char*, int, int>>& tiles, bool clothUv = true)
{
    QByteArray obj = "mtllib tiles.mtl\n";
    // OBJ indices start at 1 and count through the whole file, so this runs on over the quads: the
    // second quad uses vertices 5 to 8.
    int vertex = 1;
    int quad = 0;
    for (const auto& [material, u, v] : tiles) {
        // Only Cloth's faces lose their texture index when `clothUv` is false; Skin keeps its own.
        // The vt lines are still written for each quad, so that the texture index of a later quad
        // stays equal to its vertex index.
        const bool withUv = clothUv || std::string(material) != "Cloth";
        // A separate object per quad keeps two quads of one material and one tile apart as two
        // meshes after the import.
        obj += "o part" + QByteArray::number(quad) + "\n";
        for (int corner = 0; corner < 4; ++corner) {
            // The corners go round the quad: (0.25, 0.25), (0.75, 0.25), (0.75, 0.75), (0.25,
            // 0.75). The inset keeps each vertex off the tile borders, so a quad in tile (2, 0)
            // covers u 2.25 to 2.75 and belongs to that tile alone.
            const float du = (corner == 1 || corner == 2) ? 0.75f : 0.25f;
            const float dv = corner >= 2 ? 0.75f : 0.25f;
            // Each quad at its own depth, so that none is a copy of another.
            obj += "v " + QByteArray::number(u + du) + " " + QByteArray::number(v + dv) + " "
                + QByteArray::number(0.1 * quad) + "\n";
            obj += "vt " + QByteArray::number(u + du) + " " + QByteArray::number(v + dv) + "\n";
        }
        // The first quad ends as "f 1/1 2/2 3/3 4/4", or as "f 1 2 3 4" without texture
        // coordinates.
        obj += QByteArray("usemtl ") + material + "\nf";
        for (int corner = 0; corner < 4; ++corner)
            obj += " " + QByteArray::number(vertex + corner)
                + (withUv ? "/" + QByteArray::number(vertex + corner) : QByteArray());
        obj += "\n";
        vertex += 4;
        ++quad;
    }
    return obj;
}

// Colours the test sets and announces.
class TestColors : public BackgroundColorSource
{
public:
    // Top and bottom start equal, so the first picture is one flat colour and a single pixel is
    // enough to check it.
    QColor top = QColor(36, 36, 37);
    QColor bottom = QColor(36, 36, 37);
    QColor topBackgroundColor() const override { return top; }
    QColor bottomBackgroundColor() const override { return bottom; }
};

// Gives each test a temporary folder with the material file, mounted as an archive, and a fresh
// application state. A test writes its mesh with import() and makes the edited stack with
// stackOf().
class BackgroundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PaintData::registerPaintDataClasses();
        // The application state is a singleton: without the reset here and in TearDown(), a stack
        // edited in one test would still be the edited one in the next.
        K7AppState::resetInstance();
        ASSERT_TRUE(dir.isValid());
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        ASSERT_TRUE(folder->mount());
        // Each OBJ of udimObj() names this file, and the two material names are the keys of the
        // uid table in import().
        write(QStringLiteral("tiles.mtl"), "newmtl Skin\nKd 1 0.8 0.7\nnewmtl Cloth\nKd 0 0 1\n");
    }

    void TearDown() override { K7AppState::resetInstance(); }

    void write(const QString& name, const QByteArray& text)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // The OBJ imported with or without the split per UV tile; Skin and Cloth keep known uids.
    Owner<ResourceScene> import(const QByteArray& obj, bool split)
    {
        // Each import writes the same tiles.obj, so a second call within a test replaces the file
        // that the earlier resource was made from.
        write(QStringLiteral("tiles.obj"), obj);
        Owner<ResourceScene> scene
            = ownScene(QStringLiteral("tiles"), QUrl::fromLocalFile(dir.filePath(QStringLiteral("tiles.obj"))));
        // The split flag and the uid table are set before the resource is handed out, and so
        // before a test locks it or gives it to the background.
        scene->setMetaData(SceneKeys::splitMeshesPerUdim(), split);
        scene->setLoadOptions(ResourceScene::IMPORT_NORMALIZED, 0, { { "Skin", kSkinUid }, { "Cloth", kClothUid } });
        return scene;
    }

    // An edited stack of the texture set of `uid`.
    Object stackOf(uint64_t uid)
    {
        // The uid sits on the material and the stack is its child, so whoever receives the stack
        // finds the texture set through the parent.
        Object material = data.createObject("DataMaterial");
        material.setPrimitive("sceneMaterialUID", Primitive(uint64_t(uid)));
        Object stack = data.createObject("DataMaterialStack");
        material.appendObject("stacks", stack);
        // The caller gets just the stack; the fixture keeps a reference to the parent material for
        // the rest of the test.
        materials.push_back(material);
        return stack;
    }

    // The marked cells of the 2-D board as (x, y).
    static std::vector<std::pair<uint32_t, uint32_t>> marked(const BackgroundRenderable& board)
    {
        std::vector<std::pair<uint32_t, uint32_t>> cells;
        const std::array<uint32_t, 2> count = board.cellCount();
        // Cells are stored row by row: on a board 8 cells wide, cell (2, 1) is index 1 * 8 + 2 =
        // 10. The result is ordered by y and then x, and expected lists must follow that order
        // because they are compared as vectors.
        for (uint32_t y = 0; y < count[1]; ++y)
            for (uint32_t x = 0; x < count[0]; ++x)
                if (board.cells()[y * count[0] + x] != 0)
                    cells.emplace_back(x, y);
        return cells;
    }

    // Members are destroyed in reverse order: the archive goes before the directory it is mounted
    // on, and the material objects before the data context that made them.
    QTemporaryDir dir;
    ResourcesManager_ manager;
    std::unique_ptr<FileSystemArchive> folder;
    DataContext data;
    std::vector<Object> materials;
};

using Cells = std::vector<std::pair<uint32_t, uint32_t>>;

TEST_F(BackgroundTest, TwoEntitiesCarryTheRenderablesAndTheColours)
{
    OverlayFrame frame(32, 32, 4);
    ASSERT_TRUE(frame.isValid()) << frame.error().toStdString();
    TestColors colors;
    {
        // The inner scope ends the background while the frame's world lives on, so that the count
        // after it can show which entities are left.
        Background background(&frame.world, nullptr, &colors);
        ecs::Registry& registry = frame.world.registry;
        int found = 0;
        registry.view<ecs::Handle<K7Renderer::Renderable>>().each(
            [&](ecs::Entity entity, ecs::Handle<K7Renderer::Renderable>& handle) {
                // An entity is recognised by the address of its renderable. A renderable that is
                // neither of the two fails the test, so the world may hold no others.
                const bool is3D = handle.get() == &background.renderable3D();
                ASSERT_TRUE(is3D || handle.get() == &background.renderable2D());
                ++found;
                EXPECT_TRUE(registry.get<ecs::Mask>(entity).enabled);
                // The 3-D background carries bit 4 and the 2-D one bit 8. The frames of these
                // tests are made with the matching number: 4 here, 8 where the board is looked at.
                EXPECT_EQ(registry.get<ecs::Mask>(entity).bits, is3D ? 4u : 8u);
                // Each entity has just the transform of its own kind, a 3-D or a 2-D one, and it
                // stays the identity.
                EXPECT_EQ(registry.has<ecs::Transform<>>(entity), is3D);
                EXPECT_EQ(registry.has<ecs::Transform2D>(entity), !is3D);
                if (is3D)
                    EXPECT_TRUE(registry.get<ecs::Transform<>>(entity).local.isIdentity());
                else
                    EXPECT_TRUE(registry.get<ecs::Transform2D>(entity).local.isIdentity());
            });
        EXPECT_EQ(found, 2);

        frame.render();
        EXPECT_NEAR(frame.at(16, 16, 0), 36, 2) << "the settings' defaults";
        EXPECT_NEAR(frame.at(16, 16, 2), 37, 2);
        colors.top = QColor(250, 20, 20);
        colors.bottom = QColor(20, 20, 250);
        // The colours are plain fields of the test class, so changing them tells nobody; this
        // signal is what announces the new values.
        emit colors.backgroundColorChanged();
        frame.render();
        // Row 1 is near the top and row 30 near the bottom of 32. The limit of 200 instead of 250
        // leaves room for the blend between the two colours.
        EXPECT_GT(frame.at(16, 1, 0), 200) << "red at the top";
        EXPECT_GT(frame.at(16, 30, 2), 200) << "blue at the bottom";
    }
    int left = 0;
    frame.world.registry.view<ecs::Handle<K7Renderer::Renderable>>().each(
        [&](ecs::Entity, ecs::Handle<K7Renderer::Renderable>&) { ++left; });
    EXPECT_EQ(left, 0) << "both entities leave the world with the background";
}

TEST_F(BackgroundTest, TheEditedTextureSetsTilesAreMarkedOnABoardSizedToTheScene)
{
    // The fourth quad repeats Skin's tile (2, 0): four meshes, but only three occupied tiles.
    const QByteArray obj = udimObj({ { "Skin", 0, 0 }, { "Skin", 2, 0 }, { "Cloth", 1, 1 }, { "Skin", 2, 0 } });
    write(QStringLiteral("tiles.obj"), obj);
    QProcess info;
    info.start(QStringLiteral("assimp"), { QStringLiteral("info"), dir.filePath(QStringLiteral("tiles.obj")) });
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString report = QString::fromLocal8Bit(info.readAllStandardOutput());
    // Reads the number after a heading at the start of a line. A missing heading gives -1, which
    // no expectation accepts, so a run of the tool without a usable report fails too.
    auto reported = [&](const char* heading) {
        const QRegularExpressionMatch match = QRegularExpression(
            QStringLiteral("^%1:\\s+(\\d+)").arg(QLatin1String(heading)), QRegularExpression::MultilineOption)
                                                  .match(report);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    EXPECT_EQ(reported("Meshes"), 4) << report.toStdString();
    EXPECT_EQ(reported("Faces"), 8) << "four quads, two triangles each";
    EXPECT_EQ(reported("Materials"), 2);

    OverlayFrame frame(128, 64, 8);
    ASSERT_TRUE(frame.isValid()) << frame.error().toStdString();
    // The 2-D view over UV 0..8 x 0..4: one tile per 16 pixels.
    frame.cameraComponent().setProjection(K7Renderer::makeOrthographic(0.f, 8.f, 0.f, 4.f, -10.f, 10.f));
    Background background(&frame.world);
    frame.render();
    // Pixel (8, 56) is the middle of tile (0, 0): 8 / 16 = 0.5 in u, and 8 pixels above the bottom
    // edge of 64, so 0.5 in v. Likewise (40, 56) is u 2.5 in tile (2, 0), and (24, 40) is the
    // middle of tile (1, 1).
    const int gradient = frame.at(8, 56);
    EXPECT_NEAR(gradient, 36, 2) << "flags 0: the plain gradient";

    Owner<ResourceScene> scene = import(obj, true);
    {
        // The read lock covers only this look at the scene and is released before the background
        // receives it.
        const ResourceLockGuard guard(ResourceLockGuard::Read, scene.get());
        ASSERT_NE(scene->scene(), nullptr);
        EXPECT_EQ(scene->scene()->mNumMeshes, 4u) << "one mesh per quad, each in one tile";
    }
    // The application's edited stack, read when the scene comes.
    K7AppState::instance()->setEditedStack(stackOf(kSkinUid));
    background.setScene(scene.get());
    // The reference stays in use through all the changes below: the background updates this one
    // renderable and doesn't make a new one per scene or stack.
    const BackgroundRenderable& board = background.renderable2D();
    // Tiles span u 0..2, v 0..1: asked for 4 x 3, the board holds 8 x 4.
    EXPECT_EQ(board.cellCount(), (std::array<uint32_t, 2> { { 8, 4 } }));
    EXPECT_EQ(marked(board), (Cells { { 0, 0 }, { 2, 0 } }));
    EXPECT_EQ(board.cells()[0], 0xF0);
    EXPECT_EQ(board.cells()[2], 0xF0) << "the duplicate tile marks once";
    frame.render();
    // y down: row 56 lies in tile row 0.
    const int checker = frame.at(8, 56);
    // A margin of 6 levels is well above the tolerance of 2 used for equal colours, so rounding
    // can't pass for a checker mark.
    EXPECT_GT(checker, gradient + 6) << "tile (0, 0) in the checker colour";
    EXPECT_NEAR(frame.at(40, 56), checker, 2) << "tile (2, 0)";
    EXPECT_LT(frame.at(24, 56), checker - 6) << "tile (1, 0) holds nothing of Skin";
    EXPECT_LT(frame.at(24, 40), checker - 6) << "tile (1, 1) is Cloth's";

    // This change goes through the application state, so it also checks that the background
    // listens to it; the calls after it use the slot directly.
    K7AppState::instance()->setEditedStack(stackOf(kClothUid));
    EXPECT_EQ(marked(board), (Cells { { 1, 1 } })) << "re-marked when the edited stack changes";
    // No material of the scene has the uid 0x777, so the marks of Cloth must go and nothing takes
    // their place.
    background.onEditedStackChanged(stackOf(0x777));
    EXPECT_TRUE(marked(board).empty()) << "a texture set without tiles clears the board";
    background.onEditedStackChanged(Object());
    EXPECT_TRUE(marked(board).empty());

    background.setScene(nullptr);
    EXPECT_TRUE(marked(board).empty());
    EXPECT_EQ(board.cellCount(), (std::array<uint32_t, 2> { { 8, 4 } })) << "the grid keeps its size";
}

TEST_F(BackgroundTest, MarksAreRelativeToTheLowestTileAndAMeshWithoutUvsCountsInTheFirstTile)
{
    OverlayFrame frame(16, 16, 8);
    ASSERT_TRUE(frame.isValid()) << frame.error().toStdString();
    Background background(&frame.world);
    const BackgroundRenderable& board = background.renderable2D();

    Owner<ResourceScene> shifted = import(udimObj({ { "Skin", 1, 0 }, { "Skin", 3, 0 }, { "Cloth", 2, 2 } }), true);
    // Here the scene comes before the stack, the reverse of the previous test: the marks have to
    // be made when the stack arrives later.
    background.setScene(shifted.get());
    background.onEditedStackChanged(stackOf(kSkinUid));
    // The lowest tile is (1, 0), taken over both materials, and is subtracted from each mark:
    // Skin's (1, 0) becomes (0, 0) and its (3, 0) becomes (2, 0).
    EXPECT_EQ(marked(board), (Cells { { 0, 0 }, { 2, 0 } })) << "u starts at 1";

    // Cloth, placed in tile (3, 1) but without texture coordinates, counts in tile (0, 0), where the board then
    // starts.
    Owner<ResourceScene> noUv = import(udimObj({ { "Skin", 2, 1 }, { "Cloth", 3, 1 } }, false), true);
    background.setScene(noUv.get());
    background.onEditedStackChanged(stackOf(kClothUid));
    EXPECT_EQ(marked(board), (Cells { { 0, 0 } }));
    background.onEditedStackChanged(stackOf(kSkinUid));
    // Skin keeps (2, 1) because Cloth pulls the lowest tile down to (0, 0). Were Cloth counted
    // where it is placed, the lowest tile would be (2, 1) and Skin's mark would move to (0, 0).
    EXPECT_EQ(marked(board), (Cells { { 2, 1 } }));
}

TEST_F(BackgroundTest, AMeshNotSplitShowsTheUnitSquareWhateverIsEdited)
{
    OverlayFrame frame(16, 16, 8);
    ASSERT_TRUE(frame.isValid()) << frame.error().toStdString();
    Background background(&frame.world);
    const BackgroundRenderable& board = background.renderable2D();
    // The quads lie in tiles (0, 0) and (2, 0), so a split import would mark two cells. Without
    // the split the second tile must not show.
    Owner<ResourceScene> scene = import(udimObj({ { "Skin", 0, 0 }, { "Skin", 2, 0 } }), false);
    background.setScene(scene.get());
    EXPECT_EQ(board.cellCount(), (std::array<uint32_t, 2> { { 4, 4 } }));
    // The mark is there before a stack has been edited at all.
    EXPECT_EQ(marked(board), (Cells { { 0, 0 } }));
    // Cloth has no mesh in this scene, so on a split mesh this stack would clear the board.
    background.onEditedStackChanged(stackOf(kClothUid));
    EXPECT_EQ(marked(board), (Cells { { 0, 0 } })) << "edited-stack changes change nothing";
}

} // namespace
} // namespace Qvx
