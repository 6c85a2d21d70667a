// The lazy-mouse modifier: its controls and enable rules, the distance a stroke records, and the disc the
// viewer's camera pass draws at the cursor (read back from the software renderer).
#include "painteditor/src/LazyModifier.h"

#include "OverlayFrame.h"
#include "k7widgets/src/Slider.h"
#include "k7widgets/src/ToolButtonMenu.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

// Apart from the constructor nothing is called on the modifier here, so these checks fix its
// starting state.
TEST(LazyModifier, BuildsItsControlsDisabledWithTheDefaultDistance)
{
    ecs::World world;
    LazyModifier modifier(world);
    QWidget* widget = modifier.widget();
    ASSERT_NE(widget, nullptr);
    EXPECT_FALSE(widget->isVisible());
    auto* button = widget->findChild<ToolButtonMenu*>(QStringLiteral("lazyDistance"));
    auto* slider = widget->findChild<Slider*>(QStringLiteral("lazyDistanceSlider"));
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(slider, modifier.slider());
    QAction* action = modifier.action();
    EXPECT_EQ(action->objectName(), QStringLiteral("LAZYMOUSE"));
    EXPECT_EQ(action->toolTip(), QStringLiteral("Lazy Mouse"));
    EXPECT_TRUE(action->isCheckable());
    EXPECT_FALSE(action->isChecked());
    EXPECT_FALSE(action->isEnabled());
    EXPECT_TRUE(button->actions().contains(action));
    EXPECT_EQ(slider->text(), QStringLiteral("Distance"));
    EXPECT_EQ(slider->toolTip(), QStringLiteral("Lazy Distance"));
    EXPECT_EQ(slider->maximumWidth(), 120);
    EXPECT_EQ(slider->min(), 0.0);
    EXPECT_EQ(slider->max(), 20.0);
    // Two limits apply: 20 ends the slider's range and 100 the editor's.
    // ATypedDistanceGoesBeyondTheSliderRange relies on the gap between them by setting 50.
    EXPECT_EQ(slider->editorMax(), 100.0);
    EXPECT_EQ(slider->precision(), 2);
    EXPECT_EQ(slider->value(), 8.0);
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_FALSE(modifier.isActive());
    // An inactive modifier reports exactly 0 although its slider already stands at 8.
    EXPECT_EQ(modifier.lazyDistance(), 0.f);
}

TEST(LazyModifier, ANonBrushToolDisablesTheToggleAndKeepsItsCheck)
{
    ecs::World world;
    LazyModifier modifier(world);
    // The spy is attached before the first change, so its count runs over the whole test.
    QSignalSpy changed(&modifier, &LazyModifier::lazyDistanceChanged);
    QAction* action = modifier.action();

    // Checked from code while disabled: neither the slider nor the signal follow.
    action->setChecked(true);
    EXPECT_FALSE(modifier.slider()->isEnabled());
    EXPECT_EQ(changed.count(), 0);
    // Unchecks the action again, so that the toggle() further down switches it on and not off.
    action->setChecked(false);

    modifier.setEnabled(true);
    EXPECT_FALSE(action->isEnabled()); // no brush tool yet
    // setEnabled() alone was not enough: the action needs both that flag and a brush tool. Types
    // 0, 1 and 3 count as brushes in these tests, type 6 does not.
    modifier.setToolType(1);
    ASSERT_TRUE(action->isEnabled());
    action->toggle();
    EXPECT_TRUE(modifier.isActive());
    EXPECT_TRUE(modifier.slider()->isEnabled());
    EXPECT_EQ(changed.count(), 1);
    // The slider's value is divided by 100: 8 / 100 = 0.08.
    EXPECT_FLOAT_EQ(modifier.lazyDistance(), 0.08f);

    modifier.setToolType(6); // fill
    EXPECT_FALSE(action->isEnabled());
    EXPECT_TRUE(action->isChecked());
    EXPECT_FALSE(modifier.isActive());
    EXPECT_EQ(modifier.lazyDistance(), 0.f);
    EXPECT_FALSE(modifier.slider()->isEnabled());
    // lazyDistance() has just fallen from 0.08 to 0, yet the count stays at 1: the signal does not
    // report a change of tool.
    EXPECT_EQ(changed.count(), 1);

    modifier.setToolType(0); // back to a brush: the check and the slider return
    EXPECT_TRUE(modifier.isActive());
    EXPECT_TRUE(modifier.slider()->isEnabled());

    modifier.setEnabled(false); // painting impossible
    EXPECT_FALSE(modifier.isActive());
    EXPECT_EQ(changed.count(), 1);
}

