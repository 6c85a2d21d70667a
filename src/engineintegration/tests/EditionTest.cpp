/*
 * Drives strokes and animations through an edition delegate and watches what the integration does
 * around it. A gesture runs through beginEdition, continueEdition and endEdition; an animated
 * delegate also gets animate calls from a timer, and these edit the document and so lead to new
 * frames. The timer stops one second after the delegate first reports itself settled. Between
 * gestures the integration can hold an animation delegate for the edition target, and a document
 * change from elsewhere makes it create a fresh one.
 */
#include "IntegrationFixture.h"
#include "paintedition/src/AnimationStrokeEditionDelegate.h"

#include <QElapsedTimer>

using namespace EngineIntegrationTest;

namespace {

// An animated delegate that edits the document on every tick and reports every frame settled.
class TickingDelegate : public IEditionDelegate
{
public:
    explicit TickingDelegate(Object target)
        : target_(std::move(target))
    {
    }
    Object editedAction() const override { return target_; }
    void setDuplication(uint32_t, const PaintData::Matrix4&) override { }
    bool beginEdition(
        QPointF, float, const Object& subStack, const Object&, const std::shared_ptr<StrokeCamera>&) override
    {
        begunWithSubStack = subStack;
        return accept;
    }
    void continueEdition(QPointF, float) override { ++continues; }
    void endEdition(QPointF) override { ++ends; }
    bool isAnimated() const override { return true; }
    int animationInterval() const override { return 10; }
    float animationTime() const override { return elapsed; }
    void animate(float seconds) override
    {
        elapsed += seconds;
        ++ticks;
        // The text differs on every tick, so each one is a real document change that has to reach
        // the engine.
        target_.setPrimitive("sceneMaterialName", Primitive(std::string("tick ") + std::to_string(ticks)));
    }
    // Answering true at once lets the one-second stop delay begin at the first query. The clock
    // starts only then and later queries do not restart it, so its elapsed time measures that
    // delay. It is mutable because this method is const.
    bool isSettled(const ILiveParticleCount*) const override
    {
        if (!firstSettled.isValid())
            firstSettled.start();
        return true;
    }
    void frameProcessed() override { ++framesBefore; }
    void resultsArrived() override { ++framesAfter; }

    Object target_;
    Object begunWithSubStack;
    bool accept = true;
    int continues = 0, ends = 0, ticks = 0, framesBefore = 0, framesAfter = 0;
    float elapsed = 0.f;
    mutable QElapsedTimer firstSettled;
};

// An action group in the layer's actions, and the group's own actions stack.
std::pair<Object, Object> addActionGroup(Object layer)
{
    // Builds layer.actions, one group in its items and that group's subStack. The tests use the
    // group as the edition target and append their actions to the second object.
    DataContext& context = *layer.context();
    Object actions = context.createObject("DataStackActions");
    layer.setObject("actions", actions);
    Object group = context.createObject("DataActionGroup");
    actions.appendObject("items", group);
    Object grouped = context.createObject("DataStackActions");
    group.setObject("subStack", grouped);
    return { group, grouped };
}

} // namespace

