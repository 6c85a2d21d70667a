/*
 * Stands in for the engine's C entry points: each one adds its name and some of its arguments to a
 * shared list and returns 0, and nothing is rendered. Without a script the context and handle
 * pointers are not followed, so a test may pass placeholders. With a script, pushes fill two
 * queues on the handle, and tavrelHandleStart drains them through the callbacks set on the
 * context. A script has to stay installed from creation to release, since both steps check for it.
 * The lock in this file guards the call list, the script's own lock guards its start and stop
 * flags, and the two are not held together.
 */
#include "EngineDouble.h"

#include "engines/materialengine/src/TavrelEngine.h"

#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

using Callback2 = void (*)(TavrelHandle*, uint32_t, void*);
using Callback4 = void (*)(TavrelHandle*, void*);

// The double's engine objects, when a script is installed.
struct TavrelContext_
{
    // Keyed by callback kind, so setting a kind again replaces the earlier function.
    std::map<uint32_t, TavrelCallback> callbacks;
};

// Values and requests wait in separate queues, so a start handles the values first even when a
// request was pushed before them.
struct TavrelHandle_
{
    struct Request
    {
        std::vector<uint32_t> indices;
        void* userData;
    };
    // Not owned: a start reads the callbacks through this pointer, so the context has to outlive
    // the handle's last start.
    TavrelContext* context = nullptr;
    void* userData = nullptr;
    std::deque<void*> values;
    std::deque<Request> requests;
};

namespace EngineDouble {
namespace {

std::mutex lock;
std::vector<Call> recorded;
Script* script = nullptr;

// Takes the list by value and moves it into the record. The constant 0 lets an entry point end
// with one return statement. Callers pass __func__, so the names to search for are the exact
// function names, such as "tavrelHandleStart".
TavrelResult record(const char* name, std::uint32_t argument = 0, std::vector<std::uint32_t> indices = {},
    const void* userData = nullptr)
{
    std::lock_guard<std::mutex> guard(lock);
    recorded.push_back({ name, argument, std::move(indices), userData });
    return 0;
}

} // namespace

// Returns a copy made under the lock, so a test can walk it while another thread is still
// recording.
std::vector<Call> calls()
{
    std::lock_guard<std::mutex> guard(lock);
    return recorded;
}

void clearCalls()
{
    std::lock_guard<std::mutex> guard(lock);
    recorded.clear();
}

std::vector<Call> callsNamed(const std::string& name)
{
    std::vector<Call> out;
    // Moving out of the loop variable is fine because calls() returned a private copy; the shared
    // record keeps its strings.
    for (Call& call : calls()) {
        if (call.name == name)
            out.push_back(std::move(call));
    }
    return out;
}

bool Script::waitForStart(int timeoutMs)
{
    // Inside the members of Script, the name lock means the script's own mutex, not the one at the
    // top of this file. A start that does not block sets and clears inStart without letting go of
    // the mutex, so this wait sees only a blocked start.
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return inStart; });
}

// Lets a blocked start carry on to its callbacks, unlike a stop, which makes it return without
// them.
void Script::unblock()
{
    std::lock_guard<std::mutex> guard(lock);
    blockInStart = false;
    changed.notify_all();
}

// The script stays owned by the caller, and null goes back to recording only. The pointer is
// written without a lock, so change it while no engine call is running.
void install(Script* s)
{
    script = s;
}

} // namespace EngineDouble

using EngineDouble::record;
using EngineDouble::script;

