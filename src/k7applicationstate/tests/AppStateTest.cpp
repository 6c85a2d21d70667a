/*
 * Checks which signals the application state emits, and in which order, as the document, edited
 * stack, selection, action and plain values change. The fixture records each connected signal as a
 * short name in `emitted`; a test changes something and compares `taken()` with the expected list,
 * which also empties the record for the next step. Each test starts from a fresh state, and those
 * that need a document call `open()` first. Further cases cover the undo stack, the watchers
 * behind some of the signals, and posted events.
 */
#include "data/src/DataException.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/tests/TextureSetDocument.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7Event.h"
#include "k7applicationstate/src/MaterialMapsWatcher.h"

#include <QSignalSpy>
#include <QUndoCommand>
#include <QUndoStack>
#include <cmath>
#include <gtest/gtest.h>
#include <typeinfo>

namespace Qvx::test {
namespace {

using DataUtilsTest::TextureSetDocument;

// Each signal of the application state by name, in emission order.
class AppStateTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        K7AppState::resetInstance();
        state = K7AppState::instance();
        // Makes one recording slot per signal. Only the pointer to the name is captured, which is
        // enough because string literals live as long as the program.
        const auto on = [this](const char* name) { return [this, name] { emitted << QString::fromLatin1(name); }; };
        QObject::connect(state, &K7AppState::documentChanged, on("document"));
        QObject::connect(state, &K7AppState::selectedMaterialsChanged, on("selectedMaterials"));
        QObject::connect(state, &K7AppState::editedStackAboutToChange, on("stackAboutToChange"));
        QObject::connect(state, &K7AppState::editedStackChanged, on("stack"));
        QObject::connect(state, &K7AppState::stackChannelsListChanged, on("channels"));
        QObject::connect(state, &K7AppState::editionTargetChanged, on("target"));
        QObject::connect(state, &K7AppState::editedActionChanged, on("action"));
        QObject::connect(state, &K7AppState::selectionNodeChanged, on("selection"));
        QObject::connect(state, &K7AppState::editedMaterialMeshMapChanged, on("meshMaps"));
        QObject::connect(state, &K7AppState::materialShaderChanged, on("shader"));
        QObject::connect(state, &K7AppState::sceneUrlChanged, on("sceneUrl"));
        QObject::connect(state, &K7AppState::uiSceneScaleChanged, on("scale"));
        QObject::connect(state, &K7AppState::colorProfileDataChanged, on("colorProfile"));
    }
    // Runs while `doc` and `emitted` still exist, so the state goes away before the document it
    // refers to, and the slots can still write if the reset emits anything.
    void TearDown() override { K7AppState::resetInstance(); }

    // Hands over the names recorded since the last call, so an expected list covers just the steps
    // in between. A bare call discards them.
    QStringList taken() { return std::exchange(emitted, {}); }
    K7AppState::MaterialHandles handles(std::initializer_list<Object> materials)
    {
        K7AppState::MaterialHandles list;
        for (const Object& material : materials)
            list.append(K7AppState::materialHandle(material));
        return list;
    }
    // The signals of opening are discarded, so that a test sees only those of its own steps.
    void open()
    {
        state->setDocument(doc.document);
        taken();
    }

    TextureSetDocument doc;
    K7AppState* state = nullptr;
    QStringList emitted;
};

