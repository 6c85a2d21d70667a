// The edit front end: default texts, the three ways an edit goes (stack, collected macro, no stack), both kinds
// of macro with nesting and abort, and what it does with misuse. Checked against Qt's own QUndoStack.

#include "datautils/src/DataModifier.h"

#include "DocumentFixture.h"

#include <QUndoStack>
#include <functional>

using namespace DataUtilsTest;
using namespace Qvx;

namespace {

// Gives each test its own document, undo stack and notification log. The member order matters: the
// log is constructed from the document's context, so it comes after the document, and on
// destruction the log and the stack go first while the document still exists.
class DataModifierTest : public ::testing::Test
{
protected:
    // Reads the value from the document itself, so it shows whether an edit has been applied and
    // not merely collected.
    float hardness(int i) const { return PaintDocument::floatOf(doc.fill(i), "sideHardness"); }
    void setHardness(DataModifier& modifier, int i, float value)
    {
        modifier.setPrimitive(doc.fill(i), "sideHardness", Primitive(value));
    }

    PaintDocument doc;
    QUndoStack stack;
    NotificationLog notes { &doc.context };
};

// Keeps only the marks that open ("512") and close ("1024") a batch, in their order. Entries that
// name a member, such as "4:items", are dropped, so a test can check the bracketing without
// listing each edit.
std::vector<std::string> batchFlags(std::vector<std::string> entries)
{
    std::vector<std::string> out;
    for (const std::string& e : entries) {
        if (e == "512" || e == "1024")
            out.push_back(e);
    }
    return out;
}

} // namespace

// With an empty text, adds and removals build one from the member name, and the setters use the
// bare member name. A given text replaces it entirely.
TEST_F(DataModifierTest, DefaultAndGivenTexts)
{
    DataModifier modifier(&stack);
    Object layer = doc.layer(0);
    const struct
    {
        // Called twice per case, so objects and structs are created inside the lambdas and each
        // run adds a new one.
        std::function<void(const QString&)> edit;
        QString defaultText;
    } cases[] = {
        { [&](const QString& t) {
             modifier.addObject(doc.layers, "items", -1, doc.context.createObject("DataLayerColor"), t);
         },
            "Add to items" },
        { [&](const QString& t) {
             modifier.addStruct(layer, "perChannelBlending", -1, doc.context.createStruct("DataBlending"), t);
         },
            "Add to perChannelBlending" },
        { [&](const QString& t) { modifier.removeObject(doc.layers, "items", -1, t); }, "Remove from items" },
        { [&](const QString& t) { modifier.removeStruct(layer, "perChannelBlending", -1, t); },
            "Remove from perChannelBlending" },
        { [&](const QString& t) {
             modifier.setObject(layer, "maskActions", doc.context.createObject("DataStackActions"), t);
         },
            "maskActions" },
        { [&](const QString& t) { modifier.setPrimitive(layer, "enabled", Primitive(true), t); }, "enabled" },
        { [&](const QString& t) {
             modifier.setStructPrimitive(doc.fill(0).getStruct("uvTransformation0"), "rotation", Primitive(1.0f), t);
         },
            "rotation" },
        { [&](const QString& t) { modifier.setAdditionalData(doc.stack, "used", false, t); }, "used" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.defaultText.toStdString());
        // Clearing deletes the commands without undoing them, so the document keeps the edits of
        // earlier cases. That is why the adds stand before the removals: two elements go in and
        // two come out. It also leaves no earlier command to merge with, which keeps the count at
        // 1.
        stack.clear();
        c.edit(QString());
        ASSERT_EQ(stack.count(), 1);
        EXPECT_EQ(stack.text(0), c.defaultText);
        stack.clear();
        c.edit("Given");
        EXPECT_EQ(stack.text(0), "Given");
    }
}

