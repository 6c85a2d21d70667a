/*
 * Tests a widget that picks a width and a height as exponents of two from two combo boxes joined
 * by a lock button. The fixture places the widget in a window, finds its parts by object name and
 * records the sizes it emits. Sizes arrive through the setter, the property or clicks in the
 * popups, and the tests compare the lists, the lock state and the recorded emissions. The size is
 * given in exponents, so Int2(11, 9) stands for 2048 by 512, and -1 means unspecified.
 */
#include "k7widgets/src/SizeWidget.h"

#include "WidgetTestWindow.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using PaintData::Int2;

// Takes over a SizeWidget made with new: setParent() hands it to the window, which deletes it. The
// width, lock and height pointers belong to the widget and are null when no child has the expected
// name. Emissions made before the constructor connects the signal are not recorded.
struct SizeFixture
{
    TestWindow window;
    SizeWidget* widget;
    QComboBox* width;
    QToolButton* lock;
    QComboBox* height;
    std::vector<Int2> emitted;

    explicit SizeFixture(SizeWidget* w)
        : widget(w)
        , width(w->findChild<QComboBox*>(QStringLiteral("width")))
        , lock(w->findChild<QToolButton*>(QStringLiteral("linked_width_height")))
        , height(w->findChild<QComboBox*>(QStringLiteral("height")))
    {
        registerDataValueMetaTypes();
        widget->setParent(&window);
        (new QVBoxLayout(&window))->addWidget(widget);
        // The lambda keeps a pointer to this fixture, so the fixture must stay where it was built.
        QObject::connect(widget, &SizeWidget::pow2SizeChanged, [this](Int2 size) { emitted.push_back(size); });
    }