TEST_F(AppStateTest, EditedStackClearsWhatDependsOnItAndSelectsItsTextureSet)
{
    open();
    // Nothing was selected before, so the selection has to change too, and its signal falls
    // between the announcement and the change of the stack. Action, target and selection node were
    // already null and stay silent.
    state->setEditedStack(doc.stack);
    EXPECT_EQ(taken(), QStringList({ "stackAboutToChange", "selectedMaterials", "stack", "channels", "meshMaps" }));
    EXPECT_EQ(state->editedMaterial(), doc.material);
    ASSERT_EQ(state->selectedMaterials().size(), 1);
    EXPECT_EQ(state->selectedMaterials()[0].object, doc.material);
    EXPECT_NE(state->selectedMaterials()[0].material, nullptr);

    state->setEditedStack(doc.stack);
    EXPECT_TRUE(taken().isEmpty()) << "the same stack";

    const Object layer = doc.layers.getObjectAt("items", 0);
    // Fills the three values that depend on the stack, so that clearing it below has something to
    // drop and each of them must report.
    state->setEditedAction(layer);
    state->setEditionTarget(doc.layers);
    state->setSelectionNode(doc.context.createObject("DataSelectionNode"));
    taken();
    state->setEditedStack(Object());
    EXPECT_EQ(taken(),
        QStringList({ "stackAboutToChange", "action", "target", "selection", "stack", "channels", "meshMaps" }));
    EXPECT_EQ(state->selectedMaterials().size(), 1) << "the selection stays";
    EXPECT_TRUE(state->editedMaterial().isNull());
}

TEST_F(AppStateTest, SelectionMovesTheEditedStack)
{
    open();
    state->setEditedStack(doc.stack);
    taken();
    // The edited stack belongs to `doc.material`, which is part of the new selection, so the stack
    // has no reason to move.
    state->setSelectedMaterials(handles({ doc.material, doc.other }));
    EXPECT_EQ(taken(), QStringList({ "selectedMaterials" })) << "still holds the edited texture set";
    state->setSelectedMaterials(handles({ doc.other, doc.material }));
    EXPECT_TRUE(taken().isEmpty()) << "the same texture sets in another order";
    // The edited texture set is no longer selected, so the stack moves to the one that is. Here
    // the selection signal comes last, after the stack has settled, whereas `setEditedStack` emits
    // it before "stack".
    state->setSelectedMaterials(handles({ doc.other }));
    EXPECT_EQ(taken(), QStringList({ "stackAboutToChange", "stack", "channels", "meshMaps", "selectedMaterials" }));
    EXPECT_EQ(state->editedStack(), doc.otherStack);
    state->setSelectedMaterials({});
    EXPECT_EQ(taken(), QStringList({ "selectedMaterials" }));
    EXPECT_EQ(state->editedStack(), doc.otherStack) << "an empty selection keeps the stack";
}

TEST_F(AppStateTest, ActionAndTargetTogether)
{
    open();
    const Object a = doc.layers.getObjectAt("items", 0);
    state->setEditedAction(a);
    taken();
    // The action is already `a`, so only the target has something to report. The repeated call
    // changes neither, and the call with `b` changes both, action first.
    state->setEditedActionAndTarget(a);
    EXPECT_EQ(taken(), QStringList({ "target" }));
    EXPECT_TRUE(state->isEditionTargetEditedAction());
    state->setEditedActionAndTarget(a);
    EXPECT_TRUE(taken().isEmpty());
    const Object b = doc.layers.getObjectAt("items", 1);
    state->setEditedActionAndTarget(b);
    EXPECT_EQ(taken(), QStringList({ "action", "target" }));
}

