// The render worker on the CPU engine: runs, pushes of changed values, holds, cancels, replacing runs,
// host-driven loops and teardown.
#include "tavrelair/src/Renderer.h"

#include "engines/materialengine/src/TvarWriter.h"
#include "tavrelair/src/GlobalCallbacks.h"
#include "tavrelair/src/GraphInstance.h"
#include "tavrelair/src/InputInstanceNumerical.h"
#include "tavrelair/src/OutputInstance.h"
#include "tavrelair/src/PackageDesc.h"
#include "tavrelair/src/RenderCallbacks.h"
#include "tavrelair/src/RenderJob.h"
#include "tavrelair/src/RenderResultImage.h"
#include "tavrelair/tests/CountingCallbacks.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using namespace TavrelAir;

namespace {

// A disc of "hardness" at 2^L × 2^L, L the instance's "$outputsize".
const char* const discGraph = "tavrel-graph 1\n"
                              "package disc\n"
                              "graph disc/disc\n"
                              "input 1 0 hardness 0.5\n"
                              "input 2 8 $outputsize 4 4\n"
                              "node d shape @1\n"
                              "output 3 disc image d 0 0\n";

// The value at a pixel's centre: 1 inside the hardness radius, then a linear fall to 0 at the
// inscribed circle, where r is 1. For x 0, y 7, size 16 and hardness 0.5, r is 0.94 and the value
// (1 - 0.94) / 0.5, about 0.12. The order of the tests matters: with hardness 1 one of the first
// two always applies, so the division by zero is never reached.
float discValue(int x, int y, int size, float hardness)
{
    const float u = (x + 0.5f) / size - 0.5f, v = (y + 0.5f) / size - 0.5f;
    const float r = 2.f * std::sqrt(u * u + v * v);
    return r <= hardness ? 1.f : (r >= 1.f ? 0.f : (1.f - r) / (1.f - hardness));
}

// The disc graph as archive bytes with the description read from them. Tests that make their own
// declare it ahead of the instances built from its graphs, so it is destroyed after them.
struct Package
{
    Package()
    {
        std::string error;
        bytes = TavrelEngine::writeTvar(discGraph, error);
        desc = std::make_unique<PackageDesc>(bytes.data(), bytes.size(), FormatOptions());
    }
    std::string bytes;
    std::unique_ptr<PackageDesc> desc;
};

// Records every computed output; optionally takes the render loop over, to run it when the test says.
class Callbacks : public RenderCallbacks
{
public:
    // May run on the renderer's own thread while the test thread reads the list, hence the lock.
    void outputComputed(std::uint32_t runUid, std::uint64_t userData, GraphInstance*, OutputInstance*) override
    {
        std::lock_guard<std::mutex> guard(lock);
        computed.emplace_back(runUid, userData);
    }
    bool runRenderProcess(ProcessFunction function, void* context) override
    {
        // Declining leaves the loop to a worker thread of the renderer. Accepting stores the
        // function, and nothing is rendered until tick calls it.
        if (!hostDriven)
            return false;
        std::lock_guard<std::mutex> guard(lock);
        process = function;
        processContext = context;
        ++offers;
        return true;
    }
    // One tick of the loop on this thread.
    void tick()
    {
        // Copied under the lock but called outside it: the loop reports through outputComputed,
        // which takes the same non-recursive mutex and would deadlock.
        ProcessFunction function;
        void* context;
        {
            std::lock_guard<std::mutex> guard(lock);
            function = process;
            context = processContext;
        }
        ASSERT_NE(function, nullptr);
        function(context);
    }
    std::vector<std::pair<std::uint32_t, std::uint64_t>> takeComputed()
    {
        std::lock_guard<std::mutex> guard(lock);
        // Moving out leaves the list empty, so each check sees just the outputs computed since the
        // last one.
        return std::move(computed);
    }

