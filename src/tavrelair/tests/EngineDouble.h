#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// The engine entry points this test program links: a double that records each call by entry name.
namespace EngineDouble {

constexpr std::uint32_t version = 0x10008;
constexpr std::uint32_t engineWord = 0xC0DE;

struct Call
{
    std::string name;
    std::uint32_t argument = 0;
    // Value pushes: the engine index; output requests: the indices.
    std::vector<std::uint32_t> indices;
    const void* userData = nullptr;
};

std::vector<Call> calls();
void clearCalls();
// The calls of one name, in order.
std::vector<Call> callsNamed(const std::string& name);

// With a script installed the double behaves as an engine: contexts and handles exist, a handle knows the
// inputs and outputs given here (engine index = position), and a start reports every queued value push as
// processed (callback 4), then every requested output as computed (callback 2) and each request as processed.
// A start can be made to block until a stop (once: the stop clears `blockInStart`).
struct Script
{
    std::vector<std::uint32_t> inputUids;
    std::vector<std::uint32_t> outputUids;

    std::mutex lock;
    std::condition_variable changed;
    bool blockInStart = false;
    bool inStart = false;
    bool stopped = false;
    int starts = 0;

    // Blocks until a start is running (or `timeoutMs` passed); answers whether one is.
    bool waitForStart(int timeoutMs = 10000);
    void unblock();
};
void install(Script* script);

} // namespace EngineDouble
