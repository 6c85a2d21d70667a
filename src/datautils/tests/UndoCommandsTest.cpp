// The undo commands on their own and on Qt's QUndoStack: index resolution at every undo and redo, the swap rule,
// merging, batch notifications of macros, and failures logged without rollback.

#include "datautils/src/UndoCommands.h"

#include "DocumentFixture.h"

#include <QRegularExpression>
#include <QUndoStack>
#include <functional>

using namespace DataUtilsTest;
using namespace Qvx;

namespace {

using Labels = std::vector<std::string>;
// Labels of the three layers a new PaintDocument holds. Every undo in these tests has to lead back
// to exactly this list.
const Labels original { "layer 0", "layer 1", "layer 2" };

// Creates the layer in doc's own context but puts it in no array. The context matters: inserting
// an object of another DataContext is refused, as the "foreign" case below shows.
Object newLayer(PaintDocument& doc, const std::string& label)
{
    Object layer = doc.context.createObject("DataLayerColor");
    layer.setPrimitive("label", Primitive(label));
    return layer;
}

// A blending struct outside any array. Structs are told apart here by their opacity, so callers
// give each one a different value.
Struct blending(PaintDocument& doc, float opacity)
{
    Struct entry = doc.context.createStruct("DataBlending");
    entry.setPrimitive("opacity", Primitive(opacity));
    return entry;
}

// Reads the array back as plain numbers in element order, so one comparison checks content, order
// and size.
std::vector<float> blendingOpacities(const Object& layer)
{
    std::vector<float> out;
    for (std::size_t i = 0; i < layer.arraySize("perChannelBlending"); ++i)
        out.push_back(
            layer.getStructAt("perChannelBlending", static_cast<int32_t>(i)).getPrimitive("opacity").floatValue());
    return out;
}

} // namespace