TEST_F(AppStateTest, DocumentChangesClearTheUndoStack)
{
    // An empty command is enough, because only the number of commands and the clean state of the
    // stack matter here.
    struct Step : QUndoCommand
    {
    };
    state->undoStack()->push(new Step()); // the stack owns it
    open();
    EXPECT_EQ(state->undoStack()->count(), 0);
    // Pushed after opening, so it shows both that setting the same document again keeps the
    // history and that a command makes the state modified.
    state->undoStack()->push(new Step());
    state->setDocument(doc.document);
    EXPECT_EQ(state->undoStack()->count(), 1) << "the same document";
    EXPECT_TRUE(state->isModified());
    state->markSaved();
    EXPECT_FALSE(state->isModified());
    // Marks the state modified without a new command, which the undo stack alone could not show
    // after `markSaved`.
    state->setModified();
    EXPECT_TRUE(state->isModified());

    state->setEditedStack(doc.stack);
    taken();
    QUndoStack* stack = state->undoStack();
    bool clearedFirst = false;
    // Looks at the undo stack during the emission itself, since a check after `setDocument` could
    // not tell whether the commands went before or after the first signal.
    QObject::connect(state, &K7AppState::editedStackAboutToChange, [&] { clearedFirst = stack->count() == 0; });
    state->setDocument(Object());
    EXPECT_TRUE(clearedFirst);
    // Stack and selection are emptied before "document" is emitted, so its listeners no longer
    // find parts of the closed document in them.
    EXPECT_EQ(taken(),
        QStringList({ "stackAboutToChange", "stack", "channels", "meshMaps", "selectedMaterials", "document" }));
    EXPECT_FALSE(state->hasDocument());
    EXPECT_THROW(state->documentRoot(), DataException);
}

TEST_F(AppStateTest, UndoStackOnlyInsideTheDocument)
{
    open();
    EXPECT_EQ(state->documentRoot(), &doc.context);
    const Object layer = doc.layers.getObjectAt("items", 1);
    EXPECT_EQ(state->undoStackFor(layer), state->undoStack());
    EXPECT_EQ(state->undoStackFor(doc.document), state->undoStack());
    // Both nodes come from the document's own context, and `child` even has a parent, but the
    // chain of parents does not lead to the document. Sharing the context is therefore not enough
    // to get the undo stack.
    Object node = doc.context.createObject("DataSelectionNode");
    Object child = doc.context.createObject("DataSelectionNode");
    node.appendObject("children", child);
    EXPECT_EQ(state->undoStackFor(child), nullptr) << "under a selection node";
    EXPECT_EQ(state->undoStackFor(Object()), nullptr);
    EXPECT_EQ(state->undoStackFor(doc.context.createObject("DataLayerColor")), nullptr) << "detached";
    TextureSetDocument another;
    EXPECT_EQ(state->undoStackFor(another.layers), nullptr) << "another document";
}

TEST_F(AppStateTest, PlainValuesSignalOnlyChanges)
{
    state->setSceneUrl("resource://project0/scene");
    state->setSceneUrl("resource://project0/scene");
    state->setUiSceneScale(2.0f);
    state->setUiSceneScale(2.0f);
    // NaN compares unequal even to itself, so both calls count as changes. With the single change
    // to 2.0 that makes three "scale" signals, while the repeated URL gives just one "sceneUrl".
    state->setUiSceneScale(std::nanf(""));
    state->setUiSceneScale(std::nanf(""));
    EXPECT_EQ(taken(), QStringList({ "sceneUrl", "scale", "scale", "scale" }));
    EXPECT_FALSE(state->isColorProfileEnabled());
}

