/*
 * Follows document changes through the integration to a test engine that records its calls:
 * processChanges pushes edits, registers outputs that are out of date and starts a frame if one is
 * needed, and the results are published when an ordinary frame ends. The tests count
 * registrations, renders, updates and notifications, so that a repeated step fails as surely as a
 * missing one. registrations() is a history that also keeps refused attempts, so its size grows
 * from pass to pass. Frames end asynchronously, so frameEnds or spinUntil has to come before their
 * results are read.
 */
#include "IntegrationFixture.h"

using namespace EngineIntegrationTest;

// One used texture set at log2 (9, 9) with two channels: two tiled registrations, one frame, busy then idle,
// one publication of both channels.
TEST_F(IntegrationTest, ChannelsOfAUsedStackAreRegisteredRenderedAndPublished)
{
    build(1, EngineIntegration::TiledOutputs);
    integration->processChanges();
    EXPECT_TRUE(integration->isEngineBusy());
    ASSERT_TRUE(frameEnds());

    const std::vector<Registration> registered = engine->registrations();
    ASSERT_EQ(registered.size(), 2u);
    const uint64_t stackUid = stack.getObject("stack").uid();
    const int types[] = { 1, 2 };
    for (int i = 0; i < 2; ++i) {
        const OutputRequest& r = registered[std::size_t(i)].request;
        EXPECT_EQ(r.uid, stackUid);
        EXPECT_EQ(r.reserved[0], 0);
        EXPECT_EQ(r.reserved[1], 0);
        EXPECT_EQ(r.resolutionLog2[0], 9);
        EXPECT_EQ(r.resolutionLog2[1], 9);
        EXPECT_EQ(r.channel, types[i]);
        EXPECT_EQ(r.output, 0);
        const OutputOptions& o = registered[std::size_t(i)].options;
        EXPECT_EQ(o.kind, 2);
        EXPECT_EQ(o.option0, 1);
        EXPECT_EQ(o.option1, 0);
        EXPECT_EQ(o.option2, -1);
    }
    EXPECT_EQ(engine->renders().size(), 1u);
    EXPECT_EQ(statusChanges, 2);
    EXPECT_EQ(resultsUpdates, 1);

    const RenderResults& published = integration->publishedResults();
    ASSERT_EQ(published.size(), 1u);
    // Published results are found by texture set uid and stack name, and then by channel type.
    const StackKey key { 101, QString() };
    ASSERT_EQ(published.count(key), 1u);
    ASSERT_EQ(published.at(key).size(), 2u);
    const RenderResultPtr& first = published.at(key).at(1);
    EXPECT_EQ(first->size().width(), 512);
    EXPECT_EQ(first->size().height(), 512);
    EXPECT_FALSE(first->partialUpdate());
    EXPECT_TRUE(first->wasComplete());
    // Publishing marks the region dirty, and it stays so until the consumer resets it, which also
    // empties the rects and the box.
    EXPECT_TRUE(integration->dirtyRegion().dirty);
    EXPECT_EQ(integration->dirtyRegion().rects.size(), 2);
    integration->resetDirtyRegion();
    EXPECT_FALSE(integration->dirtyRegion().dirty);
    EXPECT_TRUE(integration->dirtyRegion().rects.isEmpty());
    EXPECT_TRUE(integration->dirtyRegion().isBoxEmpty());

    // Up to date: the next pass registers nothing.
    integration->processChanges();
    EXPECT_FALSE(integration->isEngineBusy());
    EXPECT_EQ(engine->registrations().size(), 2u);
}

// Coarse tiled results are registered again once the user stops editing, until they arrive whole.
TEST_F(IntegrationTest, CoarseResultsAreRefinedAfterEditing)
{
    build(1, EngineIntegration::TiledOutputs);
    engine->setCoarseFirst(true);
    integration->processChanges();
    // Both conditions are needed: the engine also turns idle between the two frames, and the
    // second render can be counted while its frame is still running.
    ASSERT_TRUE(spinUntil([&] { return engine->renders().size() == 2 && !integration->isEngineBusy(); }));
    EXPECT_EQ(kindsOf(engine->registrations()), std::vector<int>({ 2, 2, 2, 2 }));
    const RenderResultPtr& refined = integration->publishedResults().at({ 101, QString() }).at(1);
    EXPECT_FALSE(refined->partialUpdate());
    EXPECT_TRUE(refined->wasComplete());
    // Two frames, each turning busy and then idle. Each also publishes once, so the coarse result
    // is shown before the whole one replaces it.
    EXPECT_EQ(statusChanges, 4);
    EXPECT_EQ(resultsUpdates, 2);
}