TEST(UndoCommands, ObjectArrayCommandsResolveTheirIndexAtEveryUndoAndRedo)
{
    enum Kind
    {
        Add,
        Remove
    };
    const struct
    {
        Kind kind;
        int index;
        // Index -1 means "append" for Add and "last element" for Remove; other indexes count in
        // the array as it is before the redo. Adding at 2 to three layers thus puts "new" between
        // "layer 1" and "layer 2".
        Labels afterRedo;
    } cases[] = {
        { Add, -1, { "layer 0", "layer 1", "layer 2", "new" } },
        { Add, 0, { "new", "layer 0", "layer 1", "layer 2" } },
        { Add, 2, { "layer 0", "layer 1", "new", "layer 2" } },
        { Remove, -1, { "layer 0", "layer 1" } },
        { Remove, 0, { "layer 1", "layer 2" } },
        { Remove, 1, { "layer 0", "layer 2" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " at " + std::to_string(c.index));
        // A new document for each case, since the indexes and expected labels assume the three
        // original layers.
        PaintDocument doc;
        const Object added = newLayer(doc, "new");
        // Fetched before the first redo, while the element is still at its index; -1 gives the
        // last layer here as it does in the command.
        const Object removed = c.kind == Remove ? doc.layers.getObjectAt("items", c.index) : Object();
        std::unique_ptr<QUndoCommand> command;
        if (c.kind == Add)
            command = std::make_unique<AddObject>(doc.layers, "items", c.index, added, "t");
        else
            command = std::make_unique<RemoveObject>(doc.layers, "items", c.index, "t");
        // The second round shows that -1 is not used up by the first. Add at -1 puts "new" at
        // position 3, undo takes the last of four elements, and the next redo starts from three
        // elements again.
        for (int round = 0; round < 2; ++round) {
            command->redo();
            EXPECT_EQ(doc.labels(), c.afterRedo);
            command->undo();
            EXPECT_EQ(doc.labels(), original);
        }
        // The same storage each time: the element lives on in the command while it is out of the document.
        const Object element = c.kind == Add ? added : removed;
        // After the last undo an added layer is no longer found (-1), while a removed one is back
        // at its old place. For index -1 that place is 2, the last of three.
        EXPECT_EQ(doc.layers.indexOfObject("items", element), c.kind == Add ? -1 : (c.index == -1 ? 2 : c.index));
        if (c.kind == Remove) {
            EXPECT_EQ(static_cast<RemoveObject*>(command.get())->removed(), removed);
        }
    }
}

// Struct elements are compared by content, as there is no uid to find them by. Two commands are
// stacked: the array goes from {0.25} to {0.25, 0.5} to {0.5}, then back through the same states.
TEST(UndoCommands, StructArrayCommandsFollowTheSameRules)
{
    PaintDocument doc;
    Object layer = doc.layer(0);
    layer.appendStruct("perChannelBlending", blending(doc, 0.25f));
    AddStruct add(layer, "perChannelBlending", -1, blending(doc, 0.5f), "add");
    add.redo();
    EXPECT_EQ(blendingOpacities(layer), (std::vector<float> { 0.25f, 0.5f }));
    // Index 0 is resolved when redo runs, after the add, so it takes out 0.25 and leaves the added
    // 0.5 alone in the array.
    RemoveStruct remove(layer, "perChannelBlending", 0, "remove");
    remove.redo();
    EXPECT_EQ(blendingOpacities(layer), (std::vector<float> { 0.5f }));
    // Undone in the reverse order of the redos, as an undo stack would do it. The first undo puts
    // 0.25 back in front, so the add's -1 then names 0.5 again.
    remove.undo();
    add.undo();
    EXPECT_EQ(blendingOpacities(layer), (std::vector<float> { 0.25f }));
}

TEST(UndoCommands, UndoOfAnAddRemovesWhateverSitsAtItsIndex)
{
    // It relies on the stack's order, not on finding the element again.
    PaintDocument doc;
    // After redo "new" is at 0. The direct insert below pushes it to 1, so the undo at index 0
    // takes out the later layer and "new" stays in the document.
    AddObject add(doc.layers, "items", 0, newLayer(doc, "new"), "t");
    add.redo();
    doc.layers.insertObject("items", 0, newLayer(doc, "pushed later, never undone"));
    add.undo();
    EXPECT_EQ(doc.labels(), (Labels { "new", "layer 0", "layer 1", "layer 2" }));
}

TEST(UndoCommands, FailuresAreLoggedOnDataCommandAndChangeNothing)
{
    PaintDocument doc;
    LogCapture log;
    // Its "items" array has no elements, so index -1 has no last element to name.
    Object empty = doc.context.createObject("DataStackActions");
    doc.layer(0).setObject("maskActions", empty);

    RemoveObject removeFromEmpty(empty, "items", -1, "t");
    removeFromEmpty.redo();
    removeFromEmpty.undo(); // inserts the null element it never got: the framework refuses, logged again
    ObjectSetPrimitive wrongType(doc.layer(0), "label", Primitive(1.0f), "t");
    wrongType.redo();
    ObjectSetPrimitive nullTarget(Object(), "label", Primitive("x"), "t");
    nullTarget.redo();
    ObjectSetPrimitive missing(doc.layer(0), "nope", Primitive("x"), "t");
    missing.redo();
    // A second document brings a second DataContext; its layer is a valid object, but not one that
    // doc may take in.
    PaintDocument other;
    AddObject foreign(doc.layers, "items", -1, other.layer(0), "t");
    foreign.redo();

    const QStringList lines = log.lines();
    // The failed remove logs twice, once for redo and once for undo; the other four commands log
    // once each, which makes six. The texts below follow the order of the calls.
    ASSERT_EQ(lines.size(), 6);
    const char* texts[] = { "Out of bounds into array", "Null object access", "Invalid Primitive type affectation",
        "Null object access", "The member 'nope' in 'DataLayerColor' doesn't exist", "from another DataContext" };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(lines.join("\n").toStdString());
        // The opening quote character is part of the logged line, so the prefix has to be compared
        // with it.
        EXPECT_TRUE(lines[i].startsWith("\"[DBG ERROR][Data command]\" "));
        EXPECT_TRUE(lines[i].contains(QString::fromUtf8(texts[i])));
        // Each line also names a source file and a line number. Only their form is checked, so
        // moving code does not break the test.
        EXPECT_TRUE(lines[i].contains(QRegularExpression(" [A-Za-z]+\\.cpp \\d+ ")));
    }
    // None of the failed commands left a trace: no null element in the array, no changed label, no
    // added layer.
    EXPECT_EQ(empty.arraySize("items"), 0u);
    EXPECT_EQ(doc.label(0), "layer 0");
    EXPECT_EQ(doc.labels(), original);
}

