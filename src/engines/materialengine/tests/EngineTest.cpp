/*
 * Tests the material engine through its C entry points, and the package writer and authoring tool
 * that feed it. EngineRun builds a context and a handle from graph text, and its callbacks log
 * events and track live texture buffers. A test pushes inputs and requests, calls start() to
 * render them, then fetches results with image() or numeric(); after release() no buffer may be
 * left. Expected values come from closed forms, stored bytes, an earlier render or a Python
 * script. The callbacks find their run through one static pointer, so two EngineRun objects must
 * not be alive at once.
 */
#include "engines/materialengine/src/MaterialGraph.h"
#include "engines/materialengine/src/TavrelEngine.h"
#include "engines/materialengine/src/TvarWriter.h"
#include "tavrelair/src/PackageDesc.h"

#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Gives an empty string when the file cannot be opened, so callers notice it only through what
// they do with the text. Binary mode matters because packages are read this way too.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Drives the engine through its entry points and records what its callbacks report.
class EngineRun
{
public:
    // The result of the handle's creation is stored and not asserted, which lets a test pass in a
    // binary that must be refused.
    explicit EngineRun(const std::string& binary, int cores = 2)
    {
        // Set before any engine call, as the callbacks dereference it.
        current = this;
        EXPECT_EQ(tavrelContextInitImpl(&context_, nullptr, TAVREL_REQUEST_VERSION, 0), 0u);
        // Slot 2 reports a computed output, 4 a finished push, and 5 and 6 allocate and free
        // texture buffers.
        tavrelContextSetCallback(context_, 2, reinterpret_cast<TavrelCallback>(&onOutput));
        tavrelContextSetCallback(context_, 4, reinterpret_cast<TavrelCallback>(&onProcessed));
        tavrelContextSetCallback(context_, 5, reinterpret_cast<TavrelCallback>(&onAllocate));
        tavrelContextSetCallback(context_, 6, reinterpret_cast<TavrelCallback>(&onFree));
        std::array<std::uint8_t, 112> hardware {};
        // One byte per core from offset 4, 0 for a core in use. With cores = 2, bytes 4 and 5 are
        // 0 and the other thirty are 1; max() keeps one core in use even for a count of 0.
        for (int k = 0; k < 32; ++k)
            hardware[std::size_t(4 + k)] = k >= std::max(cores, 1) ? 1 : 0;
        // 256 MiB with bit 0x4000 set, written to both budget fields of the record.
        const std::uint64_t budget = (256ull << 20) | 0x4000;
        std::memcpy(&hardware[72], &budget, 8);
        std::memcpy(&hardware[80], &budget, 8);
        initResult = tavrelHandleInit(&handle_, context_, binary.data(), binary.size(), hardware.data());
    }
    // Gives the handle back: its cache goes with it.
    void release()
    {
        // The handle is cleared below so that a second call, or the destructor, does not release
        // it again.
        if (handle_)
            tavrelHandleRelease(handle_);
        handle_ = nullptr;
    }
    // The handle goes before the context it was made in, and current is cleared last because
    // releasing may still call onFree.
    ~EngineRun()
    {
        if (handle_)
            tavrelHandleRelease(handle_);
        tavrelContextRelease(context_);
        current = nullptr;
    }

    void pushFloat(std::uint32_t index, float value, void* userData)
    {
        // Type 0 is a single float. The index is the engine's position of the input, not its uid
        // in the graph.
        EXPECT_EQ(tavrelHandlePushSetInput(handle_, 0, index, 0, &value, userData), 0u);
    }
    void pushInts(std::uint32_t index, std::array<std::int32_t, 2> value, void* userData)
    {
        // Type 8 is a pair of integers. For $outputsize they are the base-2 logarithms of width
        // and height, so { 4, 5 } asks for 16 x 32.
        EXPECT_EQ(tavrelHandlePushSetInput(handle_, 0, index, 8, value.data(), userData), 0u);
    }
    // One call is one request: its outputs are reported one by one, then the request itself once
    // as processed.
    void request(std::vector<std::uint32_t> outputs, void* userData)
    {
        EXPECT_EQ(tavrelHandlePushOutputs(handle_, 0, outputs.data(), std::uint32_t(outputs.size()), userData), 0u);
    }
    void start() { EXPECT_EQ(tavrelHandleStart(handle_, 0), 0u); }

