// Stroke builders: when the insert command runs and whether it is undoable, the points' times (wall clock since
// the press for ordinary strokes, simulation time for particle strokes), and the once-per-frame tick.

#include "data/src/DataContext.h"
#include "data/src/Primitive.h"
#include "log/tests/RecordingDelegate.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "paintedition/src/PhysicsStrokeBuilder.h"
#include "paintedition/src/StandardStrokeBuilder.h"

#include <QThread>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

// Stands for "Add stroke": counts its runs and reports its destruction.
class CountingCommand : public QUndoCommand
{
public:
    // Both references point to members of the fixture, which outlive the command, so its
    // destructor can still report after the builder or the stack has let it go.
    CountingCommand(int& runs, bool& destroyed)
        : QUndoCommand(QStringLiteral("Add stroke"))
        , runs_(runs)
        , destroyed_(destroyed)
    {
    }
    ~CountingCommand() override { destroyed_ = true; }
    void redo() override { ++runs_; }
    // Undo counts down, so `runs` is the net number of applications and returns to 0 after one run
    // and one undo.
    void undo() override { --runs_; }

private:
    int& runs_;
    bool& destroyed_;
};

class StrokeBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PaintData::registerPaintDataClasses();
        stroke = context.createObject("DataStroke");
        emitter = context.createObject("DataEmitterPhysics");
        // The emitter starts at 2 rather than 0, so times taken from the simulation can't be
        // mistaken for times since the press.
        emitter.setPrimitive("time", Primitive(2.f));
    }

    // Ownership passes to the builder. Every command made here shares the same two members, so a
    // test that builds a second one resets `runs` first.
    std::unique_ptr<QUndoCommand> command() { return std::make_unique<CountingCommand>(runs, destroyed); }

    // The key has a position but no time, and a pressure sample a value but no x: the builder
    // fills those in when it adds them.
    Struct key(float x, float y)
    {
        Struct k = context.createStruct("DataStrokeKey");
        k.setPrimitive("position", Primitive(PaintData::Float2(x, y)));
        return k;
    }
    Struct pressure(float value)
    {
        Struct p = context.createStruct("DataTimelineKey");
        p.setPrimitive("value", Primitive(value));
        return p;
    }
    float timeAt(const char* member, int i, const char* field)
    {
        return stroke.getStructAt(member, i).getPrimitive(field).floatValue();
    }
    PaintData::Float2 positionAt(int i)
    {
        return stroke.getStructAt("points", i).getPrimitive("position").float2Value();
    }

    DataContext context;
    Object stroke, emitter;
    int runs = 0;
    bool destroyed = false;
};

TEST_F(StrokeBuilderTest, StandardStrokesRunTheirCommandAtOnceUndoableOnlyWithAStack)
{
    QUndoStack stack;
    {
        StandardStrokeBuilder builder(stroke, command(), &stack);
        // QUndoStack::push calls redo itself. A count of 1 shows that the builder doesn't run the
        // command a second time.
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(stack.count(), 1);
        EXPECT_EQ(stack.text(0), "Add stroke");
    }
    EXPECT_FALSE(destroyed) << "the stack keeps it";
    stack.undo();
    EXPECT_EQ(runs, 0);

    runs = 0;
    // Without a stack nobody keeps the command: it is run and destroyed during construction, while
    // the builder is still alive.
    StandardStrokeBuilder outOfHistory(stroke, command(), nullptr); // as under a selection node
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(destroyed) << "run once and dropped";
}

TEST_F(StrokeBuilderTest, StandardPointsCarryTheSecondsSinceThePress)
{
    StandardStrokeBuilder builder(stroke, command(), nullptr);
    builder.addPoint(key(1, 1), pressure(0.5f));
    // The wait is 60 ms and the check below asks for 55, which leaves a little slack for the
    // resolution of the timers.
    QThread::msleep(60);
    // A null struct adds a point but no pressure entry, so the two arrays drift apart: the second
    // pressure sample belongs to the third point.
    builder.addPoint(key(2, 2), Struct()); // no pressure sample
    builder.addPoint(key(3, 3), pressure(0.7f));
    builder.end();
    ASSERT_EQ(stroke.arraySize("points"), 3u);
    ASSERT_EQ(stroke.arraySize("pressure"), 2u);
    const float first = timeAt("points", 0, "time");
    EXPECT_GE(first, 0.f);
    EXPECT_LT(first, 0.25f) << "close to the press";
    EXPECT_GE(timeAt("points", 1, "time") - first, 0.055f) << "times follow the clock, not the events";
    EXPECT_GE(timeAt("points", 2, "time"), timeAt("points", 1, "time"));
    // Exact equality holds because a point and its pressure sample share one time reading.
    EXPECT_EQ(timeAt("pressure", 0, "x"), first);
    EXPECT_EQ(timeAt("pressure", 1, "x"), timeAt("points", 2, "time"));
    EXPECT_FLOAT_EQ(timeAt("pressure", 1, "value"), 0.7f);
    EXPECT_EQ(builder.animationInterval(), -1);
    EXPECT_TRUE(builder.engineObject().isNull());
}

