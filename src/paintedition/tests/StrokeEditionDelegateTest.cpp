// The brush delegate: which action a stroke goes into, what the stroke carries, the points it records, the
// straight line made on the press, and undo of "Add stroke".

#include "paintedition/src/StrokeEditionDelegate.h"

#include "data/src/DataContext.h"
#include "data/src/Primitive.h"
#include "datautils/src/ToolPresenter.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "paintedition/src/ActionSources.h"
#include "paintedition/src/AnimationStrokeEditionDelegate.h"
#include "paintedition/src/ILiveParticleCount.h"
#include "paintedition/src/Stroke2DCamera.h"
#include "paintedition/src/Stroke3DCamera.h"
#include "paintedition/src/StrokeModifier.h"
#include "paintedition/src/StrokeStatistics.h"

#include <QUndoStack>
#include <gtest/gtest.h>
#include <map>

namespace Qvx {
namespace {

using PaintData::Matrix4;

// Each call builds a new camera object, so two strokes are never matched by sharing one pointer.
// The offset lands in the x translation of the view matrix: camera(0.5f) and camera() have the
// same image size and differ in the view alone, which is what the joining cases compare.
std::shared_ptr<StrokeCamera> camera(float viewOffset = 0.f)
{
    Matrix4 view = Matrix4::Identity();
    view(0, 3) = viewOffset;
    return std::make_shared<Stroke3DCamera>(QSize(200, 100), Matrix4::Identity(), view);
}

// Counts the two notifications separately, so a test can tell a stroke that opened an action from
// one that merely saved the counters.
class CountingStatistics : public IStrokeStatistics
{
public:
    void newStrokeAction(const ToolPresenter&) override { ++actions; }
    void saveCounters() override { ++saves; }
    int actions = 0;
    int saves = 0;
};

// googletest builds a new fixture for each test, so context, undo stack and modifier start clean
// there. Inside a test that loops over cases they are shared, which is why such loops replace the
// stack or release keys themselves.
class StrokeEditionDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the first createObject, since objects are created by class name. It runs
        // again for each test in the process, so registration has to bear being repeated.
        PaintData::registerPaintDataClasses();
        stack = context.createObject("DataStackActions");
        tool = makeTool("DataActionPaint", 1.f);
    }

    // Builds the smallest tool the tests paint with: an action that holds a brush that holds an
    // emitter. The emitter class decides the kind of stroke: the default gives a plain one, while
    // DataEmitterPhysics makes the delegate animated.
    Object makeTool(const char* className, float opacity, const char* emitterClass = "DataEmitterStroke")
    {
        Object action = context.createObject(className);
        action.setPrimitive("opacity", Primitive(opacity));
        Object brush = context.createObject("DataBrush");
        brush.setObject("stampsEmitter", context.createObject(emitterClass));
        action.setObject("brush", brush);
        return action;
    }

    // Leaves out the view argument, so these delegates work with the Stroke3DCamera that camera()
    // returns. The modifier is shared between delegates, which is how a reference position or a
    // held key reaches the next stroke.
    std::unique_ptr<StrokeEditionDelegate> delegate(const Object& forTool)
    {
        return std::make_unique<StrokeEditionDelegate>(forTool, &context, &undo, &modifier);
    }

    // One press and release with `forTool`; answers whether it started.
    bool paint(const Object& forTool, const std::shared_ptr<StrokeCamera>& cam, uint32_t duplicates = 0)
    {
        // A new delegate per stroke, so whatever lets a second stroke join the first must come
        // from the stack, the tool, the modifier and the camera, not from state left in the
        // delegate.
        auto d = delegate(forTool);
        if (duplicates)
            d->setDuplication(duplicates, Matrix4::Identity());
        // A refused press returns before any move or release, so a delegate that did not start is
        // not driven further.
        if (!d->beginEdition(QPointF(10, 10), 1.f, stack, Object(), cam))
            return false;
        d->continueEdition(QPointF(12, 11), 1.f);
        d->endEdition(QPointF(12, 11));
        return true;
    }

