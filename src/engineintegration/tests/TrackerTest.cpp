/*
 * Checks when a RealTimeEditionTracker reports editing. The tests build a tracker on the fixture's
 * document, change the document, then read the tracker's editing flag and quiet timer. An edit
 * that counts sets the flag and starts the timer, and the flag falls once the timer runs out.
 */
#include "IntegrationFixture.h"
#include "engineintegration/src/RealTimeEditionTracker.h"

using namespace EngineIntegrationTest;

TEST(RealTimeEditionTracker, MaterialMembersButStacksAreIgnored)
{
    // A plain TEST has no fixture to set things up, so the data classes are registered here before
    // the member list is asked for.
    Qvx::PaintData::registerPaintDataClasses();
    const QList<std::string>& ignored = RealTimeEditionTracker::materialIgnoredMembers();
    EXPECT_FALSE(ignored.contains("stacks"));
    EXPECT_TRUE(ignored.contains("resolutionLog2"));
    EXPECT_TRUE(ignored.contains("sceneMaterialName"));
}

// Which edits count as editing: those at or under a used texture set's stacks, except a stack's own
// "selections" member seen from its stack watcher (the texture set's watcher still sees what is below).
TEST_F(IntegrationTest, TrackerSetsEditingOnStackEditsOnly)
{
    Object unused = addMaterial(202, 9);
    // Cleared before any tracker exists, so each one finds this texture set already unused.
    unused.setProperty("used", false, false);
    Object unusedStack = addStack(unused, "", { { 1, 0 } });
    const struct
    {
        const char* name;
        std::function<void()> edit;
        bool editing;
    } cases[] = {
        { "texture set name", [&] { material.setPrimitive("sceneMaterialName", Primitive(std::string("x"))); }, false },
        { "texture set resolution", [&] { material.setPrimitive("resolutionLog2", Primitive(Int2(10, 10))); }, false },
        { "a layer added in the layer stack", [&] { append(stack.getObject("stack"), "items", "DataLayerColor"); },
            true },
        { "a channel added", [&] { addChannel(stack, 4, 0); }, true },
        { "the stack's label", [&] { stack.setPrimitive("label", Primitive(std::string("B"))); }, true },
        { "a stack of an unused texture set", [&] { addChannel(unusedStack, 4, 0); }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tracker for each case keeps the flag and timer of one edit from leaking into the
        // next; the document itself keeps the earlier edits.
        RealTimeEditionTracker tracker(document);
        c.edit();
        EXPECT_EQ(tracker.editing, c.editing);
        EXPECT_EQ(tracker.quietTimer.isActive(), c.editing);
    }
}

TEST_F(IntegrationTest, TrackerClearsEditingAfterTheLastChangeGoesQuiet)
{
    RealTimeEditionTracker tracker(document);
    EXPECT_FALSE(tracker.editing);
    addChannel(stack, 4, 0);
    EXPECT_TRUE(tracker.editing);
    QThread::msleep(200);
    QCoreApplication::processEvents();
    addChannel(stack, 8, 0); // restarts the quiet period
    EXPECT_TRUE(tracker.editing);
    // The sleep used up 200 ms of the first countdown, so a quiet period of 400 ms or less passes
    // only if the second edit restarted it.
    EXPECT_EQ(tracker.quietTimer.remainingTime() > 200, true);
    EXPECT_TRUE(spinUntil([&] { return !tracker.editing; }));
    EXPECT_FALSE(tracker.quietTimer.isActive());
}

TEST_F(IntegrationTest, TrackerWithoutUsedTextureSetsWatchesNothing)
{
    material.setProperty("used", false, false);
    RealTimeEditionTracker tracker(document);
    addChannel(stack, 4, 0);
    EXPECT_FALSE(tracker.editing);
    // Called directly, the handler raises the flag even for a default-constructed Object and with
    // no used texture set.
    tracker.onDataChanged(Object()); // what the integration's edition steps do
    EXPECT_TRUE(tracker.editing);
}
