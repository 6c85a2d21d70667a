#include "EngineDouble.h"

#include "engines/materialengine/src/TavrelEngine.h"

#include <cstring>
#include <mutex>

namespace EngineDouble {
namespace {

std::mutex lock;
std::vector<Call> recorded;

TavrelResult record(const char* name, std::uint32_t argument = 0)
{
    std::lock_guard<std::mutex> guard(lock);
    recorded.push_back({ name, argument });
    return 0;
}

} // namespace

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

} // namespace EngineDouble

using EngineDouble::record;

extern "C" {

TavrelResult tavrelGetCurrentVersionImpl(void* versionRecord, uint32_t requestVersion)
{
    std::memset(versionRecord, 0, TAVREL_VERSION_RECORD_SIZE);
    std::memcpy(static_cast<char*>(versionRecord) + TAVREL_VERSION_OFFSET, &EngineDouble::version, 4);
    std::memcpy(static_cast<char*>(versionRecord) + TAVREL_ENGINE_WORD_OFFSET, &EngineDouble::engineWord, 4);
    return record(__func__, requestVersion);
}
TavrelResult tavrelContextInitImpl(TavrelContext**, void*, uint32_t requestVersion, uint32_t)
{
    return record(__func__, requestVersion);
}
TavrelResult tavrelContextRelease(TavrelContext*)
{
    return record(__func__);
}
TavrelResult tavrelContextSetCallback(TavrelContext*, uint32_t kind, TavrelCallback)
{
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
TavrelResult tavrelHandleInit(TavrelHandle**, TavrelContext*, const void*, size_t, const void*)
{
    return record(__func__);
}
TavrelResult tavrelHandleRelease(TavrelHandle*)
{
    return record(__func__);
}
TavrelResult tavrelHandlePushOutputs(TavrelHandle*, uint32_t options, const uint32_t*, uint32_t, void*)
{
    return record(__func__, options);
}
TavrelResult tavrelHandleFlush(TavrelHandle*)
{
    return record(__func__);
}
TavrelResult tavrelHandleStart(TavrelHandle*, uint32_t options)
{
    return record(__func__, options);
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
    return record(__func__, options);
}
TavrelResult tavrelHandleGetOutputs(TavrelHandle*, uint32_t flags, uint32_t, uint32_t, void*)
{
    return record(__func__, flags);
}
TavrelResult tavrelHandlePushSetInput(TavrelHandle*, uint32_t options, uint32_t, uint32_t, const void*, void*)
{
    return record(__func__, options);
}
TavrelResult tavrelHandleGetDesc(TavrelHandle*, uint32_t*, uint32_t*)
{
    return record(__func__);
}
TavrelResult tavrelHandleGetOutputDesc(TavrelHandle*, uint32_t index, uint32_t*)
{
    return record(__func__, index);
}
TavrelResult tavrelHandleGetInputDesc(TavrelHandle*, uint32_t index, uint32_t*)
{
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
TavrelResult tavrelHandleGetParentContext(TavrelHandle*, TavrelContext**)
{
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