TEST_F(IntegrationTest, AnAcceptedEditionMarksEditingAndTicksUntilTheAnimationSettled)
{
    build(1, EngineIntegration::TiledOutputs);
    auto delegate = std::make_shared<TickingDelegate>(material);
    integration->setEditionDelegate(delegate);
    EXPECT_TRUE(integration->isAnimated());
    // Setting an animated delegate does not start the timer; an accepted beginEdition or
    // toggleAnimation does.
    EXPECT_FALSE(integration->isAnimationTimerActive());
    ASSERT_TRUE(integration->beginEdition(QPointF(1, 2), 0.5f, Object(), nullptr));
    EXPECT_TRUE(integration->isEditing());
    EXPECT_TRUE(integration->isAnimationTimerActive());
    EXPECT_TRUE(integration->isEngineBusy());
    // beginEdition has already told the delegate about a frame, before the test spins the event
    // loop.
    EXPECT_EQ(delegate->framesBefore, 1);

    // Ticks go on while frames report settled, and end one second after the first of them.
    ASSERT_TRUE(spinUntil([&] { return !integration->isAnimationTimerActive(); }));
    ASSERT_TRUE(delegate->firstSettled.isValid());
    // The stop delay is one second; 900 ms leaves room for timer inaccuracy.
    EXPECT_GE(delegate->firstSettled.elapsed(), 900);
    EXPECT_GT(delegate->ticks, 1);
    EXPECT_GT(delegate->elapsed, 0.f);
    EXPECT_FLOAT_EQ(integration->animationTime(), delegate->elapsed);
    EXPECT_GE(delegate->framesAfter, 1);
    ASSERT_TRUE(frameEnds());
    EXPECT_GE(engine->updateCount(), 1); // the ticks' edits were pushed

    // The gesture outlives the timer: both calls still reach the delegate after the ticking has
    // stopped by itself.
    integration->continueEdition(QPointF(2, 2), 1.f);
    integration->endEdition(QPointF(3, 3));
    EXPECT_EQ(delegate->continues, 1);
    EXPECT_EQ(delegate->ends, 1);
    integration->toggleAnimation();
    EXPECT_TRUE(integration->isAnimationTimerActive());
    integration->toggleAnimation();
    EXPECT_FALSE(integration->isAnimationTimerActive());
}

TEST_F(IntegrationTest, ARefusedEditionChangesNothing)
{
    build(1, 0);
    material.setProperty("used", false, false);
    auto delegate = std::make_shared<TickingDelegate>(material);
    delegate->accept = false;
    integration->setEditionDelegate(delegate);
    EXPECT_FALSE(integration->beginEdition(QPointF(), 1.f, Object(), nullptr));
    EXPECT_FALSE(integration->isEditing());
    EXPECT_FALSE(integration->isAnimationTimerActive());
    // The edit to "used" above came after build(), yet no update has gone out: a refused gesture
    // pushes nothing.
    EXPECT_EQ(engine->updateCount(), 0);
    integration->setEditionDelegate(nullptr);
    // Having no delegate counts as a refusal, and the animation queries fall back to false and 0.
    EXPECT_FALSE(integration->beginEdition(QPointF(), 1.f, Object(), nullptr));
    EXPECT_FALSE(integration->isAnimated());
    EXPECT_EQ(integration->animationTime(), 0.f);
}

// A document change outside a delegate call replaces the delegate by a fresh animated one over the edition
// target's last grouped action, and stops ticking.
TEST_F(IntegrationTest, ADocumentChangeRefreshesTheAnimationDelegate)
{
    std::vector<Object> madeFor;
    EngineIntegrationServices s = services();
    s.createAnimationDelegate = [&](const Object& action) -> std::shared_ptr<IEditionDelegate> {
        madeFor.push_back(action);
        return std::make_shared<TickingDelegate>(Object());
    };
    build(1, EngineIntegration::AutoProcessChanges, std::move(s));
    Object layer = append(stack.getObject("stack"), "items", "DataLayerColor");
    const auto [group, grouped] = addActionGroup(layer);
    append(grouped, "items", "DataActionFill");
    Object last = append(grouped, "items", "DataActionFill");
    ASSERT_TRUE(frameEnds());
    integration->setEditionTarget(group, nullptr);
    ASSERT_FALSE(madeFor.empty());
    // The group is the target, but the delegate is made for the last item of its subStack.
    EXPECT_EQ(madeFor.back(), last);
    // Setting this one replaces the animation delegate. Its ticks edit the material from inside a
    // delegate call, which must not count as an outside change.
    auto stroke = std::make_shared<TickingDelegate>(material);
    integration->setEditionDelegate(stroke);
    integration->toggleAnimation();
    ASSERT_TRUE(integration->isAnimationTimerActive());
    ASSERT_TRUE(frameEnds());
    // Counted right before the edit, with no event loop turn in between, so the one extra call is
    // the direct result of changing the label.
    const std::size_t before = madeFor.size();
    layer.setPrimitive("label", Primitive(std::string("renamed")));
    EXPECT_EQ(madeFor.size(), before + 1);
    EXPECT_NE(integration->editionDelegate(), stroke);
    EXPECT_FALSE(integration->isAnimationTimerActive());
}

