// The watchers driven by real edits through the modifier and the undo stack: one signal per outermost batch,
// ignored branches, member lists, detachment, and watchers born inside a batch.

#include "datautils/src/ObjectWatcher.h"

#include "DocumentFixture.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DetachWatcher.h"
#include "datautils/src/ObjectMemberWatcher.h"

#include <QSignalSpy>
#include <QUndoStack>
#include <functional>

using namespace DataUtilsTest;
using namespace Qvx;

namespace {

// Returns the first argument of each recorded signal in the order of emission, then empties the
// spy so that the next call sees new signals only.
std::vector<std::string> memberNames(QSignalSpy& spy)
{
    std::vector<std::string> out;
    for (const QList<QVariant>& arguments : spy)
        out.push_back(arguments.at(0).value<std::string>());
    spy.clear();
    return out;
}

// Counts and resets in one step, so each check covers just the edits since the one before.
int taken(QSignalSpy& spy)
{
    const int n = spy.count();
    spy.clear();
    return n;
}

} // namespace

// Four watchers hear the same edits, and each row states what each of them should report. The rows
// share one document and one undo stack and run in order: an undo row reverts what the row before
// it did, so rows can't be moved or dropped on their own.
TEST(ObjectWatchers, SignalsPerEditAndWatcher)
{
    PaintDocument doc;
    QUndoStack stack;
    DataModifier modifier(&stack);
    const Object layer = doc.layer(0);

    // The flag decides whether changes below the layer count. The stack's watcher has it set too
    // but ignores the "stack" branch, so it stays silent for edits to layers.
    ObjectWatcher deep(layer, true);
    ObjectWatcher flat(layer, false);
    ObjectMemberWatcher members(layer, QList<std::string> { "label", "enabled" });
    ObjectWatcher stackWatcher(doc.stack, true, { "selections", "stack" });
    QSignalSpy deepSpy(&deep, &ObjectWatcher::dataChanged);
    QSignalSpy flatSpy(&flat, &ObjectWatcher::dataChanged);
    QSignalSpy memberSpy(&members, &ObjectMemberWatcher::dataChanged);
    QSignalSpy stackSpy(&stackWatcher, &ObjectWatcher::dataChanged);

    // Goes into the values so that each run writes a new label and hardness and flips "enabled";
    // repeating the same values could hide a missing signal.
    int round = 0;
    // Three edits: two members of the layer and one of an object below it.
    const auto threeEdits = [&] {
        ++round;
        modifier.setPrimitive(layer, "label", Primitive("renamed " + std::to_string(round)));
        modifier.setPrimitive(layer, "enabled", Primitive(round % 2 == 1));
        modifier.setPrimitive(doc.fill(0), "sideHardness", Primitive(round / 10.0f));
    };
    const struct
    {
        const char* edit;
        std::function<void()> run;
        // Outside a macro each edit signals by itself: three edits give deep 3 but flat 2, as the
        // third is on the fill below the layer. Inside a macro both drop to 1.
        int deep, flat;
        // Names in the order in which the members first changed, each once in a batch; an undo
        // runs backwards and so reports "enabled" before "label". Replacing the actions or setting
        // a runtime property signals the layer but names neither watched member.
        std::vector<std::string> members;
        int stack;
    } cases[] = {
        { "plain, one edit", [&] { modifier.setPrimitive(layer, "label", Primitive("plain")); }, 1, 1, { "label" }, 0 },
        { "plain, three edits", threeEdits, 3, 2, { "label", "enabled" }, 0 },
        { "collected macro",
            [&] {
                modifier.startMacro("m");
                threeEdits();
                modifier.endMacro();
            },
            1, 1, { "label", "enabled" }, 0 },
        { "undo of the macro", [&] { stack.undo(); }, 1, 1, { "enabled", "label" }, 0 },
        { "redo of the macro", [&] { stack.redo(); }, 1, 1, { "label", "enabled" }, 0 },
        { "immediate macro",
            [&] {
                modifier.startImmediateMacro("i", &doc.context);
                threeEdits();
                modifier.endMacro();
            },
            1, 1, { "label", "enabled" }, 0 },
        { "undo of the immediate macro", [&] { stack.undo(); }, 1, 1, { "enabled", "label" }, 0 },
        { "nested macros",
            [&] {
                // Two inner macros make six edits, but only the outermost end closes the batch, so
                // each watcher still signals once and each member is named once.
                modifier.startMacro("outer");
                modifier.startImmediateMacro("inner", &doc.context);
                threeEdits();
                modifier.endMacro();
                modifier.startMacro("second inner");
                threeEdits();
                modifier.endMacro();
                modifier.endMacro();
            },
            1, 1, { "label", "enabled" }, 0 },
        { "below the stack's ignored member", [&] { modifier.setPrimitive(doc.layer(2), "label", Primitive("x")); }, 0,
            0, {}, 0 },
        { "the stack itself", [&] { modifier.setPrimitive(doc.stack, "label", Primitive("Stack")); }, 0, 0, {}, 1 },
        { "another layer removed", [&] { modifier.removeObject(doc.layers, "items", 1); }, 0, 0, {}, 0 },
        { "the layer's actions replaced",
            [&] { modifier.setObject(layer, "actions", doc.context.createObject("DataStackActions")); }, 1, 1, {}, 0 },
        { "undo of that: the old actions back", [&] { stack.undo(); }, 1, 1, {}, 0 },
        { "runtime property of the layer", [&] { modifier.setAdditionalData(layer, "selected", true); }, 1, 1, {}, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        c.run();
        // All four spies are emptied after every row, including those expected to be silent; a
        // leftover signal would be counted in the next row.
        EXPECT_EQ(taken(deepSpy), c.deep);
        EXPECT_EQ(taken(flatSpy), c.flat);
        EXPECT_EQ(memberNames(memberSpy), c.members);
        EXPECT_EQ(taken(stackSpy), c.stack);
    }
}

// The object a signal carries is found in two ways, directly for a single edit and by uid at the
// end of a batch; both must give the watched layer and not the object that was edited.
TEST(ObjectWatchers, SignalsCarryTheWatchedObject)
{
    PaintDocument doc;
    DataModifier modifier;
    const Object layer = doc.layer(0);
    ObjectWatcher watcher(layer, true);
    ObjectMemberWatcher members(layer, "label");
    QSignalSpy spy(&watcher, &ObjectWatcher::dataChanged);
    QSignalSpy memberSpy(&members, &ObjectMemberWatcher::dataChanged);

    modifier.setPrimitive(doc.fill(0), "sideHardness", Primitive(0.5f));
    // The edit was on the fill below the layer, so the carried object differs from the changed
    // one.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<Object>(), layer); // outside a batch: the object where the walk met the watched uid

    modifier.startMacro("m");
    modifier.setPrimitive(layer, "label", Primitive("x"));
    modifier.endMacro();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).value<Object>(), layer); // at the batch end: looked up by uid
    // One signal over both parts of the test: the earlier hardness edit is not about "label" and
    // leaves this spy untouched.
    ASSERT_EQ(memberSpy.count(), 1);
    EXPECT_EQ(memberSpy.at(0).at(0).value<std::string>(), "label");
    EXPECT_EQ(memberSpy.at(0).at(1).value<Object>(), layer);
}