TEST_F(DataModifierTest, WithoutUndoStackEditsApplyAtOnceAndLeaveNothing)
{
    DataModifier modifier;
    setHardness(modifier, 0, 0.5f);
    EXPECT_EQ(hardness(0), 0.5f);
    EXPECT_EQ(modifier.undoStack(), nullptr);

    // A collected macro without stack: nothing until the end, then one batch.
    modifier.startMacro("m");
    setHardness(modifier, 0, 0.75f);
    setHardness(modifier, 1, 0.75f);
    EXPECT_EQ(hardness(0), 0.5f);
    // Empties the log, so the check below sees only what the end of the macro sends.
    notes.take();
    modifier.endMacro();
    EXPECT_EQ(hardness(0), 0.75f);
    EXPECT_EQ(hardness(1), 0.75f);
    EXPECT_EQ(batchFlags(notes.take()), (std::vector<std::string> { "512", "1024" }));

    // An immediate macro without stack is a collected one.
    modifier.startImmediateMacro("i", &doc.context);
    setHardness(modifier, 2, 0.25f);
    // Still the old value although the macro was started as immediate: with no stack to hold an
    // open macro, the edit waits for the end.
    EXPECT_EQ(hardness(2), 0.0f);
    modifier.endMacro();
    EXPECT_EQ(hardness(2), 0.25f);
}

TEST_F(DataModifierTest, CollectedMacroAppliesAtTheOutermostEndAsOneEntry)
{
    DataModifier modifier(&stack);
    // Four edits are collected over two levels. Until the outermost end, the document, the stack
    // and the log must all stay untouched.
    modifier.startMacro("Move");
    setHardness(modifier, 0, 0.1f);
    modifier.startMacro("inner");
    setHardness(modifier, 1, 0.2f);
    modifier.removeObject(doc.layers, "items", 0);
    modifier.endMacro();
    // The fill is looked up now, while layer 0 is still in place. When the macro is applied the
    // removal runs first, and this edit then reaches the fill of the removed layer.
    setHardness(modifier, 0, 0.3f); // edits inside a macro never merge
    EXPECT_EQ(hardness(0), 0.0f);
    EXPECT_EQ(doc.labels().size(), 3u);
    EXPECT_EQ(stack.count(), 0);
    EXPECT_TRUE(notes.take().empty());

    modifier.endMacro();
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), "Move");
    EXPECT_EQ(doc.labels(), (std::vector<std::string> { "layer 1", "layer 2" }));
    // With layer 0 removed, the former layer 1 sits at index 0. Its fill holds the 0.2 set in the
    // inner macro.
    EXPECT_EQ(PaintDocument::floatOf(
                  doc.layers.getObjectAt("items", 0).getObject("actions").getObjectAt("items", 0), "sideHardness"),
        0.2f);
    // One pair of marks for two macros: the inner one adds no bracket of its own.
    EXPECT_EQ(batchFlags(notes.take()), (std::vector<std::string> { "512", "1024" }));

    stack.undo();
    EXPECT_EQ(doc.labels().size(), 3u);
    EXPECT_EQ(hardness(0), 0.0f);
    EXPECT_EQ(hardness(1), 0.0f);
    // An undo is bracketed in the same order as a redo, opening mark first.
    EXPECT_EQ(batchFlags(notes.take()), (std::vector<std::string> { "512", "1024" }));
    stack.redo();
    EXPECT_EQ(doc.labels().size(), 2u);
}

TEST_F(DataModifierTest, EmptyMacros)
{
    DataModifier modifier(&stack);
    modifier.startMacro("nothing");
    // An outermost macro with no edits is dropped: no entry and no batch marks.
    modifier.endMacro();
    EXPECT_EQ(stack.count(), 0);
    EXPECT_TRUE(notes.take().empty());

    // An empty inner macro stays in the outer one, which then makes an entry that changes nothing.
    modifier.startMacro("A");
    modifier.startMacro("B");
    modifier.endMacro();
    modifier.endMacro();
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), "A");
    // The one child is B. B is empty, but it makes A nonempty, so A is pushed.
    EXPECT_EQ(stack.command(0)->childCount(), 1);
}

