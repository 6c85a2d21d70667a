// The Brush page and the tool bar's brush strip on a brush tool of the editor (no document: the test's own undo
// stack, as the editor's tools have): a size drag as one merged step of value / 100 that Edit > Undo restores,
// the typed editor bounds, the pressure actions, the angle and culling scales, the stroke-only rows, and a
// refresh that sends nothing.

#include "views/src/BrushParametersView.h"

#include "SliderGestures.h"
#include "data/src/DataContext.h"
#include "datautils/src/ActionBuilders.h"
#include "dataviews/src/DataController.h"
#include "k7widgets/src/BoolWidget.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/GroupWidget.h"
#include "k7widgets/src/Slider.h"
#include "k7widgets/src/ToolButtonMenu.h"
#include "log/tests/RecordingDelegate.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "utils/src/SignalConnections.h"
#include "views/src/ToolBarBrushParametersView.h"
#include "views/src/ViewsResources.h"
#include "widgets/src/AngleWidget.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace ViewsTest {
namespace {

using Qvx::Object;
using Qvx::Primitive;

// The fixture builds a paint tool with an opacity of 1 and a default brush, then keeps handles on
// the brush and its stamps emitter. Tests write through those handles to imitate an edit made
// elsewhere, while a view's own edits travel as requests through the controller to the undo stack.
// Comparing the two paths is how the tests tell a refresh from an edit.
class BrushViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registration comes first, since the objects below are created by class name.
        Qvx::PaintData::registerPaintDataClasses();
        tool = context.createObject("DataActionPaint");
        tool.setPrimitive("opacity", Primitive(1.f));
        tool.setObject("brush", Qvx::createBrush(context));
        brush = tool.getObject("brush");
        emitter = brush.getObject("stampsEmitter");
    }

    // Reads the stored member, not the shown one: a size slider at 10 corresponds to 0.1 here.
    float stored(const Object& object, const char* member) const { return object.getPrimitive(member).floatValue(); }
    QStringList logLines()
    {
        // Channel and message are joined into one string, so a test can filter first on the view's
        // channel and then on the message text.
        QStringList out;
        for (const Qvx::Recorded& entry : recorder_.recorder->taken())
            out << entry.channel + QLatin1Char(' ') + entry.message;
        return out;
    }

    // The page on the tool, its requests reaching the test's undo stack, shown at `size`.
    bool showEdited(Qvx::BrushParametersView& view, const QSize& size)
    {
        // The view's requests are connected before it receives the tool, so a request sent by the
        // first refresh would already reach the undo stack. The result is false if the window is
        // not exposed in time, which is why callers assert it.
        Qvx::connectSlotsByName(&view, &controller);
        view.setData(tool);
        view.resize(size);
        view.show();
        return QTest::qWaitForWindowExposed(&view);
    }
    static void drag(Qvx::Slider* slider) { dragSlider(slider); }
    static void type(Qvx::Slider* slider, const QString& text) { typeInSlider(slider, text); }

    // The members are destroyed in reverse order, so the object handles go before the context they
    // came from.
    Qvx::DataContext context;
    Object tool, brush, emitter;
    QUndoStack undo;
    // Declared after the stack it points to, so that it is destroyed first.
    Qvx::DataController controller { &undo };

private:
    Qvx::ScopedMessageHandler handler_;
    Qvx::GlobalRecorder recorder_;
};

