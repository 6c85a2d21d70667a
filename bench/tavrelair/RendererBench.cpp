// The render worker on the scripted engine double: the cost of a push with one changed value, and of a run
// up to its first computed output, each beside the floor it is measured against.
#include "tavrelair/src/GraphInstance.h"
#include "tavrelair/src/InputInstanceNumerical.h"
#include "tavrelair/src/PackageDesc.h"
#include "tavrelair/src/RenderCallbacks.h"
#include "tavrelair/src/Renderer.h"
#include "tavrelair/tests/EngineDouble.h"

#include <benchmark/benchmark.h>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

using namespace TavrelAir;

namespace {

constexpr int inputCount = 64;

// Inputs get uids 1 to 64 and each one alters the single output 1000. Their type has to suit the
// cast to a float input in Fixture::set.
std::string graphXml()
{
    std::string xml = R"(<tvsdescription asmuid="1"><graphs><graph pkgurl="pkg://g"><outputs>)"
                      R"(<output uid="1000" identifier="v" type="0"/></outputs><inputs>)";
    for (int i = 0; i < inputCount; ++i)
        xml += "<input type=\"0\" identifier=\"i" + std::to_string(i) + "\" uid=\"" + std::to_string(i + 1)
            + "\" alteroutputs=\"1000\"/>";
    return xml + "</inputs></graph></graphs></tvsdescription>";
}

struct Fixture
{
    Fixture()
        : package(nullptr, 0, graphXml().c_str(), FormatOptions())
        , instance(GraphInstance::create(&package.graphs[0]))
    {
        // The script repeats the uids of the XML: input i has uid i + 1, and 1000 is the output.
        for (int i = 0; i < inputCount; ++i)
            script.inputUids.push_back(std::uint32_t(i + 1));
        script.outputUids = { 1000 };
        EngineDouble::install(&script);
    }
    // Runs before the members are destroyed, so the double never keeps a pointer to a dead script.
    // The benchmarks declare the fixture before the renderer, so the renderer is gone by then.
    ~Fixture() { EngineDouble::install(nullptr); }
    void set(int input, float value)
    {
        // The cast is unchecked: the index must be below inputCount and the input must hold a
        // float.
        static_cast<InputInstanceNumerical<float>*>(instance->inputs[input])->setValue(value);
    }

    // The order of these members matters: the instance is created from a graph inside the package,
    // so the package is built first and destroyed last of the two.
    EngineDouble::Script script;
    PackageDesc package;
    GraphInstance::SPtr instance;
};

void BM_PushOneChangedValueOf64(benchmark::State& state)
{
    Fixture f;
    Renderer renderer;
    int n = 0;
    for (auto _ : state) {
        // Cycles through the inputs with a growing number: input 0 gets 0, then 64, then 128, so
        // from the second round on each push carries a changed value.
        f.set(n % inputCount, float(n));
        benchmark::DoNotOptimize(renderer.push(*f.instance));
        // Every 1000 pushes the pending work is run and the recorded calls are dropped with the
        // timer stopped, so that neither keeps growing.
        if (++n % 1000 == 0) {
            state.PauseTiming();
            renderer.run(0, 0);
            EngineDouble::clearCalls();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PushOneChangedValueOf64);

void BM_FloorByteComparisonOf64(benchmark::State& state)
{
    float sent[inputCount] = {}, current[inputCount] = {};
    int n = 0;
    for (auto _ : state) {
        current[n % inputCount] = float(n);
        int changed = 0;
        // Compares bytes, not float values: 0 and -0 count as different, and a NaN equals an
        // identical NaN.
        for (int i = 0; i < inputCount; ++i)
            changed += std::memcmp(&sent[i], &current[i], 4) != 0;
        std::memcpy(sent, current, sizeof(sent));
        benchmark::DoNotOptimize(changed);
        ++n;
    }
}
BENCHMARK(BM_FloorByteComparisonOf64);

class Signal : public RenderCallbacks
{
public:
    // The flag stays set if the output arrives before wait() is entered, so the notification
    // cannot be lost.
    void outputComputed(std::uint32_t, std::uint64_t, GraphInstance*, OutputInstance*) override
    {
        std::lock_guard<std::mutex> guard(lock);
        done = true;
        condition.notify_one();
    }
    void wait()
    {
        std::unique_lock<std::mutex> guard(lock);
        condition.wait(guard, [this] { return done; });
        // Cleared under the same lock, so the next wait needs a new output. Several outputs before
        // one wait count as one.
        done = false;
    }
    std::mutex lock;
    std::condition_variable condition;
    bool done = false;
};

void BM_RunToFirstComputedOutput(benchmark::State& state)
{
    Fixture f;
    Renderer renderer;
    Signal signal;
    renderer.setRenderCallbacks(&signal);
    int n = 0;
    for (auto _ : state) {
        // Input 0 gets a new value each time, so the run has something to compute; signal.wait()
        // has no timeout and returns only after an output.
        f.set(0, float(++n));
        renderer.push(*f.instance);
        renderer.run(RunAsynchronous, 0);
        signal.wait();
        if (n % 1000 == 0) {
            state.PauseTiming();
            // The signal comes at the first output, when the run may not have finished, so the
            // worker must be idle before its recorded calls are cleared.
            renderer.waitIdle();
            EngineDouble::clearCalls();
            state.ResumeTiming();
        }
    }
}
// Wall time, because this thread sleeps in wait() while the worker does its part.
BENCHMARK(BM_RunToFirstComputedOutput)->UseRealTime();

void BM_FloorConditionPingPong(benchmark::State& state)
{
    std::mutex lock;
    std::condition_variable condition;
    // 1 hands the turn to the other thread and 0 hands it back. Both turn and stop are read and
    // written only under the lock.
    int turn = 0;
    bool stop = false;
    std::thread other([&] {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            condition.wait(guard, [&] { return turn == 1 || stop; });
            if (stop)
                return;
            turn = 0;
            condition.notify_all();
        }
    });
    for (auto _ : state) {
        std::unique_lock<std::mutex> guard(lock);
        turn = 1;
        condition.notify_all();
        // Waiting releases the lock, which lets the other thread take its turn; one iteration is
        // thus two handovers.
        condition.wait(guard, [&] { return turn == 0; });
    }
    {
        // The inner scope releases the lock before join(). If it were still held, the other thread
        // could not wake up to see stop, and join() would never return.
        std::lock_guard<std::mutex> guard(lock);
        stop = true;
        condition.notify_all();
    }
    other.join();
}
BENCHMARK(BM_FloorConditionPingPong)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