TEST_F(DataModifierTest, AbortOfTheOutermostCollectedMacroLeavesEverythingAsItWas)
{
    DataModifier modifier(&stack);
    // Applied before the macro, this is the single entry and the 0.5 that must remain after the
    // abort.
    setHardness(modifier, 0, 0.5f);
    modifier.startMacro("m");
    for (int i = 0; i < 5; ++i)
        setHardness(modifier, i % 3, 0.9f);
    modifier.startMacro("inner, aborted: stays in m");
    modifier.removeObject(doc.layers, "items", 0);
    // Aborting an inner macro only closes it. Its removal stays collected in m and is discarded
    // with m by the next abort.
    modifier.abortMacro();
    notes.take();
    modifier.abortMacro();
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(hardness(0), 0.5f);
    EXPECT_EQ(hardness(1), 0.0f);
    EXPECT_EQ(doc.labels().size(), 3u);
    EXPECT_TRUE(notes.take().empty());
    // The depth must be back at 0, otherwise the macro started next would count as an inner one
    // and never be applied.
    EXPECT_EQ(modifier.macroDepth(), 0);

    // An aborted inner macro is applied with its enclosing one.
    modifier.startMacro("outer");
    modifier.startMacro("inner");
    modifier.removeObject(doc.layers, "items", 0);
    modifier.abortMacro();
    modifier.endMacro();
    // The removal has taken effect, so 3 layers become 2: the abort of the inner macro did not
    // discard it.
    EXPECT_EQ(doc.labels().size(), 2u);
}

TEST_F(DataModifierTest, ImmediateMacroAppliesAtOnceInsideOneBatchAndOneEntry)
{
    DataModifier modifier(&stack);
    modifier.startImmediateMacro("Instantiate layer", &doc.context);
    // The opening mark goes out at the start, before any edit. This call also empties the log, so
    // only the closing mark is left to find after the end.
    EXPECT_EQ(notes.take(), (std::vector<std::string> { "512" }));
    setHardness(modifier, 0, 0.1f);
    setHardness(modifier, 0, 0.2f); // may merge inside the stack's macro
    modifier.removeObject(doc.layers, "items", -1);
    EXPECT_EQ(hardness(0), 0.2f);
    EXPECT_EQ(doc.labels().size(), 2u);
    modifier.endMacro();
    EXPECT_EQ(batchFlags(notes.take()), std::vector<std::string> { "1024" });
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), "Instantiate layer");
    const QUndoCommand* entry = stack.command(0);
    EXPECT_EQ(entry->childCount(), 4); // StartMacro, the merged edit, the removal, EndMacro

    stack.undo();
    // Undo runs the children backwards, so undoing EndMacro sends 512 and undoing StartMacro sends
    // 1024. The removal is reverted before the hardness, which shows up once because its two edits
    // were merged.
    EXPECT_EQ(notes.take(), (std::vector<std::string> { "512", "4:items", "8:items", "128:sideHardness", "1024" }));
    EXPECT_EQ(hardness(0), 0.0f);
    EXPECT_EQ(doc.labels().size(), 3u);

    // Aborting an immediate macro closes it the same way: its edits stay, as one entry.
    stack.clear();
    modifier.startImmediateMacro("kept", &doc.context);
    setHardness(modifier, 1, 0.4f);
    modifier.abortMacro();
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(hardness(1), 0.4f);
    EXPECT_EQ(batchFlags(notes.take()), (std::vector<std::string> { "512", "1024" }));
}

TEST_F(DataModifierTest, MixedNesting)
{
    DataModifier modifier(&stack);
    // A collected macro on top of an immediate one is top level: it brackets itself and lands in the stack's macro.
    modifier.startImmediateMacro("outer", &doc.context);
    setHardness(modifier, 0, 0.1f);
    modifier.startMacro("collected");
    setHardness(modifier, 1, 0.2f);
    // An open immediate macro does not make a collected one immediate: this edit waits for its own
    // end, while the one on fill 0 was applied at once.
    EXPECT_EQ(hardness(1), 0.0f);
    modifier.endMacro();
    EXPECT_EQ(hardness(1), 0.2f);
    modifier.endMacro();
    EXPECT_EQ(stack.count(), 1);
    // The outer 512 comes at its start. The inner pair is sent when the collected macro ends, and
    // the outer 1024 closes the list.
    EXPECT_EQ(batchFlags(notes.take()), (std::vector<std::string> { "512", "512", "1024", "1024" }));

    // An immediate macro inside a collected one is a collected child.
    modifier.startMacro("collected");
    modifier.startImmediateMacro("child", &doc.context);
    setHardness(modifier, 2, 0.3f);
    modifier.endMacro();
    // The end of the child applies nothing, since the enclosing collected macro decides when the
    // edits run.
    EXPECT_EQ(hardness(2), 0.0f);
    modifier.endMacro();
    EXPECT_EQ(hardness(2), 0.3f);
    EXPECT_EQ(stack.count(), 2);
    // Reverts only the second entry, which holds the edit of fill 2.
    stack.undo();
    EXPECT_EQ(hardness(2), 0.0f);
}

