/*
 * Checks boxes that edit a vector through one stacked number field per component, in float and int
 * forms. A vector written to the box reaches the fields one after another, and valueChanged fires
 * for each field that moves. The limits and the rounding belong to the fields, so a value read
 * back can differ from the one written. The layout and typing tests need a shown window; the
 * others use the box alone.
 */
#include "widgets/src/SpinBoxN.h"

#include "k7widgets/src/WidgetTypes.h"
#include "k7widgets/tests/WidgetTestWindow.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using PaintData::Float2;
using PaintData::Float3;
using PaintData::Int2;
using PaintData::Int3;

TEST(SpinBoxN, StacksOneFieldPerComponentTwoPixelsApart)
{
    TestWindow window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new SpinBoxFloat3(&window);
    layout->addWidget(box);
    // The stretch takes up the spare height of the window, so the box is not pulled taller than it
    // needs.
    layout->addStretch();
    ASSERT_TRUE(window.showActive(QRect(100, 100, 200, 200)));
    const auto* boxLayout = qobject_cast<QVBoxLayout*>(box->layout());
    ASSERT_NE(boxLayout, nullptr);
    EXPECT_EQ(boxLayout->spacing(), 2);
    EXPECT_EQ(boxLayout->contentsMargins(), QMargins());
    ASSERT_EQ(box->findChildren<QDoubleSpinBox*>().size(), 3);
    EXPECT_EQ(box->field(0)->y(), 0);
    // QRect::bottom() is the last row inside the field, so 1 leads to the row below it and 2 is
    // the spacing. A field 20 pixels high at 0 has its bottom at 19, and the next one starts at
    // 22.
    EXPECT_EQ(box->field(1)->y(), box->field(0)->geometry().bottom() + 1 + 2);
    EXPECT_EQ(box->field(2)->y(), box->field(1)->geometry().bottom() + 1 + 2);
    EXPECT_EQ(box->field(0)->x(), box->field(2)->x());
}

TEST(SpinBoxN, WritingAVectorEmitsOncePerMovedComponentInOrder)
{
    registerWidgetTypes();
    SpinBoxFloat3 box;
    std::vector<Float3> seen;
    // Reads the box during the signal, which records the half-written vectors that a listener gets
    // to see.
    QObject::connect(&box, &SpinBoxFloat3::valueChanged, [&] { seen.push_back(box.value()); });
    box.setValue(Float3(1, 2, 3));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], Float3(1, 0, 0)) << "the first listener sees the new x with the old y and z";
    EXPECT_EQ(seen[1], Float3(1, 2, 0));
    EXPECT_EQ(seen[2], Float3(1, 2, 3));
    box.setValue(Float3(1, 2, 3));
    EXPECT_EQ(seen.size(), 3u) << "the same vector emits nothing";
    box.setValue(Float3(1, 5, 3));
    // Only y differs from the current vector, so a single signal is added.
    EXPECT_EQ(seen.size(), 4u);

    // Read and written through the Qt properties, as the tweak editors do.
    const QMetaProperty user = box.metaObject()->userProperty();
    // Qt's generic editors and delegates read and write a widget through its user property, so
    // value has to be the one marked as such.
    EXPECT_STREQ(user.name(), "value");
    EXPECT_TRUE(box.setProperty("value", QVariant::fromValue(Float3(4, 5, 6))));
    EXPECT_EQ(box.property("value").value<Float3>(), Float3(4, 5, 6));
    EXPECT_EQ(box.property("max").value<Float3>(), Float3(99.99f, 99.99f, 99.99f));
}

TEST(SpinBoxN, FloatDefaultsClampUntilTheBoundIsRaised)
{
    SpinBoxFloat2 box;
    EXPECT_EQ(box.field(0)->decimals(), 2);
    EXPECT_EQ(box.min(), Float2(0, 0));
    box.setValue(Float2(150, 0.125f));
    // 150 stops at the default maximum of 99.99, and 0.125 is rounded to the two decimals the
    // field keeps.
    EXPECT_EQ(box.value(), Float2(99.99f, 0.13f));
    box.setMax(Float2(200, 200));
    box.setValue(Float2(150, 1));
    EXPECT_EQ(box.value(), Float2(150, 1));
}

TEST(SpinBoxN, IntegerBoundsMoveTheValueAndReadBackWhole)
{
    SpinBoxInt2 box;
    box.setMax(Int2(100, 100));
    box.setValue(Int2(20, 5));
    QSignalSpy spy(&box, &SpinBoxInt2::valueChanged);
    box.setMax(Int2(10, 10));
    // Lowering the maximum pulls x from 20 down to 10, which is announced although no value was
    // set; y is at 5, within the new bound, and stays silent.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(box.value(), Int2(10, 5));

    box.setMin(Int2(-10, 0));
    box.setValue(Int2(2, -3));
    EXPECT_EQ(box.value(), Int2(2, 0));
    EXPECT_EQ(box.field(0)->decimals(), 0);
    EXPECT_EQ(box.field(0)->text(), QStringLiteral("2"));

    // Bounds beyond the int range read back saturated, not undefined.
    box.setMax(Int2(0, 0));
    // The range is set on the field itself because the box's own bounds are ints. The field can
    // then hold 1e11, far above the int maximum of about 2.1e9. Converting such a double straight
    // to int is undefined in C++, so value() has to limit it first.
    box.field(0)->setRange(-1e12, 1e12);
    box.field(0)->setValue(1e11);
    box.field(1)->setRange(-1e12, 1e12);
    box.field(1)->setValue(-1e11);
    EXPECT_EQ(box.value(), Int2(std::numeric_limits<int>::max(), std::numeric_limits<int>::min()));
}

TEST(SpinBoxN, TypingInAFieldEmitsOnce)
{
    TestWindow window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new SpinBoxInt3(&window);
    layout->addWidget(box);
    ASSERT_TRUE(window.showActive(QRect(100, 100, 200, 200)));
    box->setMax(Int3(100, 100, 100));
    QSignalSpy spy(box, &SpinBoxInt3::valueChanged);
    box->field(1)->setFocus();
    // Selecting the old text makes the 7 replace it rather than join it.
    box->field(1)->selectAll();
    QTest::keyClick(box->field(1), Qt::Key_7);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(box->value(), Int3(0, 7, 0));
    // An arrow key steps the same component by 1 and again emits once.
    QTest::keyClick(box->field(1), Qt::Key_Up);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(box->value(), Int3(0, 8, 0));
}

} // namespace
} // namespace Qvx::test