// An add remembers whether its redo worked. Undo after a failed redo does nothing, and a later
// redo tries the insertion afresh.
TEST(UndoCommands, AFailedAddRemovesNothingOnUndoAndRetriesOnRedo)
{
    PaintDocument doc;
    LogCapture log;
    const Object layer = newLayer(doc, "new");
    AddObject add(doc.layers, "items", 7, layer, "t"); // out of range now
    add.redo();
    add.undo(); // index 7 would name no element; index -1 would have named "layer 2"
    EXPECT_EQ(doc.labels(), original);
    // Only the redo logged. The undo is silent, unlike that of a failed remove, which still tries
    // to insert.
    EXPECT_EQ(log.lines().size(), 1);
    // Four more layers make seven, and an insert may go one past the last element, so index 7
    // becomes valid and means the end.
    for (int i = 0; i < 4; ++i)
        doc.layers.appendObject("items", newLayer(doc, "filler"));
    add.redo(); // retried, now in range
    EXPECT_EQ(doc.layers.indexOfObject("items", layer), 7);
    add.undo();
    EXPECT_EQ(doc.layers.indexOfObject("items", layer), -1);
    EXPECT_EQ(doc.layers.arraySize("items"), 7u);
}

// The command holds one value and exchanges it with the member's on redo and again on undo. Before
// redo that is the new value, after redo the old one.
TEST(UndoCommands, SetCommandsSwapTheStoredValue)
{
    PaintDocument doc;
    Object fill = doc.fill(0);

    ObjectSetPrimitive set(fill, "sideHardness", Primitive(0.75f), "t");
    // Before the first redo the command still holds the value it was built with, and the member is
    // untouched.
    EXPECT_EQ(set.storedValue(), Primitive(0.75f));
    set.redo();
    EXPECT_EQ(PaintDocument::floatOf(fill, "sideHardness"), 0.75f);
    EXPECT_EQ(set.storedValue(), Primitive(0.0f));
    set.undo();
    EXPECT_EQ(PaintDocument::floatOf(fill, "sideHardness"), 0.0f);
    EXPECT_EQ(set.storedValue(), Primitive(0.75f));

    // A struct member and a struct-array element.
    Struct uv = fill.getStruct("uvTransformation0");
    // The command edits the struct through its own handle. The checks fetch the struct from the
    // object again, which shows that the change reached the document.
    StructSetPrimitive rotate(uv, "rotation", Primitive(1.5f), "t");
    rotate.redo();
    EXPECT_EQ(fill.getStruct("uvTransformation0").getPrimitive("rotation"), Primitive(1.5f));
    rotate.undo();
    EXPECT_EQ(fill.getStruct("uvTransformation0").getPrimitive("rotation"), Primitive(0.0f));

    Struct replacement = doc.context.createStruct("Data2DTransformation");
    replacement.setPrimitive("rotation", Primitive(2.0f));
    // Replaces the struct as a whole. The second redo below proves that the undo took the
    // replacement back into the command and did not drop it.
    SetStruct setStruct(fill, "uvTransformation1", replacement, "t");
    setStruct.redo();
    EXPECT_EQ(fill.getStruct("uvTransformation1").getPrimitive("rotation"), Primitive(2.0f));
    setStruct.undo();
    EXPECT_EQ(fill.getStruct("uvTransformation1").getPrimitive("rotation"), Primitive(0.0f));
    setStruct.redo();
    EXPECT_EQ(fill.getStruct("uvTransformation1").getPrimitive("rotation"), Primitive(2.0f));

    // An object member, and a weak reference (stored as the uid).
    Object layer = doc.layer(1);
    const Object oldActions = layer.getObject("actions");
    Object newActions = doc.context.createObject("DataStackActions");
    SetObject setActions(layer, "actions", newActions, "t");
    setActions.redo();
    EXPECT_EQ(layer.getObject("actions"), newActions);
    setActions.undo();
    EXPECT_EQ(layer.getObject("actions"), oldActions);
    // Coming back as the same object is not enough: the old actions must also be attached to the
    // layer again.
    EXPECT_EQ(oldActions.parent(), layer);

    Object instance = doc.append(doc.layers, "items", "DataLayerInstance");
    // The same command type as for an owned object, but "model" is a weak reference. Redo writes
    // the uid of layer 2, and undo brings back 0, which refers to nothing.
    SetObject setModel(instance, "model", doc.layer(2), "t");
    setModel.redo();
    EXPECT_EQ(instance.getPrimitive("model").weakRefValue().uid, doc.layer(2).uid());
    setModel.undo();
    EXPECT_EQ(instance.getPrimitive("model").weakRefValue().uid, 0u);

    // A runtime property: not there before, gone again after undo.
    AdditionalDataSetValue used(doc.stack, "used", false, "t");
    used.redo();
    EXPECT_EQ(doc.stack.property("used", true), QVariant(false));
    used.undo();
    EXPECT_EQ(doc.stack.property("used", true), QVariant());
}

