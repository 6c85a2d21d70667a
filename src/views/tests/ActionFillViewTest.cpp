// The fill panel on the fill of a layer of the application's document: a hardness drag as one undo step that
// Undo reverses to the document's hash, the rows each projection shows, the culling headers, the back-face
// angle scale, the UV transformation lock as one step each way, the sources page's title after the edition
// target, and a layer handed by mistake.

#include "views/src/ActionFillView.h"

#include "AppDocument.h"
#include "FakePanels.h"
#include "SliderGestures.h"
#include "k7widgets/src/EnumComboBox.h"
#include "k7widgets/src/GroupWidget.h"
#include "k7widgets/src/Slider.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>

namespace ViewsTest {
namespace {

using Qvx::ActionFillView;
using Qvx::PaintData::Float2;

// The title of the first UV section, which is also the suffix of its widgets' object names: the U
// scale slider is found under "scaleU" + kUv.
const QString kUv = QStringLiteral("UV transformations");

// Shows a panel on the fill of the application's document. Values written straight on `fill` leave
// the undo stack alone, so the tests prepare their state that way and then count just the steps
// pushed by the panel's own edits.
class ActionFillViews : public AppDocument
{
protected:
    void open(ActionFillView& view)
    {
        pair(&view);
        view.setData(fill);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // Reports a wrong name but still returns null, so a caller that uses the result at once has to
    // name an existing widget.
    template <typename T = QWidget> static T* part(const ActionFillView& view, const QString& name)
    {
        auto* found = view.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Asks for visibility relative to the panel: a row counts as shown when neither it nor a
    // parent below the panel is hidden, whatever the state of the window.
    static bool shown(const ActionFillView& view, const QString& name)
    {
        return part(view, name)->isVisibleTo(const_cast<ActionFillView*>(&view));
    }
    float stored(const char* member) const { return fill.getPrimitive(member).floatValue(); }
    Float2 scale() const { return fill.getStruct("uvTransformation0").getPrimitive("scale").float2Value(); }
    // The fill's projection as the panel's combo box sets it.
    void choose(const ActionFillView& view, const QString& text)
    {
        auto* combo = part<Qvx::EnumComboBox>(view, QStringLiteral("projection"));
        // Looked up by text because the rows do not follow the enum: "Tri-planar projection" is
        // row 1 and stands for value 2.
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        emit combo->activated(index);
    }
};

TEST_F(ActionFillViews, TheFormsItemsAndTexts)
{
    ActionFillView view;
    open(view);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Layer properties"));
    const auto items = [&](const char* name) {
        QStringList out;
        for (const QPair<QString, int>& item : part<Qvx::EnumComboBox>(view, QLatin1String(name))->enumValues())
            out << QStringLiteral("%1 %2").arg(item.first).arg(item.second);
        return out;
    };
    EXPECT_EQ(items("projection"),
        (QStringList {
            "UV projection 0", "Tri-planar projection 2", "Planar projection 1", "Spherical projection 3" }));
    EXPECT_EQ(items("uvSamplingWrap"),
        (QStringList { "None 0", "Repeat horizontally 1", "Repeat vertically 2", "Repeat 3" }));
    EXPECT_EQ(
        items("dddWrap"), (QStringList { "Projection Cropped to Shape 0", "Projection Extends Outside Shape 1" }));
    EXPECT_EQ(items("filtering"), (QStringList { "Bilinear | HQ 2", "Bilinear | Sharp 0", "Nearest 1" }));
    const std::pair<const char*, const char*> labels[] = { { "label_projection", "Projection" },
        { "label_filtering", "Filtering" }, { "label_uvSamplingWrap", "UV Wrap" }, { "label_dddWrap", "Shape Crop" },
        { "label_hardness", "Hardness" }, { "backfaceCullingAngleLabel", "Angle" } };
    for (const auto& [name, text] : labels)
        EXPECT_EQ(part<QLabel>(view, QLatin1String(name))->text(), QLatin1String(text));
    EXPECT_EQ(part<Qvx::GroupWidget>(view, "dddGroup")->title(), QStringLiteral("3D projection settings"));
    EXPECT_TRUE(part<Qvx::GroupWidget>(view, "dddGroup")->isCollapsed());
    EXPECT_EQ(part<Qvx::GroupWidget>(view, "uvTransform1Group")->title(), QStringLiteral("Caps UV transformations"));
    EXPECT_EQ(
        part(view, "backfaceCullingHardness")->toolTip(), QStringLiteral("The lower the value, the softer the fade."));
    EXPECT_TRUE(part<Qvx::GroupWidget>(view, "depthCullingGroup")->toolTip().startsWith("Depth Culling means"));
    for (const char* name : { "scaleU", "linkScale", "scaleV", "rotation", "offsetU", "offsetV" })
        EXPECT_NE(view.findChild<QWidget*>(QLatin1String(name) + kUv), nullptr) << name;
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("linkScale") + kUv)->property("lockIcon").toBool());
    EXPECT_EQ(undo()->count(), 0) << "showing writes nothing";
}

TEST_F(ActionFillViews, AHardnessDragIsOneStepThatUndoReverses)
{
    // Value 2 is the tri-planar projection, which shows the hardness row. Starting from 0 leaves
    // the drag a real change to make.
    fill.setPrimitive("projection", Primitive(Qvx::PaintData::EnumBase(2)));
    fill.setPrimitive("sideHardness", Primitive(0.f));
    ActionFillView view;
    open(view);
    // Taken after the direct writes, so this is the state that a single undo has to bring back.
    const uint64_t before = fill.hash({}, 0);
    dragSlider(part<Qvx::Slider>(view, "hardness"));
    ASSERT_EQ(undo()->count(), 1) << "the modifier merges the drag's sets";
    EXPECT_NEAR(stored("sideHardness"), 0.7f, 0.05f);
    EXPECT_NE(fill.hash({}, 0), before);
    undo()->undo();
    EXPECT_EQ(fill.hash({}, 0), before);
    EXPECT_DOUBLE_EQ(part<Qvx::Slider>(view, "hardness")->value(), 0.0);
}

TEST_F(ActionFillViews, TheRowsFollowTheProjection)
{
    // A name's position here is its column in the strings below. For planar, "111001111011111",
    // columns 3 and 4 (from 0) hide the hardness slider and its label, and column 9 hides the caps
    // section. A name added or moved here shifts all seven strings.
    const QStringList names { "uvSamplingWrap", "label_uvSamplingWrap", "dddWrap", "hardness", "label_hardness",
        "depthCullingGroup", "backfaceCullingGroup", "offsetU" + kUv, "offsetV" + kUv, "uvTransform1Group", "dddGroup",
        "scaleU" + kUv, "projection", "filtering", "uvTransform0Group" };
    // Per projection 0 .. 6, one letter per name above: 1 shown, 0 hidden.
    const char* expected[] = {
        "110000011001111", // UV
        "111001111011111", // planar
        "001110000011111", // tri-planar
        "111000011011111", // spherical
        "111000011011111", // cylindrical
        "111110011111111", // cylindrical with caps
        "111000011011111", // identity
    };
    ActionFillView view;
    open(view);
    // Goes over seven values although the combo box offers four: 4 to 6 can still be stored in a
    // document, so their rows are checked as well.
    for (int p = 0; p <= 6; ++p) {
        fill.setPrimitive("projection", Primitive(Qvx::PaintData::EnumBase(p)));
        QString got;
        for (const QString& name : names)
            got += shown(view, name) ? QLatin1Char('1') : QLatin1Char('0');
        EXPECT_EQ(got, QLatin1String(expected[p])) << "projection " << p;
    }

    // Back to UV by a direct write, so that the choice below is a real change and the one step on
    // the stack.
    fill.setPrimitive("projection", Primitive(Qvx::PaintData::EnumBase(0)));
    choose(view, QStringLiteral("Tri-planar projection"));
    EXPECT_EQ(fill.getPrimitive("projection").enumValue().value, 2);
    EXPECT_TRUE(shown(view, "hardness") && shown(view, "dddGroup"));
    EXPECT_FALSE(shown(view, "uvSamplingWrap") || shown(view, "offsetU" + kUv));
    ASSERT_EQ(undo()->count(), 1);
    undo()->undo();
    EXPECT_FALSE(shown(view, "hardness"));
}

TEST_F(ActionFillViews, CullingHeadersAndTheBackfaceAngleScale)
{
    // The planar projection (1) shows both culling groups. One starts off and the other on, so
    // both states of the header are seen in one pass.
    fill.setPrimitive("projection", Primitive(Qvx::PaintData::EnumBase(1)));
    fill.setPrimitive("depthCulling", Primitive(false));
    fill.setPrimitive("backfaceCulling", Primitive(true));
    fill.setPrimitive("backfaceCullingAngle", Primitive(0.5f));
    ActionFillView view;
    open(view);
    auto* depth = part<Qvx::GroupWidget>(view, "depthCullingGroup");
    QAction* enable = depth->findChild<QAction*>(QStringLiteral("enable"));
    ASSERT_NE(enable, nullptr);
    EXPECT_FALSE(enable->isChecked());
    EXPECT_TRUE(shown(view, "depthCullingGroup"));
    // Culling switched off disables the hardness slider but keeps the group shown, since the group
    // also holds the switch.
    EXPECT_FALSE(part(view, "depthCullingHardness")->isEnabled());
    EXPECT_TRUE(part(view, "backfaceCullingAngle")->isEnabled());
    EXPECT_EQ(undo()->count(), 0) << "a refresh sends no culling edit";

    // The document keeps the angle as a share of 180 degrees, so the stored 0.5 is shown as 90.
    auto* angle = part<Qvx::Slider>(view, "backfaceCullingAngle");
    EXPECT_DOUBLE_EQ(angle->value(), 90.0);
    EXPECT_EQ(angle->min(), 45.0);
    EXPECT_EQ(angle->max(), 135.0);
    // The range of 45 to 135 does not bound a typed value: 180 is accepted and stored as 180 / 180
    // = 1.
    typeInSlider(angle, QStringLiteral("180"));
    EXPECT_FLOAT_EQ(stored("backfaceCullingAngle"), 1.f);

    enable->trigger();
    EXPECT_TRUE(fill.getPrimitive("depthCulling").boolValue());
    EXPECT_TRUE(part(view, "depthCullingHardness")->isEnabled());
}

TEST_F(ActionFillViews, LockingTheScaleIsOneStepEachWay)
{
    // A handle on the fill's own struct and not a copy: the reads below see what the panel and the
    // undo stack write.
    Qvx::Struct uv = fill.getStruct("uvTransformation0");
    uv.setPrimitive("scale", Primitive(Float2(2.f, 0.5f)));
    uv.setPrimitive("rotation", Primitive(3.1415927f));
    ActionFillView view;
    open(view);
    auto* lock = part<QToolButton>(view, "linkScale" + kUv);
    auto* v = part<Qvx::Slider>(view, "scaleV" + kUv);
    // The rotation is stored in radians and shown in degrees: 3.1415927 reads 180, and the 90
    // typed at the end is stored as 1.5707964.
    EXPECT_DOUBLE_EQ(part<Qvx::Slider>(view, "rotation" + kUv)->value(), 180.0);

    QTest::mouseClick(lock, Qt::LeftButton);
    // Locking copies U over V, from (2, 0.5) to (2, 2), and sets the flag in the same step, so one
    // undo brings both back.
    EXPECT_EQ(scale(), Float2(2.f, 2.f));
    EXPECT_TRUE(uv.getPrimitive("GUIScaleRatioLocked").boolValue());
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Lock UV transformations scale ratio"));
    EXPECT_FALSE(v->isEnabled());
    undo()->undo();
    EXPECT_EQ(scale(), Float2(2.f, 0.5f));
    EXPECT_FALSE(uv.getPrimitive("GUIScaleRatioLocked").boolValue());
    EXPECT_TRUE(v->isEnabled());
    // Locks again so that the next click unlocks. The redone step and the new one make the count
    // of 2.
    undo()->redo();

    QTest::mouseClick(lock, Qt::LeftButton);
    ASSERT_EQ(undo()->count(), 2);
    EXPECT_EQ(undo()->text(1), QStringLiteral("Unlock UV transformations scale ratio"));
    // Unlocking frees the V slider but leaves V at 2; the former 0.5 is not brought back.
    EXPECT_EQ(scale(), Float2(2.f, 2.f));

    typeInSlider(part<Qvx::Slider>(view, "rotation" + kUv), QStringLiteral("90"));
    EXPECT_EQ(uv.getPrimitive("rotation").floatValue(), 1.5707964f);
}

TEST_F(ActionFillViews, TheSourcesPageFollowsTheEditionTargetAndALayerIsRefused)
{
    ActionFillView view;
    open(view);
    // A page does not hold its own title: the GroupTitle is found under the page's parent. Were
    // both pages put directly under one parent, the search would give the same title twice.
    const auto titles = [&] {
        QStringList out;
        for (const char* page : { "fillProperties", "sourcesView" })
            out << part(view, QLatin1String(page))->parentWidget()->findChild<Qvx::GroupTitle*>()->title();
        return out;
    };
    EXPECT_EQ(titles(), (QStringList { "Fill", "Material" }));

    // Builds a mask stack with a fill of its own. The edition target and the panel's data both
    // move to that fill, and the sources page goes from "Material" to "Grayscale".
    Object layer = doc.layer(0);
    Object mask = doc.context.createObject("DataStackActions");
    layer.setObject("maskActions", mask);
    Object maskFill = doc.append(mask, "items", "DataActionFill");
    state->setEditionTarget(maskFill);
    view.setData(maskFill);
    EXPECT_EQ(titles(), (QStringList { "Fill", "Grayscale" }));

    // Drops the lines logged so far, so that those read below come from the refused layer.
    logLines();
    view.setData(layer);
    EXPECT_EQ(titles(), (QStringList { "Fill", "Grayscale" })) << "the form is left as it was";
    const QStringList lines = logLines();
    // The bindings and the UV sections log their own members; the panel its class check, once.
    const QStringList panel
        = lines.filter(QStringLiteral("[DBG ERROR][Action Fill View]")).filter(QStringLiteral("Bad typed access"));
    ASSERT_EQ(panel.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(panel[0].contains(QStringLiteral("actionfillview"), Qt::CaseInsensitive));
    EXPECT_TRUE(panel[0].endsWith(QStringLiteral("Bad typed access : invalid type"))) << panel[0].toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("uvTransformation0")).size(), 1) << "the UV sections stay up";
}

TEST_F(ActionFillViews, TheSourcesPanelsRequestsLeaveThroughThePanel)
{
    // Installed before the panel, so that the panel embeds the fake sources panel. Being declared
    // first, it is also destroyed after the panel.
    InstalledFakePanels fakes;
    ActionFillView view;
    open(view);
    ASSERT_NE(fakes.material, nullptr);
    EXPECT_EQ(fakes.material->data(), fill);
    // The embedded panel does not write by itself: it sends out a member's name and a value, and
    // the fill panel turns them into one undo step on its fill.
    fakes.material->request("sideHardness", Primitive(0.25f));
    EXPECT_FLOAT_EQ(stored("sideHardness"), 0.25f);
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_DOUBLE_EQ(part<Qvx::Slider>(view, "hardness")->value(), 0.25) << "and the panel follows";
}

} // namespace
} // namespace ViewsTest