    // The computed image of an output, as bytes; the texture goes back to the engine.
    std::vector<std::uint8_t> image(std::uint32_t output, TavrelTexture* texture = nullptr)
    {
        // Zeroed first, so the buffer is null and the returned vector empty when the engine fills
        // in nothing.
        TavrelTextureDescriptor descriptor {};
        EXPECT_EQ(tavrelHandleGetOutputs(handle_, 0, output, 1, &descriptor), 0u);
        if (texture)
            *texture = descriptor.texture;
        std::vector<std::uint8_t> bytes;
        if (descriptor.texture.buffer) {
            // The descriptor does not need to tell the size, because onAllocate noted it. at()
            // throws for a buffer that did not come from that callback.
            const std::size_t size = allocations.at(descriptor.texture.buffer);
            bytes.assign(static_cast<std::uint8_t*>(descriptor.texture.buffer),
                static_cast<std::uint8_t*>(descriptor.texture.buffer) + size);
        }
        // The pixels must be copied before this call, as the buffer belongs to the engine again
        // afterwards.
        EXPECT_EQ(tavrelContextTextureRelease(context_, &descriptor), 0u);
        return bytes;
    }
    float numeric(std::uint32_t output)
    {
        // The flag 16 asks for a numeric result in place of a texture. There is room for four
        // components, of which the first is returned.
        float value[4] = {};
        EXPECT_EQ(tavrelHandleGetOutputs(handle_, 16, output, 1, value), 0u);
        return value[0];
    }

    TavrelHandle* handle() const { return handle_; }

    // Starts as a failure, so 0 can only come from the engine.
    TavrelResult initResult = 1;
    std::vector<std::string> events;
    // Called on the render thread after the first output is reported.
    std::function<void()> onFirstOutput;
    // Live buffers by address, with the size the engine asked for and not the rounded size of the
    // block.
    std::map<void*, std::size_t> allocations;

private:
    // Writes the user data as a number, so a request pushed with 3 gives "output 0 3" for its
    // output 0.
    static void onOutput(TavrelHandle*, uint32_t index, void* userData)
    {
        current->events.push_back(
            "output " + std::to_string(index) + " " + std::to_string(reinterpret_cast<std::uintptr_t>(userData)));
        if (current->onFirstOutput) {
            // Taken out and cleared before the call, so it runs once even if more outputs follow.
            // The explicit nullptr is needed because a moved-from std::function is left in an
            // unspecified state.
            auto once = std::move(current->onFirstOutput);
            current->onFirstOutput = nullptr;
            once();
        }
    }
    static void onProcessed(TavrelHandle*, void* userData)
    {
        current->events.push_back("processed " + std::to_string(reinterpret_cast<std::uintptr_t>(userData)));
    }
    static void* onAllocate(size_t size, size_t alignment)
    {
        // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 100
        // bytes at alignment 16 take 112, while the map keeps 100.
        void* block = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
        current->allocations[block] = size;
        return block;
    }
    static void onFree(void* pointer)
    {
        // Erasing exactly one entry shows that the pointer came from onAllocate and has not been
        // freed already.
        EXPECT_EQ(current->allocations.erase(pointer), 1u);
        std::free(pointer);
    }

    // Static because the allocation callbacks receive no user data that could lead back to the
    // run.
    static EngineRun* current;
    TavrelContext* context_ = nullptr;
    TavrelHandle* handle_ = nullptr;
};

EngineRun* EngineRun::current = nullptr;

// Adds the header and two inputs around the given nodes: index 0 is the float that nodes refer to
// as @1, 0.25 by default, and index 1 is the size, 6 6 by default, which is 64 x 64.
std::string graphWith(const std::string& nodes, const std::string& output)
{
    return "tavrel-graph 1\ninput 1 0 amount 0.25\ninput 2 8 $outputsize 6 6\n" + nodes + "\n" + output + "\n";
}

float unitCoordinate(int i, int size)
{
    // The centre of pixel i: at size 64, pixel 0 lies at 0.0078125 and pixel 63 at 0.9921875.
    return (float(i) + 0.5f) / float(size);
}

// The disc: 1 inside the hardness radius, 0 outside the unit radius, linear between.
float shapeValue(float u, float v, float hardness)
{
    const float r = 2.f * std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
    // Testing this first keeps hardness 1 away from the division below: every r is then either at
    // most 1 or above it.
    if (r <= hardness)
        return 1.f;
    if (r >= 1.f)
        return 0.f;
    return (1.f - r) / (1.f - hardness);
}