// QUndoStack asks a command to merge only if its id equals that of the command before it and is
// not -1. Nothing is redone here, so null targets and unknown member names do no harm.
TEST(UndoCommands, CommandIdentifiers)
{
    PaintDocument doc;
    const Object layer = doc.layer(0);
    // Object and struct setters share id 1, so the stack will offer one to the other. The merge
    // itself has to compare the targets, which the "struct target" case below checks.
    EXPECT_EQ(ObjectSetPrimitive(layer, "label", Primitive("a"), "").id(), 1);
    EXPECT_EQ(StructSetPrimitive(Struct(), "x", Primitive(1.0f), "").id(), 1);
    EXPECT_EQ(AdditionalDataSetValue(layer, "used", true, "").id(), 2);
    // An id of -1 keeps commands that change arrays, replace values or bracket a macro from ever
    // being merged.
    EXPECT_EQ(AddObject(layer, "x", -1, Object(), "").id(), -1);
    EXPECT_EQ(RemoveStruct(layer, "x", -1, "").id(), -1);
    EXPECT_EQ(SetObject(layer, "x", Object(), "").id(), -1);
    EXPECT_EQ(MacroCommand("m", nullptr).id(), -1);
    EXPECT_EQ(StartMacro(nullptr).id(), -1);
}

TEST(UndoCommands, MergingOnQtsUndoStack)
{
    PaintDocument doc;
    LogCapture log; // the struct and the Int cases fail their redo; they are here for the merge decision

    Object fillA = doc.fill(0);
    Object fillB = doc.fill(1);
    Struct uv = fillA.getStruct("uvTransformation0");
    const struct
    {
        const char* name;
        // A function instead of a ready command, because one case has to change the stack itself
        // before it pushes.
        std::function<void(QUndoStack&)> pushSecond;
        // Entries on the stack afterwards: 1 if the second command was merged into the first, 2 if
        // it stayed on its own.
        int count;
    } cases[] = {
        { "same member, same object",
            [&](QUndoStack& s) { s.push(new ObjectSetPrimitive(fillA, "sideHardness", Primitive(0.2f), "b")); }, 1 },
        { "other object",
            [&](QUndoStack& s) { s.push(new ObjectSetPrimitive(fillB, "sideHardness", Primitive(0.2f), "b")); }, 2 },
        { "other member",
            [&](QUndoStack& s) { s.push(new ObjectSetPrimitive(fillA, "depthCullingHardness", Primitive(0.2f), "b")); },
            2 },
        { "struct target",
            [&](QUndoStack& s) { s.push(new StructSetPrimitive(uv, "sideHardness", Primitive(0.2f), "b")); }, 2 },
        { "other value kind is not compared",
            [&](QUndoStack& s) { s.push(new ObjectSetPrimitive(fillA, "sideHardness", Primitive(int32_t(3)), "b")); },
            1 },
        { "after setClean",
            [&](QUndoStack& s) {
                // Qt does not merge into the command at the clean index, since the saved state
                // could then no longer be reached by undo. Two equal edits therefore stay two
                // entries.
                s.setClean();
                s.push(new ObjectSetPrimitive(fillA, "sideHardness", Primitive(0.2f), "b"));
            },
            2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share fillA, so each starts from 0.0 again and the final check has a known
        // value to return to.
        fillA.setPrimitive("sideHardness", Primitive(0.0f));
        QUndoStack stack;
        // push() runs redo at once and takes ownership of the command. The member is 0.1 when the
        // second command arrives, and that command is redone before any merge.
        stack.push(new ObjectSetPrimitive(fillA, "sideHardness", Primitive(0.1f), "a"));
        c.pushSecond(stack);
        EXPECT_EQ(stack.count(), c.count);
        while (stack.canUndo())
            stack.undo();
        // Holds for merged and separate entries alike. A merged entry must keep the first
        // command's old value, 0.0, and not the 0.1 that the second one replaced.
        EXPECT_EQ(PaintDocument::floatOf(fillA, "sideHardness"), 0.0f);
    }

    // Ten edits of one member: one entry, one undo back to the start, one redo to the tenth value.
    QUndoStack stack;
    // After the tenth push the member is 1.0 and the single entry still stores 0.0. Undo swaps the
    // two, so the entry then holds 1.0 for the redo, and the values between are gone.
    for (int i = 1; i <= 10; ++i)
        stack.push(new ObjectSetPrimitive(fillA, "sideHardness", Primitive(i / 10.0f), "drag"));
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), "drag");
    stack.undo();
    EXPECT_EQ(PaintDocument::floatOf(fillA, "sideHardness"), 0.0f);
    stack.redo();
    EXPECT_EQ(PaintDocument::floatOf(fillA, "sideHardness"), 1.0f);

    // Runtime properties merge by key and object.
    QUndoStack flags;
    flags.push(new AdditionalDataSetValue(doc.stack, "used", false, ""));
    flags.push(new AdditionalDataSetValue(doc.stack, "used", true, ""));
    EXPECT_EQ(flags.count(), 1);
    // A new key on the same object and then the same key on another object: neither merges, so two
    // entries join the first one.
    flags.push(new AdditionalDataSetValue(doc.stack, "other", true, ""));
    flags.push(new AdditionalDataSetValue(doc.material, "other", true, ""));
    EXPECT_EQ(flags.count(), 3);
}