extern "C" {

TavrelResult tavrelGetCurrentVersionImpl(void* versionRecord, uint32_t requestVersion)
{
    // The caller's buffer must hold the full record size. Clearing it first gives the fields that
    // are not set below a defined value.
    std::memset(versionRecord, 0, TAVREL_VERSION_RECORD_SIZE);
    std::memcpy(static_cast<char*>(versionRecord) + TAVREL_VERSION_OFFSET, &EngineDouble::version, 4);
    std::memcpy(static_cast<char*>(versionRecord) + TAVREL_ENGINE_WORD_OFFSET, &EngineDouble::engineWord, 4);
    return record(__func__, requestVersion);
}
TavrelResult tavrelContextInitImpl(TavrelContext** context, void*, uint32_t requestVersion, uint32_t)
{
    if (script && context)
        *context = new TavrelContext;
    return record(__func__, requestVersion);
}
TavrelResult tavrelContextRelease(TavrelContext* context)
{
    if (script)
        delete context;
    return record(__func__);
}
TavrelResult tavrelContextSetCallback(TavrelContext* context, uint32_t kind, TavrelCallback callback)
{
    if (script && context)
        context->callbacks[kind] = callback;
    return record(__func__, kind);
}
TavrelResult tavrelContextMemoryFree(TavrelContext*, void*)
{
    return record(__func__);
}
TavrelResult tavrelContextTextureRelease(TavrelContext*, const void*)
{
    return record(__func__);
}
TavrelResult tavrelContextRestoreStates(TavrelContext*)
{
    return record(__func__);
}
TavrelResult tavrelHandleInit(TavrelHandle** handle, TavrelContext* context, const void*, size_t, const void*)
{
    if (script && handle) {
        *handle = new TavrelHandle;
        (*handle)->context = context;
    }
    return record(__func__);
}
TavrelResult tavrelHandleRelease(TavrelHandle* handle)
{
    if (script)
        delete handle;
    return record(__func__);
}
TavrelResult tavrelHandlePushOutputs(
    TavrelHandle* handle, uint32_t options, const uint32_t* indices, uint32_t count, void* userData)
{
    // A null index pointer gives an empty list whatever the count says. The list is built before
    // the script check because the record needs it as well.
    std::vector<uint32_t> list(indices, indices + (indices ? count : 0));
    // Only options 0 puts the request in the queue; other values are just recorded.
    if (script && handle && options == 0)
        handle->requests.push_back({ list, userData });
    return record(__func__, options, list, userData);
}
TavrelResult tavrelHandleFlush(TavrelHandle* handle)
{
    if (script && handle) {
        handle->values.clear();
        handle->requests.clear();
    }
    return record(__func__);
}
TavrelResult tavrelHandleStart(TavrelHandle* handle, uint32_t options)
{
    // Recorded before any waiting, so a test sees the start while it is still blocked, and ahead
    // of calls made from the callbacks.
    record(__func__, options);
    if (!script || !handle)
        return 0;
    {
        std::unique_lock<std::mutex> guard(script->lock);
        ++script->starts;
        script->inStart = true;
        // Resetting the flag means that only a stop arriving during the wait below ends this
        // start; an earlier one has no effect.
        script->stopped = false;
        script->changed.notify_all();
        script->changed.wait(guard, [] { return !script->blockInStart || script->stopped; });
        script->inStart = false;
        if (script->stopped) {
            // One block per script: the next start goes through.
            script->blockInStart = false;
            // Returns before the queues are touched, so the pushed values and requests remain for
            // the next start or a flush.
            return 0;
        }
    }
    // The lookup yields null for a kind that was never set, which the checks below skip. The
    // script's mutex is already released here, so a callback may call tavrelHandleStop without a
    // deadlock.
    const auto processed = reinterpret_cast<Callback4>(handle->context ? handle->context->callbacks[4] : nullptr);
    const auto computed = reinterpret_cast<Callback2>(handle->context ? handle->context->callbacks[2] : nullptr);
    // With values A and B and one request R for outputs 0 and 2, the calls are: processed A,
    // processed B, computed 0, computed 2, processed R.
    while (!handle->values.empty()) {
        void* userData = handle->values.front();
        handle->values.pop_front();
        if (processed)
            processed(handle, userData);
    }
    while (!handle->requests.empty()) {
        // Copied and removed before the callbacks run, so a callback may push or flush on this
        // handle without invalidating the request in use. A request pushed by a callback is still
        // handled in this loop.
        const TavrelHandle::Request request = handle->requests.front();
        handle->requests.pop_front();
        for (uint32_t index : request.indices) {
            if (computed)
                computed(handle, index, request.userData);
        }
        if (processed)
            processed(handle, request.userData);
    }
    return 0;
}
TavrelResult tavrelHandleGetState(TavrelHandle*, uint32_t options, uint32_t*)
{
    return record(__func__, options);
}
TavrelResult tavrelHandleSwitchHard(TavrelHandle*, uint32_t options, const void*, uint32_t, uint32_t)
{
    return record(__func__, options);
}
TavrelResult tavrelHandleStop(TavrelHandle*, uint32_t options)
{
    if (script) {
        std::lock_guard<std::mutex> guard(script->lock);
        script->stopped = true;
        script->changed.notify_all();
    }
    return record(__func__, options);
}
TavrelResult tavrelHandleGetOutputs(TavrelHandle* handle, uint32_t flags, uint32_t index, uint32_t, void* out)
{
    if (script && handle && out) {
        // Images without pixels; numbers: the engine index in the first word.
        if (flags & 16) {
            std::memset(out, 0, 16);
            std::memcpy(out, &index, 4);
        } else {
            std::memset(out, 0, sizeof(TavrelTextureDescriptor));
        }
    }
    return record(__func__, flags, { index });
}
TavrelResult tavrelHandlePushSetInput(
    TavrelHandle* handle, uint32_t options, uint32_t index, uint32_t type, const void*, void* userData)
{
    if (script && handle && options == 0)
        handle->values.push_back(userData);
    return record(__func__, options, { index, type }, userData);
}
TavrelResult tavrelHandleGetDesc(TavrelHandle*, uint32_t* outputs, uint32_t* inputs)
{
    if (script && outputs && inputs) {
        *outputs = uint32_t(script->outputUids.size());
        *inputs = uint32_t(script->inputUids.size());
    }
    return record(__func__);
}
TavrelResult tavrelHandleGetOutputDesc(TavrelHandle*, uint32_t index, uint32_t* uid)
{
    // An index past the end leaves *uid as it was, yet the call is still recorded and returns 0.
    if (script && uid && index < script->outputUids.size())
        *uid = script->outputUids[index];
    return record(__func__, index);
}
TavrelResult tavrelHandleGetInputDesc(TavrelHandle*, uint32_t index, uint32_t* uid)
{
    if (script && uid && index < script->inputUids.size())
        *uid = script->inputUids[index];
    return record(__func__, index);
}
TavrelResult tavrelHandleSyncSetLabel(TavrelHandle*, uint32_t label)
{
    return record(__func__, label);
}
TavrelResult tavrelHandleSyncGetLabel(TavrelHandle*, uint32_t*)
{
    return record(__func__);
}
TavrelResult tavrelHandleGetParentContext(TavrelHandle* handle, TavrelContext** context)
{
    if (script && handle && context)
        *context = handle->context;
    return record(__func__);
}
TavrelResult tavrelHandleTransferCache(TavrelHandle*, TavrelHandle*, uintptr_t)
{
    return record(__func__);
}
TavrelResult tavrelHandleSetUserData(TavrelHandle*, void*)
{
    return record(__func__);
}
TavrelResult tavrelHandleGetUserData(TavrelHandle*, void**)
{
    return record(__func__);
}

} // extern "C"
