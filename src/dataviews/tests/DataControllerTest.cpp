// The controllers paired with a view by name: one undo step per request, named by the modifier; edits
// without an undo stack; the stack switch; refused requests; the effect controller on a plain view; and the
// mask inversion of the layer stack controller.

#include "dataviews/src/DataController.h"

#include "PlainView.h"
#include "ViewFixture.h"
#include "datautils/src/DataModifier.h"
#include "dataviews/src/DataEffectController.h"
#include "dataviews/src/DataLayersStackController.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "utils/src/SignalConnections.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

using namespace Qvx;
using namespace DataViewsTest;

namespace {

// One document and one view for the tests that need a single pair. The table of requests makes a
// new pair per case instead, and the mask test calls the controller's slots without a view.
class DataControllers : public ::testing::Test
{
protected:
    ViewDocument doc;
    PlainView view;
};

} // namespace

TEST_F(DataControllers, EachRequestIsOneUndoStepNamedByTheModifier)
{
    struct Case
    {
        const char* request;
        std::function<void(PlainView&, ViewDocument&)> emitRequest;
        QString text;
        // Has to be false on the untouched document and true after the request, because the loop
        // evaluates it once more after the undo and then expects false.
        std::function<bool(ViewDocument&)> applied;
    };
    // Requests for a single member are named after that member, array requests "Add to" or "Remove
    // from" plus the array's name, and a macro by its own title, whatever it contains.
    const Case cases[] = {
        { "set object primitive",
            [](PlainView& v, ViewDocument& d) {
                emit v.set_object_primitive_requested(d.root, "b", Primitive(int32_t(9)));
            },
            "b", [](ViewDocument& d) { return d.root.getIntMember("b") == 9; } },
        { "set struct primitive",
            [](PlainView& v, ViewDocument& d) {
                // The handle refers to the element inside the document, not to a detached copy:
                // the check fetches the element again from the root and finds the new weight.
                emit v.set_struct_primitive_requested(d.root.getStructAt("items", 1), "weight", Primitive(4.f));
            },
            "weight",
            [](ViewDocument& d) { return d.root.getStructAt("items", 1).getPrimitive("weight").floatValue() == 4.f; } },
        { "set object",
            [](PlainView& v, ViewDocument& d) {
                emit v.set_object_requested(d.root, "nothing", d.makeChild(5, "set"));
            },
            "nothing", [](ViewDocument& d) { return d.root.getObject("nothing").isValid(); } },
        { "add object",
            [](PlainView& v, ViewDocument& d) {
                // The root starts with three children, so index 3 inserts at the end: the size
                // becomes 4 and the new child is found at 3.
                emit v.add_object_requested(d.root, "children", 3, d.makeChild(3, "added"));
            },
            "Add to children",
            [](ViewDocument& d) { return d.root.arraySize("children") == 4 && d.childName(3) == "added"; } },
        { "remove object", [](PlainView& v, ViewDocument& d) { emit v.remove_object_requested(d.root, "children", 1); },
            "Remove from children", [](ViewDocument& d) { return d.childName(1) == "child 2"; } },
        { "add struct",
            [](PlainView& v, ViewDocument& d) {
                // The root starts with two items; adding one gives 3, and the removal case below
                // gives 1.
                emit v.add_struct_requested(d.root, "items", 0, d.context.createStruct("DvItem"));
            },
            "Add to items", [](ViewDocument& d) { return d.root.arraySize("items") == 3; } },
        { "remove struct", [](PlainView& v, ViewDocument& d) { emit v.remove_struct_requested(d.root, "items", 0); },
            "Remove from items", [](ViewDocument& d) { return d.root.arraySize("items") == 1; } },
        { "macro",
            [](PlainView& v, ViewDocument& d) {
                // Two edits on two different objects become one step under the macro's title, so
                // neither "a" nor "name" appears as its text.
                emit v.startMacro("Rename all");
                emit v.set_object_primitive_requested(d.root, "a", Primitive("renamed"));
                emit v.set_object_primitive_requested(d.child(0), "name", Primitive("renamed"));
                emit v.endMacro();
            },
            "Rename all", [](ViewDocument& d) { return d.childName(0) == "renamed"; } },
        { "immediate macro",
            [](PlainView& v, ViewDocument& d) {
                emit v.startImmediateMacro("Drag", &d.context);
                // Both writes belong to the one step "Drag". The check looks for the last value,
                // 3, and a single undo has to take it away.
                emit v.set_object_primitive_requested(d.root, "b", Primitive(int32_t(1)));
                emit v.set_object_primitive_requested(d.root, "b", Primitive(int32_t(3)));
                emit v.endMacro();
            },
            "Drag", [](ViewDocument& d) { return d.root.getIntMember("b") == 3; } },
        { "generic action",
            [](PlainView& v, ViewDocument& d) {
                // The action captures its own copy of the handle, so it does not depend on the
                // reference d. Its step is called "a" because it makes a single setPrimitive call
                // on that member.
                Object root = d.root;
                emit v.apply_generic_action(
                    [root](DataModifier* m) { m->setPrimitive(root, "a", Primitive("from action")); });
            },
            "a", [](ViewDocument& d) { return d.root.getByteArray("a") == "from action"; } },
    };
    for (const Case& c : cases) {
        // A new document with its own undo stack per case, so the count of 1 can come from this
        // request alone.
        ViewDocument d;
        PlainView v;
        DataController controller(&d.undo);
        connectSlotsByName(&v, &controller);
        c.emitRequest(v, d);
        // A fatal check, because reading the text of step 0 makes sense only when there is a step.
        ASSERT_EQ(d.undo.count(), 1) << c.request;
        EXPECT_EQ(d.undo.text(0), c.text) << c.request;
        EXPECT_TRUE(c.applied(d)) << c.request;
        d.undo.undo();
        EXPECT_FALSE(c.applied(d)) << c.request;
    }
}

