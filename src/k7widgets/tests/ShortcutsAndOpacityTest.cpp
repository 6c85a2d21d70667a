/*
 * Covers three small widget helpers, each tested on its own: an opacity effect that follows the
 * enabled state, a blocker that holds back keyboard shortcuts during a scope, and a widget that
 * paints its style-sheet background. The shortcut test needs a shown, active window, while the
 * background test renders into an image without showing anything.
 */
#include "k7widgets/src/KeyboardShortcutsBlocker.h"
#include "k7widgets/src/OpacityBehavior.h"
#include "k7widgets/src/StylableWidget.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

TEST(OpacityBehavior, FadesExactlyWhileDisabled)
{
    QToolButton button;
    Style::installOpacityBehavior(&button);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(button.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    // The opacity stays at 0.3 throughout; what switches is whether the effect is enabled.
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.3);
    EXPECT_FALSE(effect->isEnabled());
    button.setEnabled(false);
    EXPECT_TRUE(effect->isEnabled());
    button.setEnabled(true);
    EXPECT_FALSE(effect->isEnabled());

    // Disabled through its parent counts too.
    QWidget parent;
    auto* child = new QToolButton(&parent);
    Style::installOpacityBehavior(child);
    // The child's own setEnabled() is not called, so the effect has to react to the state
    // inherited from the parent.
    parent.setEnabled(false);
    EXPECT_TRUE(child->graphicsEffect()->isEnabled());
}

TEST(KeyboardShortcutsBlocker, NoShortcutFiresWhileInstalled)
{
    QWidget window;
    auto* action = new QAction(&window);
    action->setShortcut(QKeySequence(Qt::Key_F7));
    window.addAction(action);
    int fired = 0;
    QObject::connect(action, &QAction::triggered, [&] { ++fired; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A shortcut with the default context fires in the active window, so without this the count of
    // 0 below would prove nothing.
    QApplication::setActiveWindow(&window);

    KeyboardShortcutsBlocker blocker;
    ASSERT_EQ(KeyboardShortcutsBlocker::instance(), &blocker);
    {
        // Blocks until the closing brace; the same key press after it must trigger the action.
        const ShortcutsBlockedScope blocked;
        QTest::keyClick(&window, Qt::Key_F7);
    }
    EXPECT_EQ(fired, 0);
    QTest::keyClick(&window, Qt::Key_F7);
    EXPECT_EQ(fired, 1);
}

TEST(StylableWidget, PaintsItsStyleSheetBackground)
{
    QWidget container;
    container.resize(40, 20);
    // A QWidget subclass of its own class paints no style-sheet background unless it draws it.
    container.setStyleSheet(QStringLiteral("#styled { background-color: #1A8DFF; }"));
    auto* styled = new Style::StylableWidget(&container);
    // Has to match the #styled selector, or the rule would not apply.
    styled->setObjectName(QStringLiteral("styled"));
    // Covers the left half of the container, so x 10 lies inside it and x 30 outside.
    styled->setGeometry(0, 0, 20, 20);
    QImage image(40, 20, QImage::Format_ARGB32);
    // Gives the pixels a defined colour before rendering, since a new QImage is uninitialised.
    image.fill(Qt::black);
    container.render(&image);
    EXPECT_EQ(image.pixelColor(10, 10), QColor(0x1A, 0x8D, 0xFF));
    EXPECT_NE(image.pixelColor(30, 10), QColor(0x1A, 0x8D, 0xFF)); // beside it, the container
}

} // namespace
} // namespace Qvx::test