    // Read without the lock, so it is set before the first run.
    bool hostDriven = false;
    std::mutex lock;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> computed;
    ProcessFunction process = nullptr;
    void* processContext = nullptr;
    // How many times the renderer handed its loop over, which shows when a run launched a new
    // loop.
    int offers = 0;
};

class RendererTest : public testing::Test
{
protected:
    GraphInstance::SPtr disc(float hardness, int log2Size = 4)
    {
        GraphInstance::SPtr instance = sized(package, log2Size);
        setHardness(*instance, hardness);
        return instance;
    }
    // The size is a base-2 logarithm: 4 gives 16 x 16, 11 gives 2048 x 2048. The cast must match
    // the type the graph text declares for the input, since static_cast does not check it.
    // Hardness is left at the graph's default.
    static GraphInstance::SPtr sized(const Package& p, int log2Size)
    {
        GraphInstance::SPtr instance = GraphInstance::create(&p.desc->graphs[0]);
        static_cast<InputInstanceNumerical<Math::Vector2<std::int32_t>>*>(
            instance->findInputByIdentifier("$outputsize"))
            ->setValue({ log2Size, log2Size });
        return instance;
    }
    static void setHardness(GraphInstance& instance, float hardness)
    {
        static_cast<InputInstanceNumerical<float>*>(instance.findInputByIdentifier("hardness"))->setValue(hardness);
    }
    // The disc the output holds now, checked pixel by pixel; false when there is no result.
    static bool holdsDisc(GraphInstance& instance, float hardness, int size = 16)
    {
        // Grabbing takes the result away from the output, and it is freed on return. A second call
        // therefore looks at the next result, or finds none.
        FrameworkPtr<RenderResultBase> result(instance.outputs[0]->grabResult());
        auto* image = dynamic_cast<RenderResultImage*>(result.get());
        if (!image)
            return false;
        EXPECT_EQ(image->texture.texture.width, size);
        const auto* pixels = static_cast<const std::uint8_t*>(image->texture.texture.buffer);
        int wrong = 0;
        // Compares the red byte of each RGBA texel, allowing one 8-bit step. Wrong pixels are
        // recorded as a failure, yet the function still returns true, so a false result means that
        // there was nothing to grab, not that the picture was wrong.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                wrong += std::fabs(pixels[(y * size + x) * 4] / 255.f - discValue(x, y, size, hardness)) > 1.f / 255.f;
        EXPECT_EQ(wrong, 0) << "hardness " << hardness;
        return true;
    }

