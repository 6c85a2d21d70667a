// The tiling selector (its rows, the mode it answers, one signal per change of row) and the projection page,
// which writes the mode straight into the tool without an undo step and is disabled, still showing the mode,
// while the tool's stencil is switched off.

#include "views/src/TilingSelection.h"

#include "data/src/BaseListener.h"
#include "data/src/DataContext.h"
#include "datautils/src/ToolPresenter.h"
#include "dataviews/src/DataController.h"
#include "k7widgets/src/ComboBox.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "utils/src/SignalConnections.h"
#include "views/src/ProjectionParametersView.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace ViewsTest {
namespace {

using Qvx::Object;
using Qvx::Primitive;

// The spy is created after the construction checks, so the counts cover only the three
// setTilingMode calls: the current mode again, a mode with a row, and a mode without one.
TEST(TilingSelection, FourRowsInModeOrderAndOneSignalPerChangeOfRow)
{
    Qvx::TilingSelection selector;
    EXPECT_EQ(selector.objectName(), QStringLiteral("tilingSelection"));
    Qvx::ComboBox* box = selector.comboBox();
    EXPECT_EQ(box->objectName(), QStringLiteral("tilingModes"));
    ASSERT_EQ(box->count(), 4);
    const QStringList texts = { "No Tiling", "Horizontal Tiling", "Vertical Tiling", "H and V Tiling" };
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(box->itemText(row), texts[row]);
        // 256 is Qt::UserRole. Each row keeps its own number there, so row index and mode are
        // interchangeable, as in row 2 holding 2 for "Vertical Tiling".
        EXPECT_EQ(box->itemData(row, 256), QVariant(row));
        EXPECT_FALSE(box->model()->data(box->model()->index(row, 0), Qt::DecorationRole).isValid());
    }
    // Row 4 is one past the end, and the model must answer with an invalid QVariant instead of
    // reading beyond its texts.
    EXPECT_FALSE(box->model()->data(box->model()->index(4, 0), Qt::DisplayRole).isValid());
    // A row has no children: the model is a flat list, not a tree.
    EXPECT_EQ(box->model()->rowCount(box->model()->index(0, 0)), 0);
    EXPECT_EQ(selector.findChild<QLabel*>()->text(), QStringLiteral("Tiling mode"));
    EXPECT_EQ(selector.tilingMode(), 0);

    QSignalSpy changed(&selector, &Qvx::TilingSelection::tilingChanged);
    selector.setTilingMode(0);
    EXPECT_EQ(changed.count(), 0) << "the current mode again";
    selector.setTilingMode(2);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(selector.tilingMode(), 2);
    EXPECT_EQ(box->currentText(), QStringLiteral("Vertical Tiling"));
    // No row stands for 7, so the box loses its selection. Going from row 2 to -1 is still a
    // change of row and gives the second signal, while the mode reads 0 and not -1.
    selector.setTilingMode(7);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(selector.tilingMode(), 0);
}

class ProjectionPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createObject looks the class up by name, so the registration has to come first.
        Qvx::PaintData::registerPaintDataClasses();
        tool = context.createObject("DataActionPaintProj");
    }
    Qvx::DataContext context;
    Object tool;
    QUndoStack undo;
    // Takes the address of undo, so it is declared after it: undo is built first and destroyed
    // last.
    Qvx::DataController controller { &undo };
};

TEST_F(ProjectionPage, AChoiceIsWrittenAtOnceWithoutUndoAndARefreshWritesNothing)
{
    Qvx::ProjectionParametersView page;
    Qvx::connectSlotsByName(&page, &controller);
    QSignalSpy requests(&page, &Qvx::AbstractDataView::set_object_primitive_requested);
    // The mode is set before the page knows the tool, so the 2 expected below has to be read by
    // setData.
    tool.setPrimitive("projSamplingWrap", Primitive(Qvx::PaintData::EnumBase(2)));
    page.setData(tool);
    EXPECT_EQ(page.objectName(), QStringLiteral("projectionParametersView"));
    EXPECT_EQ(page.tilingSelection()->tilingMode(), 2);
    EXPECT_TRUE(page.isEnabled());

    int writes = 0;
    // Listens to the whole context, not just to the tool, so a write to some other object during
    // the refresh would count too. It is created after setData, which keeps the first fill of the
    // page out of the count.
    struct Counter : Qvx::BaseListener
    {
        Counter(Qvx::DataContext* c, int* n)
            : BaseListener(c, 0)
            , count(n)
        {
        }
        void onNotification(uint32_t flags, const Object&, const Qvx::DataMemberType*) override
        {
            if (flags == Qvx::DataChange_PrimitiveChanged || flags == Qvx::DataChange_MemberSet)
                ++*count;
        }
        int* count;
    } counter(&context, &writes);
    page.reloadData();
    EXPECT_EQ(writes, 0) << "a refresh never writes the tool";

    // Selecting the row in code takes the same path as a choice in the list. Both the spy and the
    // undo stack stay empty, which shows that the 3 reached the tool without going through the
    // controller.
    page.tilingSelection()->comboBox()->setCurrentIndex(3);
    EXPECT_EQ(tool.getIntValue("projSamplingWrap"), 3);
    EXPECT_EQ(undo.count(), 0);
    EXPECT_EQ(requests.count(), 0);

    // An edit made elsewhere shows without a write back.
    tool.setPrimitive("projSamplingWrap", Primitive(Qvx::PaintData::EnumBase(1)));
    // Neither setData nor reloadData is called here, so the page has to follow the tool's own
    // change from 3 to 1.
    EXPECT_EQ(page.tilingSelection()->tilingMode(), 1);
    EXPECT_EQ(tool.getIntValue("projSamplingWrap"), 1);
}

TEST_F(ProjectionPage, AStencilSwitchedOffDisablesThePageStillShowingTheMode)
{
    tool.setPrimitive("projSamplingWrap", Primitive(Qvx::PaintData::EnumBase(3)));
    // This presenter and the one below are temporaries, so the switch has to be kept in the data
    // the tool gives access to, where the page finds it.
    Qvx::ToolPresenter(tool).setSourceStencilDisabled(true);
    Qvx::ProjectionParametersView page;
    page.setData(tool);
    EXPECT_FALSE(page.isEnabled());
    EXPECT_EQ(page.tilingSelection()->tilingMode(), 3);
    EXPECT_EQ(page.tilingSelection()->comboBox()->currentText(), QStringLiteral("H and V Tiling"));
    Qvx::ToolPresenter(tool).setSourceStencilDisabled(false);
    // The page is reloaded explicitly after the stencil comes back. The test does not require the
    // page to follow the switch by itself.
    page.reloadData();
    EXPECT_TRUE(page.isEnabled());
}

} // namespace
} // namespace ViewsTest