// Follows one slider through drag, undo and typing, then checks the unit conversion of the other
// sliders. Size, spacing and flow are stored as value / 100, the culling angle as value / 180, and
// the brush angle in radians.
TEST_F(BrushViews, ASizeDragIsOneMergedStepThatUndoRestoresAndTypedValuesReachTheEditorBounds)
{
    Qvx::BrushParametersView view;
    ASSERT_TRUE(showEdited(view, QSize(500, 700)));
    EXPECT_EQ(view.objectName(), QStringLiteral("BrushParametersView"));
    Qvx::Slider* size = view.slider("size");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->text(), QStringLiteral("Size"));
    EXPECT_NEAR(size->value(), 10.0, 1e-4) << "a brush size of 0.1 shows 10";

    // Kept to prove both that the drag really changed the size and that undo brings back the same
    // number.
    const float before = stored(brush, "brushSize");
    drag(size);
    // However many values the gesture passes through, the stack must hold a single command, named
    // after the stored member. The assertion stops the test here because the next line reads
    // command 0.
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.text(0), QStringLiteral("brushSize"));
    EXPECT_FLOAT_EQ(stored(brush, "brushSize"), static_cast<float>(size->value()) / 100.f);
    EXPECT_NE(stored(brush, "brushSize"), before);

    // An action made by the stack takes the same route as a menu entry. The view is its parent and
    // deletes it.
    QAction* undoAction = undo.createUndoAction(&view);
    undoAction->trigger();
    EXPECT_FLOAT_EQ(stored(brush, "brushSize"), before);
    // The slider has to follow the data back: nothing here sets it, so a view that missed the
    // undo's change would still show the dragged value.
    EXPECT_NEAR(size->value(), 10.0, 1e-4);
    // The index returns to 0 while the undone command stays on the stack for a redo.
    EXPECT_EQ(undo.index(), 0);

    // Below the slider's 0.1 but inside the editor's 0.01.
    type(size, QStringLiteral("0.05"));
    // 0.05 / 100 = 0.0005. Clamping to the slider's own minimum would have stored 0.001 instead.
    EXPECT_FLOAT_EQ(stored(brush, "brushSize"), 0.0005f);
    Qvx::Slider* spacing = view.slider("spacing");
    // The spacing slider starts at 5 but its editor at 1, so a typed 1 is kept and stored as 1 /
    // 100 = 0.01. The upper bound is 400 for both, stored as 4.
    type(spacing, QStringLiteral("1"));
    EXPECT_FLOAT_EQ(stored(emitter, "spacing"), 0.01f);
    type(spacing, QStringLiteral("400"));
    EXPECT_FLOAT_EQ(stored(emitter, "spacing"), 4.f);

    // The culling angle spans 45 to 135 degrees and stores a fraction of 180.
    Qvx::Slider* culling = view.slider("culling_angle");
    EXPECT_EQ(culling->min(), 45.0);
    EXPECT_EQ(culling->max(), 135.0);
    EXPECT_EQ(culling->editorMax(), 180.0);
    // 90 / 180 = 0.5, whereas the percentage scale of the other sliders would give 0.9.
    culling->setValue(90.0);
    EXPECT_FLOAT_EQ(stored(brush, "cullingAngle"), 0.5f);

    // Degrees become radians: 90 × π / 180 = 1.5707964 as a float. The comparison is exact, so a
    // conversion that rounds differently in the last digit fails.
    view.angle()->setValue(90.0);
    EXPECT_EQ(stored(emitter, "rotation"), 1.5707964f);
    view.slider("flow")->setValue(53.0);
    EXPECT_FLOAT_EQ(stored(brush, "flow"), 0.53f);
}