// Every node kind at 64 x 64 in RGBA32F, against its closed form.
TEST(EngineTest, EachNodeKindRendersItsClosedForm)
{
    // Hash of the pixel position and seed in wrapping 32-bit arithmetic, which the engine's noise
    // must match. The division is done in double, as a float cannot hold all 32 bits, and by 2^32
    // - 1, so both 0 and 1 can occur.
    const auto lowbias = [](std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
        std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
        h ^= h >> 16;
        h *= 0x7FEB352Du;
        h ^= h >> 15;
        h *= 0x846CA68Bu;
        h ^= h >> 16;
        return float(double(h) / 4294967295.0);
    };
    const struct
    {
        const char* name;
        std::string nodes;
        std::function<std::array<float, 4>(int, int)> expected;
    } cases[] = {
        { "uniform", "node n uniform 0.1 0.2 0.3 0.4",
            [](int, int) {
                return std::array<float, 4> { 0.1f, 0.2f, 0.3f, 0.4f };
            } },
        { "gradient", "node n gradient 0 0 0 1 1 0.5 0 1",
            [](int x, int) {
                // The ramp runs along x from black to (1, 0.5, 0), so green is half of red.
                const float u = unitCoordinate(x, 64);
                return std::array<float, 4> { u, 0.5f * u, 0.f, 1.f };
            } },
        { "shape", "node n shape @1",
            [](int x, int y) {
                const float s = shapeValue(unitCoordinate(x, 64), unitCoordinate(y, 64), 0.25f);
                return std::array<float, 4> { s, s, s, 1.f };
            } },
        { "noise", "node n noise 7",
            [&](int x, int y) {
                const float s = lowbias(std::uint32_t(x), std::uint32_t(y), 7);
                return std::array<float, 4> { s, s, s, 1.f };
            } },
        { "levels", "node g gradient 0 0 0 1 1 1 1 1\nnode n levels g 0.25 0.75",
            [](int x, int) {
                // Maps 0.25 to 0 and 0.75 to 1 and clamps outside: u = 0.5 gives 0.25 / 0.5 = 0.5.
                const float v = std::min(1.f, std::max(0.f, (unitCoordinate(x, 64) - 0.25f) / 0.5f));
                return std::array<float, 4> { v, v, v, 1.f };
            } },
        { "blend", "node a uniform 1 0 0 1\nnode b uniform 0 0 1 0\nnode n blend a b @1",
            [](int, int) {
                // The amount is the input's default of 0.25, so each component is 0.75 of a plus
                // 0.25 of b, alpha included.
                return std::array<float, 4> { 0.75f, 0.f, 0.25f, 0.75f };
            } },
        { "normal", "node h gradient 0 0 0 1 1 1 1 1\nnode n normal h 64",
            [](int x, int) {
                // A ramp of slope 1/64 per pixel, scaled by 64: dx = 1 inside, 1/2 at the clamped edges.
                const float dx = (x == 0 || x == 63) ? 0.5f : 1.f;
                // Inside, the length is sqrt(2), which puts red at about 0.146 and blue at about
                // 0.854. At the edges it is about 1.118 and red is about 0.276.
                const float length = std::sqrt(dx * dx + 1.f);
                return std::array<float, 4> { -dx / length * 0.5f + 0.5f, 0.5f, 1.f / length * 0.5f + 0.5f, 1.f };
            } },
    };
    for (const auto& c : cases) {
        EngineRun run(graphWith(c.nodes, "output 10 out image n 64 1"));
        ASSERT_EQ(run.initResult, 0u) << c.name;
        run.request({ 0 }, nullptr);
        run.start();
        const auto bytes = run.image(0);
        // Stops the test before the loops index a buffer that is too short.
        ASSERT_EQ(bytes.size(), 64u * 64u * 16u) << c.name;
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                float pixel[4];
                // Copied out because the vector holds bytes, not floats; a pixel is four floats,
                // 16 bytes.
                std::memcpy(pixel, &bytes[(std::size_t(y) * 64 + x) * 16], 16);
                const auto expected = c.expected(x, y);
                for (int k = 0; k < 4; ++k)
                    wrong += std::fabs(pixel[k] - expected[std::size_t(k)]) > 1e-5f;
            }
        EXPECT_EQ(wrong, 0) << c.name;
        run.release();
        EXPECT_TRUE(run.allocations.empty()) << c.name;
    }
}

