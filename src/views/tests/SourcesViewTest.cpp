// The sources view: which panel shows for the edition target at each reload, what the hidden one holds, and the
// inner panels' requests leaving through the view to the project's undo stack.

#include "views/src/SourcesView.h"

#include "AppDocument.h"
#include "FakePanels.h"

#include <QSignalSpy>

namespace ViewsTest {
namespace {

class SourcesViews : public AppDocument
{
protected:
    // An action in the mask stack of layer 0.
    Object maskAction()
    {
        Object layer = doc.layer(0);
        Object mask = doc.context.createObject("DataStackActions");
        layer.setObject("maskActions", mask);
        return doc.append(mask, "items", "DataActionFill");
    }

    InstalledFakePanels fakes;
};

TEST_F(SourcesViews, TheGreyPanelShowsExactlyForAMaskTargetDecidedAtEachReload)
{
    Qvx::SourcesView view;
    ASSERT_TRUE(fakes.material && fakes.grey);
    EXPECT_EQ(view.objectName(), QStringLiteral("SourcesView"));
    EXPECT_TRUE(fakes.material->isHidden());
    EXPECT_TRUE(fakes.grey->isHidden());

    // No edition target counts as outside any mask.
    view.setData(fill);
    EXPECT_FALSE(fakes.material->isHidden());
    EXPECT_EQ(fakes.material->data(), fill);
    EXPECT_TRUE(fakes.grey->isHidden());
    EXPECT_FALSE(fakes.grey->data().isValid());

    // The target alone changes nothing until the next reload.
    state->setEditionTarget(maskAction());
    EXPECT_FALSE(fakes.material->isHidden());
    view.reloadData();
    EXPECT_TRUE(fakes.material->isHidden());
    EXPECT_FALSE(fakes.material->data().isValid());
    EXPECT_FALSE(fakes.grey->isHidden());
    EXPECT_EQ(fakes.grey->data(), fill);

    state->setEditionTarget(fill);
    view.reloadData();
    EXPECT_FALSE(fakes.material->isHidden());
    EXPECT_TRUE(fakes.grey->isHidden());
}

TEST_F(SourcesViews, InnerRequestsLeaveThroughTheViewAndClearingDropsBothObjects)
{
    Qvx::SourcesView view;
    pair(&view);
    view.setData(fill);
    QSignalSpy forwarded(&view, &Qvx::AbstractDataView::set_object_primitive_requested);
    fakes.material->request("sideHardness", Primitive(0.25f));
    ASSERT_EQ(forwarded.count(), 1);
    EXPECT_FLOAT_EQ(fill.getPrimitive("sideHardness").floatValue(), 0.25f);
    ASSERT_EQ(undo()->count(), 1);

    view.setData(Object());
    EXPECT_FALSE(fakes.material->data().isValid());
    EXPECT_FALSE(fakes.grey->data().isValid());
    EXPECT_FALSE(fakes.material->isHidden()) << "the visibility stays";
}

TEST(SourcesViewWithoutPanels, LeavesTheirPlacesEmpty)
{
    Qvx::SourcesView view;
    EXPECT_EQ(view.materialView(), nullptr);
    EXPECT_EQ(view.grayscaleView(), nullptr);
}

} // namespace
} // namespace ViewsTest
