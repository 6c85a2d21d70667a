#pragma once

#include "engines/materialengine/src/TavrelEngine.h"

#include <array>
#include <cstdint>

class QLibrary;

namespace TavrelAir {

// The engine's 26 entry points, in slot order, and the version record the engine reported. A table starts on
// the engine linked into the application and can be bound to an engine library loaded at run time.
//
// Binding happens while no render loop runs; afterwards the table is only read.
class EngineApi
{
public:
    enum Slot : int
    {
        GetCurrentVersionImpl,
        ContextInitImpl,
        ContextRelease,
        ContextSetCallback,
        ContextMemoryFree,
        ContextTextureRelease,
        ContextRestoreStates,
        HandleInit,
        HandleRelease,
        HandlePushOutputs,
        HandleFlush,
        HandleStart,
        HandleGetState,
        HandleSwitchHard,
        HandleStop,
        HandleGetOutputs,
        HandlePushSetInput,
        HandleGetDesc,
        HandleGetOutputDesc,
        HandleGetInputDesc,
        HandleSyncSetLabel,
        HandleSyncGetLabel,
        HandleGetParentContext,
        HandleTransferCache,
        HandleSetUserData,
        HandleGetUserData,
        SlotCount
    };
    using Entry = void (*)();
    using VersionRecord = std::array<std::uint8_t, TAVREL_VERSION_RECORD_SIZE>;

    // The exported name of each slot.
    static const char* const entryNames[SlotCount];

    // Bound to the linked engine.
    EngineApi();

    // Binds the linked engine's entry points and asks it for its version; always succeeds.
    bool bindImported();
    // Binds a loaded library by name; null means the linked engine. A missing name, or a library reporting
    // a version below 0x10004, answers false and leaves the table as it was.
    bool bind(QLibrary* module);

    Entry entry(int slot) const { return entries_[slot]; }
    template <class Function> Function entryAs(int slot) const { return reinterpret_cast<Function>(entries_[slot]); }
    const VersionRecord& versionRecord() const { return version_; }
    // The 32-bit words at byte 56 and byte 52 of the version record.
    std::uint32_t interfaceVersion() const;
    std::uint32_t engineWord() const;

private:
    std::array<Entry, SlotCount> entries_ {};
    VersionRecord version_ {};
};

using EngineApiTable = EngineApi;

} // namespace TavrelAir
