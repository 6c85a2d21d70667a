#pragma once

#include <cstdint>

namespace TavrelAir {

class GraphInstance;
class OutputInstance;

// A renderer's host interface: told when an output of a run has a new result, and offered the running of the
// render loop. Every slot has a harmless default, so a host overrides only what it needs. The object must
// outlive the renderers and runs that point to it.
//
// Threads: `outputComputed` runs on the thread that runs the render loop (the framework's render thread, or
// the host thread that accepted `runRenderProcess`); implementations guard shared state with a lock the same
// thread may take again.
class RenderCallbacks
{
public:
    using ProcessFunction = void (*)(void* context);

    virtual ~RenderCallbacks();

    // The result waits in the output's token; take it with `OutputInstance::grabResult`.
    virtual void outputComputed(
        std::uint32_t runUid, std::uint64_t userData, GraphInstance* graphInstance, OutputInstance* outputInstance);
    // True: the host calls `process(context)` on a thread of its choosing. False: the renderer starts a thread
    // of its own.
    virtual bool runRenderProcess(ProcessFunction process, void* context);
    // May fill the 16-byte block handed to the engine's context creation; `engineWord` is the engine's.
    virtual void prepareEngineContext(std::uint32_t engineWord, void* contextData);
};

} // namespace TavrelAir