TEST_F(StrokeBuilderTest, PhysicsStrokesWaitForTheFirstTickThenFollowTheSimulationTime)
{
    QUndoStack stack;
    PhysicsStrokeBuilder builder(emitter, stroke, command(), &stack);
    EXPECT_EQ(builder.animationInterval(), 33);
    EXPECT_FLOAT_EQ(builder.animationTime(), 2.f) << "starts at the emitter's time";
    EXPECT_EQ(builder.engineObject().uid(), emitter.uid());
    builder.addPoint(key(1, 1), pressure(0.9f));
    // Points that arrive before the first tick replace one another; the later position (5, 6) is
    // the one kept.
    builder.addPoint(key(5, 6), pressure(0.9f));
    builder.end(); // released before any tick
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(stack.count(), 0);

    // The first tick moves the emitter from 2 to 2.5, runs the command and appends the waiting
    // position at that new time. The pressure samples of a particle stroke are discarded.
    builder.animate(0.5f);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(stack.count(), 1);
    ASSERT_EQ(stroke.arraySize("points"), 1u) << "the release position, once";
    EXPECT_EQ(positionAt(0), PaintData::Float2(5, 6));
    EXPECT_FLOAT_EQ(timeAt("points", 0, "time"), 2.5f);
    EXPECT_EQ(stroke.arraySize("pressure"), 0u);

    builder.animate(0.5f); // same engine frame: dropped
    EXPECT_FLOAT_EQ(emitter.getPrimitive("time").floatValue(), 2.5f);
    // frameProcessed() opens the way for the next tick. Without it the second animate(0.5f) left
    // the time at 2.5; after it, 0.25 brings the time to 2.75.
    builder.frameProcessed();
    builder.animate(0.25f);
    EXPECT_FLOAT_EQ(emitter.getPrimitive("time").floatValue(), 2.75f) << "the simulation keeps going";
    EXPECT_EQ(stroke.arraySize("points"), 1u) << "no point after the release";
    EXPECT_EQ(runs, 1);
}

TEST_F(StrokeBuilderTest, PhysicsPointsFollowThePointerUntilTheRelease)
{
    PhysicsStrokeBuilder builder(emitter, stroke, command(), nullptr);
    // The ticks of 0.1 run from 2.1 to 2.5. The first has no position yet, 2.2 and 2.3 both write
    // (1, 2), 2.4 writes (3, 4), and 2.5 comes after the end and writes nothing.
    builder.animate(0.1f); // no point yet: nothing appended, the command runs
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(stroke.arraySize("points"), 0u);
    builder.frameProcessed();
    builder.addPoint(key(1, 2), Struct());
    builder.animate(0.1f);
    builder.frameProcessed();
    builder.animate(0.1f); // the pointer did not move: the last position again
    builder.frameProcessed();
    builder.addPoint(key(3, 4), Struct());
    builder.end();
    // The release doesn't append a point itself; one more tick is needed to write the last
    // position, and the tick after that adds none.
    builder.animate(0.1f);
    builder.frameProcessed();
    builder.animate(0.1f);
    ASSERT_EQ(stroke.arraySize("points"), 3u);
    EXPECT_EQ(positionAt(0), PaintData::Float2(1, 2));
    EXPECT_EQ(positionAt(1), PaintData::Float2(1, 2));
    EXPECT_EQ(positionAt(2), PaintData::Float2(3, 4));
    EXPECT_FLOAT_EQ(timeAt("points", 0, "time"), 2.2f);
    EXPECT_FLOAT_EQ(timeAt("points", 2, "time"), 2.4f);
}

TEST_F(StrokeBuilderTest, UnrunCommandsAreDroppedAndBadEmittersAreLogged)
{
    {
        // Destroying a builder that never ticked drops its command without running it, so nothing
        // of the stroke reaches the document.
        PhysicsStrokeBuilder builder(emitter, stroke, command(), nullptr);
    }
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(destroyed);

    GlobalRecorder global;
    ScopedMessageHandler handler;
    // An object of the wrong class has no usable time: the builder starts at 0 and logs one error.
    // The null command is accepted, as no tick follows.
    Object notAnEmitter = context.createObject("DataStroke");
    PhysicsStrokeBuilder builder(notAnEmitter, stroke, nullptr, nullptr);
    EXPECT_EQ(builder.animationTime(), 0.f);
    const std::vector<Recorded> lines = global.recorder->taken();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].message.contains("[DBG ERROR][IStrokeBuilder]")) << lines[0].message.toStdString();
}

} // namespace
} // namespace Qvx
