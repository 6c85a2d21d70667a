// The UV projection tool bar as a widget: its buttons and first state, the show/hide button greying the rest,
// the handle size set by program and from the drop-down, and one signal per click.

#include "viewporteditors/src/UvProjectionToolbar.h"

#include "k7widgets/src/ToolButtonMenu.h"

#include <QAction>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx {
namespace {

// Every test gets a fresh tool bar on screen and six spies. A spy's position in `spies` is the
// number the tests use: 0 showGizmo, 1 hFlip, 2 vFlip, 3 reset, 4 resetPivot, 5 changeHandleSize.
// Reordering the list in SetUp() breaks those numbers.
class UvToolbar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Maps the "style:" prefix to the root of the compiled-in resources, before the tool bar
        // is built, so that whatever its constructor looks up under that prefix can be found.
        QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
        bar = std::make_unique<UvProjectionToolbar>();
        // The signatures are compared as text, so the enum needs its full qualified name; a spy on
        // an unmatched signature would stay at count 0. Signals sent by the constructor come too
        // early to be counted.
        for (const char* signal : { SIGNAL(showGizmo(bool)), SIGNAL(hFlip()), SIGNAL(vFlip()), SIGNAL(reset()),
                 SIGNAL(resetPivot()), SIGNAL(changeHandleSize(Qvx::UvProjectionToolbar::HandleSize)) })
            spies.push_back(std::make_unique<QSignalSpy>(bar.get(), signal));
        bar->show();
        // A fatal failure here makes gtest skip the test body, so no click is sent to a window
        // that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    }
    // A missing button is recorded as a non-fatal failure and null is returned, so a caller that
    // dereferences the result needs its own ASSERT.
    QToolButton* button(const char* name) const
    {
        auto* b = bar->findChild<QToolButton*>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    // One number per spy in the order of `spies`; comparing the whole vector also shows that no
    // other signal was sent.
    std::vector<int> counts() const
    {
        std::vector<int> out;
        for (const auto& spy : spies)
            out.push_back(spy->count());
        return out;
    }
    void clear()
    {
        for (auto& spy : spies)
            spy->clear();
    }

    std::unique_ptr<UvProjectionToolbar> bar;
    // Declared after `bar`, so the spies are destroyed while the widget they watch still exists.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
};

TEST_F(UvToolbar, StartsShownAndLargeWithoutASignal)
{
    EXPECT_EQ(counts(), std::vector<int>(6, 0));
    EXPECT_TRUE(bar->isGizmoShown());
    EXPECT_EQ(bar->handleSize(), UvProjectionToolbar::Large);
    const struct
    {
        const char* name;
        const char* tip;
    } rows[] = {
        { "show_hide_gizmo", "Show/Hide Manipulator" },
        { "horizontal_flip", "Flip horizontally" },
        { "vertical_flip", "Flip vertically" },
        { "reset_pivot", "Reset pivot point" },
        { "reset_transform", "Reset changes" },
    };
    for (const auto& row : rows) {
        QToolButton* b = button(row.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->toolTip(), QString::fromLatin1(row.tip)) << row.name;
        EXPECT_TRUE(b->isEnabled()) << row.name;
        EXPECT_FALSE(b->icon().isNull()) << row.name;
    }
    auto* sizes = bar->findChild<ToolButtonMenu*>(QStringLiteral("handles_size"));
    ASSERT_NE(sizes, nullptr);
    EXPECT_EQ(sizes->defaultAction()->text(), QStringLiteral("Large"));
    QStringList texts;
    // Direct children only, in the order they were added, which leaves out actions belonging to
    // nested objects.
    for (QAction* action : sizes->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        texts << action->text();
    EXPECT_EQ(texts, QStringList({ "Small", "Medium", "Large" }));
    EXPECT_EQ(bar->findChildren<QFrame*>(QStringLiteral("painteditor_toolbar_separator")).size(), 4);
}

TEST_F(UvToolbar, TheShowHideButtonGreysTheRestAndSignals)
{
    bar->toggleGizmo();
    EXPECT_FALSE(bar->isGizmoShown());
    ASSERT_EQ(spies[0]->count(), 1);
    EXPECT_FALSE(spies[0]->at(0).at(0).toBool());
    // The show/hide button is left out of this list because it has to stay enabled to bring the
    // others back, as the second click below does.
    for (const char* name : { "horizontal_flip", "vertical_flip", "reset_pivot", "reset_transform", "handles_size" })
        EXPECT_FALSE(bar->findChild<QWidget*>(QString::fromLatin1(name))->isEnabled()) << name;
    // A disabled button emits nothing.
    clear();
    QTest::mouseClick(button("horizontal_flip"), Qt::LeftButton);
    EXPECT_EQ(counts(), std::vector<int>(6, 0));
    QTest::mouseClick(button("show_hide_gizmo"), Qt::LeftButton);
    EXPECT_TRUE(bar->isGizmoShown());
    ASSERT_EQ(spies[0]->count(), 1);
    EXPECT_TRUE(spies[0]->at(0).at(0).toBool());
    EXPECT_TRUE(button("reset_pivot")->isEnabled());
}

TEST_F(UvToolbar, EachClickEmitsItsOneSignal)
{
    // `signal` is an index into `spies`: a click on reset_transform must give {0, 0, 0, 1, 0, 0}.
    const struct
    {
        const char* name;
        int signal;
    } rows[] = { { "horizontal_flip", 1 }, { "vertical_flip", 2 }, { "reset_transform", 3 }, { "reset_pivot", 4 } };
    for (const auto& row : rows) {
        clear();
        QTest::mouseClick(button(row.name), Qt::LeftButton);
        std::vector<int> expected(6, 0);
        expected[size_t(row.signal)] = 1;
        EXPECT_EQ(counts(), expected) << row.name;
    }
}

TEST_F(UvToolbar, HandleSizeByProgramAndFromTheMenu)
{
    bar->setHandleSize(UvProjectionToolbar::Medium);
    EXPECT_EQ(bar->handleSize(), UvProjectionToolbar::Medium);
    ASSERT_EQ(spies[5]->count(), 1);
    EXPECT_EQ(spies[5]->at(0).at(0).value<UvProjectionToolbar::HandleSize>(), UvProjectionToolbar::Medium);
    clear();
    // 7 is cast in as a size that does not exist: the setter must keep Medium and stay silent.
    bar->setHandleSize(UvProjectionToolbar::HandleSize(7));
    EXPECT_EQ(bar->handleSize(), UvProjectionToolbar::Medium);
    EXPECT_EQ(spies[5]->count(), 0);

    auto* sizes = bar->findChild<ToolButtonMenu*>(QStringLiteral("handles_size"));
    // Action 0 is "Small", as the first test's order shows. Triggering it picks the entry without
    // opening the menu.
    sizes->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly).at(0)->trigger();
    ASSERT_EQ(spies[5]->count(), 1);
    EXPECT_EQ(spies[5]->at(0).at(0).value<UvProjectionToolbar::HandleSize>(), UvProjectionToolbar::Small);
    EXPECT_EQ(bar->handleSize(), UvProjectionToolbar::Small);
}

} // namespace
} // namespace Qvx
