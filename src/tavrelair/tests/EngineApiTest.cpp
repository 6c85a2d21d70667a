/*
 * Checks how EngineApi fills its table of engine entry points, from the linked engine double or
 * from a loaded library. The first test calls through the slots and compares the double's call log
 * with the slot names; the others bind test libraries and compare slots and version data. The log
 * is shared between tests, so it is cleared before each stretch whose calls are counted.
 */
#include "tavrelair/src/EngineApi.h"

#include "EngineDouble.h"

#include <QLibrary>
#include <cstring>
#include <gtest/gtest.h>

using TavrelAir::EngineApi;

namespace {

std::uint32_t wordAt(const EngineApi::VersionRecord& record, std::size_t offset)
{
    // Copying the bytes avoids reading the record through a pointer of another type, which could
    // break alignment and aliasing rules.
    std::uint32_t word;
    std::memcpy(&word, record.data() + offset, 4);
    return word;
}

// The slot order is a contract with every engine library: check each slot by what its entry does.
TEST(EngineApiTest, StartsOnTheLinkedEngineInSlotOrderAndAsksItsVersion)
{
    // Cleared before the object is built, so that the single call expected below can only come
    // from the constructor.
    EngineDouble::clearCalls();
    EngineApi api;
    auto calls = EngineDouble::calls();
    // An assertion rather than an expectation, because the next lines index the first call.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "tavrelGetCurrentVersionImpl");
    EXPECT_EQ(calls[0].argument, 0x10008u);
    EXPECT_EQ(api.interfaceVersion(), EngineDouble::version);
    EXPECT_EQ(api.engineWord(), EngineDouble::engineWord);

    EXPECT_EQ(
        api.entry(EngineApi::GetCurrentVersionImpl), reinterpret_cast<EngineApi::Entry>(&tavrelGetCurrentVersionImpl));
    EXPECT_EQ(api.entry(EngineApi::HandlePushSetInput), reinterpret_cast<EngineApi::Entry>(&tavrelHandlePushSetInput));
    EXPECT_EQ(api.entry(EngineApi::HandleGetUserData), reinterpret_cast<EngineApi::Entry>(&tavrelHandleGetUserData));

    // Calling each slot reaches the entry point of that slot's name.
    TavrelHandle* handle = nullptr;
    TavrelContext* context = nullptr;
    std::uint32_t word = 0;
    void* pointer = nullptr;
    // Drops the constructor's version request, so that the log starts with the call through slot
    // 1.
    EngineDouble::clearCalls();
    // From here the calls must stay in slot order, one per slot, because the loop at the end
    // matches them by position. The decltype of each linked function supplies the signature for
    // its untyped slot.
    api.entryAs<decltype(&tavrelContextInitImpl)>(EngineApi::ContextInitImpl)(&context, nullptr, 1, 0);
    api.entryAs<decltype(&tavrelContextRelease)>(EngineApi::ContextRelease)(context);
    api.entryAs<decltype(&tavrelContextSetCallback)>(EngineApi::ContextSetCallback)(context, 2, nullptr);
    api.entryAs<decltype(&tavrelContextMemoryFree)>(EngineApi::ContextMemoryFree)(context, nullptr);
    api.entryAs<decltype(&tavrelContextTextureRelease)>(EngineApi::ContextTextureRelease)(context, nullptr);
    api.entryAs<decltype(&tavrelContextRestoreStates)>(EngineApi::ContextRestoreStates)(context);
    api.entryAs<decltype(&tavrelHandleInit)>(EngineApi::HandleInit)(&handle, context, nullptr, 0, nullptr);
    api.entryAs<decltype(&tavrelHandleRelease)>(EngineApi::HandleRelease)(handle);
    api.entryAs<decltype(&tavrelHandlePushOutputs)>(EngineApi::HandlePushOutputs)(handle, 0, nullptr, 0, nullptr);
    api.entryAs<decltype(&tavrelHandleFlush)>(EngineApi::HandleFlush)(handle);
    api.entryAs<decltype(&tavrelHandleStart)>(EngineApi::HandleStart)(handle, 0);
    api.entryAs<decltype(&tavrelHandleGetState)>(EngineApi::HandleGetState)(handle, 0, &word);
    api.entryAs<decltype(&tavrelHandleSwitchHard)>(EngineApi::HandleSwitchHard)(handle, 1, nullptr, 0, 0);
    api.entryAs<decltype(&tavrelHandleStop)>(EngineApi::HandleStop)(handle, 1);
    api.entryAs<decltype(&tavrelHandleGetOutputs)>(EngineApi::HandleGetOutputs)(handle, 0, 0, 1, nullptr);
    api.entryAs<decltype(&tavrelHandlePushSetInput)>(EngineApi::HandlePushSetInput)(handle, 0, 0, 0, nullptr, nullptr);
    api.entryAs<decltype(&tavrelHandleGetDesc)>(EngineApi::HandleGetDesc)(handle, &word, &word);
    api.entryAs<decltype(&tavrelHandleGetOutputDesc)>(EngineApi::HandleGetOutputDesc)(handle, 0, &word);
    api.entryAs<decltype(&tavrelHandleGetInputDesc)>(EngineApi::HandleGetInputDesc)(handle, 0, &word);
    api.entryAs<decltype(&tavrelHandleSyncSetLabel)>(EngineApi::HandleSyncSetLabel)(handle, 0);
    api.entryAs<decltype(&tavrelHandleSyncGetLabel)>(EngineApi::HandleSyncGetLabel)(handle, &word);
    api.entryAs<decltype(&tavrelHandleGetParentContext)>(EngineApi::HandleGetParentContext)(handle, &context);
    api.entryAs<decltype(&tavrelHandleTransferCache)>(EngineApi::HandleTransferCache)(handle, handle, 0);
    api.entryAs<decltype(&tavrelHandleSetUserData)>(EngineApi::HandleSetUserData)(handle, nullptr);
    api.entryAs<decltype(&tavrelHandleGetUserData)>(EngineApi::HandleGetUserData)(handle, &pointer);
    calls = EngineDouble::calls();
    // Slot 0, the version request, is not called in this sequence, hence one call fewer than there
    // are slots. Stopping on a mismatch also keeps the indexing below within the log.
    ASSERT_EQ(calls.size(), std::size_t(EngineApi::SlotCount - 1));
    // The call for slot n is entry n - 1 of the log: slot 1 is checked against the first call, and
    // the last slot against the final one.
    for (int slot = 1; slot < EngineApi::SlotCount; ++slot)
        EXPECT_EQ(calls[slot - 1].name, EngineApi::entryNames[slot]) << "slot " << slot;
}

// Covers a successful switch in both directions: to a library that reports 0x10004, then back to
// the linked engine by binding null.
TEST(EngineApiTest, BindsALibraryAtTheOldestAcceptedVersionAndRebindsTheLinkedEngineWithoutOne)
{
    QLibrary module(QStringLiteral(LIMNEX_TEST_ENGINE_COMPLETE));
    ASSERT_TRUE(module.load()) << module.errorString().toStdString();
    EngineApi api;
    ASSERT_TRUE(api.bind(&module));
    EXPECT_EQ(api.interfaceVersion(), 0x10004u);
    EXPECT_EQ(api.engineWord(), 0x600Du);
    // The library saw the request value (it echoes it in its first word).
    EXPECT_EQ(wordAt(api.versionRecord(), 0), 0x10008u);
    // Resolving each name independently through the library shows that the whole table was
    // replaced, slot 0 included, and that no pointer of the linked engine remains.
    for (int slot = 0; slot < EngineApi::SlotCount; ++slot)
        EXPECT_EQ(api.entry(slot), reinterpret_cast<EngineApi::Entry>(module.resolve(EngineApi::entryNames[slot])));

    ASSERT_TRUE(api.bind(nullptr));
    EXPECT_EQ(api.interfaceVersion(), EngineDouble::version);
    EXPECT_EQ(api.entry(EngineApi::HandleStart), reinterpret_cast<EngineApi::Entry>(&tavrelHandleStart));
}

// A refused bind must change nothing. The two libraries fail for different reasons: one reports
// 0x10003, just below the 0x10004 accepted in the test above, and the other lacks an entry point.
TEST(EngineApiTest, RefusesAnOldOrIncompleteLibraryAndKeepsItsTable)
{
    const struct
    {
        const char* path;
        // Used only in failure messages, to tell which case broke.
        const char* why;
    } cases[] = {
        { LIMNEX_TEST_ENGINE_OLD, "version 0x10003" },
        { LIMNEX_TEST_ENGINE_INCOMPLETE, "no tavrelHandleGetUserData" },
    };
    for (const auto& c : cases) {
        QLibrary module(QString::fromUtf8(c.path));
        ASSERT_TRUE(module.load()) << c.why;
        // A new object for each case starts on the linked engine, so one refusal cannot influence
        // the next.
        EngineApi api;
        // The record and the entries are copied before the bind, so the comparison is with the
        // earlier state and not with the object itself.
        const auto before = api.versionRecord();
        std::vector<EngineApi::Entry> entries;
        for (int slot = 0; slot < EngineApi::SlotCount; ++slot)
            entries.push_back(api.entry(slot));

        EXPECT_FALSE(api.bind(&module)) << c.why;
        EXPECT_EQ(api.versionRecord(), before) << c.why;
        // Comparing slot by slot would also reveal a table that was partly overwritten before the
        // bind gave up.
        for (int slot = 0; slot < EngineApi::SlotCount; ++slot)
            EXPECT_EQ(api.entry(slot), entries[slot]) << c.why << ", slot " << slot;
    }
}

} // namespace
