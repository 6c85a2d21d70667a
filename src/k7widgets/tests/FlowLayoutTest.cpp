/*
 * Lays out fixed-size boxes with FlowLayout and checks where they land. The placement checks go
 * through Flow: xs applies a geometry and reads the x positions, and ys then reads the y positions
 * left by that same pass, so it has to come second. Other checks use bare layouts for margins,
 * indexes outside the range, spacing taken from the style, and ownership.
 */
#include "k7widgets/src/FlowLayout.h"

#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace Qvx::test {
namespace {

// A widget of a fixed size hint.
class Box : public QWidget
{
public:
    Box(int width, int height)
        : hint_(width, height)
    {
    }
    QSize sizeHint() const override { return hint_; }
    QSize minimumSizeHint() const override { return hint_; }

private:
    QSize hint_;
};

struct Flow
{
    Flow(int items, int width, int spacing, bool justified, int itemHeight = 20)
    {
        layout = new FlowLayout(&host, 0, spacing, spacing);
        layout->setJustified(justified);
        for (int i = 0; i < items; ++i) {
            auto* box = new Box(width, itemHeight);
            boxes.push_back(box);
            layout->addWidget(box);
        }
    }
    // The x of every item after laying out in `width`, and the rows as the y of every item.
    std::vector<int> xs(int width)
    {
        layout->setGeometry(QRect(0, 0, width, 1000));
        std::vector<int> result;
        for (Box* box : boxes)
            result.push_back(box->geometry().x());
        return result;
    }
    std::vector<int> ys()
    {
        std::vector<int> result;
        for (Box* box : boxes)
            result.push_back(box->geometry().y());
        return result;
    }

    QWidget host;
    FlowLayout* layout = nullptr;
    std::vector<Box*> boxes;
};

// Where the items go: one row per case of items of one width in a layout of a given width and spacing.
TEST(FlowLayout, PlacesAndWrapsItems)
{
    // Boxes are 20 high, so with spacing 6 a second row starts at y 26. In a width of 200 the
    // plain mode fits four items, 4 * 40 + 3 * 6 = 178, while a justified row of three shares the
    // spare 80 pixels as two gaps of 40. At width 141 the spare 21 pixels split into gaps of 11
    // and 10.
    const struct
    {
        const char* name;
        int items, itemWidth, spacing;
        bool justified;
        int width;
        std::vector<int> xs, ys;
    } rows[] = {
        { "justified rows of 3 and 2", 5, 40, 6, true, 200, { 0, 80, 160, 0, 80 }, { 0, 0, 0, 26, 26 } },
        { "plain mode", 5, 40, 6, false, 200, { 0, 46, 92, 138, 0 }, { 0, 0, 0, 0, 26 } },
        { "one per row leaves no gap", 2, 40, 6, true, 85, { 0, 40 }, { 0, 0 } },
        { "7 items at 3 a row", 7, 40, 6, true, 140, { 0, 50, 100, 0, 50, 100, 0 }, { 0, 0, 0, 26, 26, 26, 52 } },
        { "one extra pixel for the first gaps", 3, 40, 6, true, 141, { 0, 51, 101 }, { 0, 0, 0 } },
        { "a single visible item", 1, 40, 6, true, 200, { 0 }, { 0 } },
        { "no cell width falls back to the plain mode", 3, 0, 0, true, 100, { 0, 0, 0 }, { 0, 0, 0 } },
        { "an item wider than the layout", 2, 150, 6, false, 100, { 0, 0 }, { 0, 26 } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Flow flow(row.items, row.itemWidth, row.spacing, row.justified);
        EXPECT_EQ(flow.xs(row.width), row.xs);
        EXPECT_EQ(flow.ys(), row.ys);
    }
}

TEST(FlowLayout, HeightForWidthAndSizes)
{
    Flow three(3, 50, 6, false);
    EXPECT_TRUE(three.layout->hasHeightForWidth());
    // 162 is exactly 3 * 50 + 2 * 6, so one row is enough; one pixel less wraps the third box and
    // gives 20 + 6 + 20 = 46.
    EXPECT_EQ(three.layout->heightForWidth(162), 20);
    EXPECT_EQ(three.layout->heightForWidth(161), 46);
    EXPECT_EQ(three.layout->minimumSize(), QSize(50, 20));
    EXPECT_EQ(three.layout->sizeHint(), three.layout->minimumSize());
    EXPECT_EQ(three.layout->expandingDirections(), Qt::Orientations());

    QWidget host;
    auto* empty = new FlowLayout(&host, 7, 6, 6);
    // Without items only the margin of 7 on both sides remains.
    EXPECT_EQ(empty->minimumSize(), QSize(14, 14));
    EXPECT_EQ(empty->heightForWidth(100), 14);
    EXPECT_EQ(empty->itemAt(-1), nullptr);
    EXPECT_EQ(empty->itemAt(0), nullptr);
    EXPECT_EQ(empty->takeAt(0), nullptr);

    EXPECT_EQ(three.layout->itemAt(3), nullptr);
    EXPECT_EQ(three.layout->takeAt(3), nullptr);
    EXPECT_EQ(three.layout->count(), 3);

    // A negative spacing asks the parent widget's style.
    FlowLayout inherited(&host, 0, -1, -1);
    EXPECT_EQ(inherited.horizontalSpacing(), host.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
    // With no parent there is no style to ask, so the -1 comes back.
    FlowLayout orphan(0, -1, -1);
    EXPECT_EQ(orphan.verticalSpacing(), -1);
}

TEST(FlowLayout, AHiddenWidgetLeavesNoGapAndKeepsItsGeometry)
{
    Flow flow(3, 40, 6, false);
    flow.host.show();
    flow.xs(200);
    const QRect old = flow.boxes[1]->geometry();
    flow.boxes[1]->hide();
    // The hidden box still reports its old x of 40 + 6 = 46, and the third box moves from 92 into
    // that same place.
    EXPECT_EQ(flow.xs(200), (std::vector<int> { 0, old.x(), 46 }));
    EXPECT_EQ(flow.boxes[1]->geometry(), old);
}

TEST(FlowLayout, OwnsItsItemsButNotTheirWidgets)
{
    // The QPointer turns null if the box is deleted, which shows whether the layout took it along.
    // No parent widget owns the box here, so the test deletes it itself.
    QPointer<QWidget> box = new Box(10, 10);
    {
        FlowLayout layout;
        layout.addWidget(box);
        EXPECT_EQ(layout.count(), 1);
    }
    EXPECT_FALSE(box.isNull());
    delete box.data();
}

} // namespace
} // namespace Qvx::test