    Package package;
    Callbacks callbacks;
};

// Follows one instance through several waiting runs (flags 0). Run uids count up from 0x80000001,
// and 0 means that there was nothing to run. Here the renderer uses its own thread, because the
// callbacks decline the loop.
TEST_F(RendererTest, RendersOnDemandAndPushesOnlyWhatChanged)
{
    Renderer renderer;
    renderer.setRenderCallbacks(&callbacks);
    EXPECT_EQ(renderer.run(0, 1), 0u) << "nothing pushed";
    // The thread is made when there is work, not with the renderer.
    EXPECT_FALSE(renderer.impl().hasWorkerThread());

    GraphInstance::SPtr instance = disc(0.5f);
    ASSERT_TRUE(renderer.push(*instance));
    // The first push took the output's dirty mark, and no value has changed since.
    EXPECT_TRUE(renderer.push(*instance) == false) << "no dirty output is left for a second push";
    EXPECT_EQ(renderer.run(0, 7), 0x80000001u);
    EXPECT_EQ(callbacks.takeComputed(), (std::vector<std::pair<std::uint32_t, std::uint64_t>> { { 0x80000001u, 7 } }));
    EXPECT_TRUE(holdsDisc(*instance, 0.5f));
    EXPECT_TRUE(renderer.impl().hasWorkerThread());
    EXPECT_EQ(renderer.impl().graphStateCount(), 1u);

    // Only the changed value goes to the engine, which keeps the others.
    setHardness(*instance, 1.f);
    ASSERT_TRUE(renderer.push(*instance));
    // The reference is kept across the next run, which works because the instance's state stays in
    // place while the instance lives.
    const Details::GraphState& state = *renderer.impl().graphState(*instance);
    EXPECT_EQ(renderer.run(0, 8), 0x80000002u);
    EXPECT_TRUE(holdsDisc(*instance, 1.f));
    float recorded;
    // values[0] is hardness, the first input in the graph text; its payload is the raw bytes of
    // the float.
    std::memcpy(&recorded, state.values[0].payload.data(), 4);
    EXPECT_EQ(recorded, 1.f);

    // An option the engine must apply at its next pass makes the next run render an empty job.
    EXPECT_FALSE(renderer.setOptions(RendererOptions { 0, 2 }));
    EXPECT_TRUE(renderer.setOptions(RendererOptions { 0, 2 })) << "the flag was set by the first call";
    // Nothing was pushed, yet a uid comes back because the option change is waiting. The run takes
    // the flag with it, so the same call right after returns 0.
    EXPECT_EQ(renderer.run(0, 9), 0x80000003u);
    EXPECT_EQ(renderer.run(0, 9), 0u);
}

// A held renderer accepts runs without starting them. The second half repeats the hold with a
// waiting run, which would block for good if the hold stayed in force.
TEST_F(RendererTest, HoldKeepsRunsUntilResumeAndAWaitingRunReleasesIt)
{
    Renderer renderer;
    GraphInstance::SPtr a = disc(0.2f), b = disc(0.8f);
    renderer.hold();
    renderer.push(*a);
    const std::uint32_t uid = renderer.run(RunAsynchronous, 0);
    EXPECT_TRUE(renderer.isPending(uid));
    EXPECT_FALSE(renderer.impl().hasWorkerThread()) << "a held run launches nothing";
    // No result exists yet, so no pixels are compared here.
    EXPECT_FALSE(holdsDisc(*a, 0.2f));
    renderer.resume();
    renderer.waitIdle();
    EXPECT_FALSE(renderer.isPending(uid));
    EXPECT_TRUE(holdsDisc(*a, 0.2f));

    renderer.hold();
    renderer.push(*b);
    renderer.run(0, 0);
    EXPECT_TRUE(holdsDisc(*b, 0.8f)) << "a waiting run clears the hold and returns when the loop is idle";
}

// The test takes the loop over, so jobs move only during a tick. That makes the states between run
// and render observable without timing.
TEST_F(RendererTest, HostDrivenLoopCancelAndReplacingRuns)
{
    callbacks.hostDriven = true;
    // Held by pointer so that the renderer can be destroyed at a chosen moment, while the host
    // thread at the end is still ticking.
    auto owned = std::make_unique<Renderer>();
    Renderer& renderer = *owned;
    renderer.setRenderCallbacks(&callbacks);
    EXPECT_FALSE(renderer.cancel(0)) << "an empty chain";
    GraphInstance::SPtr a = disc(0.5f), b = disc(0.3f);

    // Cancelled before the host ran the loop: its values still go, its output never comes.
    renderer.push(*a);
    const std::uint32_t first = renderer.run(RunAsynchronous, 1);
    EXPECT_EQ(callbacks.offers, 1);
    EXPECT_TRUE(renderer.cancel(first));
    EXPECT_FALSE(renderer.cancel(first)) << "already cancelled";
    EXPECT_FALSE(renderer.isPending(first));
    callbacks.tick();
    // The loop returns once it runs out of jobs, so a later run has to offer it to the host again.
    EXPECT_EQ(renderer.impl().workerState(), Details::RendererImpl::NotRunning);
    EXPECT_TRUE(callbacks.takeComputed().empty());
    EXPECT_FALSE(holdsDisc(*a, 0.5f));
    EXPECT_FALSE(renderer.impl().hasWorkerThread());

    // Replace: the new run asks for the same output, so nothing of the old one is queued again.
    a->outputs[0]->flagAsDirty();
    renderer.push(*a);
    const std::uint32_t old = renderer.run(RunAsynchronous, 2);
    // Changed between the two runs, so the picture shows which run was rendered: 0.9 belongs to
    // the replacing one.
    setHardness(*a, 0.9f);
    renderer.push(*a);
    const std::uint32_t replacing = renderer.run(RunAsynchronous | RunReplace, 3);
    EXPECT_FALSE(renderer.isPending(old));
    EXPECT_TRUE(renderer.isPending(replacing));
    callbacks.tick();
    EXPECT_EQ(callbacks.takeComputed(), (std::vector<std::pair<std::uint32_t, std::uint64_t>> { { replacing, 3 } }));
    EXPECT_TRUE(holdsDisc(*a, 0.9f));

    // First: the new run goes ahead; the old one's output follows, rendered with its own values.
    setHardness(*a, 0.4f);
    renderer.push(*a);
    const std::uint32_t behind = renderer.run(RunAsynchronous, 4);
    renderer.push(*b);
    const std::uint32_t ahead = renderer.run(RunAsynchronous | RunFirst, 5);
    EXPECT_TRUE(renderer.isPending(behind)) << "the copy keeps the uid";
    callbacks.tick();
    // Reported in the order rendered, not the order asked: run 5 overtakes run 4.
    EXPECT_EQ(callbacks.takeComputed(),
        (std::vector<std::pair<std::uint32_t, std::uint64_t>> { { ahead, 5 }, { behind, 4 } }));
    EXPECT_TRUE(holdsDisc(*b, 0.3f));
    EXPECT_TRUE(holdsDisc(*a, 0.4f));
    EXPECT_EQ(renderer.impl().workerState(), Details::RendererImpl::NotRunning);
    EXPECT_FALSE(renderer.impl().hasWorkerThread());

    // Waiting operations, the destructor among them, need the host's ticks on another thread.
    std::atomic<bool> done { false };
    // From here on the loop is driven from this thread, because the test thread blocks inside the
    // renderer. Ticks go on until `done` is set.
    std::thread host([&] {
        while (!done) {
            callbacks.tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    setHardness(*b, 0.6f);
    renderer.push(*b);
    // Flags 0 makes this wait, so it returns only thanks to the ticks on the other thread.
    renderer.run(0, 6);
    EXPECT_TRUE(holdsDisc(*b, 0.6f));
    // Destruction comes before `done` is set, since the destructor may need further ticks to
    // finish. The join follows, so the thread ends before the locals it captured by reference.
    owned.reset();
    done = true;
    host.join();
}

TEST_F(RendererTest, AnOutputFormatChangeWaitsForTheRunThatRendersIt)
{
    Renderer renderer;
    GraphInstance::SPtr a = disc(0.5f);
    // Not waited for, so it may still be queued or rendering when the format changes below.
    renderer.push(*a);
    renderer.run(RunAsynchronous, 0);
    // The next run changes the format of the output the first one asked for: it waits, then relinks.
    OutputFormat format;
    format.format = 64;
    // The override alone makes the output due again; neither a value change nor flagAsDirty is
    // needed for the push.
    a->outputs[0]->applyFormatOverride(format);
    renderer.push(*a);
    renderer.run(0, 0);
    // Results are grabbed oldest first: this is the first run's picture, still in the old format,
    // and it has to be taken away to reach the second.
    FrameworkPtr<RenderResultBase> first(a->outputs[0]->grabResult());
    FrameworkPtr<RenderResultBase> second(a->outputs[0]->grabResult());
    auto* image = dynamic_cast<RenderResultImage*>(second.get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->texture.texture.pixelFormat, 64);
}

// Checks that tearing a renderer down during a render leaves no allocated block. The nested scopes
// fix the order: renderer, instance and package are destroyed first, the count is read next, and
// the counting callbacks are uninstalled last.
TEST_F(RendererTest, DestroyingMidRenderStopsWaitsAndFreesEverything)
{
    CountingCallbacks counting;
    {
        InstalledCallbacks installed(&counting);
        {
            // Its own package rather than the fixture's, which was built before the counting
            // callbacks were installed.
            Package big;
            // 2048 x 2048 texels, at 16 bytes each in floats, come to 64 MiB, so the render is
            // likely still under way when the short sleep ends. The check holds at whatever stage
            // the destructor catches it.
            GraphInstance::SPtr instance = sized(big, 11);
            Renderer renderer;
            renderer.push(*instance);
            renderer.run(RunAsynchronous, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(counting.live.empty()) << counting.live.size() << " blocks left";
    }
}

// Mixes plain, replacing and cancelled runs with occasional grabs, using periods 3, 7 and 50 so
// that they meet in varying combinations; all three coincide at 0 and then every 1050 runs. The
// image is 2 x 2, so the time goes into queueing rather than drawing.
TEST_F(RendererTest, TenThousandRunsWithCancelsLeaveNoBlockBehind)
{
    CountingCallbacks counting;
    {
        InstalledCallbacks installed(&counting);
        {
            Package small;
            GraphInstance::SPtr instance = sized(small, 1);
            Renderer renderer;
            for (int i = 0; i < 10000; ++i) {
                // Cycles through 0 to 0.99, so consecutive pushes always carry a changed value.
                setHardness(*instance, float(i % 100) / 100.f);
                renderer.push(*instance);
                renderer.run(RunAsynchronous | (i % 3 == 0 ? std::uint32_t(RunReplace) : 0u), std::uint64_t(i));
                if (i % 7 == 0)
                    renderer.cancel(0);
                if (i % 50 == 0)
                    frameworkDelete(instance->outputs[0]->grabResult());
            }
            // The queue must be idle before the results are drained, or a late run could add one
            // after the loop has seen none.
            renderer.waitIdle();
            while (RenderResultBase* result = instance->outputs[0]->grabResult())
                frameworkDelete(result);
        }
        EXPECT_TRUE(counting.live.empty()) << counting.live.size() << " blocks left";
    }
}

// A derived output: red from the ramp output's red mapped onto [0.5, 1], green the disc itself, blue none,
// alpha the disc's alpha.
TEST_F(RendererTest, DerivedOutputsTakeTheirComponentsFromOtherOutputs)
{
    std::string error;
    // Appends a second node and output to the disc graph: a gradient from black to white, handed
    // out as output uid 4.
    const std::string bytes = TavrelEngine::writeTvar(std::string(discGraph)
            + "node g gradient 0 0 0 1 1 1 1 1\n"
              "output 4 ramp image g 0 0\n",
        error);
    ASSERT_TRUE(error.empty()) << error;
    PackageDesc two(bytes.data(), bytes.size(), FormatOptions());
    GraphInstance::SPtr instance = GraphInstance::create(&two.graphs[0]);
    setHardness(*instance, 0.5f);
    static_cast<InputInstanceNumerical<Math::Vector2<std::int32_t>>*>(instance->findInputByIdentifier("$outputsize"))
        ->setValue({ 3, 3 });
    OutputFormat format;
    format.format = 64;
    // Red is taken from output uid 4, channel 0, with 0 mapped to 0.5 and 1 to 1.
    format.components[0] = { 4, 0, 0.5f, 1.f };
    // Source uid 0 means no source, and the component comes out as 0. Green and alpha keep their
    // defaults, the output's own components.
    format.components[2].sourceOutputUid = 0;
    instance->outputs[0]->applyFormatOverride(format);
    // The ramp is not asked for as a result of its own, but the disc's red still has to be
    // computed from it.
    instance->outputs[1]->enabled = false;

    Renderer renderer;
    renderer.push(*instance);
    renderer.run(0, 0);
    FrameworkPtr<RenderResultBase> result(instance->outputs[0]->grabResult());
    auto* image = dynamic_cast<RenderResultImage*>(result.get());
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->texture.texture.pixelFormat, 64);
    const auto* pixels = static_cast<const float*>(image->texture.texture.buffer);
    int wrong = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const float* p = pixels + (y * 8 + x) * 4;
            // The gradient's value at the pixel centre. At x 0 it is 0.0625, so red should be 0.5
            // + 0.5 * 0.0625 = 0.53125; at x 7 it is 0.9375 and red 0.96875.
            const float u = (x + 0.5f) / 8.f;
            wrong += std::fabs(p[0] - (0.5f + 0.5f * u)) > 1e-6f;
            wrong += std::fabs(p[1] - discValue(x, y, 8, 0.5f)) > 1e-6f;
            // Compared exactly, since blue and alpha are constants with no arithmetic to round.
            wrong += p[2] != 0.f;
            wrong += p[3] != 1.f;
        }
    EXPECT_EQ(wrong, 0);
}

// A host that keeps what the engine evicts: the events in order, the bytes by key.
class CacheHost : public GlobalCallbacks
{
public:
    // Opts in to the three callbacks below.
    bool cacheEvictionEnabled() override { return true; }
    void cacheEvict(std::uint64_t key, const void* data, std::size_t size) override
    {
        events.push_back("evict " + std::to_string(std::uint32_t(key)));
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        // Copied, because the engine evicts an image to give its memory up.
        store[key].assign(bytes, bytes + size);
        // A key has two halves: the upper 32 bits are collected here, the lower 32 name the image
        // in the event list.
        bindingWords.insert(std::uint32_t(key >> 32));
    }
    void cacheFetch(std::uint64_t key, void* destination, std::size_t size) override
    {
        events.push_back("fetch " + std::to_string(std::uint32_t(key)));
        // For an unknown key the lookup creates an empty entry, so the size check fails before
        // anything is copied.
        ASSERT_EQ(store[key].size(), size);
        std::memcpy(destination, store[key].data(), size);
    }
    void cacheRemove(std::uint64_t key) override
    {
        events.push_back("remove " + std::to_string(std::uint32_t(key)));
        store.erase(key);
    }
    std::vector<std::string> events;
    std::map<std::uint64_t, std::vector<std::uint8_t>> store;
    std::set<std::uint32_t> bindingWords;
};

// Over the budget the engine hands node images to the host and fetches them back when they are needed again.
TEST_F(RendererTest, NodeImagesOverTheBudgetGoToTheHostAndComeBack)
{
    CacheHost host;
    InstalledCallbacks installed(&host);
    std::string error;
    const std::string bytes = TavrelEngine::writeTvar(std::string(discGraph)
            + "node g gradient 0 0 0 1 1 1 1 1\n"
              "output 4 ramp image g 0 0\n",
        error);
    PackageDesc two(bytes.data(), bytes.size(), FormatOptions());
    {
        // Room for one 16 x 16 node image in floats.
        Renderer renderer(RendererOptions { 16 * 16 * 16, 2 });
        GraphInstance::SPtr instance = GraphInstance::create(&two.graphs[0]);
        setHardness(*instance, 0.5f);
        static_cast<InputInstanceNumerical<Math::Vector2<std::int32_t>>*>(
            instance->findInputByIdentifier("$outputsize"))
            ->setValue({ 4, 4 });
        renderer.push(*instance);
        renderer.run(0, 0);
        EXPECT_TRUE(holdsDisc(*instance, 0.5f));
        // The ramp's result is taken and freed here; the later checks look at the disc and the
        // events.
        frameworkDelete(instance->outputs[1]->grabResult());
        ASSERT_EQ(host.events.size(), 1u) << "the second image pushed the first out";
        // Drops the six characters of "evict " and keeps the image's number, to recognise the same
        // image in the later events.
        const std::string first = host.events[0].substr(6);

        // The disc again, values unchanged: fetched back, not rendered; the ramp goes out in its place.
        instance->outputs[0]->flagAsDirty();
        renderer.push(*instance);
        renderer.run(0, 0);
        EXPECT_TRUE(holdsDisc(*instance, 0.5f));
        // One event from the first run and three from this one: fetch, remove, evict. The host's
        // copy is given up as soon as the image is back.
        ASSERT_EQ(host.events.size(), 4u);
        EXPECT_EQ(host.events[1], "fetch " + first);
        EXPECT_EQ(host.events[2], "remove " + first);
        EXPECT_EQ(host.events[3].substr(0, 6), "evict ");
        // One instance was rendered, so the keys share one upper half.
        EXPECT_EQ(host.bindingWords.size(), 1u);
        EXPECT_NE(*host.bindingWords.begin() & 0x80000000u, 0u) << "keys carry the binding's uid";
    }
    // The handle's release gives the host's copies up.
    EXPECT_TRUE(host.store.empty()) << testing::PrintToString(host.events);
    // Seven characters, the length of "remove " with its space.
    EXPECT_EQ(host.events.back().substr(0, 7), "remove ");
}

} // namespace

// Both instances come from the same graph description and use one renderer. The second has no
// changed value to report, so its hardness of 0.5 has to be sent anyway; sending changes alone
// would leave the first instance's 0 in force.
TEST_F(RendererTest, ANewInstanceOfAGraphRendersWithItsOwnDefaultsNotTheOldInstancesValues)
{
    Renderer renderer;
    {
        GraphInstance::SPtr first = disc(0.f);
        renderer.push(*first);
        renderer.run(0, 1);
        EXPECT_TRUE(holdsDisc(*first, 0.f));
    }
    // The default hardness (0.5), never set on this instance.
    GraphInstance::SPtr second = sized(package, 4);
    renderer.push(*second);
    renderer.run(0, 2);
    EXPECT_TRUE(holdsDisc(*second, 0.5f));
}

// The hold gathers both runs into one pass. The instance is changed after the first push, so that
// push must have recorded its values rather than refer back to the instance.
TEST_F(RendererTest, TwoRunsOfOneInstanceInOnePassEachRenderTheirOwnValues)
{
    Renderer renderer;
    GraphInstance::SPtr instance = disc(0.f);
    renderer.hold();
    renderer.push(*instance);
    renderer.run(RunAsynchronous, 1);
    setHardness(*instance, 1.f);
    renderer.push(*instance);
    renderer.run(RunAsynchronous, 2);
    // Both jobs go to the engine before one start.
    renderer.resume();
    renderer.waitIdle();
    // Results are grabbed in run order, so the first shows hardness 0 and the second 1. If the
    // later value overwrote the earlier one, the first comparison would fail.
    EXPECT_TRUE(holdsDisc(*instance, 0.f));
    EXPECT_TRUE(holdsDisc(*instance, 1.f));
}
