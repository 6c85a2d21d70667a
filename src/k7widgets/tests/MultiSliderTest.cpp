/*
 * Checks the multi-component sliders from outside: through setters, through the meta-object and
 * with mouse clicks on the lock and a track. The components are plain child sliders with their own
 * text, range, step and precision, while the parent gathers their numbers into one vector value.
 * Once locked, the first component drives the other two, which are disabled. Many expectations
 * count valueChanged(), so the counter is connected after the starting state is set up.
 */
#include "WidgetTestWindow.h"
#include "k7widgets/src/MultiSliders.h"
#include "k7widgets/src/WidgetTypes.h"

#include <QGridLayout>
#include <QStyleOptionSlider>
#include <functional>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using PaintData::Float2;
using PaintData::Float3;
using PaintData::Int2;
using PaintData::Int3;

TEST(WidgetTypes, NamesResolveToTheirTypes)
{
    // Has to come before the lookups: QMetaType::type() returns 0 for a name that has not been
    // registered.
    registerWidgetTypes();
    // This name is an alias of Qt's built-in unsigned int, so it resolves to the built-in id and
    // not to a new one.
    EXPECT_EQ(QMetaType::type("QVXUInt32"), static_cast<int>(QMetaType::UInt));
    EXPECT_EQ(QMetaType::type("Qvx::PaintData::Float3"), qMetaTypeId<Float3>());
    EXPECT_EQ(QMetaType::type("Qvx::PaintData::Int2"), qMetaTypeId<Int2>());
    EXPECT_NE(QMetaType::type("Qvx::EnumValues"), 0);
}