TEST(EngineTest, EveryUncompressedFormatStoresTheValue)
{
    // A uniform colour in every format: bytes per pixel and the first pixel's stored components.
    const struct
    {
        // The value is both the number written in the graph's output line and the pixelFormat
        // expected in the texture. 0.2 is stored as 51 in 8 bits, as 0x3333 in 16 bits and as the
        // half float 0x3266, low byte first. Formats 4 and 20 put blue first.
        int format;
        std::size_t bytesPerPixel;
        std::vector<std::uint8_t> first;
    } cases[] = {
        { 0, 4, { 51, 102, 153, 255 } },
        { 4, 4, { 153, 102, 51, 255 } },
        { 8, 3, { 51, 102, 153 } },
        { 12, 1, { 51 } },
        { 16, 8, { 0x33, 0x33, 0x66, 0x66, 0x99, 0x99, 0xFF, 0xFF } },
        { 20, 8, { 0x99, 0x99, 0x66, 0x66, 0x33, 0x33, 0xFF, 0xFF } },
        { 24, 6, { 0x33, 0x33, 0x66, 0x66, 0x99, 0x99 } },
        { 28, 2, { 0x33, 0x33 } },
        { 80, 8, { 0x66, 0x32, 0x66, 0x36, 0xCD, 0x38, 0x00, 0x3C } },
        { 92, 2, { 0x66, 0x32 } },
    };
    for (const auto& c : cases) {
        EngineRun run(
            graphWith("node n uniform 0.2 0.4 0.6 1", "output 10 out image n " + std::to_string(c.format) + " 1"));
        run.request({ 0 }, nullptr);
        run.start();
        TavrelTexture texture {};
        const auto bytes = run.image(0, &texture);
        EXPECT_EQ(texture.pixelFormat, c.format);
        EXPECT_EQ(texture.width, 64);
        ASSERT_EQ(bytes.size(), 64u * 64u * c.bytesPerPixel) << c.format;
        // The colour is uniform, so the first pixel stands for the rest, and the size check above
        // covers the layout.
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + long(c.first.size())), c.first) << c.format;
    }
    // The 32-bit float formats are compared as a float and not as bytes. Format 68 stores blue
    // first, hence 0.6 there and 0.2 in the others.
    for (int format : { 64, 68, 72, 76 }) {
        EngineRun run(
            graphWith("node n uniform 0.2 0.4 0.6 1", "output 10 out image n " + std::to_string(format) + " 1"));
        run.request({ 0 }, nullptr);
        run.start();
        const auto bytes = run.image(0);
        float first;
        std::memcpy(&first, bytes.data(), 4);
        EXPECT_FLOAT_EQ(first, format == 68 ? 0.6f : 0.2f) << format;
    }
}

TEST(EngineTest, CallbacksReportEachPushAndEachRequestInOrder)
{
    EngineRun run(graphWith("node n shape @1\nnode u uniform 1 1 1 1",
        "output 10 a image n 12 1\noutput 11 b image u 0 1\noutput 12 m mean n"));
    ASSERT_EQ(run.initResult, 0u);
    // Small numbers in place of real pointers: the engine only hands them back, and they tell the
    // pushes apart in the events.
    auto* first = reinterpret_cast<void*>(std::uintptr_t(1));
    auto* second = reinterpret_cast<void*>(std::uintptr_t(2));
    run.pushFloat(0, 1.f, first);
    run.pushInts(1, { 4, 5 }, second);
    run.request({ 0, 2 }, reinterpret_cast<void*>(std::uintptr_t(3)));
    run.request({ 1 }, reinterpret_cast<void*>(std::uintptr_t(4)));
    run.start();
    // Input pushes are reported as processed too, at their place in the queue. A request's own
    // report follows the last of its outputs.
    EXPECT_EQ(run.events,
        (std::vector<std::string> {
            "processed 1", "processed 2", "output 0 3", "output 2 3", "processed 3", "output 1 4", "processed 4" }));
    TavrelTexture texture {};
    const auto bytes = run.image(0, &texture);
    EXPECT_EQ(texture.width, 16);
    EXPECT_EQ(texture.height, 32);
    // Format 12 has one byte per pixel.
    EXPECT_EQ(bytes.size(), 16u * 32u);
    // Hardness 1: the mean of the disc is the share of pixel centres inside it.
    int inside = 0;
    // At hardness 1 the shape is either 1 or 0, so comparing with 0.5 counts the centres inside
    // the disc, and that count over 512 is the mean.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x)
            inside += shapeValue(unitCoordinate(x, 16), unitCoordinate(y, 32), 1.f) > 0.5f;
    EXPECT_NEAR(run.numeric(2), float(inside) / (16 * 32), 1e-6f);
    // The pixels are not needed; fetching them gives the texture back before the allocation check
    // below.
    run.image(1);

    // Nothing pushed: a start renders nothing.
    run.events.clear();
    run.start();
    EXPECT_TRUE(run.events.empty());
    run.release();
    EXPECT_TRUE(run.allocations.empty());
}

