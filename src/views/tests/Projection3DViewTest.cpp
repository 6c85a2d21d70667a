// The projection view on a fill of the application's document: the drag of a rotation slider as one merged undo
// step in radians, the ranges, the planar scale, and a shown fill dropped from the document.

#include "views/src/Projection3DView.h"

#include "AppDocument.h"
#include "k7widgets/src/MultiSliders.h"
#include "k7widgets/src/Slider.h"
#include "paintdata/src/DataEnums.h"

#include <QTest>
#include <QToolButton>

namespace ViewsTest {
namespace {

using Qvx::PaintData::Float3;

// The fixture adds only a reader. What stored returns is the document's value, in radians for
// "dddEulerAngles", while the sliders work in degrees.
class Projection3DViews : public AppDocument
{
protected:
    Float3 stored(const char* member) const { return fill.getPrimitive(member).float3Value(); }
};

TEST_F(Projection3DViews, ARotationDragIsOneMergedStepInRadiansAndItsUndoShowsWithoutWritingBack)
{
    Qvx::Projection3DView view;
    view.setData(fill);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.objectName(), QStringLiteral("Projection3DView"));
    EXPECT_EQ(view.windowTitle(), QStringLiteral("3D projection properties"));
    EXPECT_EQ(view.rotation()->title(), QStringLiteral("Rotation"));

    Qvx::Slider* x = view.rotation()->component(0);
    // Three writes to the same member merge, so one undo returns to the angle before the drag and
    // not to 45 degrees.
    for (double degrees : { 10.0, 45.0, 90.0 })
        x->setValue(degrees); // the steps of one drag
    EXPECT_FLOAT_EQ(stored("dddEulerAngles")[0], 90.f * 0.017453292f);
    EXPECT_FLOAT_EQ(stored("dddEulerAngles")[0], 1.5707963f);
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Triplanar projection rotation"));

    view.translation()->component(2)->setValue(1.5);
    EXPECT_FLOAT_EQ(stored("dddPosition")[2], 1.5f);
    // A write to another member does not merge into the rotation, even though it follows directly.
    ASSERT_EQ(undo()->count(), 2);
    EXPECT_EQ(undo()->text(1), QStringLiteral("Triplanar projection translation"));

    undo()->undo();
    undo()->undo();
    EXPECT_EQ(undo()->index(), 0);
    EXPECT_FLOAT_EQ(stored("dddEulerAngles")[0], 0.f);
    EXPECT_NEAR(x->value(), 0.0, 1e-6);
    // Undone steps stay on the stack, so count is 2 while index is 0. If updating the sliders
    // wrote to the fill, the new step would discard those two and the count would drop.
    EXPECT_EQ(undo()->count(), 2) << "the reload wrote nothing back";

    fill.setPrimitive("dddEulerAngles", Primitive(Float3(1.5707963f, 0.f, 0.f)));
    // 1.5707963 radians read back as 90 degrees only to float precision, hence the tolerance.
    EXPECT_NEAR(x->value(), 90.0, 1e-4);
    EXPECT_EQ(undo()->count(), 2);
}

TEST_F(Projection3DViews, RangesAndTheScaleComponentsFollowTheProjection)
{
    Qvx::Projection3DView view;
    Qvx::Slider* rx = view.rotation()->component(0);
    EXPECT_EQ(rx->min(), 0.0);
    EXPECT_EQ(view.rotation()->component(1)->min(), -180.0);
    // The editor's limits are wider than the track's, so typing reaches values that dragging
    // cannot: -3600 against 0 here, and 10000 against 2 for the translation.
    EXPECT_EQ(rx->editorMin(), -3600.0);
    EXPECT_EQ(view.translation()->component(0)->max(), 2.0);
    EXPECT_EQ(view.translation()->component(0)->editorMax(), 10000.0);
    EXPECT_EQ(view.scaling()->component(2)->min(), -10.0);
    EXPECT_EQ(view.scaling()->component(2)->editorMin(), -1000.0);
    EXPECT_TRUE(view.scaling()->lockerEnabled());
    EXPECT_FALSE(view.rotation()->lockerEnabled());

    fill.setPrimitive("projection", Primitive(Qvx::PaintData::EnumBase(Qvx::PaintData::DataProjection_3D_Planar)));
    fill.setPrimitive("depthCulling", Primitive(false));
    fill.setPrimitive("dddSize", Primitive(Float3(2.f, 2.f, 2.f)));
    // The fill is planar before the view sees it, so the first load has to work out the enabled
    // components. The later write to "depthCulling" checks the same for a fill already shown.
    view.setData(fill);
    EXPECT_TRUE(view.scaling()->component(1)->isEnabled());
    EXPECT_FALSE(view.scaling()->component(2)->isEnabled()) << "planar without depth culling";
    fill.setPrimitive("depthCulling", Primitive(true));
    EXPECT_TRUE(view.scaling()->component(2)->isEnabled());

    // Under the lock only the first component stays editable. The scale is 2 on each axis already,
    // so locking has nothing to even out.
    view.scaling()->lock()->setChecked(true);
    EXPECT_TRUE(view.scaling()->component(0)->isEnabled());
    EXPECT_FALSE(view.scaling()->component(1)->isEnabled());
    EXPECT_FALSE(view.scaling()->component(2)->isEnabled());
    EXPECT_EQ(undo()->count(), 0) << "an equal scale under the lock changes nothing";
}

TEST_F(Projection3DViews, AnotherClassIsLoggedAndAShownFillRemovedFromTheDocumentIsDropped)
{
    Qvx::Projection3DView view;
    view.setData(doc.layers);
    EXPECT_EQ(logLines().filter("Triplanar view").filter("Bad typed access : invalid type").size(), 1);

    // Removed from the document, the fill is detached: edits reach it without an undo step of the project.
    view.setData(fill);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    fill.parent().removeAt("items", 0);
    // Objects handed to deleteLater are destroyed here, because no event loop runs in the test
    // body. The edit that follows has to work after that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.translation()->component(0)->setValue(1.0);
    EXPECT_FLOAT_EQ(stored("dddPosition")[0], 1.f);
    EXPECT_EQ(undo()->count(), 0);

    // A fill whose document goes while it is shown: the reload finds it null and the view drops it.
    auto other = std::make_unique<Qvx::DataContext>();
    Object gone = other->createObject("DataActionFill");
    view.setData(gone);
    // The test lets go of its own handle before the context is destroyed, so that only the view is
    // left with a reference to the fill.
    gone = Object();
    other.reset();
    view.reloadData();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view.data().isValid());
    EXPECT_FALSE(view.isEnabled());
    view.translation()->component(0)->setValue(-1.0);
    EXPECT_EQ(undo()->count(), 0);
}

} // namespace
} // namespace ViewsTest
