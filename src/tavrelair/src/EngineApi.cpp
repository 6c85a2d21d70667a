/*
 * Holds the engine's functions in a table indexed by slot, together with the version record the
 * engine reports. The table is filled either from the functions this program links against or,
 * through bind, by resolving names in a loaded library. A library replaces the current binding
 * only after every name resolves and its version is high enough, so a failed bind leaves the
 * previous entries and version in force.
 */
#include "tavrelair/src/EngineApi.h"

#include <QLibrary>
#include <cstring>

namespace TavrelAir {
namespace {

using VersionFunction = TavrelResult (*)(void*, uint32_t);

// Gives every function one pointer type for storage. An entry has to be cast back to its real
// signature before it is called.
template <class Function> EngineApi::Entry asEntry(Function function)
{
    return reinterpret_cast<EngineApi::Entry>(function);
}

std::uint32_t wordAt(const EngineApi::VersionRecord& record, std::size_t offset)
{
    std::uint32_t word;
    // Copying avoids the alignment and aliasing problems of reading through a cast pointer.
    std::memcpy(&word, record.data() + offset, sizeof word);
    return word;
}

} // namespace

// The order has to match the slot constants and the list in bindImported, because bind stores the
// address of name i in slot i.
const char* const EngineApi::entryNames[SlotCount] = {
    "tavrelGetCurrentVersionImpl",
    "tavrelContextInitImpl",
    "tavrelContextRelease",
    "tavrelContextSetCallback",
    "tavrelContextMemoryFree",
    "tavrelContextTextureRelease",
    "tavrelContextRestoreStates",
    "tavrelHandleInit",
    "tavrelHandleRelease",
    "tavrelHandlePushOutputs",
    "tavrelHandleFlush",
    "tavrelHandleStart",
    "tavrelHandleGetState",
    "tavrelHandleSwitchHard",
    "tavrelHandleStop",
    "tavrelHandleGetOutputs",
    "tavrelHandlePushSetInput",
    "tavrelHandleGetDesc",
    "tavrelHandleGetOutputDesc",
    "tavrelHandleGetInputDesc",
    "tavrelHandleSyncSetLabel",
    "tavrelHandleSyncGetLabel",
    "tavrelHandleGetParentContext",
    "tavrelHandleTransferCache",
    "tavrelHandleSetUserData",
    "tavrelHandleGetUserData",
};

EngineApi::EngineApi()
{
    if (!bindImported())
        version_.fill(0);
}

bool EngineApi::bindImported()
{
    entries_ = {
        asEntry(&tavrelGetCurrentVersionImpl),
        asEntry(&tavrelContextInitImpl),
        asEntry(&tavrelContextRelease),
        asEntry(&tavrelContextSetCallback),
        asEntry(&tavrelContextMemoryFree),
        asEntry(&tavrelContextTextureRelease),
        asEntry(&tavrelContextRestoreStates),
        asEntry(&tavrelHandleInit),
        asEntry(&tavrelHandleRelease),
        asEntry(&tavrelHandlePushOutputs),
        asEntry(&tavrelHandleFlush),
        asEntry(&tavrelHandleStart),
        asEntry(&tavrelHandleGetState),
        asEntry(&tavrelHandleSwitchHard),
        asEntry(&tavrelHandleStop),
        asEntry(&tavrelHandleGetOutputs),
        asEntry(&tavrelHandlePushSetInput),
        asEntry(&tavrelHandleGetDesc),
        asEntry(&tavrelHandleGetOutputDesc),
        asEntry(&tavrelHandleGetInputDesc),
        asEntry(&tavrelHandleSyncSetLabel),
        asEntry(&tavrelHandleSyncGetLabel),
        asEntry(&tavrelHandleGetParentContext),
        asEntry(&tavrelHandleTransferCache),
        asEntry(&tavrelHandleSetUserData),
        asEntry(&tavrelHandleGetUserData),
    };
    // Cleared first, so bytes the engine does not write read as zero.
    version_.fill(0);
    tavrelGetCurrentVersionImpl(version_.data(), TAVREL_REQUEST_VERSION);
    return true;
}

bool EngineApi::bind(QLibrary* module)
{
    if (!module)
        return bindImported();
    std::array<Entry, SlotCount> found {};
    for (int slot = 0; slot < SlotCount; ++slot) {
        found[slot] = reinterpret_cast<Entry>(module->resolve(entryNames[slot]));
        if (!found[slot])
            return false;
    }
    VersionRecord record {};
    // The candidate is asked for its version through the local table, before any member changes.
    reinterpret_cast<VersionFunction>(found[GetCurrentVersionImpl])(record.data(), TAVREL_REQUEST_VERSION);
    if (wordAt(record, TAVREL_VERSION_OFFSET) < TAVREL_MINIMUM_VERSION)
        return false;
    // These addresses point into the module, which has to stay loaded for as long as they are
    // used.
    entries_ = found;
    version_ = record;
    return true;
}

std::uint32_t EngineApi::interfaceVersion() const
{
    return wordAt(version_, TAVREL_VERSION_OFFSET);
}

std::uint32_t EngineApi::engineWord() const
{
    return wordAt(version_, TAVREL_ENGINE_WORD_OFFSET);
}

} // namespace TavrelAir