// A stop from another thread ends a start after the output being rendered.
TEST(EngineTest, AStopFromAnotherThreadEndsTheStart)
{
    EngineRun run(
        graphWith("node n shape @1", "output 10 a image n 0 1\noutput 11 b image n 0 1\noutput 12 c image n 0 1"));
    ASSERT_EQ(run.initResult, 0u);
    run.request({ 0, 1, 2 }, nullptr);
    // Runs inside the output callback, while start() is still under way. Joining the thread makes
    // the stop arrive before the next output begins, so the result does not depend on timing. It
    // also requires that a stop does not wait for the start to end, which would deadlock here.
    run.onFirstOutput = [&] {
        std::thread stopper([&] { EXPECT_EQ(tavrelHandleStop(run.handle(), 1), 0u); });
        stopper.join();
    };
    run.start();
    // No "processed" follows, because two outputs of the request are still to be rendered.
    EXPECT_EQ(run.events, std::vector<std::string> { "output 0 0" });
    run.image(0);

    // The next start goes on where the stopped one ended; a flush drops what is left.
    run.events.clear();
    run.start();
    EXPECT_EQ(run.events, (std::vector<std::string> { "output 1 0", "output 2 0", "processed 0" }));
    run.image(1);
    run.image(2);
    run.request({ 0, 1 }, nullptr);
    // This time the stop comes from the callback's own thread.
    run.onFirstOutput = [&] { tavrelHandleStop(run.handle(), 1); };
    run.start();
    run.image(0);
    // Drops output 1 and with it the request's processed report, so the next start has no event to
    // give.
    EXPECT_EQ(tavrelHandleFlush(run.handle()), 0u);
    run.events.clear();
    run.start();
    EXPECT_TRUE(run.events.empty());
    run.release();
    EXPECT_TRUE(run.allocations.empty());
}

// A stop from another thread ends the output being computed, not only the start after it: the start returns
// long before that output's own time, says it was stopped, publishes nothing and keeps no part-drawn image,
// and the next start computes the whole output.
TEST(EngineTest, AStopEndsTheOutputBeingComputed)
{
    using Clock = std::chrono::steady_clock;
    const auto millisecondsSince = [](Clock::time_point begin) {
        return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    };
    // 2048 x 2048, each pixel of the normal of a normal reading the noise 25 times.
    const std::string graph = "tavrel-graph 1\ninput 2 8 $outputsize 11 11\nnode h noise 7\nnode a normal h 3\n"
                              "node b normal a 3\noutput 10 out image b 0 1\n";
    // The undisturbed render, kept to compare with the one made after the stop.
    std::vector<std::uint8_t> whole;
    double ownTime = 0;
    {
        // Scoped so that this run is gone before the next one takes over EngineRun::current.
        EngineRun run(graph);
        ASSERT_EQ(run.initResult, 0u);
        run.request({ 0 }, nullptr);
        const Clock::time_point begin = Clock::now();
        run.start();
        ownTime = millisecondsSince(begin);
        whole = run.image(0);
        ASSERT_EQ(whole.size(), 2048u * 2048u * 4u);
    }
    // With more than 200 ms, the stop after 50 ms falls well inside the render, and half the time,
    // the limit checked below, is still over 100 ms.
    ASSERT_GT(ownTime, 200.) << "the output must take long enough to be stopped inside";

    EngineRun run(graph);
    ASSERT_EQ(run.initResult, 0u);
    run.request({ 0 }, reinterpret_cast<void*>(5));
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(tavrelHandleStop(run.handle(), 1), 0u);
    });
    const Clock::time_point begin = Clock::now();
    run.start();
    // Taken before the join, so that waiting for the stopper does not count.
    const double stoppedTime = millisecondsSince(begin);
    stopper.join();
    EXPECT_LT(stoppedTime, ownTime / 2) << "a stop after 50 ms of a " << ownTime << " ms output";
    EXPECT_TRUE(run.events.empty()) << "neither the output nor its request is reported";
    std::uint32_t state = 0;
    EXPECT_EQ(tavrelHandleGetState(run.handle(), 0, &state), 0u);
    // Bit 0x10 of the state marks a start that was stopped; the later start, which runs to its
    // end, clears it.
    EXPECT_EQ(state & 0x10u, 0x10u) << "reported as stopped";
    TavrelTextureDescriptor none {};
    // The call answers 2 for an output that has no result to hand out.
    EXPECT_EQ(tavrelHandleGetOutputs(run.handle(), 0, 0, 1, &none), 2u) << "no result is published";
    EXPECT_EQ(run.allocations.size(), 0u) << "the part-drawn image is not kept";

    run.start();
    EXPECT_EQ(run.events, (std::vector<std::string> { "output 0 5", "processed 5" }));
    EXPECT_EQ(tavrelHandleGetState(run.handle(), 0, &state), 0u);
    EXPECT_EQ(state & 0x10u, 0u);
    // Compared as a bool, since a failing EXPECT_EQ on the vectors would try to print their
    // contents, 16 MiB each.
    EXPECT_TRUE(run.image(0) == whole) << "computed again from the first row";
}