TEST(MultiSliders, ComponentsAreTitledStackedAndTyped)
{
    registerWidgetTypes();
    TestWindow window;
    auto* position = new SliderFloat3(&window, QStringLiteral("Position"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(position);
    ASSERT_TRUE(window.showActive());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(position->component(i)->text(), QStringLiteral("Position %1").arg(QLatin1Char("XYZ"[i])));
    // QRect::bottom() is top + height - 1, hence the extra -1. A component 20 high at y 0 has
    // bottom 19, and the next one at y 30 gives 30 - 19 - 1 = 10.
    EXPECT_EQ(position->component(1)->y() - position->component(0)->geometry().bottom() - 1, 10);
    EXPECT_EQ(position->component(0)->x(), 0);
    EXPECT_FALSE(position->lockerEnabled());
    EXPECT_TRUE(position->title().isEmpty());
    EXPECT_STREQ(position->lock()->metaObject()->className(), "Qvx::LockButton");

    position->setTitle(QStringLiteral("Offset"));
    // The layout moves its items when its posted request is handled, so the new x can be read
    // after the events have run.
    QApplication::processEvents();
    // A title indents the components by 20 pixels, and clearing it below takes the indent away
    // again.
    EXPECT_EQ(position->component(0)->x(), 20);
    position->setTitle(QString());
    QApplication::processEvents();
    EXPECT_EQ(position->component(0)->x(), 0);

    // Two names for three components: the given ones replace X and Y, and the third falls back to
    // its default Z.
    SliderInt3 scale(nullptr, QStringLiteral("Scale"), { QStringLiteral("U"), QStringLiteral("V") });
    EXPECT_EQ(scale.component(0)->text(), QStringLiteral("Scale U"));
    EXPECT_EQ(scale.component(1)->text(), QStringLiteral("Scale V"));
    EXPECT_EQ(scale.component(2)->text(), QStringLiteral("Scale Z"));
    EXPECT_EQ(scale.component(0)->precision(), 0);

    // Through the meta-object, as the panels bind them.
    EXPECT_TRUE(scale.setProperty("value", QVariant::fromValue(Int3(1, 2, 3))));
    EXPECT_EQ(scale.property("value").value<Int3>(), Int3(1, 2, 3));
    EXPECT_STREQ(scale.metaObject()->userProperty().typeName(), "Qvx::PaintData::Int3");
    scale.setValue(Int3(4, 5, 6));
    EXPECT_EQ(scale.value(), Int3(4, 5, 6));

    SliderFloat2 pair;
    // One step is shared by the components, whereas the minimum below is a vector with one entry
    // per component.
    pair.setStep(2);
    EXPECT_EQ(pair.component(0)->step(), 2);
    EXPECT_EQ(pair.component(1)->step(), 2);
    EXPECT_EQ(pair.step(), 2.0f);
    pair.setMin(Float2(0, 10));
    EXPECT_EQ(pair.component(0)->min(), 0);
    EXPECT_EQ(pair.component(1)->min(), 10);
    EXPECT_EQ(pair.min(), Float2(0, 10));

    // An int component truncates toward zero and saturates.
    SliderInt2 whole;
    // Range and precision are widened so that the component itself can hold -2.7. The conversion
    // to int then gives -2, where rounding would give -3.
    whole.component(0)->setMin(-10);
    whole.component(0)->setPrecision(2);
    whole.component(0)->setValue(-2.7);
    // 1e11 fits below this raised maximum but not into an int, so value() is expected to stop at
    // INT_MAX.
    whole.component(1)->setEditorMax(1e12);
    whole.component(1)->setValue(1e11);
    EXPECT_EQ(whole.value(), Int2(-2, INT_MAX));
}

// Locking and writing, one row per case: the starting value, what happens, the value after it, how many
// valueChanged() fired and whether the lock is on.
TEST(MultiSliders, LockAndEmissionCounts)
{
    const struct
    {
        const char* name;
        Float3 start;
        // Runs after the counter is connected, so the emissions a row lists come from this step
        // alone.
        std::function<void(SliderFloat3&)> act;
        Float3 expected;
        int emissions;
        bool locked;
    } rows[] = {
        { "locking aligns on the first", { 1, 2, 3 }, [](SliderFloat3& s) { s.lock()->click(); }, { 1, 1, 1 }, 1,
            true },
        { "locking equal components", { 4, 4, 4 }, [](SliderFloat3& s) { s.lock()->click(); }, { 4, 4, 4 }, 0, true },
        { "the first drives the others", { 1, 1, 1 },
            [](SliderFloat3& s) { s.lock()->click(), s.component(0)->setValue(7); }, { 7, 7, 7 }, 1, true },
        { "a non-uniform value unlocks", { 1, 1, 1 },
            [](SliderFloat3& s) {
                // Going from 1, 1, 1 to 5, 6, 7 changes three components, which counts as three
                // emissions because the lock no longer ties them together.
                s.lock()->click(), s.setValue({ 5, 6, 7 });
            },
            { 5, 6, 7 }, 3, false },
        { "a uniform value keeps the lock", { 1, 1, 1 },
            [](SliderFloat3& s) {
                // Three components change here too, but they stay locked and move as one, so a
                // single emission is expected.
                s.lock()->click(), s.setValue({ 5, 5, 5 });
            },
            { 5, 5, 5 }, 1, true },
        { "hiding the lock unlocks silently", { 1, 2, 3 },
            [](SliderFloat3& s) {
                // This click aligns 1, 2, 3 to 1, 1, 1 and accounts for the row's one emission;
                // hiding the lock next adds none and leaves the aligned value.
                s.lock()->click();
                s.setLockerEnabled(false);
            },
            { 1, 1, 1 }, 1, false },
        { "writing while unlocked", { 1, 2, 3 },
            [](SliderFloat3& s) {
                // The first component already holds 1, so just the other two count.
                s.setValue({ 1, 5, 6 });
            },
            { 1, 5, 6 }, 2, false },
        { "the same value again", { 1, 2, 3 },
            [](SliderFloat3& s) {
                s.setValue({ 1, 2, 3 });
            },
            { 1, 2, 3 }, 0, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SliderFloat3 slider;
        slider.setLockerEnabled(true); // before the first show
        ASSERT_TRUE(slider.lockerEnabled());
        // Written before connecting, so reaching the starting value is not counted.
        slider.setValue(row.start);
        int emissions = 0;
        QObject::connect(&slider, &SliderFloat3::valueChanged, [&] { ++emissions; });
        row.act(slider);
        EXPECT_EQ(slider.value(), row.expected);
        EXPECT_EQ(emissions, row.emissions);
        EXPECT_EQ(slider.lock()->isChecked(), row.locked);
        // Starts at 1 because the first component is the one that drives the rest; the others are
        // enabled exactly when the lock is off.
        for (int i = 1; i < 3; ++i)
            EXPECT_EQ(slider.component(i)->isEnabled(), !row.locked) << i;
    }
}

TEST(MultiSliders, DraggingTheFirstComponentWhileLockedEmitsOnce)
{
    TestWindow window;
    auto* slider = new SliderInt3(&window, QStringLiteral("Size"));
    (new QVBoxLayout(&window))->addWidget(slider);
    slider->setLockerEnabled(true);
    ASSERT_TRUE(window.showActive());
    // Locked before the counter is connected, which keeps the lock click out of the count.
    QTest::mouseClick(slider->lock(), Qt::LeftButton);
    ASSERT_TRUE(slider->lock()->isChecked());
    int emissions = 0;
    QObject::connect(slider, &SliderInt3::valueChanged, [&] { ++emissions; });
    QWidget* track = slider->component(0)->track();
    // The click in the middle of the track moves the first component, and the other two following
    // it must not add emissions of their own.
    QTest::mouseClick(track, Qt::LeftButton, Qt::NoModifier, QPoint(track->width() / 2, track->height() / 2));
    EXPECT_EQ(emissions, 1);
    const Int3 v = slider->value();
    // A lower bound suffices to show that the click took effect; the next check compares the other
    // components with whatever the first one got.
    EXPECT_GT(v[0], 30);
    EXPECT_EQ(v, Int3(v[0], v[0], v[0]));
}

} // namespace
} // namespace Qvx::test