// Checks the page's fixed layout without giving it any data: captions, ranges, item lists and
// pressure actions as the constructor leaves them.
TEST_F(BrushViews, SlidersTableAndItems)
{
    // The icons come from the views' bundle through the style scheme, as at start-up.
    Qvx::initViewsResources();
    // Makes a path such as style:name resolve to the root of the Qt resources. The search path is
    // process-wide and must be set before the view is built, or the icons checked at the end could
    // not be found.
    QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
    Qvx::BrushParametersView view;
    // One expected slider, in shown units rather than stored ones. An empty text means that the
    // slider carries no caption itself.
    struct Row
    {
        const char* name;
        const char* text;
        double min, max;
    };
    const Row rows[] = {
        { "size", "Size", 0.1, 100 },
        { "flow", "Flow", 1, 100 },
        { "opacity", "Stroke opacity", 1, 100 },
        { "spacing", "Spacing", 5, 400 },
        { "size_jitter", "Size Jitter", 0, 100 },
        { "flow_jitter", "Flow Jitter", 0, 100 },
        { "angle_jitter", "Angle Jitter", 0, 180 },
        { "position_jitter", "Position Jitter", 0, 100 },
        { "culling_angle", "", 45, 135 },
    };
    for (const Row& row : rows) {
        Qvx::Slider* slider = view.slider(QLatin1String(row.name));
        // A missing slider ends the test, since the checks after it dereference the pointer. The
        // others only report the row's name and go on.
        ASSERT_NE(slider, nullptr) << row.name;
        EXPECT_EQ(slider->text(), QLatin1String(row.text)) << row.name;
        EXPECT_DOUBLE_EQ(slider->min(), row.min) << row.name;
        EXPECT_DOUBLE_EQ(slider->max(), row.max) << row.name;
    }
    EXPECT_DOUBLE_EQ(view.slider("size")->exponent(), 2.0);
    // The editor accepts more than the slider offers: 0.01 to 400 against 0.1 to 100, which is
    // 0.0001 to 4 once stored.
    EXPECT_DOUBLE_EQ(view.slider("size")->editorMin(), 0.01);
    EXPECT_DOUBLE_EQ(view.slider("size")->editorMax(), 400.0);
    EXPECT_DOUBLE_EQ(view.slider("spacing")->editorMin(), 1.0);
    EXPECT_DOUBLE_EQ(view.slider("spacing")->editorMax(), 400.0);
    EXPECT_DOUBLE_EQ(view.slider("culling_angle")->editorMin(), 0.0);
    EXPECT_DOUBLE_EQ(view.slider("culling_angle")->editorMax(), 180.0);

    // Pairs each item's text with the enum value it writes. Comparing whole lists fixes the order
    // and number of the items as well, which matters because position and value differ: in the
    // alignment box, index 1 carries value 3.
    const auto items = [](Qvx::ComboBox* box) {
        QList<QPair<QString, int>> out;
        for (int i = 0; i < box->count(); ++i)
            out.append({ box->itemText(i), box->itemData(i).toInt() });
        return out;
    };
    EXPECT_EQ(
        items(view.sizeSpace()), (QList<QPair<QString, int>> { { "Object", 1 }, { "Viewport", 0 }, { "Texture", 2 } }));
    EXPECT_EQ(items(view.alignment()),
        (QList<QPair<QString, int>> {
            { "Camera", 4 }, { "Tangent | Wrap", 3 }, { "Tangent | Planar", 1 }, { "UV", 2 } }));

    // The button lists its own menu action too: only the data-carrying ones are the pressure choices.
    QList<QAction*> actions;
    for (QAction* action : view.sizeBindingButton()->actions()) {
        if (action->data().isValid())
            actions << action;
    }
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("No pressure"));
    // The data are floats, the same type and values as the emitter's pressure2Size and
    // pressure2Flow members.
    EXPECT_EQ(actions[0]->data(), QVariant(0.f));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Pen pressure"));
    EXPECT_EQ(actions[1]->data(), QVariant(1.f));
    // A null pixmap here would mean that the style path or the resource bundle did not deliver the
    // icon.
    EXPECT_FALSE(actions[0]->icon().pixmap(16).isNull());
    EXPECT_FALSE(actions[1]->icon().pixmap(16).isNull());
    EXPECT_FALSE(view.flowBindingButton()->actions().contains(actions[0])) << "each button has its own pair";
}