    QStringList texts(const QComboBox* list) const
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    }

    // Opens `list`'s popup and clicks the entry showing `text`, as the user does.
    void pick(QComboBox* list, const QString& text)
    {
        list->showPopup();
        QAbstractItemView* view = list->view();
        // The popup is a window of its own and must be exposed before it can be clicked. A failure
        // here returns from pick() but does not end the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        // The text must be in the list, since findText() returns -1 otherwise. The rectangle is in
        // viewport coordinates, which is why the click goes to the viewport.
        const QRect item = view->visualRect(view->model()->index(list->findText(text), 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    }
};

TEST(SizeWidget, ListsThePowersOfItsBoundsAndStartsUnspecified)
{
    SizeFixture f(new SizeWidget(7, 12));
    EXPECT_EQ(f.widget->objectName(), QStringLiteral("SizeWidget"));
    ASSERT_TRUE(f.width && f.lock && f.height);
    const QStringList powers { QStringLiteral("128"), QStringLiteral("256"), QStringLiteral("512"),
        QStringLiteral("1024"), QStringLiteral("2048"), QStringLiteral("4096") };
    EXPECT_EQ(f.texts(f.width), powers);
    EXPECT_EQ(f.texts(f.height), powers);
    // The entry's data is the exponent, not the size: index 4 in a list starting at 7 is 7 + 4 =
    // 11, shown as 2048.
    EXPECT_EQ(f.width->itemData(4).toInt(), 11);
    EXPECT_EQ(f.width->currentIndex(), -1);
    EXPECT_EQ(f.height->currentIndex(), -1);
    EXPECT_TRUE(f.lock->isChecked());
    EXPECT_TRUE(f.lock->isEnabled()) << "the unspecified size was never applied";
    EXPECT_FALSE(f.height->isEnabled());
    EXPECT_TRUE(f.height->toolTip().isEmpty());
    EXPECT_EQ(f.widget->pow2Size(), Int2(-1, -1));
}

TEST(SizeWidget, AppliesAValidSizeOnceAndShowsAnInvalidOneAsUnspecified)
{
    SizeFixture f(new SizeWidget(7, 12));
    f.widget->setPow2Size(Int2(11, 11));
    // Repeating the same size must not emit again, so one entry is expected below.
    f.widget->setPow2Size(Int2(11, 11));
    EXPECT_EQ(f.width->currentText(), QStringLiteral("2048"));
    EXPECT_EQ(f.height->currentText(), QStringLiteral("2048"));
    EXPECT_TRUE(f.lock->isChecked());
    EXPECT_EQ(f.emitted, std::vector<Int2> { Int2(11, 11) });

    // Unequal exponents cannot be shown with the lock on, so it comes off and the height becomes
    // editable.
    f.widget->setProperty("pow2Size", QVariant::fromValue(Int2(11, 9)));
    EXPECT_FALSE(f.lock->isChecked());
    EXPECT_TRUE(f.height->isEnabled());
    EXPECT_EQ(f.height->currentText(), QStringLiteral("512"));
    EXPECT_EQ(f.emitted.size(), 2u);

    // 13 lies above the upper bound 12. The value is stored, but the lists show no choice, the
    // lock goes on and is disabled, and nothing is emitted.
    f.widget->setPow2Size(Int2(13, 13));
    EXPECT_EQ(f.emitted.size(), 2u);
    EXPECT_EQ(f.widget->pow2Size(), Int2(13, 13)) << "kept, not rejected";
    EXPECT_EQ(f.width->currentIndex(), -1);
    EXPECT_EQ(f.height->currentIndex(), -1);
    EXPECT_FALSE(f.height->isEnabled());
    EXPECT_TRUE(f.lock->isChecked());
    EXPECT_FALSE(f.lock->isEnabled());
    EXPECT_EQ(
        f.height->toolTip(), QStringLiteral("The height input is disabled as long as the width is not specified"));
    EXPECT_EQ(f.lock->toolTip(), QStringLiteral("The lock button is disabled as long as the width is not specified"));

    // A size within the bounds undoes that state: the lock can be used again and both tooltips go.
    f.widget->setPow2Size(Int2(8, 8));
    EXPECT_TRUE(f.lock->isEnabled());
    EXPECT_TRUE(f.height->toolTip().isEmpty());
    EXPECT_TRUE(f.lock->toolTip().isEmpty());
}

// The user's picks in the popups: a locked width pick sets both; unlocking lets the height differ; locking
// again aligns the height with the width.
TEST(SizeWidget, ThePicksInThePopupsSetTheSize)
{
    SizeFixture f(new SizeWidget(7, 12, nullptr, Int2(11, 11)));
    // Drops whatever setting up recorded, so the counts below cover the user's actions.
    f.emitted.clear();
    ASSERT_TRUE(f.window.showActive());
    f.pick(f.width, QStringLiteral("512"));
    EXPECT_EQ(f.emitted, std::vector<Int2> { Int2(9, 9) });
    EXPECT_EQ(f.height->currentText(), QStringLiteral("512"));

    QTest::mouseClick(f.lock, Qt::LeftButton);
    EXPECT_FALSE(f.lock->isChecked());
    EXPECT_TRUE(f.height->isEnabled());
    f.pick(f.height, QStringLiteral("4096"));
    EXPECT_EQ(f.emitted.back(), Int2(9, 12));
    // Locking again copies the width's 9 over the height's 12. That is the third emission after
    // the two picks; unlocking added none.
    QTest::mouseClick(f.lock, Qt::LeftButton);
    EXPECT_TRUE(f.lock->isChecked());
    EXPECT_FALSE(f.height->isEnabled());
    EXPECT_EQ(f.emitted.back(), Int2(9, 9));
    EXPECT_EQ(f.emitted.size(), 3u);
}

TEST(SizeWidget, NewBoundsKeepTheChoiceAndEmitNothing)
{
    SizeFixture f(new SizeWidget(nullptr, QSize(7, 7), QSize(12, 12), Int2(9, 10)));
    f.emitted.clear();
    // A single number bounds both lists, while a QSize bounds width and height separately. Here
    // the width runs from 8 to 10, three entries, and the height from 8 to 9, two.
    f.widget->setMinPow2(8);
    f.widget->setMaxPow2(QSize(10, 9));
    EXPECT_EQ(f.width->count(), 3);
    EXPECT_EQ(f.height->count(), 2);
    EXPECT_EQ(f.width->currentText(), QStringLiteral("512"));
    EXPECT_EQ(f.height->currentIndex(), -1) << "1024 is no longer listed";
    // The height's 10 has left its list but stays in the stored size.
    EXPECT_EQ(f.widget->pow2Size(), Int2(9, 10));
    EXPECT_EQ(f.widget->maxPow2(), QSize(10, 9));
    // A negative bound on the width empties the height list as well, although 3 to 9 would be a
    // usable range for it.
    f.widget->setMinPow2(QSize(-1, 3));
    EXPECT_EQ(f.width->count(), 0);
    EXPECT_EQ(f.height->count(), 0);
    EXPECT_TRUE(f.emitted.empty());
}

TEST(SizeWidget, PowersAreWrittenInSixtyFourBits)
{
    EXPECT_EQ(pow2Text(0), QStringLiteral("1"));
    EXPECT_EQ(pow2Text(12), QStringLiteral("4096"));
    // 2^31 is one more than the largest signed 32-bit int, so it shows that the power is not
    // computed in one.
    EXPECT_EQ(pow2Text(31), QStringLiteral("2147483648"));
    EXPECT_EQ(pow2Text(40), QStringLiteral("1099511627776"));
    // 2^64 no longer fits into 64 bits, so it is written as a power instead of in digits.
    EXPECT_EQ(pow2Text(64), QStringLiteral("2^64"));
    // The list holds 30, 31 and 32, so index 2 is 2^32, which shows that the combo box entries go
    // past 32 bits too.
    SizeFixture f(new SizeWidget(30, 32));
    EXPECT_EQ(f.width->itemText(2), QStringLiteral("4294967296"));
}

} // namespace
} // namespace Qvx::test