TEST(UndoCommands, OnlyTheOutermostMacroSendsBatchFlags)
{
    PaintDocument doc;
    NotificationLog notes(&doc.context);
    auto macro = std::make_unique<MacroCommand>("outer", &doc.context);
    // A command built with a parent adds itself to that parent's children and is deleted with it,
    // so the pointer need not be kept.
    new ObjectSetPrimitive(doc.fill(0), "sideHardness", Primitive(0.5f), "", macro.get());
    // Has the same context as the outer macro, yet must stay silent because it has a parent.
    auto* inner = new MacroCommand("inner", &doc.context, macro.get());
    new ObjectSetPrimitive(doc.fill(1), "sideHardness", Primitive(0.5f), "", inner);
    new RemoveObject(doc.layers, "items", 0, "", macro.get());

    // Children run in the order they were added, the inner macro's child in its place. One 512
    // comes before all of them and one 1024 after, with no second pair for "inner".
    macro->redo();
    EXPECT_EQ(notes.take(),
        (std::vector<std::string> { "512", "128:sideHardness", "128:sideHardness", "16:items", "32:items", "1024" }));
    // Undo runs the children backwards, so the layer returns before the two primitives are reset.
    // The bracket does not turn round: 512 still comes first and 1024 last.
    macro->undo();
    EXPECT_EQ(notes.take(),
        (std::vector<std::string> { "512", "4:items", "8:items", "128:sideHardness", "128:sideHardness", "1024" }));
    EXPECT_EQ(doc.labels(), original);

    // Without a context: the children run, nothing brackets them.
    MacroCommand silent("silent", nullptr);
    new ObjectSetPrimitive(doc.fill(2), "sideHardness", Primitive(0.5f), "", &silent);
    silent.redo();
    EXPECT_EQ(notes.take(), (std::vector<std::string> { "128:sideHardness" }));

    // The bracket as two separate commands. On undo the end command runs first, so it has to send
    // 512 and the start command 1024, the opposite of what each sends on redo.
    StartMacro start(&doc.context);
    EndMacro end(&doc.context);
    start.redo();
    end.redo();
    end.undo();
    start.undo();
    EXPECT_EQ(notes.take(), (std::vector<std::string> { "512", "1024", "512", "1024" }));
}
