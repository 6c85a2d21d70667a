// The edition-target watcher on a small paint document with a folder: what it watches, when it signals, and
// the layer lookups it stands on.

#include "datautils/src/LayerLookup.h"
#include "datautils/tests/ToolDocument.h"
#include "painteditor/src/EditionEvents.h"
#include "renderer/src/World.h"
#include "viewporteditors/src/EditionTargetWatcher.h"

#include <QSignalSpy>
#include <QUndoStack>
#include <gtest/gtest.h>

using namespace Qvx;
using DataUtilsTest::ToolDocument;

namespace {

// The fixture adds a folder to the paint document as one more top-level layer, holding two colour
// layers with a fill each, and hangs a mask stack on top-level layer 0. The tests announce targets
// through the world's dispatcher, edit single fills and count the watcher's dataChanged signals,
// so a count tells whether the edited fill lies under the watched top-level layer.
struct Watcher : ::testing::Test
{
    Watcher()
    {
        folder = doc.append(doc.layers, "items", "DataLayerGroup");
        Object folderLayers = doc.make("DataStackLayers");
        folder.setObject("subStack", folderLayers);
        for (int i = 0; i < 2; ++i) {
            Object layer = doc.append(folderLayers, "items", "DataLayerColor");
            Object actions = doc.make("DataStackActions");
            layer.setObject("actions", actions);
            inFolder.push_back(doc.append(actions, "items", "DataActionFill"));
            folderLayer.push_back(layer);
        }
        // The mask belongs to layer 0, so maskFill and doc.fill(0) have the same outermost layer;
        // the restart test depends on that.
        mask = doc.make("DataStackActions");
        doc.layer(0).setObject("maskActions", mask);
        maskFill = doc.append(mask, "items", "DataActionFill");
    }
    void target(const Object& object, QUndoStack* undo) { world.dispatcher.trigger<EditionTargetChangedEvent>(object, undo); }
    // The parameter is const, so a copy of the handle does the writing; it still reaches the same
    // document object.
    static void touch(const Object& fill, float x)
    {
        Object(fill).setPrimitive("dddPosition", Primitive(PaintData::Float3(x, 0, 0)));
    }

    ToolDocument doc;
    Object folder, mask, maskFill;
    std::vector<Object> inFolder, folderLayer;
    ecs::World world;
    QUndoStack undo;
};

} // namespace

TEST_F(Watcher, WatchesTheOutermostLayerOfTheTarget)
{
    EditionTargetWatcher watcher(world);
    QSignalSpy changed(&watcher, &EditionTargetWatcher::dataChanged);
    target(inFolder[0], &undo);
    // Announcing a target counts as a change itself, which is why the rows below clear the spy
    // before each edit.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(watcher.editionTarget(), inFolder[0]);
    EXPECT_EQ(watcher.undoStack(), &undo);

    const struct
    {
        const char* name;
        Object changedFill;
        int emitted;
    } rows[] = {
        { "the target", inFolder[0], 1 },
        { "a sibling layer in the folder", inFolder[1], 1 },
        { "another top-level layer", doc.fill(1), 0 },
    };
    for (const auto& row : rows) {
        changed.clear();
        touch(row.changedFill, 5.0f);
        EXPECT_EQ(changed.count(), row.emitted) << row.name;
    }
}

TEST_F(Watcher, StopDropsTheLayerWatchButFollowsTargets)
{
    EditionTargetWatcher watcher(world);
    QSignalSpy changed(&watcher, &EditionTargetWatcher::dataChanged);
    target(doc.fill(0), &undo);
    watcher.stop();
    // Cleared after stop(), so the zero that follows speaks for the edit alone.
    changed.clear();
    touch(doc.fill(0), 2.0f);
    EXPECT_EQ(changed.count(), 0);
    target(maskFill, &undo);
    // Stopped or not, a new target is taken over and signalled; what is suspended is the reaction
    // to edits.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(watcher.editionTarget(), maskFill);
    // start() takes up the watch for the target that arrived meanwhile, without a new event.
    watcher.start();
    changed.clear();
    touch(doc.fill(0), 3.0f); // the same top-level layer as the mask
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(Watcher, AnInvalidTargetCountsAsNone)
{
    EditionTargetWatcher watcher(world);
    QSignalSpy changed(&watcher, &EditionTargetWatcher::dataChanged);
    target(doc.fill(0), &undo);
    target(doc.stack, &undo); // a stack is neither an action nor a layer
    // One signal for the valid target and one for its replacement by none.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(watcher.editionTarget().isValid());
    // The stack sent along with an invalid target is not kept, although the event carried a valid
    // pointer.
    EXPECT_EQ(watcher.undoStack(), nullptr);
    changed.clear();
    touch(doc.fill(0), 4.0f);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(Watcher, DestroyedWatcherLeavesTheDispatcher)
{
    {
        EditionTargetWatcher watcher(world);
    }
    // Nothing else in this world listens to the event, so an empty signal shows that the
    // destructor disconnected.
    EXPECT_TRUE(world.dispatcher.signal<EditionTargetChangedEvent>().empty());
}

TEST_F(Watcher, LayerLookups)
{
    const struct
    {
        const char* name;
        Object start;
        bool exact;
        Object expected;
    } rows[] = {
        { "fill in a mask", maskFill, false, doc.layer(0) },
        { "top-level layer", doc.layer(1), false, doc.layer(1) },
        { "layer in a folder", folderLayer[0], false, folderLayer[0] },
        { "document root", doc.document, false, Object() },
        { "null", Object(), false, Object() },
        { "exact class name only", maskFill, true, Object() },
    };
    // The lookup starts at the object itself, so a layer finds itself, and it stops at the nearest
    // layer: one inside the folder yields itself, not the folder.
    for (const auto& row : rows)
        EXPECT_EQ(findLayerAncestor(row.start, row.exact), row.expected) << row.name;
    EXPECT_TRUE(isLayerObject(folder));
    EXPECT_FALSE(isLayerObject(maskFill));
    EXPECT_FALSE(isLayerObject(Object()));
    EXPECT_TRUE(isLayerType(*doc.layer(0).type()));
    EXPECT_FALSE(isLayerType(*doc.stack.type()));
}