TEST_F(IntegrationTest, NothingUsedRegistersNothingAndStartsNoFrame)
{
    const struct
    {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        { "texture set not used", [&] { material.setProperty("used", false, false); } },
        { "stack not used", [&] { stack.setProperty("used", false, false); } },
        { "stack without channels", [&] { stack.clearArray("channels"); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one document, so both flags are put back before each case spoils one
        // thing.
        material.setProperty("used", true, false);
        stack.setProperty("used", true, false);
        c.arrange();
        build(1, EngineIntegration::TiledOutputs);
        integration->processChanges();
        EXPECT_FALSE(integration->isEngineBusy());
        EXPECT_TRUE(engine->registrations().empty());
        EXPECT_TRUE(engine->renders().empty());
        // Destroyed before the document is repaired, so that the old integration does not react to
        // those edits. A single channel is enough to make the next case meaningful.
        integration.reset();
        stack.clearArray("channels");
        addChannel(stack, 1, 0);
    }
}

TEST_F(IntegrationTest, ABackgroundStackIsRegisteredWithoutStartingAFrame)
{
    build(1, EngineIntegration::TiledOutputs);
    integration->addBackgroundStack(stack);
    integration->processChanges();
    EXPECT_FALSE(integration->isEngineBusy());
    // Background channels are registered as kind 0 instead of the tiled kind 2. Once the stack is
    // removed from the background, the same two channels are registered anew as kind 2, this time
    // with a frame.
    EXPECT_EQ(kindsOf(engine->registrations()), std::vector<int>({ 0, 0 }));
    EXPECT_TRUE(engine->renders().empty());

    integration->removeBackgroundStack(101, QString());
    integration->processChanges();
    ASSERT_TRUE(frameEnds());
    EXPECT_EQ(kindsOf(engine->registrations()), std::vector<int>({ 0, 0, 2, 2 }));
}

TEST_F(IntegrationTest, ARefusedChannelGetsNoEntry)
{
    build(1, 0);
    engine->refuse(stack.getObject("stack").uid());
    integration->processChanges();
    EXPECT_FALSE(integration->isEngineBusy());
    // Both channels share the refused uid, so both attempts are in the history, yet neither leaves
    // an entry or starts a frame.
    EXPECT_EQ(engine->registrations().size(), 2u);
    EXPECT_TRUE(integration->publishedResults().empty());
}

TEST_F(IntegrationTest, ChangesDuringAFrameWaitForItsEnd)
{
    build(1, EngineIntegration::AutoProcessChanges | EngineIntegration::TiledOutputs);
    engine->setStalled(true);
    integration->processChanges();
    ASSERT_TRUE(integration->isEngineBusy());
    addChannel(stack, 4, 0); // pushed only once the frame ends
    integration->processChanges();
    EXPECT_EQ(engine->updateCount(), 0);
    EXPECT_EQ(engine->registrations().size(), 2u);
    engine->setStalled(false);
    // With AutoProcessChanges the integration pushes the new channel and renders again by itself
    // once the stalled frame ends; the test makes no further call.
    ASSERT_TRUE(spinUntil([&] { return engine->updateCount() == 1 && engine->renders().size() == 2; }));
    ASSERT_TRUE(frameEnds());
    const std::vector<Registration> registered = engine->registrations();
    // The push dirtied the delivered whole textures: registered again as such (kind 4), the new channel tiled.
    ASSERT_EQ(registered.size(), 5u);
    // Indexes 0 and 1 are the tiled registrations of the first frame; 2 to 4 come from the pass
    // after it.
    EXPECT_EQ(registered[2].request.channel, 1);
    EXPECT_EQ(registered[2].options.kind, 4);
    EXPECT_EQ(registered[3].options.kind, 4);
    EXPECT_EQ(registered[4].request.channel, 4);
    EXPECT_EQ(registered[4].options.kind, 2);
    EXPECT_EQ(integration->publishedResults().at({ 101, QString() }).count(4), 1u);
}

TEST_F(IntegrationTest, RemovingAChannelDropsExactlyItsPublishedResult)
{
    addChannel(stack, 4, 0);
    build(1, EngineIntegration::TiledOutputs);
    integration->processChanges();
    ASSERT_TRUE(frameEnds());
    const int updatesBefore = resultsUpdates;
    stack.removeAt("channels", 1); // type 2
    // The removal itself drops the result and notifies once, with no processChanges call and no
    // frame in between.
    EXPECT_EQ(resultsUpdates, updatesBefore + 1);
    const auto& channels = integration->publishedResults().at({ 101, QString() });
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels.count(1), 1u);
    EXPECT_EQ(channels.count(4), 1u);
}

TEST_F(IntegrationTest, QueuedRequestsAreRegisteredOnceAndHandedToTheCallback)
{
    build(1, 0);
    // With the texture set unused, no ordinary channel is registered, so the counts below belong
    // to the queue alone.
    material.setProperty("used", false, false);
    RenderDesc desc;
    desc.uid = stack.getObject("stack").uid();
    desc.resolutionLog2[0] = 7;
    desc.resolutionLog2[1] = 7;
    desc.renderOptions.kind = 1;
    RenderDesc other = desc;
    other.channel = 2;
    RenderDesc refused = desc;
    refused.uid = 424242;
    engine->refuse(424242);
    std::vector<std::vector<RenderDesc>> calls;
    std::vector<std::size_t> resultCounts;
    integration->setResultsCallback(
        [&](const std::vector<RenderDesc>& requests, const std::vector<RenderResultPtr>& results) {
            calls.push_back(requests);
            resultCounts.push_back(results.size());
        });
    integration->requestOutputs({ desc, other });
    // desc is queued a second time here. The four queued entries give three registrations, and
    // they wait until processChanges runs.
    integration->requestOutputs({ desc, refused });
    EXPECT_TRUE(engine->registrations().empty());
    integration->processChanges();
    ASSERT_TRUE(frameEnds());
    EXPECT_EQ(engine->registrations().size(), 3u);
    // One call covers both batches. It gets the accepted requests in queue order with one result
    // for each; the refused one is left out.
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].size(), 2u);
    EXPECT_TRUE(calls[0][0] == desc);
    EXPECT_TRUE(calls[0][1] == other);
    EXPECT_EQ(resultCounts[0], 2u);
}