// Data written through the handles must reach the page without coming back as requests. The test
// then makes three user choices, each of which must send one, and finally swaps the emitter under
// the page.
TEST_F(BrushViews, ARefreshSendsNothingAndFollowsAlignmentCullingAndTheEmitter)
{
    Qvx::BrushParametersView view;
    Qvx::connectSlotsByName(&view, &controller);
    // Spying starts before the data is set, so that the first refresh is counted too.
    QSignalSpy requests(&view, &Qvx::AbstractDataView::set_object_primitive_requested);
    brush.setPrimitive("flow", Primitive(0.53f));
    emitter.setPrimitive("spacing", Primitive(0.53f));
    emitter.setPrimitive("pressure2Size", Primitive(1.f));
    emitter.setPrimitive("pressure2Flow", Primitive(0.f));
    brush.setPrimitive("alignment", Primitive(Qvx::PaintData::EnumBase(2)));
    brush.setPrimitive("cullingEnabled", Primitive(false));
    view.setData(tool);
    // 0.53f is about 0.52999997, and 100 times that is about 52.999997. The exact comparison with
    // 53 therefore needs the shown value to be rounded.
    EXPECT_EQ(view.slider("flow")->value(), 53.0);
    EXPECT_EQ(view.slider("spacing")->value(), 53.0);
    EXPECT_EQ(view.sizeBindingButton()->currentData(), QVariant(1.f));
    EXPECT_EQ(view.flowBindingButton()->currentData(), QVariant(0.f));
    EXPECT_EQ(view.alignment()->currentText(), QStringLiteral("UV"));
    // Alignment 2 is UV, which disables the culling block and its label whatever the culling flag
    // says. Alignment 3 enables the block again below, and the flag then decides about the angle
    // slider.
    EXPECT_FALSE(view.cullingParams()->isEnabled()) << "UV";
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("backface_culling_label"))->isEnabled());

    // An edit made elsewhere updates the page without a request.
    brush.setPrimitive("alignment", Primitive(Qvx::PaintData::EnumBase(3)));
    brush.setPrimitive("cullingEnabled", Primitive(true));
    brush.setPrimitive("cullingAngle", Primitive(0.5f));
    EXPECT_EQ(view.alignment()->currentText(), QStringLiteral("Tangent | Wrap"));
    EXPECT_TRUE(view.cullingParams()->isEnabled());
    EXPECT_TRUE(view.slider("culling_angle")->isEnabled());
    EXPECT_DOUBLE_EQ(view.slider("culling_angle")->value(), 90.0);
    brush.setPrimitive("cullingEnabled", Primitive(false));
    EXPECT_FALSE(view.slider("culling_angle")->isEnabled());
    // The unoffered Camera alignment shows no item; 0.5 selects no pressure action.
    brush.setPrimitive("alignment", Primitive(Qvx::PaintData::EnumBase(0)));
    emitter.setPrimitive("pressure2Size", Primitive(0.5f));
    // Value 0 is not among the items' values 4, 3, 1 and 2, so the box has no current item.
    EXPECT_EQ(view.alignment()->currentIndex(), -1);
    // Unlike the box, the button keeps its last match: it still reports 1 from the earlier refresh
    // although 0.5 is stored.
    EXPECT_EQ(view.sizeBindingButton()->currentData(), QVariant(1.f));
    // Neither the first refresh nor the later changes may have sent anything. The count also
    // serves as the base for the three choices below.
    EXPECT_EQ(requests.count(), 0);
    EXPECT_EQ(undo.count(), 0);

    // The user's choices are written.
    view.alignment()->activated(1);
    EXPECT_EQ(brush.getIntValue("alignment"), 3);
    // The button already reports 1 while 0.5 is stored, so picking the same action again still has
    // to write.
    view.sizeBindingButton()->selectActionByData(QVariant(1.f));
    EXPECT_FLOAT_EQ(stored(emitter, "pressure2Size"), 1.f);
    view.flowBindingButton()->selectActionByData(QVariant(0.f));
    EXPECT_FLOAT_EQ(stored(emitter, "pressure2Flow"), 0.f);
    // One request each for alignment, size pressure and flow pressure. The last counts although
    // the stored value was already 0, so a choice is sent even when it changes nothing.
    EXPECT_EQ(requests.count(), 3);

    // A physics emitter hides the stroke-only rows and keeps the others.
    brush.setObject("stampsEmitter", context.createObject("DataEmitterPhysics"));
    // The page is never shown in this test, so isVisible would be false for every row. isHidden
    // tells the rows hidden explicitly from those merely waiting for their parent.
    for (const char* hidden : { "angle", "angle_label", "follow_path", "follow_label", "angle_jitter",
             "position_jitter", "spacing", "size_binding_button", "flow_binding_button" })
        EXPECT_TRUE(view.findChild<QWidget*>(QLatin1String(hidden))->isHidden()) << hidden;
    for (const char* shown :
        { "size", "flow", "opacity", "size_jitter", "flow_jitter", "alignment", "culling_params", "size_space" })
        EXPECT_FALSE(view.findChild<QWidget*>(QLatin1String(shown))->isHidden()) << shown;
}

