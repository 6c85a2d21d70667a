/*
 * Checks a colour space selector through its own label, button and menu. The fixture puts the
 * selector in a window, and pick() acts as the user: it schedules a callback that will find the
 * open popup, then clicks the button that raises it. One test compares menu rows and button texts
 * with a table; the other records the change signal while values are set from code and picked by
 * mouse. The window has to be active before the first pick().
 */
#include "widgets/src/ColorSpaceSelector.h"

#include "k7widgets/tests/WidgetTestWindow.h"

#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using namespace PaintData;

// Members are initialised in declaration order, so the window exists before the selector takes it
// as parent, and the selector before its button is looked up. The window deletes the selector.
struct SelectorFixture
{
    TestWindow window;
    ColorSpaceSelector* selector = new ColorSpaceSelector(&window);
    QToolButton* button = selector->findChild<QToolButton*>();

    SelectorFixture() { (new QVBoxLayout(&window))->addWidget(selector); }

    // Presses the button and clicks the menu entry showing `text` once the menu is up; returns whether the
    // menu opened and held the entry.
    bool pick(const QString& text)
    {
        bool found = false;
        // Scheduled before the click, because an open menu can hold the thread in its own event
        // loop until it closes.
        QTimer::singleShot(100, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                if (action->text() == text) {
                    found = true;
                    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
                    return;
                }
            // With no matching entry the menu is closed, so it cannot stay up and block the test;
            // found stays false.
            menu->close();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        // Outlasts the 100 ms timer, so the callback has run before found, which it captures by
        // reference, goes out of scope.
        QTest::qWait(150);
        return found;
    }
};

TEST(ColorSpaceSelector, ListsTheSevenSpacesThenCancel)
{
    SelectorFixture f;
    ASSERT_TRUE(f.button);
    EXPECT_EQ(f.selector->findChild<QLabel*>()->text(), QStringLiteral("Color space"));
    EXPECT_EQ(f.button->text(), QStringLiteral("auto"));
    EXPECT_EQ(f.button->toolTip(), QStringLiteral("Color space is determined automatically"));
    EXPECT_EQ(f.selector->value(), DataColorSpace_Auto);
    const QList<QAction*> actions = f.button->menu()->actions();
    ASSERT_EQ(actions.size(), 9);
    const char* rows[7][3] = { { "auto", "auto", "Color space is determined automatically" },
        { "linear", "lin", "Linear color space" }, { "sRGB", "srgb", "Colors with gamma 2.2 applied" },
        { "pass through", "raw", "Raw values, do not apply color space conversion" },
        { "signed normalized", "sn", "Signed -1..1 values stored as 0..1 normalized values" },
        { "OpenGL normal", "gl", "Normal map in OpenGL format" },
        { "Direct3D normal", "dx", "Normal map in Direct3D format" } };
    // The row number doubles as the enum value: row 1 carries data 1, reads "linear" in the menu
    // and "lin" on the button.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(actions[i]->text(), QLatin1String(rows[i][0]));
        EXPECT_EQ(actions[i]->data().toInt(), i);
        EXPECT_EQ(actions[i]->toolTip(), QLatin1String(rows[i][2]));
        f.selector->setValue(DataColorSpace(i));
        EXPECT_EQ(f.button->text(), QLatin1String(rows[i][1]));
        EXPECT_EQ(f.button->toolTip(), QLatin1String(rows[i][2]));
    }
    EXPECT_TRUE(actions[7]->isSeparator());
    EXPECT_EQ(actions[8]->text(), QStringLiteral("Cancel"));
    // An invalid variant would convert to 0, the data of "auto", so validity is what tells Cancel
    // from a real choice.
    EXPECT_FALSE(actions[8]->data().isValid());
    EXPECT_TRUE(f.button->menu()->toolTipsVisible());

    // The rows end at 6, so 9 matches none and leaves both button texts empty.
    f.selector->setValue(DataColorSpace(9));
    EXPECT_TRUE(f.button->text().isEmpty());
    EXPECT_TRUE(f.button->toolTip().isEmpty());
    f.selector->setText(QStringLiteral("Normal"));
    EXPECT_EQ(f.selector->findChild<QLabel*>()->text(), QStringLiteral("Normal"));
}

// Only a choice other than the current value emits; setValue and Cancel never do.
TEST(ColorSpaceSelector, APickInTheMenuEmitsOnlyANewValue)
{
    SelectorFixture f;
    QSignalSpy spy(f.selector, &ColorSpaceSelector::valueChanged);
    ASSERT_TRUE(spy.isValid());
    ASSERT_TRUE(f.window.showActive());
    f.selector->setValue(DataColorSpace_Passthru);
    EXPECT_EQ(f.button->text(), QStringLiteral("raw"));
    ASSERT_TRUE(f.pick(QStringLiteral("pass through")));
    ASSERT_TRUE(f.pick(QStringLiteral("Cancel")));
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_EQ(f.selector->value(), DataColorSpace_Passthru);

    ASSERT_TRUE(f.pick(QStringLiteral("OpenGL normal")));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<DataColorSpace>(), DataColorSpace_NormalXYZRight);
    EXPECT_EQ(f.selector->value(), DataColorSpace_NormalXYZRight);
    EXPECT_EQ(f.button->text(), QStringLiteral("gl"));
    EXPECT_EQ(f.button->toolTip(), QStringLiteral("Normal map in OpenGL format"));
    EXPECT_EQ(QMetaType::type("Qvx::PaintData::DataColorSpace"), qMetaTypeId<DataColorSpace>());
}

} // namespace
} // namespace Qvx::test
