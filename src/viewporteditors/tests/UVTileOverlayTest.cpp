// The UV tile overlay plug-in on a world: its hidden menu button, switched on only for projects whose meshes
// were split per UDIM tile; "Show/Hide UV Tile Info" through Ctrl+H while the button shows, the five display
// options and their enabled states.

#include "viewporteditors/src/UVTileOverlay.h"

#include "gizmo/tests/GizmoTestSupport.h"
#include "painteditor/tests/ObjSceneFixture.h"
#include "renderer/src/Events.h"
#include "renderer/src/World.h"
#include "shaders/src/TextureCache.h"
#include "viewporteditors/src/UVTileOverlayRenderable.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

class UVTileOverlayTest : public GizmoTest::GizmoGlFixture
{
protected:
    void SetUp() override
    {
        GizmoGlFixture::SetUp();
        overlay = std::make_unique<UVTileOverlay>(world);
        std::unique_ptr<QWidget> widget = overlay->createViewportWidget();
        ASSERT_NE(widget, nullptr);
        // The viewers area takes the button over.
        new QVBoxLayout(&host);
        host.layout()->addWidget(widget.release());
        host.resize(200, 100);
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        split = scenes.import(kObj, QByteArray(), {}, true, false);
        plain = splitScenes.import(kObj, QByteArray(), {}, false, false);
        ASSERT_TRUE(split && plain);
    }
    void TearDown() override
    {
        overlay.reset();
        OGLHelpers::releaseTextureCache();
    }
    void edit(const ResourceScene* scene) { world.dispatcher.publish(EditionStateChanged { scene }); }
    QAction* action(int index) const { return overlay->actions().at(index); }
    bool shown() const
    {
        return overlay->renderable().isVisible() && overlay->isEntityVisible() && overlay->button()->isVisible();
    }
    bool hidden() const
    {
        return !overlay->renderable().isVisible() && !overlay->isEntityVisible() && !overlay->button()->isVisible();
    }
    std::vector<bool> flagsEnabled() const
    {
        std::vector<bool> out;
        for (int i = 2; i < 7; ++i)
            out.push_back(action(i)->isEnabled());
        return out;
    }
    std::vector<bool> flagsChecked() const
    {
        std::vector<bool> out;
        for (int i = 2; i < 7; ++i)
            out.push_back(action(i)->isChecked());
        return out;
    }

    static constexpr char kObj[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n";
    ecs::World world;
    QWidget host;
    std::unique_ptr<UVTileOverlay> overlay;
    test::ObjSceneFixture scenes;
    test::ObjSceneFixture splitScenes;
    Owner<ResourceScene> split;
    Owner<ResourceScene> plain;
};

TEST_F(UVTileOverlayTest, TheMenuButtonAndItsActions)
{
    QToolButton* button = overlay->button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->objectName(), "uvtile_info_menu_button");
    EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
    EXPECT_TRUE(hidden());
    ASSERT_NE(button->menu(), nullptr);
    EXPECT_EQ(button->menu()->actions(), overlay->actions());
    QStringList texts;
    for (QAction* a : overlay->actions())
        texts << a->text();
    EXPECT_EQ(texts,
        QStringList({ "Show/Hide UV Tile Info", "", "Show Tile Selection", "Show Tile Name", "Show Tile Resolution",
            "Show Tile Color", "Dim Inactive Tiles" }));
    EXPECT_EQ(action(0)->objectName(), "show_hide_uvtile_info");
    EXPECT_EQ(action(0)->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_H));
    EXPECT_TRUE(action(1)->isSeparator());
    EXPECT_EQ(overlay->renderable().displayFlags(), 2);
    EXPECT_EQ(flagsChecked(), std::vector<bool>({ false, true, false, false, false }));
    EXPECT_EQ(flagsEnabled(), std::vector<bool>(5, false));
}

// Only a project split per UDIM shows the overlay; closing hides it and keeps the flags for the next one.
TEST_F(UVTileOverlayTest, OnlyAProjectSplitPerUdimShowsTheOverlay)
{
    edit(plain.get());
    EXPECT_TRUE(hidden());
    edit(split.get());
    EXPECT_TRUE(shown());
    EXPECT_TRUE(action(0)->isChecked());
    EXPECT_EQ(flagsEnabled(), std::vector<bool>(5, true));
    action(4)->trigger();
    EXPECT_EQ(overlay->renderable().displayFlags(), 2 | 4);
    edit(nullptr);
    EXPECT_TRUE(hidden());
    EXPECT_FALSE(action(0)->isChecked());
    EXPECT_EQ(overlay->renderable().displayFlags(), 2 | 4);
    EXPECT_EQ(flagsChecked(), std::vector<bool>({ false, true, true, false, false }));
}

// Ctrl+H reaches the main action through the shown button: it hides the labels and disables the options,
// whose checks stay; again shows them. A new split project shows the overlay whatever was chosen before.
TEST_F(UVTileOverlayTest, CtrlHTogglesTheOverlayThroughTheButton)
{
    edit(split.get());
    ASSERT_TRUE(shown());
    QTest::keyClick(&host, Qt::Key_H, Qt::ControlModifier);
    EXPECT_FALSE(overlay->renderable().isVisible());
    EXPECT_FALSE(action(0)->isChecked());
    EXPECT_EQ(flagsEnabled(), std::vector<bool>(5, false));
    EXPECT_EQ(flagsChecked(), std::vector<bool>({ false, true, false, false, false }));
    QTest::keyClick(&host, Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(overlay->renderable().isVisible());
    EXPECT_TRUE(action(0)->isChecked());
    EXPECT_EQ(flagsEnabled(), std::vector<bool>(5, true));

    QTest::keyClick(&host, Qt::Key_H, Qt::ControlModifier);
    ASSERT_FALSE(overlay->renderable().isVisible());
    edit(split.get());
    EXPECT_TRUE(shown());
    EXPECT_TRUE(action(0)->isChecked());
}

// The viewers area may delete the button first: the overlay goes on without it.
TEST_F(UVTileOverlayTest, AButtonDeletedByTheViewersAreaIsSkipped)
{
    delete overlay->button();
    EXPECT_EQ(overlay->button(), nullptr);
    edit(split.get());
    EXPECT_TRUE(overlay->renderable().isVisible());
    EXPECT_TRUE(overlay->isEntityVisible());
}

} // namespace
} // namespace Qvx