TEST_F(DataControllers, WithoutAStackEditsApplyAtOnce)
{
    DataController controller(nullptr);
    connectSlotsByName(&view, &controller);
    // The slot runs directly inside the emit, and without a stack it writes straight to the
    // document, so the new value can be read on the next line.
    emit view.set_object_primitive_requested(doc.root, "b", Primitive(int32_t(12)));
    EXPECT_EQ(doc.root.getIntMember("b"), 12);
    EXPECT_EQ(doc.undo.count(), 0);

    // An empty action changes nothing and raises nothing.
    emit view.apply_generic_action(GenericAction());
    EXPECT_EQ(doc.root.getIntMember("b"), 12);
}

TEST_F(DataControllers, TheStackChangeIsSignalledOnlyForANewStack)
{
    DataController controller(&doc.undo);
    QSignalSpy changed(&controller, &DataController::undoStackChanged);
    // Setting the stack the controller already has must stay silent; the signal comes with the
    // second, different stack.
    controller.setUndoStack(&doc.undo);
    EXPECT_EQ(changed.count(), 0);
    QUndoStack other;
    controller.setUndoStack(&other);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(controller.undoStack(), &other);
    // The modifier has to follow the switch, since edits run through it and would otherwise still
    // be recorded on the former stack.
    EXPECT_EQ(controller.modifier()->undoStack(), &other);
}

TEST_F(DataControllers, ARefusedRequestIsLoggedAndGoesNoFurther)
{
    DataController controller(&doc.undo);
    connectSlotsByName(&view, &controller);
    CapturedLog log;
    emit view.startMacro("Broken");
    // With a macro open, a null owner is refused at once.
    EXPECT_NO_THROW(emit view.set_object_primitive_requested(Object(), "b", Primitive(int32_t(1))));
    // The macro is closed although its only request was refused. With nothing in it, it leaves no
    // undo step, hence the count of 0 below.
    emit view.endMacro();
    const QStringList lines = log.linesWith("[Data Controller]");
    ASSERT_EQ(lines.size(), 1) << log.lines().join("\n").toStdString();
    // The line names the controller's source file, which shows that the exception was caught there
    // and did not travel back through the emit.
    EXPECT_TRUE(lines[0].contains("DataController.cpp:")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("Null object access")) << lines[0].toStdString();
    EXPECT_EQ(doc.undo.count(), 0);
}