    // Index -1 addresses the last element. It therefore finds the newest stroke both when it
    // opened an action of its own and when it joined the last one.
    Object lastStroke() { return stack.getObjectAt("items", -1).getObjectAt("strokes", -1); }

    // Declared first and so destroyed last: the undo stack and the object handles below go away
    // while the context still exists.
    DataContext context;
    QUndoStack undo;
    StrokeModifier modifier;
    Object stack, tool;
};

// Paints two strokes per case and looks at where the second went. An opaque paint or eraser stroke
// joins while the settings match, even after a camera move. Half opacity, a stencil or a clone
// tool needs the continue flag as well. With a stencil the view and the symmetry must also be
// unchanged, and no flag makes up for changed settings.
TEST_F(StrokeEditionDelegateTest, AStrokeJoinsTheLastActionOnlyWhenSettingsFlagsAndViewAllowIt)
{
    struct Case
    {
        const char* name;
        const char* toolClass;
        float opacity;
        bool continueFlag;
        bool stencil;
        float secondViewOffset;
        uint32_t secondDuplicates;
        bool changeSettings;
        bool joined;
    };
    // Two neighbouring rows show the rule: at opacity 0.5 the second stroke opens a second action,
    // giving 2 items with 1 stroke in the last; with the continue flag it joins, giving 1 item
    // with 2 strokes.
    const Case cases[] = {
        { "opaque, unchanged", "DataActionPaint", 1.f, false, false, 0.f, 0, false, true },
        { "opaque, settings changed", "DataActionPaint", 1.f, false, false, 0.f, 0, true, false },
        { "half opacity", "DataActionPaint", 0.5f, false, false, 0.f, 0, false, false },
        { "half opacity, continue", "DataActionPaint", 0.5f, true, false, 0.f, 0, false, true },
        { "half opacity, continue, settings changed", "DataActionPaint", 0.5f, true, false, 0.f, 0, true, false },
        { "opaque, camera moved, no stencil", "DataActionPaint", 1.f, false, false, 0.5f, 0, false, true },
        { "stencil", "DataActionPaint", 1.f, false, true, 0.f, 0, false, false },
        { "stencil, continue, same view", "DataActionPaint", 1.f, true, true, 0.f, 0, false, true },
        { "stencil, continue, camera moved", "DataActionPaint", 1.f, true, true, 0.5f, 0, false, false },
        { "stencil, continue, symmetry changed", "DataActionPaint", 1.f, true, true, 0.f, 2, false, false },
        { "clone, opaque", "DataActionClone", 1.f, false, false, 0.f, 0, false, false },
        { "clone, half opacity, continue", "DataActionClone", 0.5f, true, false, 0.f, 0, false, true },
        { "eraser, opaque", "DataActionEraser", 1.f, false, false, 0.f, 0, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty stack per case, otherwise the first stroke could join the action left by the
        // case before and the count of one item below would not hold.
        stack = context.createObject("DataStackActions");
        Object first = makeTool(c.toolClass, c.opacity);
        if (c.stencil)
            first.setObject("sourceStencil", context.createObject("DataSourceUniform"));
        ASSERT_TRUE(paint(first, camera()));
        ASSERT_EQ(stack.arraySize("items"), 1u);

        // Object is a handle, so this names the same tool. The settings case has to clone before
        // it writes, or the change would reach the first tool too.
        Object second = first;
        if (c.changeSettings) {
            second = first.clone(&context);
            second.setPrimitive("projDuplicates", Primitive(true));
        }
        // Pressed after the first stroke is finished, so the flag can affect the second stroke
        // alone.
        if (c.continueFlag)
            modifier.keyPressed(Qt::Key_A, Qt::NoModifier);
        // For the cases without the flag, the expected 0 also shows that the key release of an
        // earlier case took effect.
        ASSERT_EQ(modifier.status(), c.continueFlag ? uint32_t(StrokeModifier::ContinueAction) : 0u);
        // The first stroke was painted with no duplicates, so a count of 2 here is a change of
        // symmetry. The matrix stays the identity in both.
        ASSERT_TRUE(paint(second, camera(c.secondViewOffset), c.secondDuplicates));
        if (c.continueFlag)
            modifier.keyReleased(Qt::Key_A, Qt::NoModifier);

        // The two counts go together: joining gives one action with two strokes, not joining gives
        // two actions and a single stroke in the last. Checking one alone would miss a stroke that
        // was dropped.
        EXPECT_EQ(stack.arraySize("items"), c.joined ? 1u : 2u);
        EXPECT_EQ(stack.getObjectAt("items", -1).arraySize("strokes"), c.joined ? 2u : 1u);
    }
}

// Each setting is given to the delegate before the press and read back from the stored stroke. The
// clone offset is kept by magnitude: 0.000005 is treated as none, while 0.00002 and -0.5 are
// written.
TEST_F(StrokeEditionDelegateTest, TheStrokeCarriesOnlyTheMembersItsSettingsCallFor)
{
    struct Case
    {
        const char* name;
        uint32_t duplicates;
        float cloneX;
        float lazy;
        bool hasDuplicates;
        bool hasClone;
    };
    const Case cases[] = {
        { "nothing set", 0, 0.f, 0.f, false, false },
        { "tiny clone offset", 0, 0.000005f, 3.f, false, false },
        { "clone offset", 0, 0.00002f, 3.f, false, true },
        { "negative clone offset", 0, -0.5f, 0.f, false, true },
        { "symmetry", 3, 0.f, 0.f, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stack = context.createObject("DataStackActions");
        // A -1 in the corner cannot be mistaken for the identity, so reading that one element
        // later tells whether the matrix was written to the stroke.
        Matrix4 mirror = Matrix4::Identity();
        mirror(0, 0) = -1.f;
        auto d = delegate(tool);
        d->setDuplication(c.duplicates, c.duplicates ? mirror : Matrix4::Identity());
        d->setCloneTranslation(c.cloneX, 0.f);
        d->setLazyDistance(c.lazy);
        ASSERT_TRUE(d->beginEdition(QPointF(5, 5), 1.f, stack, Object(), camera()));
        d->endEdition(QPointF(5, 5));

        // A fresh stroke holds the members' defaults: what was written shows as a non-default value.
        const Object stroke = lastStroke();
        // The lazy distance does not depend on the other members: the tiny clone offset is left
        // out, yet its row still expects the distance of 3.
        EXPECT_FLOAT_EQ(stroke.getPrimitive("lazyDistance").floatValue(), c.lazy);
        EXPECT_EQ(stroke.getPrimitive("duplicateCount").uint32Value(), c.hasDuplicates ? 3u : 0u);
        EXPECT_EQ(stroke.getPrimitive("duplicateMatrix").matrix4Value()(0, 0) == -1.f, c.hasDuplicates);
        EXPECT_FLOAT_EQ(stroke.getPrimitive("cloneTranslation").float2Value().x(), c.hasClone ? c.cloneX : 0.f);
    }
}

// The press and three moves give four points, although the last move repeats the position (3, 1);
// the release adds none. Of the pressures 0.5, 0.0001, 0 and 0.00011 the first and last become
// keys, so a value of exactly 0.0001 is still too small.
TEST_F(StrokeEditionDelegateTest, EveryMoveAddsAPointAndOnlyPressuresAboveTheThresholdAKey)
{
    auto d = delegate(tool);
    ASSERT_TRUE(d->beginEdition(QPointF(1, 1), 0.5f, stack, Object(), camera()));
    d->continueEdition(QPointF(2, 1), 0.0001f);
    d->continueEdition(QPointF(3, 1), 0.f);
    d->continueEdition(QPointF(3, 1), 0.00011f);
    d->endEdition(QPointF(3, 1));

    const Object stroke = lastStroke();
    EXPECT_EQ(stroke.arraySize("points"), 4u) << "moves are not filtered";
    ASSERT_EQ(stroke.arraySize("pressure"), 2u);
    EXPECT_FLOAT_EQ(stroke.getStructAt("pressure", 0).getPrimitive("value").floatValue(), 0.5f);
    EXPECT_FLOAT_EQ(stroke.getStructAt("pressure", 1).getPrimitive("value").floatValue(), 0.00011f);
    // A free-form stroke leaves its last position as the reference, from which a following
    // straight line would start.
    EXPECT_EQ(modifier.referencePosition(), QPoint(3, 1));
    // The delegate hands out the action stored in the stack, not the tool it was built with.
    EXPECT_EQ(d->editedAction(), stack.getObjectAt("items", 0));
}

// Both strokes share one action, but each has its own undo command. Undoing the second must leave
// the action with its first stroke, and undoing the first must take the whole action away.
TEST_F(StrokeEditionDelegateTest, UndoRemovesTheNewActionOrOnlyTheStrokeThatJoined)
{
    CountingStatistics statistics;
    setStrokeStatistics(&statistics);
    ASSERT_TRUE(paint(tool, camera()));
    ASSERT_TRUE(paint(tool, camera()));
    setStrokeStatistics(nullptr);
    // The first stroke opens an action and the second joins it, so one action is counted, while
    // the counters are saved once per stroke.
    EXPECT_EQ(statistics.actions, 1) << "only the new action is counted";
    EXPECT_EQ(statistics.saves, 2);
    ASSERT_EQ(undo.count(), 2);
    EXPECT_EQ(undo.text(1), QStringLiteral("Add stroke"));
    ASSERT_EQ(stack.arraySize("items"), 1u);
    EXPECT_EQ(stack.getObjectAt("items", 0).arraySize("strokes"), 2u);

    undo.undo();
    ASSERT_EQ(stack.arraySize("items"), 1u);
    EXPECT_EQ(stack.getObjectAt("items", 0).arraySize("strokes"), 1u);
    undo.undo();
    EXPECT_EQ(stack.arraySize("items"), 0u);
    // Redoes the first command alone: the action comes back with the stroke it was created with,
    // and the second stroke stays undone.
    undo.redo();
    ASSERT_EQ(stack.arraySize("items"), 1u);
    EXPECT_EQ(stack.getObjectAt("items", 0).arraySize("strokes"), 1u);
}

// The press clones the tool into the stack and adapts the clone: it loses the disabled stencil and
// receives the selection. The tool must stay as it was, because later strokes are painted with it.
TEST_F(StrokeEditionDelegateTest, ANewActionIsACopyOfTheToolUnderTheSelectionAndWithoutADisabledStencil)
{
    tool.setObject("sourceStencil", context.createObject("DataSourceUniform"));
    // The presenter is a temporary that writes through to the tool. The flag leaves the stencil
    // object in place, so its absence from the action below is the work of the press.
    ToolPresenter(tool).setSourceStencilDisabled(true);
    Object selection = context.createObject("DataSelectionNode");
    auto d = delegate(tool);
    ASSERT_TRUE(d->beginEdition(QPointF(1, 1), 1.f, stack, selection, camera()));
    const Object action = stack.getObjectAt("items", 0);
    EXPECT_NE(action.uid(), tool.uid());
    EXPECT_TRUE(action.getObject("sourceStencil").isNull());
    EXPECT_TRUE(tool.getObject("sourceStencil").isValid()) << "the tool itself is untouched";
    // The action refers to the selection weakly, by uid, so the uids are compared and not the
    // objects.
    EXPECT_EQ(action.getPrimitive("selection").weakRefValue().uid, selection.uid());
    EXPECT_EQ(tool.arraySize("strokes"), 0u);
}

// In straight line mode the press does all the work: it joins the reference position to the
// pressed point, and later moves add nothing. Without a reference there is no start point, so the
// stroke is a single point.
TEST_F(StrokeEditionDelegateTest, AStraightLineIsMadeWholeOnThePress)
{
    // No key code is needed, as the held modifiers alone choose the line mode. No stroke is in
    // progress, so the mode applies at once.
    modifier.keyPressed(0, Qt::ShiftModifier);
    ASSERT_TRUE(modifier.isStraightLineMode());
    const auto cam = camera();
    {
        auto d = delegate(tool);
        // Set to a non-zero value so that the 0 read from the stroke shows that line mode
        // overrides it.
        d->setLazyDistance(4.f);
        ASSERT_TRUE(d->beginEdition(QPointF(40, 30), 0.7f, stack, Object(), cam));
        d->continueEdition(QPointF(50, 30), 1.f);
        d->endEdition(QPointF(50, 30));
        EXPECT_EQ(lastStroke().arraySize("points"), 1u) << "no reference position yet: one point";
        EXPECT_FLOAT_EQ(lastStroke().getPrimitive("lazyDistance").floatValue(), 0.f);
    }
    ASSERT_TRUE(modifier.hasReferencePosition());
    const QPoint reference = modifier.referencePosition();
    // The reference is the pressed point (40, 30), not the (50, 30) that the move and the release
    // were given. The second line therefore starts where the first press was.
    EXPECT_EQ(reference, QPoint(40, 30));
    {
        auto d = delegate(tool);
        ASSERT_TRUE(d->beginEdition(QPointF(90, 60), 0.7f, stack, Object(), cam));
        d->continueEdition(QPointF(95, 70), 1.f);
        // Read before any release, which shows that both points exist as soon as the press
        // returns. The move to (95, 70) just before must have left no third point.
        const Object stroke = lastStroke();
        ASSERT_EQ(stroke.arraySize("points"), 2u);
        ASSERT_EQ(stroke.arraySize("pressure"), 2u);
        // The stroke stores positions in the camera's coordinates, not in pixels, so the expected
        // ends go through the same camera.
        const auto start = cam->toStrokePosition(QPointF(40, 30));
        const auto end = cam->toStrokePosition(QPointF(90, 60));
        const auto p0 = stroke.getStructAt("points", 0).getPrimitive("position").float2Value();
        const auto p1 = stroke.getStructAt("points", 1).getPrimitive("position").float2Value();
        EXPECT_FLOAT_EQ(p0.x(), start[0]);
        EXPECT_FLOAT_EQ(p0.y(), start[1]);
        EXPECT_FLOAT_EQ(p1.x(), end[0]);
        EXPECT_FLOAT_EQ(p1.y(), end[1]);
        // The end of the line takes the press pressure of 0.7; the 1.0 of the ignored move must
        // not appear.
        EXPECT_FLOAT_EQ(stroke.getStructAt("pressure", 1).getPrimitive("value").floatValue(), 0.7f);
    }
}

// Follows the emitter's clock through two strokes: the first opens an action and resets the clock
// to 0, the second joins that action and must not turn its running particles back.
TEST_F(StrokeEditionDelegateTest, ANewParticleActionStartsAtTimeZeroAndAJoiningStrokeKeepsTheTime)
{
    Object physics = makeTool("DataActionPaint", 1.f, "DataEmitterPhysics");
    Object toolEmitter = ToolPresenter(physics).stampsEmitter();
    // A non-zero time on the tool makes the reset visible: a plain copy would start at 7.
    toolEmitter.setPrimitive("time", Primitive(7.f));
    // The new action's emitter gets source 1; a tool emitter with another source never matches its settings.
    toolEmitter.setPrimitive("source", Primitive(PaintData::EnumBase(1)));
    auto d = delegate(physics);
    ASSERT_TRUE(d->beginEdition(QPointF(1, 1), 1.f, stack, Object(), camera()));
    EXPECT_TRUE(d->isAnimated());
    EXPECT_EQ(d->animationInterval(), 33);
    const Object emitter = ToolPresenter(d->editedAction()).stampsEmitter();
    EXPECT_FLOAT_EQ(emitter.getPrimitive("time").floatValue(), 0.f);
    EXPECT_EQ(emitter.getPrimitive("source").enumValue().value, 1);
    EXPECT_EQ(stack.arraySize("items"), 0u) << "a particle stroke enters the document at the first tick";
    // The first tick is what puts the action into the stack. Until then it can be reached through
    // editedAction() but is not in the items.
    d->animate(0.033f);
    d->endEdition(QPointF(1, 1));
    ASSERT_EQ(stack.arraySize("items"), 1u);

    // A handle to the stored emitter, so the time written here is what the second stroke meets. It
    // differs from the 7 on the tool, and the stroke still joins: time is not among the settings
    // that must match.
    Object existing = ToolPresenter(stack.getObjectAt("items", 0)).stampsEmitter();
    existing.setPrimitive("time", Primitive(2.5f));
    auto next = delegate(physics);
    ASSERT_TRUE(next->beginEdition(QPointF(1, 1), 1.f, stack, Object(), camera()));
    EXPECT_EQ(next->editedAction(), stack.getObjectAt("items", 0));
    EXPECT_FLOAT_EQ(existing.getPrimitive("time").floatValue(), 2.5f);
}

// Three presses are refused: a null tool, an object whose class is no tool, and a null stack. A
// refusal returns false and leaves neither an item nor an undo command.
TEST_F(StrokeEditionDelegateTest, NoStrokeStartsWithoutAValidToolOrStack)
{
    EXPECT_FALSE(delegate(Object())->beginEdition(QPointF(1, 1), 1.f, stack, Object(), camera()));
    EXPECT_FALSE(delegate(context.createObject("DataStackActions"))
                     ->beginEdition(QPointF(1, 1), 1.f, stack, Object(), camera()));
    EXPECT_FALSE(delegate(tool)->beginEdition(QPointF(1, 1), 1.f, Object(), Object(), camera()));
    EXPECT_EQ(stack.arraySize("items"), 0u);
    EXPECT_EQ(undo.count(), 0);
    // Before a press the delegate has no action to show, so it reports a null one and is not
    // animated.
    auto idle = delegate(tool);
    EXPECT_FALSE(idle->isAnimated());
    EXPECT_TRUE(idle->editedAction().isNull());
}

// Preparing an action cuts its transparency sources down to the one appended first, which is
// recognised by uid since both are of the same class. An eraser action without any source also
// succeeds when the second argument is false.
TEST_F(StrokeEditionDelegateTest, ActionSourcesKeepTheFirstTransparencySourceAndFailInAMaskWithoutSources)
{
    Object action = tool.clone(&context);
    const Object first = context.createObject("DataSourceUniform");
    action.appendObject("sourceTransparent", first);
    action.appendObject("sourceTransparent", context.createObject("DataSourceUniform"));
    EXPECT_TRUE(prepareActionSources(action, false));
    ASSERT_EQ(action.arraySize("sourceTransparent"), 1u);
    EXPECT_EQ(action.getObjectAt("sourceTransparent", 0).uid(), first.uid());

    Object bare = makeTool("DataActionEraser", 1.f);
    EXPECT_TRUE(prepareActionSources(bare, false));
}

} // namespace
} // namespace Qvx