TEST(LazyModifier, ATypedDistanceGoesBeyondTheSliderRange)
{
    ecs::World world;
    LazyModifier modifier(world);
    modifier.setEnabled(true);
    modifier.setToolType(3);
    modifier.action()->setChecked(true);
    // Created after the check is set, so the signal sent by switching on is not counted.
    QSignalSpy changed(&modifier, &LazyModifier::lazyDistanceChanged);
    modifier.slider()->setValue(50.0);
    // 50 / 100 = 0.5, so the value was not cut to the slider's maximum of 20, which would give
    // 0.2.
    EXPECT_FLOAT_EQ(modifier.lazyDistance(), 0.5f);
    EXPECT_GE(changed.count(), 1);
}

class LazyDisc : public ::testing::Test
{
protected:
    // Brings a modifier into the state in which it draws. The check comes after the two enabling
    // calls, because a check set on the disabled action moves neither slider nor signal. Both
    // tests pass the same viewMask here as they gave to OverlayFrame.
    void active(LazyModifier& modifier, int viewMask)
    {
        modifier.setEnabled(true);
        modifier.setToolType(1);
        modifier.action()->setChecked(true);
        modifier.setViewMask(viewMask);
    }
};

TEST_F(LazyDisc, ADarkDiscOfTheDistanceTimesTheShorterSideIsCentredOnTheCursor)
{
    // The sides differ so that a radius taken from the wrong one is noticed: 0.08 * 600 = 48
    // pixels, but 0.08 * 1000 = 80.
    OverlayFrame frame(1000, 600, 4);
    ASSERT_TRUE(frame.isValid()) << frame.error().toStdString();
    {
        LazyModifier modifier(frame.world);
        active(modifier, 4);
        modifier.setCursorPosition(QPoint(300, 200));
        frame.render();
        // White under 15 % black, blended once: 255 * 0.85 = 217.
        EXPECT_NEAR(frame.at(300, 200), 217, 2);
        // The threshold of 240 lies between the disc's 217 and the white 255. Columns 252 to 347
        // are expected dark, 96 pixels or twice the radius of 48.
        const auto row = frame.darkSpan(200, 240);
        EXPECT_NEAR(row[0], 300 - 48, 1);
        EXPECT_NEAR(row[1], 300 + 47, 1);
        // -1 stands for "no dark pixel yet". If the column holds none, both stay at -1 and the
        // checks below fail.
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < 600; ++y)
            if (frame.at(300, y) < 240) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        EXPECT_NEAR(top, 200 - 48, 1);
        EXPECT_NEAR(bottom, 200 + 47, 1);
        // 60 pixels from the centre is outside a radius of 48 but would be inside one of 80.
        EXPECT_EQ(frame.at(300 + 60, 200), 255);

        modifier.setViewMask(0); // a straight-line mode: nothing
        frame.render();
        EXPECT_EQ(frame.at(300, 200), 255);

        // The mask is restored first, so that the cleared check is the sole reason for the missing
        // disc.
        modifier.setViewMask(4);
        modifier.action()->setChecked(false);
        frame.render();
        EXPECT_EQ(frame.at(300, 200), 255);
    }
}

TEST_F(LazyDisc, InTheTwoDViewTheRadiusFollowsTheZoom)
{
    // The view is square, 400 pixels for 2 units, which gives 200 pixels per unit.
    OverlayFrame frame(400, 400, 8);
    ASSERT_TRUE(frame.isValid()) << frame.error().toStdString();
    LazyModifier modifier(frame.world);
    active(modifier, 8);
    modifier.setCursorPosition(QPoint(200, 200));
    // The camera shows -1..1: 0.08 view units are 16 pixels.
    frame.render();
    auto row = frame.darkSpan(200, 240);
    // Both ends of the span are dark pixels, hence the + 1. A radius of 16 gives a width of 32.
    EXPECT_NEAR(row[1] - row[0] + 1, 32, 2);
    // Zoomed in twice (the camera covers half as much), the disc doubles.
    frame.world.registry.get<ecs::Transform2D>(frame.camera().entity).local.topLeftCorner<2, 2>()
        = Eigen::Matrix2f::Identity() * 0.5f;
    frame.render();
    row = frame.darkSpan(200, 240);
    // With the scale at 0.5 one unit covers 400 pixels, so the radius is 0.08 * 400 = 32 and the
    // width 64.
    EXPECT_NEAR(row[1] - row[0] + 1, 64, 2);
}

} // namespace
} // namespace Qvx