// Both views share one tool and one controller, so an edit in the strip must reach the page
// through the data alone. The end of the test gives each view an object of the wrong class and
// tells their messages apart by channel.
TEST_F(BrushViews, TheStripEditsTheSameMembersAsThePageAndLogsAnotherClass)
{
    Qvx::ToolBarBrushParametersView strip;
    Qvx::BrushParametersView page;
    Qvx::connectSlotsByName(&strip, &controller);
    Qvx::connectSlotsByName(&page, &controller);
    strip.setData(tool);
    page.setData(tool);
    EXPECT_EQ(strip.objectName(), QStringLiteral("ToolBarBrushParametersView"));
    for (const char* name : { "size", "flow", "opacity", "spacing" }) {
        Qvx::Slider* a = strip.slider(QLatin1String(name));
        Qvx::Slider* b = page.slider(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->text(), b->text()) << name;
        EXPECT_EQ(a->min(), b->min()) << name;
        EXPECT_EQ(a->max(), b->max()) << name;
        EXPECT_EQ(a->editorMin(), b->editorMin()) << name;
        EXPECT_EQ(a->editorMax(), b->editorMax()) << name;
    }

    // 25 / 100 = 0.25 is stored, and the page must convert it back to 25.
    strip.slider("size")->setValue(25.0);
    EXPECT_FLOAT_EQ(stored(brush, "brushSize"), 0.25f);
    EXPECT_DOUBLE_EQ(page.slider("size")->value(), 25.0) << "the page follows the strip's edit";
    strip.slider("opacity")->setValue(40.0);
    EXPECT_FLOAT_EQ(stored(tool, "opacity"), 0.4f);
    strip.flowBindingButton()->selectActionByData(QVariant(1.f));
    EXPECT_FLOAT_EQ(stored(emitter, "pressure2Flow"), 1.f);
    EXPECT_EQ(page.flowBindingButton()->currentData(), QVariant(1.f));
    // Size, opacity and flow pressure make three steps. A fourth would mean that the page answered
    // a refresh with an edit of its own.
    EXPECT_EQ(undo.count(), 3);

    brush.setObject("stampsEmitter", context.createObject("DataEmitterPhysics"));
    EXPECT_TRUE(strip.slider("spacing")->isHidden());
    EXPECT_TRUE(strip.sizeBindingButton()->isHidden());
    EXPECT_TRUE(strip.flowBindingButton()->isHidden());
    EXPECT_FALSE(strip.slider("flow")->isHidden());

    // A fill action is not the paint action these views edit, so each is expected to log one
    // failed access rather than one per row.
    strip.setData(context.createObject("DataActionFill"));
    page.setData(context.createObject("DataActionFill"));
    const QStringList lines = logLines();
    EXPECT_EQ(lines.filter("toolbar brush parameters view").filter("Bad typed access : invalid type").size(), 1);
    // The filter is case-sensitive: the capital B keeps the strip's lower-case "toolbar brush
    // parameters view" lines out of this count.
    EXPECT_EQ(lines.filter("Brush parameters view").filter("Bad typed access : invalid type").size(), 1);
}

// The rows a brush keeps from stroke to stroke wait in a collapsed group below the size, flow, stroke opacity
// and spacing, so that the page stays short; a click on the group's title shows them, and another hides them.
TEST_F(BrushViews, TheSetOnceRowsWaitInACollapsedGroupThatItsTitleOpens)
{
    // The page is really shown here, since isVisible depends on the window being open, unlike the
    // isHidden checks of the other tests.
    Qvx::BrushParametersView view;
    ASSERT_TRUE(showEdited(view, QSize(300, 900)));
    auto* group = view.findChild<Qvx::GroupWidget*>(QStringLiteral("advancedBrushGroup"));
    ASSERT_NE(group, nullptr);
    auto* title = group->findChild<QPushButton*>(QStringLiteral("titleButton"));
    ASSERT_NE(title, nullptr);
    for (const char* name : { "size", "flow", "opacity", "spacing" })
        EXPECT_TRUE(view.slider(QLatin1String(name))->isVisible()) << name;
    // A sample of the rows inside the group, used for both the collapsed and the opened check.
    const QList<QWidget*> setOnce { view.angle(), view.followPath(), view.slider(QStringLiteral("size_jitter")),
        view.alignment(), view.cullingParams(), view.sizeSpace() };
    for (QWidget* row : setOnce)
        EXPECT_FALSE(row->isVisible()) << row->objectName().toStdString();
    // Measured while collapsed, as the base for the growth checked after the click.
    const int collapsedHeight = view.sizeHint().height();

    QTest::mouseClick(title, Qt::LeftButton);
    // Opening may take a few turns of the event loop, so each row gets up to two seconds to
    // appear.
    for (QWidget* row : setOnce)
        EXPECT_TRUE(QTest::qWaitFor([row] { return row->isVisible(); }, 2000)) << row->objectName().toStdString();
    EXPECT_GT(view.sizeHint().height(), collapsedHeight + 200) << "the rows take their room when shown";
    // Both positions are mapped into the page's coordinates, since a widget's own y is relative to
    // its parent and the two may have different ones.
    EXPECT_GT(view.angle()->mapTo(&view, QPoint(0, 0)).y(),
        view.slider(QStringLiteral("spacing"))->mapTo(&view, QPoint(0, 0)).y())
        << "below the spacing";

    QTest::mouseClick(title, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.angle()->isVisible(); }, 2000));
    EXPECT_EQ(undo.count(), 0) << "opening the group edits nothing";
}

} // namespace
} // namespace ViewsTest