namespace Qvx {
namespace {

TEST_F(StrokeEditionDelegateTest, TheAnimationDelegateAdvancesTheEmitterAtMostOncePerFrame)
{
    Object physics = makeTool("DataActionPaint", 1.f, "DataEmitterPhysics");
    Object emitter = ToolPresenter(physics).stampsEmitter();
    emitter.setPrimitive("time", Primitive(1.5f));
    AnimationStrokeEditionDelegate animation(physics);
    EXPECT_TRUE(animation.isAnimated());
    EXPECT_EQ(animation.animationInterval(), 33);
    EXPECT_FLOAT_EQ(animation.animationTime(), 1.5f);
    EXPECT_EQ(animation.editedAction(), physics);
    // With a particle emitter and no particle count to ask, it cannot be known that the particles
    // are gone, so the answer is unsettled.
    EXPECT_FALSE(animation.isSettled(nullptr));

    animation.animate(0.25f);
    animation.animate(0.25f); // the engine has not taken a frame: dropped with its time
    EXPECT_FLOAT_EQ(animation.animationTime(), 1.75f);
    EXPECT_FLOAT_EQ(emitter.getPrimitive("time").floatValue(), 1.75f);
    animation.frameProcessed();
    animation.animate(0.5f);
    EXPECT_FLOAT_EQ(animation.animationTime(), 2.25f);
    EXPECT_FLOAT_EQ(emitter.getPrimitive("time").floatValue(), 2.25f);

    // This delegate animates but does not paint: it refuses a press even with a valid stack and
    // camera.
    EXPECT_FALSE(animation.beginEdition(QPointF(1, 1), 1.f, stack, Object(), camera()));
    EXPECT_EQ(stack.arraySize("items"), 0u);
}

TEST_F(StrokeEditionDelegateTest, TheAnimationDelegateOfAnActionWithoutParticlesIsSettledAndStill)
{
    // A null action and a tool with a plain emitter behave alike: ticks are ignored, the time
    // stays 0, and the delegate is settled even without a particle count.
    for (const Object& action : { Object(), tool }) {
        AnimationStrokeEditionDelegate animation(action);
        EXPECT_FALSE(animation.isAnimated());
        EXPECT_TRUE(animation.isSettled(nullptr));
        animation.animate(1.f);
        EXPECT_FLOAT_EQ(animation.animationTime(), 0.f);
    }
}

} // namespace
} // namespace Qvx