// An action in a layer's mask: the integration also registers the mask stack's own output and publishes it
// with its texture set's uid.
TEST_F(IntegrationTest, TheEditedMaskStackGetsItsOwnOutput)
{
    Object layer = append(stack.getObject("stack"), "items", "DataLayerColor");
    layer.setObject("actions", context.createObject("DataStackActions"));
    Object mask = context.createObject("DataStackActions");
    layer.setObject("maskActions", mask);
    Object action = append(mask, "items", "DataActionFill");
    build(1, 0);
    integration->setEditionTarget(action, nullptr);
    ASSERT_TRUE(frameEnds());
    const std::vector<Registration> registered = engine->registrations();
    // The mask stack's output comes first, followed by the two channels of the fixture's stack.
    ASSERT_EQ(registered.size(), 3u);
    EXPECT_EQ(registered[0].request.uid, mask.uid());
    EXPECT_EQ(registered[0].request.channel, 0);
    EXPECT_EQ(registered[0].request.resolutionLog2[0], 9);
    EXPECT_EQ(registered[0].options.kind, 1);
    quint64 uid = 0;
    RenderResultPtr published = integration->publishedMaskResult(&uid);
    ASSERT_TRUE(published);
    // The uid handed out is that of the texture set, not of the mask stack that was registered.
    // The width below is 1 << 9 = 512.
    EXPECT_EQ(uid, 101u);
    EXPECT_EQ(published->size().width(), 512);
    EXPECT_FALSE(integration->publishedSelectionResult());

    // Up to date: the next pass leaves it alone.
    integration->processChanges();
    EXPECT_EQ(engine->registrations().size(), 3u);
}

// Without a delegate maker of its own, the integration keeps an animation delegate over the edition target's last
// grouped action between gestures; once toggled on, it ticks the action's particles while the engine reports
// them alive, and stops one second after they have died out.
TEST_F(IntegrationTest, TheAnimationDelegateOfAParticleActionTicksUntilItsParticlesDiedOut)
{
    build(1, EngineIntegration::TiledOutputs);
    const auto [group, grouped] = addActionGroup(append(stack.getObject("stack"), "items", "DataLayerColor"));
    Object particles = append(grouped, "items", "DataActionPaint");
    Object brush = context.createObject("DataBrush");
    Object emitter = context.createObject("DataEmitterPhysics");
    brush.setObject("stampsEmitter", emitter);
    particles.setObject("brush", brush);
    ASSERT_TRUE(frameEnds());

    // Live counts go by the emitter's uid. The count is set before ticking starts because it keeps
    // the delegate from settling; at 0 the stop delay could begin right away.
    engine->setLiveParticles(emitter.uid(), 12);
    integration->setEditionTarget(group, nullptr);
    auto animation = std::dynamic_pointer_cast<AnimationStrokeEditionDelegate>(integration->editionDelegate());
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->editedAction(), particles);
    EXPECT_TRUE(integration->isAnimated());
    EXPECT_FALSE(integration->isAnimationTimerActive()) << "only the toggle starts it";
    integration->toggleAnimation();
    ASSERT_TRUE(integration->isAnimationTimerActive());

    // Well past the stop delay, the live particles keep it ticking.
    QElapsedTimer wall;
    wall.start();
    // A time above 0 shows that the ticks reached the emitter in the document, not just the
    // delegate's own clock.
    ASSERT_TRUE(spinUntil([&] { return wall.elapsed() > 1600 && emitter.getPrimitive("time").floatValue() > 0.f; }));
    EXPECT_TRUE(integration->isAnimationTimerActive());
    EXPECT_EQ(integration->editionDelegate(), animation) << "its own ticks do not replace it";

    engine->setLiveParticles(emitter.uid(), 0);
    ASSERT_TRUE(spinUntil([&] { return !integration->isAnimationTimerActive(); }));
    // After the last tick the emitter holds the same time as the delegate, so document and
    // animation have not drifted apart.
    EXPECT_FLOAT_EQ(emitter.getPrimitive("time").floatValue(), animation->animationTime());
}
