#pragma once

// The render job of one node in one frame: its place in the frame's order, the flag word that planning,
// scheduling and tile accounting share, the upstream nodes it reads and, once it registered with them, their
// jobs and its readers. Jobs live in the frame's EngineDagFrameJobs and are dropped with the frame.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace Qvx::PaintEngine {

class EngineDagNodeBase;

class EngineDagNodeContext
{
public:
    // Bits of the flag word.
    static constexpr uint32_t Bypassed = 0x1;
    static constexpr uint32_t Cached = 0x1000;
    static constexpr uint32_t CacheStale = 0x2000;
    static constexpr uint32_t Kept = 0x100000;
    // A job whose flags AND this equal Cached is served from its cache and reads no inputs.
    static constexpr uint32_t CacheServedMask = Cached | CacheStale;
    // A job with none of these renders something of its own.
    static constexpr uint32_t RendersNothingMask = 0xD001;

    EngineDagNodeContext(EngineDagNodeBase& node, uint64_t frameStamp);

    EngineDagNodeBase& node() const { return *node_; }
    uint64_t frameStamp() const { return frameStamp_; }
    bool servedFromCache() const { return (flags & CacheServedMask) == Cached; }
    bool rendersSomething() const { return (flags & RendersNothingMask) == 0; }
    // Turns every upstream node into its job and enters this job among that job's consumers. Input nodes must
    // have jobs by then (the upstream ordering makes them).
    void registerWithInputs();
    bool registered() const { return registered_; }

    // -1 unvisited, -2 on a walk's stack, otherwise the position in the frame's input-first order.
    int64_t order = -1;
    uint32_t flags = 0;
    // Upstream nodes by input number; null for an input that is unconnected or not used.
    std::vector<EngineDagNodeBase*> inputNodes;
    // The jobs of inputNodes, same numbering, after registerWithInputs.
    std::vector<EngineDagNodeContext*> inputs;
    std::vector<EngineDagNodeContext*> consumers;
    int32_t readerCount = 0;

private:
    EngineDagNodeBase* node_;
    uint64_t frameStamp_;
    bool registered_ = false;
};

// The jobs of one frame. A node's job is made on first request and handed to the node; clear() (or the
// destructor) takes the jobs back from their nodes.
class EngineDagFrameJobs
{
public:
    explicit EngineDagFrameJobs(uint64_t frameStamp)
        : frameStamp_(frameStamp)
    {
    }
    EngineDagFrameJobs(const EngineDagFrameJobs&) = delete;
    EngineDagFrameJobs& operator=(const EngineDagFrameJobs&) = delete;
    ~EngineDagFrameJobs() { clear(); }

    // The node's job in this frame, made when it has none yet.
    EngineDagNodeContext& frameContext(EngineDagNodeBase& node);
    EngineDagNodeContext& jobFor(EngineDagNodeBase& node) { return frameContext(node); }
    void clear();
    std::size_t size() const { return jobs_.size(); }
    uint64_t frameStamp() const { return frameStamp_; }

private:
    uint64_t frameStamp_;
    std::deque<EngineDagNodeContext> jobs_; // addresses stay put while the frame grows
};

} // namespace Qvx::PaintEngine