namespace Qvx {
namespace {

// The engine's live particles, by emitter uid.
class FakeParticles : public ILiveParticleCount
{
public:
    // An emitter that was never entered counts as having no live particles, so a test fills in
    // just the emitters it cares about.
    uint64_t liveParticleCount(uint64_t emitterUid) const override
    {
        const auto it = counts.find(emitterUid);
        return it == counts.end() ? 0 : it->second;
    }
    std::map<uint64_t, uint64_t> counts;
};

// A particle stroke settles when two things hold: a tick after the release has recorded its end,
// and the count for its emitter is zero. A plain stroke is settled at any time, even while
// pressed.
TEST_F(StrokeEditionDelegateTest, AStrokeSettlesOnceItsLastPointIsRecordedAndItsEmitterHasNoLiveParticle)
{
    struct Case
    {
        const char* name;
        bool physics;
        int ticksPressed; // animation ticks before the release
        bool released;
        int ticksReleased; // after it
        uint64_t live; // the edited emitter's live particles
        bool withEngine;
        bool settled;
    };
    // The release alone is not enough: after 2 ticks and a release the stroke is still unsettled,
    // and 1 more tick with no live particle settles it. With 7 alive, even 4 further ticks do not.
    // A null count leaves it unsettled.
    const Case cases[] = {
        { "plain brush, pressed", false, 0, false, 0, 5, false, true },
        { "particles, pressed, no tick yet", true, 0, false, 0, 0, true, false },
        { "particles, pressed, ticking", true, 3, false, 0, 0, true, false },
        { "particles, released, release not yet recorded", true, 2, true, 0, 0, true, false },
        { "particles, release recorded, none alive", true, 2, true, 1, 0, true, true },
        { "particles, release recorded, still alive", true, 2, true, 4, 7, true, false },
        { "particles, release recorded, no engine", true, 2, true, 1, 0, false, false },
        { "particles, released before any tick, then one tick", true, 0, true, 1, 0, true, true },
    };
    Object physics = makeTool("DataActionPaint", 1.f, "DataEmitterPhysics");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = delegate(c.physics ? physics : tool);
        ASSERT_TRUE(d->beginEdition(QPointF(10, 10), 1.f, stack, Object(), camera()));
        // One full engine frame. The frameProcessed() call matters because an animate() that
        // follows another without it is dropped.
        const auto tick = [&] {
            d->animate(0.033f);
            d->frameProcessed();
        };
        for (int i = 0; i < c.ticksPressed; ++i) {
            d->continueEdition(QPointF(11 + i, 10), 1.f);
            tick();
        }
        if (c.released)
            d->endEdition(QPointF(20, 10));
        for (int i = 0; i < c.ticksReleased; ++i)
            tick();
        FakeParticles particles;
        // The tool's own emitter is not the one the stroke runs: its particles do not count.
        particles.counts[ToolPresenter(physics).stampsEmitter().uid()] = 99;
        // The emitter is looked up through the edited action, because the press runs a copy of the
        // tool with its own uid. If the tool's emitter were asked instead, its 99 particles would
        // keep the stroke from settling.
        if (c.physics)
            particles.counts[ToolPresenter(d->editedAction()).stampsEmitter().uid()] = c.live;
        EXPECT_EQ(d->isSettled(c.withEngine ? &particles : nullptr), c.settled);
    }
    FakeParticles none;
    EXPECT_TRUE(delegate(physics)->isSettled(&none)) << "nothing started";
}

// Here the given action is the one that runs, so its own emitter's uid decides. The 8 particles of
// another emitter do not count, 1 of its own unsettles it, and going back to 0 settles it again,
// with no press or release involved.
TEST_F(StrokeEditionDelegateTest, TheAnimationDelegateSettlesWhenItsEmitterHasNoLiveParticle)
{
    Object physics = makeTool("DataActionPaint", 1.f, "DataEmitterPhysics");
    Object other = makeTool("DataActionPaint", 1.f, "DataEmitterPhysics");
    const uint64_t uid = ToolPresenter(physics).stampsEmitter().uid();
    AnimationStrokeEditionDelegate animation(physics);
    FakeParticles particles;
    particles.counts[ToolPresenter(other).stampsEmitter().uid()] = 8;
    EXPECT_TRUE(animation.isSettled(&particles));
    particles.counts[uid] = 1;
    EXPECT_FALSE(animation.isSettled(&particles));
    animation.animate(0.5f); // ticking does not settle it
    EXPECT_FALSE(animation.isSettled(&particles));
    particles.counts[uid] = 0;
    EXPECT_TRUE(animation.isSettled(&particles));

    particles.counts[uid] = 3;
    EXPECT_TRUE(AnimationStrokeEditionDelegate(tool).isSettled(&particles)) << "no particle emitter";
}

// A delegate knows the view it paints in: it starts only with that view's stroke camera, and its strokes carry
// that view's type.
TEST_F(StrokeEditionDelegateTest, TheDelegateStartsOnlyWithTheStrokeCameraOfItsView)
{
    const auto twoD = std::make_shared<Stroke2DCamera>(QSize(200, 100), Matrix4::Identity());
    struct Case
    {
        bool is2D;
        std::shared_ptr<StrokeCamera> camera;
        bool starts;
        int viewType;
    };
    // The four pairings of view and camera. Matching pairs start and store view type 0 for 2D and
    // 1 for 3D; the -1 of the mismatched pairs is never compared, as the loop leaves them early.
    for (const Case& c : { Case { true, twoD, true, 0 }, Case { false, camera(), true, 1 },
             Case { true, camera(), false, -1 }, Case { false, twoD, false, -1 } }) {
        StrokeEditionDelegate d(tool, &context, &undo, &modifier, c.is2D);
        EXPECT_EQ(d.is2DView(), c.is2D);
        // The stack keeps the strokes of earlier cases, so a refused press is checked against the
        // count just before it, not against zero.
        const size_t before = stack.arraySize("items");
        EXPECT_EQ(d.beginEdition(QPointF(10, 10), 1.f, stack, Object(), c.camera), c.starts) << c.is2D;
        if (!c.starts) {
            EXPECT_EQ(stack.arraySize("items"), before) << "nothing added";
            continue;
        }
        d.endEdition(QPointF(10, 10));
        EXPECT_EQ(int(lastStroke().getPrimitive("viewType").enumValue().value), c.viewType) << c.is2D;
    }
}

} // namespace
} // namespace Qvx
