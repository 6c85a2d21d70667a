#include "engines/materialengine/src/TavrelLinker.h"
#include "tavrelair/src/LinkDataAssembly.h"
#include "tavrelair/src/LinkTables.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace TavrelAir;
using namespace TavrelAir::Details;

namespace {

std::vector<std::vector<std::uint32_t>> reports;

void recordReport(TavrelLinkerHandle*, int32_t report, const void* data, size_t size)
{
    std::vector<std::uint32_t> words(size / 4 + 1);
    words[0] = std::uint32_t(report);
    std::memcpy(words.data() + 1, data, size);
    reports.push_back(words);
}

const char graph[] = "tavrel-graph 1\ninput 1 0 amount 0.5\nnode n shape @1\noutput 2 out image n 0 1\n";

// The record carries the state's uid and the assembly; the linker's answer is the result.
TEST(LinkDataTest, PushesTheAssemblyRecordAndAnswersWhatTheLinkerSays)
{
    TavrelLinkerContext* linkerContext = nullptr;
    TavrelLinkerHandle* linker = nullptr;
    ASSERT_EQ(tavrelLinkerContextInit(&linkerContext, 0x10002, 0), 0u);
    tavrelLinkerContextSetCallback(
        linkerContext, TAVREL_LINKER_CALLBACK_LINK, reinterpret_cast<TavrelCallback>(&recordReport));
    ASSERT_EQ(tavrelLinkerHandleInit(&linker, linkerContext), 0u);
    reports.clear();

    LinkDataAssembly assembly(graph, sizeof graph - 1);
    EXPECT_EQ(*assembly.assemblyData(), graph);
    LinkTables tables;
    LinkContext first(linker, tables, 0x80000005);
    EXPECT_TRUE(assembly.push(first));
    EXPECT_TRUE(reports.empty());
    // The same graph again in the same link: its uids clash and come back renamed, with the second state's uid.
    LinkContext second(linker, tables, 0x80000009);
    EXPECT_TRUE(assembly.push(second));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], (std::vector<std::uint32_t> { TAVREL_LINK_INPUT_RENAMED, 0x80000009, 1, 3 }));
    EXPECT_EQ(reports[1], (std::vector<std::uint32_t> { TAVREL_LINK_OUTPUT_RENAMED, 0x80000009, 2, 4 }));

    // An empty assembly is pushed with length 0, and this linker refuses it.
    LinkDataAssembly empty(nullptr, 0);
    EXPECT_TRUE(empty.assemblyData()->empty());
    EXPECT_FALSE(empty.push(first));

    tavrelLinkerHandleRelease(linker);
    tavrelLinkerContextRelease(linkerContext);
}

} // namespace