TEST(ObjectWatchers, AMemberWatcherTakesMoreMembersLater)
{
    PaintDocument doc;
    DataModifier modifier;
    const Object layer = doc.layer(0);
    // An empty list is allowed and watches nothing, which the first edit confirms.
    ObjectMemberWatcher members(layer, QList<std::string>());
    QSignalSpy spy(&members, &ObjectMemberWatcher::dataChanged);
    modifier.setPrimitive(layer, "label", Primitive("before"));
    EXPECT_EQ(spy.count(), 0);

    members.addMember("label");
    members.addMember("label");
    modifier.setPrimitive(layer, "label", Primitive("after"));
    ASSERT_EQ(spy.count(), 1); // watched once, however often added
    EXPECT_EQ(spy.at(0).at(0).value<std::string>(), "label");
}

// Sends each notification flag by hand and checks which ones reach the signal: 1, 4 and 16 are
// swallowed, the others listed give exactly one signal each.
TEST(ObjectWatchers, OnlyAfterChangeFlagsCount)
{
    PaintDocument doc;
    Object layer = doc.layer(0);
    ObjectWatcher watcher(layer, false);
    QSignalSpy spy(&watcher, &ObjectWatcher::dataChanged);
    const struct
    {
        uint32_t flag;
        int emitted;
    } cases[] = { { 1, 0 }, { 2, 1 }, { 4, 0 }, { 8, 1 }, { 16, 0 }, { 32, 1 }, { 128, 1 }, { 256, 1 }, { 2048, 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        // Raises the notification without changing any data, so the flag is all that differs
        // between the rows.
        layer.notifyMember(c.flag, "label");
        EXPECT_EQ(taken(spy), c.emitted);
    }
    // A watcher without descendants hears a child's replacement, not a change inside the child.
    DataModifier modifier;
    modifier.setPrimitive(doc.fill(0), "sideHardness", Primitive(0.5f));
    EXPECT_EQ(taken(spy), 0);
    modifier.setObject(layer, "maskActions", doc.context.createObject("DataStackActions"));
    EXPECT_EQ(taken(spy), 1);
}

TEST(ObjectWatchers, IgnoredMembersPruneTheirBranch)
{
    PaintDocument doc;
    DataModifier modifier;
    const Object layer = doc.layer(0);
    // Deep, but with two members cut off: nothing under "actions" is heard, however far down, nor
    // a change of "label" itself.
    ObjectWatcher watcher(layer, true, { "actions", "label" });
    QSignalSpy spy(&watcher, &ObjectWatcher::dataChanged);
    modifier.setPrimitive(doc.fill(0), "sideHardness", Primitive(0.5f)); // under "actions"
    modifier.setPrimitive(layer, "label", Primitive("x"));
    EXPECT_EQ(taken(spy), 0);
    // A member that isn't ignored still signals, which shows that the silence above came from the
    // list and not from a deaf watcher.
    modifier.setPrimitive(layer, "enabled", Primitive(true));
    EXPECT_EQ(taken(spy), 1);
    // Re-targeted to another layer of the same context.
    watcher.setObject(doc.layer(1));
    // The former layer must have gone quiet after the re-targeting, while the new one is heard;
    // the ignored members play no part in either edit.
    modifier.setPrimitive(layer, "enabled", Primitive(false));
    EXPECT_EQ(taken(spy), 0);
    modifier.setPrimitive(doc.layer(1), "maskEnabled", Primitive(true));
    EXPECT_EQ(taken(spy), 1);
}

TEST(ObjectWatchers, MemberWatcherReportsEachChangedMemberOncePerBatch)
{
    PaintDocument doc;
    DataModifier modifier;
    const Object fill = doc.fill(0);
    ObjectMemberWatcher watcher(
        fill, QList<std::string> { "sideHardness", "depthCullingHardness", "uvTransformation0" });
    QSignalSpy spy(&watcher, &ObjectMemberWatcher::dataChanged);
    // Four edits, two names: "sideHardness" changes twice but keeps the place of its first change,
    // and the fourth member isn't in the list.
    modifier.startMacro("m");
    modifier.setPrimitive(fill, "sideHardness", Primitive(0.1f));
    modifier.setPrimitive(fill, "depthCullingHardness", Primitive(0.1f));
    modifier.setPrimitive(fill, "sideHardness", Primitive(0.2f));
    modifier.setPrimitive(fill, "backfaceCullingHardness", Primitive(0.2f)); // not watched
    modifier.endMacro();
    EXPECT_EQ(memberNames(spy), (std::vector<std::string> { "sideHardness", "depthCullingHardness" }));
    // A struct member's primitive change is about the holding object's member.
    modifier.setStructPrimitive(fill.getStruct("uvTransformation0"), "rotation", Primitive(1.0f));
    EXPECT_EQ(memberNames(spy), (std::vector<std::string> { "uvTransformation0" }));
}

TEST(ObjectWatchers, AWatcherBornInsideABatchStillSignalsAfterIt)
{
    PaintDocument doc;
    QUndoStack stack;
    DataModifier modifier(&stack);
    const Object layer = doc.layer(0);
    // The batch is opened before the watchers exist, so they miss its beginning and get only its
    // end.
    modifier.startImmediateMacro("i", &doc.context);
    ObjectWatcher watcher(layer, true);
    ObjectMemberWatcher members(layer, "label");
    QSignalSpy spy(&watcher, &ObjectWatcher::dataChanged);
    QSignalSpy memberSpy(&members, &ObjectMemberWatcher::dataChanged);
    modifier.setPrimitive(layer, "label", Primitive("inside"));
    // Not knowing of a batch, the watcher signals at once instead of waiting, and the end that
    // follows must not produce a second signal.
    EXPECT_EQ(taken(spy), 1); // it never saw the batch begin
    modifier.endMacro();
    EXPECT_EQ(taken(spy), 0);
    // Drops whatever the member watcher sent during the batch, so that the checks below start from
    // nothing.
    memberSpy.clear();

    modifier.setPrimitive(layer, "label", Primitive("after"));
    EXPECT_EQ(taken(spy), 1);
    EXPECT_EQ(memberNames(memberSpy), std::vector<std::string> { "label" });
    // A later batch must again be merged into one signal: the unmatched end seen earlier may not
    // upset how the watcher tracks batches.
    modifier.startMacro("m");
    modifier.setPrimitive(layer, "label", Primitive("a"));
    modifier.setPrimitive(layer, "enabled", Primitive(true));
    modifier.endMacro();
    EXPECT_EQ(taken(spy), 1);
    EXPECT_EQ(memberNames(memberSpy), std::vector<std::string> { "label" });
}

TEST(ObjectWatchers, DetachWatcherReportsLeavingItsParentOnce)
{
    PaintDocument doc;
    QUndoStack stack;
    DataModifier modifier(&stack);
    const Object second = doc.layer(1);
    DetachWatcher watcher(second);
    QSignalSpy spy(&watcher, &DetachWatcher::detached);

    // Moves the watched layer from index 1 to 0. Leaving a position is not leaving the parent, so
    // nothing is reported; layer(0) two lines down is by then the watched layer itself.
    modifier.removeObject(doc.layers, "items", 0); // the watched layer moves up, same parent
    modifier.setPrimitive(second, "label", Primitive("x"));
    modifier.setPrimitive(doc.layer(0), "label", Primitive("y"));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(watcher.hasReported());

    modifier.removeObject(doc.layers, "items", 0); // the watched layer itself
    ASSERT_EQ(spy.count(), 1);
    // The first argument is the parent that was left, the second the object that left it.
    EXPECT_EQ(spy.at(0).at(0).value<Object>(), doc.layers);
    EXPECT_EQ(spy.at(0).at(1).value<Object>(), second);
    EXPECT_TRUE(watcher.hasReported());

    stack.undo(); // back in the stack
    // The report is given once in the watcher's life: the undo doesn't rearm it, and removing the
    // same layer again leaves the count at 1.
    modifier.removeObject(doc.layers, "items", 0);
    EXPECT_EQ(spy.count(), 1);
}

TEST(ObjectWatchers, DetachWatcherSeesAMoveUnderAnotherParent)
{
    PaintDocument doc;
    DataModifier modifier;
    const Object layer = doc.layer(2);
    DetachWatcher watcher(layer);
    QSignalSpy spy(&watcher, &DetachWatcher::detached);
    // The folder is put together without the modifier and stays outside the document until the
    // last step of the macro.
    Object group = doc.context.createObject("DataLayerGroup");
    Object subStack = doc.context.createObject("DataStackLayers");
    group.setObject("subStack", subStack);
    // Taking the layer out and putting it under the folder form one batch, so the move is reported
    // once; afterwards the reported object already has its new parent.
    modifier.startMacro("Move into folder");
    modifier.removeObject(doc.layers, "items", 2);
    modifier.addObject(subStack, "items", -1, layer);
    modifier.addObject(doc.layers, "items", -1, group);
    modifier.endMacro();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(1).value<Object>().parent(), subStack);
}

TEST(ObjectWatchers, WatchersOfNullOrRootObjectsRaise)
{
    PaintDocument doc;
    EXPECT_THROW({ ObjectWatcher watcher(Object(), true); }, DataException);
    EXPECT_THROW({ ObjectMemberWatcher watcher(Object(), "label"); }, DataException);
    // Braces are needed here: with parentheses and a single Object() the line would declare a
    // function, and no constructor would run to throw.
    EXPECT_THROW({ DetachWatcher watcher { Object() }; }, DataException);
    // The document is the root, so it has no parent whose loss could be watched.
    EXPECT_THROW({ DetachWatcher watcher(doc.document); }, DataException);
}

TEST(ObjectWatchers, AWatcherOutlivingItsContextStaysQuiet)
{
    // On the heap so that it can be destroyed while the watcher still exists.
    auto doc = std::make_unique<PaintDocument>();
    ObjectWatcher watcher(doc->layer(0), true);
    doc.reset();
    // The watcher must have let go of its context when that was destroyed: it gives null here, and
    // its own destructor still has to run after this line.
    EXPECT_EQ(watcher.context(), nullptr);
}