// Every package the application ships, as it ships it.
std::vector<std::string> shippedPackages()
{
    std::vector<std::string> paths;
    QDirIterator it(QStringLiteral(LIMNEX_SOURCE_DIR "/src"), { QStringLiteral("*.tvar") }, QDir::Files,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Only packages below a resources folder count, which leaves out others found in the
        // source tree.
        if (path.contains(QLatin1String("/resources/")))
            paths.push_back(path.toStdString());
    }
    // A directory walk has no fixed order; sorting makes the test visit the packages in the same
    // order on every run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Counts the stop points a render reaches and, at the first of one chosen point, stops the handle from another
// thread; what is reached after that is work begun after the stop.
struct StopAtPoint
{
    // The hook is a plain function without user data, so it reaches its object through this
    // pointer, which must be set before the hook is installed.
    static StopAtPoint* current;
    TavrelHandle* handle = nullptr;
    TavrelEngine::StopPoint point {};
    // Guards the counters and stopSent, as the render's workers may call the hook at the same
    // time.
    std::mutex lock;
    std::map<TavrelEngine::StopPoint, int> passed;
    bool stopSent = false;
    int passedAfterStop = 0;

    static void hook(TavrelEngine::StopPoint point)
    {
        StopAtPoint& self = *current;
        // Held while the stop is sent: a worker that arrives meanwhile waits here and is then
        // counted as coming after the stop.
        std::lock_guard<std::mutex> guard(self.lock);
        if (self.stopSent) {
            ++self.passedAfterStop;
            return;
        }
        ++self.passed[point];
        if (point == self.point) {
            std::thread stopper([&] { EXPECT_EQ(tavrelHandleStop(self.handle, 1), 0u); });
            // stopSent may be set only once the stop call has returned, or points reached before
            // the engine knew of it would count as late.
            stopper.join();
            self.stopSent = true;
        }
    }
};
StopAtPoint* StopAtPoint::current = nullptr;

// A stop from another thread, heard in each phase of a render of every output of every shipped package at a
// large size (the node's rows, the conversion into the output's format, the look before it is published):
// nothing is published, the start says it was stopped, no worker goes further than the row it was on, and the
// next start publishes the output whole.
TEST(EngineTest, AStopIsHeardInEveryPhaseOfEveryShippedPackage)
{
    const std::vector<std::string> packages = shippedPackages();
    ASSERT_FALSE(packages.empty()) << "no package found under " LIMNEX_SOURCE_DIR "/src";
    // Serves both as the number of cores given to the engine and as the bound on points passed
    // after the stop.
    constexpr int kWorkers = 4;
    for (const std::string& path : packages) {
        const std::string bytes = readText(path);
        TavrelAir::PackageDesc desc(bytes.data(), bytes.size(), TavrelAir::FormatOptions());
        ASSERT_NE(desc.linkData, nullptr) << path;
        const auto& assembly = *desc.linkData->assemblyData();
        // Copied out of the package data, so that each run can be given the engine binary as a
        // string.
        const std::string binary(assembly.data(), assembly.size());
        std::uint32_t outputs = 0, inputs = 0;
        {
            // Only reads the numbers of outputs and inputs, and is destroyed before the real runs,
            // since one run may exist at a time.
            EngineRun probe(binary);
            ASSERT_EQ(probe.initResult, 0u) << path;
            ASSERT_EQ(tavrelHandleGetDesc(probe.handle(), &outputs, &inputs), 0u);
        }
        ASSERT_GT(outputs, 0u) << path;
        for (std::uint32_t output = 0; output < outputs; ++output) {
            for (TavrelEngine::StopPoint point : { TavrelEngine::StopPoint::NodeRow,
                     TavrelEngine::StopPoint::ConversionRow, TavrelEngine::StopPoint::Publication }) {
                SCOPED_TRACE(
                    path + " output " + std::to_string(output) + " stopped at point " + std::to_string(int(point)));
                EngineRun run(binary, kWorkers);
                ASSERT_EQ(run.initResult, 0u);
                // 2048 x 2048 for every graph of the package.
                for (std::uint32_t input = 0; input < inputs; ++input) {
                    std::uint32_t uid = 0;
                    ASSERT_EQ(tavrelHandleGetInputDesc(run.handle(), input, &uid), 0u);
                    // The engine knows inputs by index and uid, not by name, so the uid is looked
                    // up in the descriptions. An input that is not an output size keeps its
                    // default.
                    for (const TavrelAir::GraphDesc& graph : desc.graphs) {
                        if (const auto* in = graph.findInput(uid); in && in->identifier == "$outputsize")
                            run.pushInts(input, { 11, 11 }, nullptr);
                    }
                }
                run.request({ output }, reinterpret_cast<void*>(7));
                StopAtPoint stop;
                stop.handle = run.handle();
                stop.point = point;
                StopAtPoint::current = &stop;
                TavrelEngine::setStopPointHook(&StopAtPoint::hook);
                run.start();
                // Removed before the second start below, which has to run without being stopped.
                TavrelEngine::setStopPointHook(nullptr);
                StopAtPoint::current = nullptr;

                ASSERT_TRUE(stop.stopSent) << "the render never reached that point";
                // For NodeRow the stop is sent at the first such point, so there is nothing
                // earlier to check.
                if (point != TavrelEngine::StopPoint::NodeRow) {
                    EXPECT_GT(stop.passed[TavrelEngine::StopPoint::NodeRow], 0) << "the node was computed first";
                }
                // The worker that sent the stop is the first of the four; the other three may each
                // reach one more point, which gives 3 at most.
                EXPECT_LT(stop.passedAfterStop, kWorkers) << "each worker ends within the row it was on";
                // Searches for outputs and does not expect an empty list, because the size pushes
                // may already have reported "processed 0".
                for (const std::string& event : run.events)
                    EXPECT_EQ(event.find("output"), std::string::npos) << "published: " << event;
                run.events.clear();
                std::uint32_t state = 0;
                EXPECT_EQ(tavrelHandleGetState(run.handle(), 0, &state), 0u);
                EXPECT_EQ(state & 0x10u, 0x10u) << "reported as stopped";
                TavrelTextureDescriptor none {};
                EXPECT_EQ(tavrelHandleGetOutputs(run.handle(), 0, output, 1, &none), 2u) << "no result is published";

                run.start();
                // Exactly the stopped output and its request: the input pushes belong to the first
                // start and are not reported again.
                EXPECT_EQ(run.events,
                    (std::vector<std::string> { "output " + std::to_string(output) + " 7", "processed 7" }));
                TavrelTexture texture {};
                const std::vector<std::uint8_t> image = run.image(output, &texture);
                EXPECT_EQ(texture.width, 2048);
                EXPECT_EQ(texture.height, 2048);
                EXPECT_FALSE(image.empty());
                run.release();
                EXPECT_TRUE(run.allocations.empty()) << "nothing part-drawn is left behind";
            }
        }
    }
}

TEST(EngineTest, NotAGraphIsRefusedAndTheVersionIsReported)
{
    EngineRun run("not a graph");
    // The constructor keeps the code without asserting it, so the refusal can be checked here.
    EXPECT_NE(run.initResult, 0u);
    std::uint8_t record[64];
    tavrelGetCurrentVersionImpl(record, TAVREL_REQUEST_VERSION);
    std::uint32_t version;
    // The version sits at a byte offset inside the record, so it is copied out and not read
    // through a cast pointer.
    std::memcpy(&version, record + TAVREL_VERSION_OFFSET, 4);
    EXPECT_GE(version, std::uint32_t(TAVREL_MINIMUM_VERSION));
}

// shape.tvar through the package reader and the engine: every pixel against the closed form, within one
// 8-bit step, at three hardness values.
TEST(EngineTest, ShapePackageRendersTheDiscAtEveryHardness)
{
    std::string error;
    const std::string package = TavrelEngine::writeTvar(readText(LIMNEX_TEST_DATA_DIR "/shape.tvg"), error);
    ASSERT_FALSE(package.empty()) << error;
    TavrelAir::PackageDesc desc(package.data(), package.size(), TavrelAir::FormatOptions());
    ASSERT_EQ(desc.graphs.size(), 1u);
    const TavrelAir::GraphDesc& graph = desc.graphs[0];
    EXPECT_EQ(graph.packageUrl, "pkg:///shape/shape");
    ASSERT_EQ(graph.outputs.size(), 1u);
    // A logarithm again: 10 stands for the 1024 pixels of each side checked below.
    EXPECT_EQ(graph.outputs[0].log2Width, 10);
    EXPECT_EQ(graph.inputs[0]->identifier, "hardness");
    ASSERT_NE(desc.linkData, nullptr);
    // A reference into the package's link data, so desc has to outlive the loop.
    const auto& assembly = *desc.linkData->assemblyData();

    for (float hardness : { 0.f, 0.5f, 1.f }) {
        // A new handle for each value, so no cached result of the previous hardness can be
        // returned.
        EngineRun run(std::string(assembly.data(), assembly.size()));
        ASSERT_EQ(run.initResult, 0u);
        run.pushFloat(0, hardness, nullptr);
        run.request({ 0 }, nullptr);
        run.start();
        const auto bytes = run.image(0);
        ASSERT_EQ(bytes.size(), 1024u * 1024u * 4u);
        int wrong = 0;
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x) {
                const float expected = shapeValue(unitCoordinate(x, 1024), unitCoordinate(y, 1024), hardness);
                const std::uint8_t* p = &bytes[(std::size_t(y) * 1024 + x) * 4];
                // The red byte may be one step off, but alpha must be exactly 255.
                wrong += std::fabs(p[0] / 255.f - expected) > 1.f / 255.f || p[3] != 255;
            }
        EXPECT_EQ(wrong, 0) << "hardness " << hardness;
    }
}