TEST_F(AppStateTest, WatchersReportChannelsShadersAndMaps)
{
    open();
    state->setEditedStack(doc.stack);
    EXPECT_TRUE(state->isEditedStackChannelColor(0x1));
    EXPECT_FALSE(state->isEditedStackChannelFloat(0x1));
    EXPECT_FALSE(state->isEditedStackChannelColor(0x40)) << "no such channel";
    taken();

    // Changes the format inside an existing channel, not the list, and must still be reported as
    // "channels".
    doc.stack.getObjectAt("channels", 0).setPrimitive("format", Primitive(PaintData::EnumBase(6))); // RGB16F
    EXPECT_EQ(taken(), QStringList({ "channels" }));
    EXPECT_TRUE(state->isEditedStackChannelFloat(0x1));
    doc.addChannel(doc.stack, 0x4, 1);
    // Only the presence of the signal is checked, which leaves open how often adding a channel
    // emits it.
    EXPECT_TRUE(taken().contains("channels"));
    // Index 2 is the channel just added; a watcher set up only for the channels present at the
    // start would miss this change.
    doc.stack.getObjectAt("channels", 2).setPrimitive("format", Primitive(PaintData::EnumBase(2)));
    EXPECT_EQ(taken(), QStringList({ "channels" })) << "the new channel is watched too";

    doc.material.setPrimitive("shaderId", Primitive(uint64_t(7)));
    EXPECT_EQ(taken(), QStringList({ "shader" }));
    Object third = doc.append(doc.document, "materials", "DataMaterial");
    taken();
    third.setPrimitive("shaderId", Primitive(uint64_t(8)));
    EXPECT_EQ(taken(), QStringList({ "shader" })) << "a texture set added later";
    // No `taken()` follows this line, so the empty list below also shows that marking the texture
    // set unused emits none of the recorded signals.
    MaterialPresenter(third).setUsed(false);
    third.setPrimitive("shaderId", Primitive(uint64_t(9)));
    EXPECT_TRUE(taken().isEmpty()) << "unused texture sets stay quiet";

    Object bitmap = doc.context.createObject("DataBitmap");
    doc.material.setObject("normalMapBitmap", bitmap);
    EXPECT_EQ(taken(), QStringList({ "meshMaps" }));
    // The material itself does not change here, only the bitmap it refers to, and the mesh maps
    // must still be reported.
    bitmap.setPrimitive("urlToBitmapRes", Primitive(std::string("resource://project0/normal.png")));
    EXPECT_EQ(taken(), QStringList({ "meshMaps" }));
}

TEST_F(AppStateTest, MapsWatcherFollowsTheNormalMapBitmap)
{
    Object bitmap = doc.context.createObject("DataBitmap");
    // Set before the watcher exists, so it is not in the expected list, yet the watcher must pick
    // up the bitmap already in place.
    doc.material.setObject("normalMapBitmap", bitmap);
    MaterialMapsWatcher watcher(doc.material);
    QStringList members;
    QObject::connect(&watcher, &ObjectMemberWatcher::dataChanged,
        [&members](const std::string& member, const Object&) { members << QString::fromStdString(member); });

    bitmap.setPrimitive("urlToBitmapRes", Primitive(std::string("a")));
    Object replacement = doc.context.createObject("DataBitmap");
    doc.material.setObject("normalMapBitmap", replacement);
    bitmap.setPrimitive("urlToBitmapRes", Primitive(std::string("b"))); // the old one: not reported
    replacement.setPrimitive("urlToBitmapRes", Primitive(std::string("c")));
    doc.material.setPrimitive("sceneMaterialName", Primitive(std::string("Renamed")));
    doc.material.setObject("normalMapBitmap", Object());
    replacement.setPrimitive("urlToBitmapRes", Primitive(std::string("d")));
    // In order: "a" on the first bitmap, the replacement, "c" on the new bitmap, and the reset to
    // null. "b" and "d" go to bitmaps no longer attached, and `sceneMaterialName` is not a map, so
    // these three leave no entry.
    EXPECT_EQ(members, QStringList({ "urlToBitmapRes", "normalMapBitmap", "urlToBitmapRes", "normalMapBitmap" }));
}

TEST_F(AppStateTest, PostedEventsReachListenersBeforeReturning)
{
    struct Painted : K7Event
    {
        int strokes = 3;
    };
    int seen = 0;
    QObject::connect(state, &K7AppState::eventPosted, [&seen](const K7Event* event) {
        // Compares the exact dynamic type, so an event derived from `Painted` would not match; the
        // match is what makes the cast below valid.
        if (typeid(*event) == typeid(Painted))
            seen += static_cast<const Painted*>(event)->strokes;
    });
    Painted event;
    // The event lives on this stack frame and listeners get a plain pointer, so delivery has to
    // finish before the call returns; `seen` then goes from 0 to 3.
    state->postEvent(&event);
    EXPECT_EQ(seen, 3);
}

} // namespace
} // namespace Qvx::test