TEST_F(DataModifierTest, NullOwnerRaisesInsideAMacroAndIsLoggedOutside)
{
    LogCapture log;
    DataModifier modifier(&stack);
    // Outside a macro the edit runs at once, and its failure ends up as one log line instead of an
    // exception.
    modifier.setPrimitive(Object(), "label", Primitive("x"));
    const QStringList logged = log.lines();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].startsWith("\"[DBG ERROR][Data command]\" ")) << logged[0].toStdString();
    EXPECT_TRUE(logged[0].endsWith(" Null object access"));

    modifier.startMacro("m");
    // Inside a macro the failure comes at the call, not at the end of the macro. The explicit
    // catch is needed to check the message; the lines below check only the type.
    try {
        modifier.setPrimitive(Object(), "label", Primitive("x"));
        ADD_FAILURE() << "no exception";
    } catch (const DataException& e) {
        EXPECT_STREQ(e.what(), "Null object access");
    }
    EXPECT_THROW(modifier.setStructPrimitive(Struct(), "rotation", Primitive(1.0f)), DataException);
    EXPECT_THROW(modifier.removeObject(Object(), "items", -1), DataException);
    modifier.endMacro();
    // All three calls in the macro threw before anything was collected, so the macro was empty and
    // added no entry.
    EXPECT_EQ(stack.count(), 1); // the failed edit pushed outside the macro
}

TEST_F(DataModifierTest, MisuseIsWarnedAbout)
{
    LogCapture log;
    {
        DataModifier modifier(&stack);
        // With no macro open, an end and an abort each log one warning and leave the stack alone.
        modifier.endMacro();
        modifier.abortMacro();
        const QStringList ignored = log.lines();
        ASSERT_EQ(ignored.size(), 2);
        for (const QString& line : ignored)
            EXPECT_TRUE(line.startsWith("\"[DBG WARNING][Data Modifier]\" ")) << line.toStdString();

        setHardness(modifier, 0, 0.5f);
        // The modifier goes out of scope with this macro open. The collected edit is lost, so the
        // count stays at 1 from the edit before it, and fill 1 keeps 0.
        modifier.startMacro("left open");
        setHardness(modifier, 1, 0.5f);
    }
    // Only the line logged since the previous call is returned, so the two earlier warnings do not
    // count here.
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], "\"[DBG WARNING][Data Modifier]\" Destroying a controller with a nonempty macro stack");
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(hardness(1), 0.0f);

    {
        DataModifier modifier(&stack);
        // An immediate macro left open is closed by the destructor instead: its edit was already
        // applied, the stack gets its entry and the batch gets its closing mark.
        modifier.startImmediateMacro("left open", &doc.context);
        setHardness(modifier, 2, 0.5f);
    }
    EXPECT_EQ(stack.count(), 2);
    EXPECT_EQ(stack.text(1), "left open");
    EXPECT_EQ(hardness(2), 0.5f);
    // The log covers the whole test, and there is still only one pair: the single edit of fill 0
    // sent no batch marks.
    EXPECT_EQ(batchFlags(notes.take()), (std::vector<std::string> { "512", "1024" }));
}

TEST_F(DataModifierTest, QtMergesNothingAfterSetCleanOutsideAMacro)
{
    DataModifier modifier(&stack);
    setHardness(modifier, 0, 0.1f);
    setHardness(modifier, 0, 0.2f);
    EXPECT_EQ(stack.count(), 1);
    // QUndoStack does not merge into the command at the clean index, so the next edit becomes a
    // second entry. Otherwise 0.3 would be merged into the saved state and no undo could return to
    // it.
    stack.setClean();
    setHardness(modifier, 0, 0.3f);
    EXPECT_EQ(stack.count(), 2);
    stack.undo();
    EXPECT_EQ(hardness(0), 0.2f);
    // One undo leads from index 2 back to the clean index 1, where the value is the merged 0.2.
    EXPECT_TRUE(stack.isClean());
}