TEST_F(IntegrationTest, QueuedRequestsWaitWhileTheUserEdits)
{
    build(1, EngineIntegration::RefreshTimer);
    material.setProperty("used", false, false);
    RenderDesc desc;
    desc.uid = stack.getObject("stack").uid();
    integration->requestOutputs({ desc });
    integration->continueEdition(QPointF(), 1.f); // no delegate: nothing happens
    EXPECT_FALSE(integration->isEditing());
    struct Refusing : IEditionDelegate
    {
        Object editedAction() const override { return Object(); }
        void setDuplication(uint32_t, const PaintData::Matrix4&) override { }
        bool beginEdition(QPointF, float, const Object&, const Object&, const std::shared_ptr<StrokeCamera>&) override
        {
            return false;
        }
        void continueEdition(QPointF, float) override { }
        void endEdition(QPointF) override { }
    };
    integration->setEditionDelegate(std::make_shared<Refusing>());
    EXPECT_FALSE(integration->beginEdition(QPointF(), 1.f, Object(), nullptr));
    EXPECT_FALSE(integration->isEditing());
    EXPECT_FALSE(integration->isAnimationTimerActive());
    // With a delegate set, continueEdition marks the user as editing even though beginEdition was
    // refused, and that is what holds the queue back.
    integration->continueEdition(QPointF(1, 1), 1.f);
    ASSERT_TRUE(integration->isEditing());
    ASSERT_TRUE(frameEnds());
    EXPECT_TRUE(engine->registrations().empty());
    // Neither endEdition nor processChanges is called: with RefreshTimer the integration takes up
    // the queue by itself after the editing has gone quiet.
    EXPECT_TRUE(spinUntil([&] { return !engine->registrations().empty(); }));
}

// A request larger than its texture set raises the set for the render and writes the old size back before
// the next frame; a smaller one changes nothing; two requests keep the first recorded size.
TEST_F(IntegrationTest, RequestsRaiseTheResolutionForOneRenderOnly)
{
    material.setPrimitive("resolutionLog2", Primitive(Int2(11, 11)));
    build(1, 0);
    OutputRequest small;
    small.uid = stack.getObject("stack").uid();
    small.resolutionLog2[0] = 10;
    small.resolutionLog2[1] = 10;
    ASSERT_TRUE(integration->registerOutputForRender(small, OutputOptions()));
    EXPECT_EQ(resolutionOf(material), Int2(11, 11));

    OutputRequest big = small;
    big.resolutionLog2[0] = 12;
    big.resolutionLog2[1] = 12;
    OutputRequest bigger = small;
    bigger.resolutionLog2[0] = 13;
    bigger.resolutionLog2[1] = 11;
    RenderResultPtr a = integration->registerOutputForRender(big, OutputOptions());
    EXPECT_EQ(resolutionOf(material), Int2(12, 12));
    RenderResultPtr b = integration->registerOutputForRender(bigger, OutputOptions());
    // Each side is raised on its own: from (12, 12), a request for (13, 11) gives max(12, 13) = 13
    // and max(12, 11) = 12.
    EXPECT_EQ(resolutionOf(material), Int2(13, 12));
    EXPECT_GE(engine->updateCount(), 2); // each raise reached the engine before its registration

    bool done = false;
    integration->renderOnDemand([&] { done = true; });
    // Back to the size from before the first raise, not to the (12, 12) that the second request
    // found. It is already in place when renderOnDemand returns, without waiting for done.
    EXPECT_EQ(resolutionOf(material), Int2(11, 11));
    ASSERT_EQ(engine->renders().size(), 1u);
    EXPECT_TRUE(engine->renders()[0].engaged); // preview budgets while sizes were raised
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_FALSE(integration->isEngineBusy());

    OutputRequest refused = small;
    refused.uid = 99999;
    engine->refuse(99999);
    EXPECT_FALSE(integration->registerOutputForRender(refused, OutputOptions()));
}

