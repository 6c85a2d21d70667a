// The viewport's cursors: the manager's override cursor, a widget's own cursor, and the arrow over open menus.
#include "painteditor/src/CursorManager.h"

#include "GuiFixture.h"

#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>

namespace Qvx::test {
namespace {

class CursorManagers : public GuiFixture
{
protected:
    void TearDown() override
    {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        GuiFixture::TearDown();
    }

    static int overrideShape()
    {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor ? int(cursor->shape()) : -1;
    }
};

TEST_F(CursorManagers, AMenuAndItsSubmenuShowTheArrowOnceOverABlankOverride)
{
    CursorManager manager;
    QWidget viewer;
    viewer.setCursor(Qt::BlankCursor);
    manager.setOverrideCursor(QCursor(Qt::BlankCursor));
    ASSERT_EQ(overrideShape(), int(Qt::BlankCursor));
    EXPECT_TRUE(manager.isBlankCursor(&viewer));

    QMenu menu;
    menu.addAction(QStringLiteral("first"));
    QMenu* submenu = menu.addMenu(QStringLiteral("more"));
    submenu->addAction(QStringLiteral("second"));
    menu.popup(QPoint(100, 100));
    // The manager follows show and hide; the exposure can wait on a display other tests share.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 5000));
    EXPECT_EQ(overrideShape(), int(Qt::ArrowCursor));
    EXPECT_FALSE(manager.isBlankCursor(&viewer)); // no footprint over an open menu
    // Opened directly, not by a key: on a display shared with other tests the menu may not have the keyboard.
    submenu->popup(menu.mapToGlobal(QPoint(menu.width(), 0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return submenu->isVisible(); }, 5000));
    EXPECT_EQ(manager.popupDepth(), 2);
    EXPECT_EQ(overrideShape(), int(Qt::ArrowCursor));

    submenu->hide();
    EXPECT_EQ(overrideShape(), int(Qt::ArrowCursor)); // the first menu is still open
    menu.hide();
    EXPECT_EQ(manager.popupDepth(), 0);
    EXPECT_EQ(overrideShape(), int(Qt::BlankCursor));
    EXPECT_TRUE(manager.isBlankCursor(&viewer));

    // A hide never matched by a show leaves the depth at 0 and the blank cursor in place.
    QMenu stray;
    QEvent hide(QEvent::Hide);
    manager.eventFilter(&stray, &hide);
    EXPECT_EQ(manager.popupDepth(), 0);
    EXPECT_EQ(overrideShape(), int(Qt::BlankCursor));
}

TEST_F(CursorManagers, AComboBoxListCountsAsAPopup)
{
    CursorManager manager;
    QComboBox combo;
    combo.addItems({ QStringLiteral("a"), QStringLiteral("b") });
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    combo.showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.popupDepth() == 1; }, 5000));
    EXPECT_EQ(overrideShape(), int(Qt::ArrowCursor));
    combo.hidePopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.popupDepth() == 0; }, 5000));
    EXPECT_EQ(overrideShape(), -1);
}

TEST_F(CursorManagers, TheOverrideIsChangedInPlaceAndPoppedOnce)
{
    CursorManager manager;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); // someone else's
    manager.setOverrideCursor(QCursor(Qt::CrossCursor));
    EXPECT_EQ(overrideShape(), int(Qt::CrossCursor));
    manager.setOverrideCursor(QCursor(Qt::SizeAllCursor));
    EXPECT_EQ(overrideShape(), int(Qt::SizeAllCursor));
    manager.restoreOverrideCursor();
    EXPECT_EQ(overrideShape(), -1);
    manager.restoreOverrideCursor(); // pops nothing more
    EXPECT_EQ(overrideShape(), -1);

    manager.setOverrideCursor(QCursor(Qt::BlankCursor)); // pushed when there is none
    EXPECT_EQ(overrideShape(), int(Qt::BlankCursor));
    manager.restoreOverrideCursor();
    manager.restoreOverrideCursor();
    EXPECT_EQ(overrideShape(), -1);

    QWidget viewer;
    manager.setWidgetCursor(&viewer, QCursor(Qt::BlankCursor));
    EXPECT_EQ(viewer.cursor().shape(), Qt::BlankCursor);
    EXPECT_TRUE(manager.isBlankCursor(&viewer));
    manager.setWidgetCursor(&viewer, QCursor(Qt::ArrowCursor));
    EXPECT_FALSE(manager.isBlankCursor(&viewer));
}

} // namespace
} // namespace Qvx::test