// numpy recomputes the shape from FORMAT.md alone and compares it with our PNG dumps, read by PIL.
TEST(EngineTest, AnIndependentRecomputationAgreesWithThePngDumps)
{
    QTemporaryDir dir;
    for (float hardness : { 0.f, 0.3f, 1.f }) {
        EngineRun run(graphWith("node n shape @1", "output 10 out image n 0 1"));
        run.pushFloat(0, hardness, nullptr);
        // 256 x 128: unequal sides would reveal swapped axes.
        run.pushInts(1, { 8, 7 }, nullptr);
        run.request({ 0 }, nullptr);
        run.start();
        auto bytes = run.image(0);
        ASSERT_EQ(bytes.size(), 256u * 128u * 4u);
        const QString png = dir.filePath(QStringLiteral("shape%1.png").arg(hardness));
        // This QImage does not copy the pixels but reads them from bytes, which therefore has to
        // live until save() is done.
        ASSERT_TRUE(QImage(bytes.data(), 256, 128, 256 * 4, QImage::Format_RGBA8888).save(png));
        QProcess python;
        // The script gets the image and the hardness it was rendered with; exit code 0 means that
        // they agree, and its output goes into the failure message.
        python.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral(LIMNEX_TEST_DATA_DIR "/check_shape.py"), png, QString::number(hardness) });
        ASSERT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(python.exitCode(), 0) << "hardness " << hardness << ": largest difference "
                                        << python.readAllStandardOutput().toStdString()
                                        << python.readAllStandardError().toStdString();
    }
}