// Outputs delivered during an on-demand frame are neither consumed nor published; the next ordinary frame
// publishes them.
TEST_F(IntegrationTest, AnOnDemandFrameEndsWithoutPublishing)
{
    build(1, EngineIntegration::TiledOutputs | EngineIntegration::TrackFinishedOutputs);
    // Zero for both readings keeps this test independent of real memory use.
    integration->setBudgetProbe([] { return std::make_pair(uint64_t(0), uint64_t(0)); });
    engine->setStalled(true);
    integration->processChanges(); // registers both channels; its frame waits
    ASSERT_TRUE(integration->isEngineBusy());
    int done = 0;
    // Starts as true, so the check below fails unless the callback itself saw empty results.
    bool publishedAtDone = true;
    integration->renderOnDemand([&] {
        ++done;
        // Read inside the callback, because the ordinary frame that follows may publish before the
        // test looks again.
        publishedAtDone = !integration->publishedResults().empty();
    });
    engine->setStalled(false);
    ASSERT_TRUE(spinUntil([&] { return done == 1; }));
    EXPECT_FALSE(publishedAtDone);
    ASSERT_TRUE(spinUntil([&] { return !integration->publishedResults().empty(); }));
    EXPECT_EQ(integration->publishedResults().at({ 101, QString() }).size(), 2u);
    EXPECT_TRUE(subsets.empty());
    EXPECT_EQ(done, 1);
}

// An immediate texture at another size than its texture set's: the set takes the requested size for the
// render and gets its own back before the next frame; at the same size nothing is written.
TEST_F(IntegrationTest, AnImmediateTextureRendersAtTheRequestedSize)
{
    build(1, 0);
    // Unused, so no ordinary channels are registered and liveResults can drop to 0.
    material.setProperty("used", false, false);
    MaterialRenderRequest request;
    request.request.uid = stack.getObject("stack").uid();
    request.request.resolutionLog2[0] = 10;
    // One side is above the set's 9 and one below: unlike registerOutputForRender, which only
    // enlarges, this path takes the exact size. 1 << 10 and 1 << 8 give the 1024 by 256 checked
    // below.
    request.request.resolutionLog2[1] = 8;
    request.materialUid = 101;
    TextureRecord out;
    // The texture is finished when this returns, so out is read without spinning the event loop.
    integration->renderTextureNow(out, request, OutputOptions());
    EXPECT_TRUE(out.ownsTexture);
    EXPECT_NE(out.id, 0u);
    EXPECT_EQ(out.description.width, 1024);
    EXPECT_EQ(out.description.height, 256);
    EXPECT_EQ(resolutionOf(material), Int2(9, 9));
    // Only the change to the requested size was pushed. The write-back stays in the document until
    // the next pass, which brings the count to 2.
    EXPECT_EQ(engine->updateCount(), 1);
    EXPECT_EQ(engine->liveResults(), 0); // the output was unregistered

    request.request.resolutionLog2[0] = 9;
    request.request.resolutionLog2[1] = 9;
    ASSERT_TRUE(frameEnds());
    integration->processChanges(); // pushes the written-back size
    const int updates = engine->updateCount();
    EXPECT_EQ(updates, 2);
    integration->renderTextureNow(out, request, OutputOptions());
    EXPECT_EQ(out.description.width, 512);
    EXPECT_EQ(engine->updateCount(), updates);

    engine->refuse(request.request.uid);
    integration->renderTextureNow(out, request, OutputOptions());
    EXPECT_TRUE(out.ownsTexture);
    // out still held the texture record of the call before, so an id of 0 shows that a refusal
    // overwrites it.
    EXPECT_EQ(out.id, 0u);
}