TEST_F(DataControllers, AnEffectControllerOnAPlainViewWarnsOnceForItsOwnSlot)
{
    DataEffectController controller(&doc.undo);
    // The capture has to start before connectSlotsByName, which logs the warning while it pairs
    // slots with signals.
    CapturedLog log;
    connectSlotsByName(&view, &controller);
    const QStringList warnings = log.linesWith("No matching signal");
    ASSERT_EQ(warnings.size(), 1) << log.lines().join("\n").toStdString();
    EXPECT_TRUE(warnings[0].contains("[Signal Slot]"));
    EXPECT_TRUE(warnings[0].contains(
        "Qvx::connectSlotsByName: No matching signal for set_effect_requested(Object,const ResourceTavrel*,Object)"))
        << warnings[0].toStdString();

    // The eleven common ones are connected.
    emit view.set_object_primitive_requested(doc.root, "b", Primitive(int32_t(7)));
    EXPECT_EQ(doc.undo.count(), 1);
}

TEST_F(DataControllers, InvertingAMaskFlipsTheLevelsOnTopOrAppendsOne)
{
    // The classes must be registered before the context can create their objects by name.
    PaintData::registerPaintDataClasses();
    DataContext context;
    // Copies the three components into a vector, which EXPECT_EQ compares element by element and
    // prints on failure.
    const auto float3 = [](const Object& levels, const char* member) {
        const PaintData::Float3 v = levels.getFloat3Member(member);
        return std::vector<float> { v[0], v[1], v[2] };
    };
    // levelsFilter(0, 1) is the filter that is not inverted: output minimum 0 and maximum 1 in all
    // three components.
    const auto levelsFilter = [&](float low, float high) {
        Object filter = context.createObject("DataActionFilterLevels");
        Object levels = context.createObject("DataLevels");
        levels.setPrimitive("outputMinimum", Primitive(PaintData::Float3(low, low, low)));
        levels.setPrimitive("outputMaximum", Primitive(PaintData::Float3(high, high, high)));
        filter.setObject("levels", levels);
        return filter;
    };
    struct Case
    {
        const char* stack;
        bool mask;
        bool levelsOnTop;
        std::size_t items;
        std::vector<float> minimum, maximum;
        QString text;
    };
    // Inverting swaps the output range from 0..1 to 1..0. An empty mask gets a new filter that
    // already has the swapped range, so each row ends with one item. A stack that is the layer's
    // content keeps its 0..1 and records no step.
    const Case cases[] = {
        { "mask with levels on top", true, true, 1, { 1, 1, 1 }, { 0, 0, 0 }, "Invert mask" },
        { "empty mask", true, false, 1, { 1, 1, 1 }, { 0, 0, 0 }, "Invert mask" },
        { "layer content", false, true, 1, { 0, 0, 0 }, { 1, 1, 1 }, "" },
    };
    for (const Case& c : cases) {
        QUndoStack undo;
        DataLayersStackController controller(&undo);
        Object layer = context.createObject("DataLayerColor");
        Object stack = context.createObject("DataStackActions");
        // The same kind of stack serves both cases; only the layer member that holds it makes it a
        // mask or content.
        layer.setObject(c.mask ? "maskActions" : "actions", stack);
        if (c.levelsOnTop)
            stack.appendObject("items", levelsFilter(0, 1));
        // The slots are called directly, in the order a view would emit the signals. The inversion
        // takes its step name from the surrounding macro, and for layer content the macro stays
        // empty and leaves no step.
        controller.on_startMacro("Invert mask");
        controller.on_invert_mask_requested(stack);
        controller.on_endMacro();
        ASSERT_EQ(stack.arraySize("items"), c.items) << c.stack;
        // Index -1 takes the last item, which is the top of the stack.
        const Object levels = stack.getObjectAt("items", -1).getObject("levels");
        EXPECT_EQ(float3(levels, "outputMinimum"), c.minimum) << c.stack;
        EXPECT_EQ(float3(levels, "outputMaximum"), c.maximum) << c.stack;
        EXPECT_EQ(undo.count(), c.text.isEmpty() ? 0 : 1) << c.stack;
        // The content case has no step, so there is no text 0 to read.
        if (undo.count()) {
            EXPECT_EQ(undo.text(0), c.text) << c.stack;
        }
    }
}