TEST(EngineTest, TheAuthoringToolWritesAPackageAndRefusesBrokenGraphs)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("shape.tvar"));
    QProcess tool;
    tool.start(QStringLiteral(LIMNEX_TVAR_AUTHOR), { QStringLiteral(LIMNEX_TEST_DATA_DIR "/shape.tvg"), out });
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const std::string bytes = readText(out.toStdString());
    // Parsing the written file shows that the tool's result is readable, which its exit code alone
    // does not.
    TavrelAir::PackageDesc desc(bytes.data(), bytes.size(), TavrelAir::FormatOptions());
    EXPECT_EQ(desc.graphs.size(), 1u);

    const QString broken = dir.filePath(QStringLiteral("broken.tvg"));
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool opens it. The graph is broken because its levels node reads a node that
    // is not defined.
    std::ofstream(broken.toStdString()) << "tavrel-graph 1\npackage p\ngraph p/g\nnode n levels missing 0 1\n";
    tool.start(QStringLiteral(LIMNEX_TVAR_AUTHOR), { broken, dir.filePath(QStringLiteral("broken.tvar")) });
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_NE(tool.exitCode(), 0);
    // A refused graph must not leave a package behind, not even an empty one.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("broken.tvar"))));
}

TEST(EngineTest, OutputUsagesReachTheDescriptionAndAUsageNeedsItsOutput)
{
    // Output 1 has two usages and output 2 has none, so both cases go through one package.
    const std::string graph = "tavrel-graph 1\npackage p\ngraph p/g\nnode red uniform 1 0 0 1\n"
                              "output 1 albedo image red\nusage 1 baseColor\nusage 1 diffuse\n"
                              "output 2 plain image red\n";
    std::string error;
    const std::string package = TavrelEngine::writeTvar(graph, error);
    ASSERT_FALSE(package.empty()) << error;
    TavrelAir::PackageDesc desc(package.data(), package.size(), TavrelAir::FormatOptions());
    ASSERT_EQ(desc.graphs.size(), 1u);
    ASSERT_EQ(desc.graphs[0].outputs.size(), 2u);
    const TavrelAir::OutputDesc& albedo = desc.graphs[0].outputs[0];
    ASSERT_EQ(albedo.channelNames.size(), 2u);
    EXPECT_EQ(std::string(albedo.channelNames[0].c_str()), "baseColor");
    // The first usage listed decides the default channel; an output without usages reports 30.
    EXPECT_EQ(albedo.defaultChannel(), 1);
    EXPECT_EQ(desc.graphs[0].outputs[1].defaultChannel(), 30);

    // No output has the uid 9, so the whole graph is refused: the result is empty and error gives
    // the reason.
    EXPECT_TRUE(TavrelEngine::writeTvar(graph + "usage 9 normal\n", error).empty());
    EXPECT_NE(error.find("usage of an unknown output"), std::string::npos) << error;
}

} // namespace
