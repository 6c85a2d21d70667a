/*
 * Checks the framework's memory functions, its parsing of unsigned numbers, and that blocks taken
 * through installed hooks are all given back. The last test builds descriptions, an instance and
 * converted text inside nested scopes. Its order matters: the objects die first, then the live
 * blocks are checked, and only then are the hooks removed.
 */
#include "CountingCallbacks.h"
#include "ReaderTestSupport.h"
#include "RecordingInvalidation.h"
#include "tavrelair/src/GlobalCallbacks.h"
#include "tavrelair/src/InputDescNumerical.h"
#include "tavrelair/src/TextEncoding.h"

#include <cstdint>
#include <gtest/gtest.h>

using namespace TavrelAir;

namespace {

TEST(FrameworkMemoryTest, DefaultBlocksAreAlignedAtLeastAtSixteen)
{
    for (std::size_t alignment : { 1, 8, 16, 64, 4096 }) {
        void* block = allocMemory(100, alignment);
        ASSERT_NE(block, nullptr);
        // Sixteen is the floor: requests for 1, 8 or 16 all expect 16, while 64 and 4096 expect
        // their own value.
        const std::size_t expected = alignment > 16 ? alignment : 16;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % expected, 0u) << alignment;
        freeMemory(block);
    }
    EXPECT_EQ(allocMemory(8, 48), nullptr) << "not a power of two";
}

TEST(FrameworkMemoryTest, ParseUnsignedReadsTheLeadingNumber)
{
    // Blanks before the number are skipped and reading stops at the first character that is not a
    // digit. Null, empty or non-numeric text gives 0, and the largest 32-bit value must come
    // through whole.
    const struct
    {
        const char* text;
        std::uint32_t value;
    } cases[] = {
        { nullptr, 0 },
        { "42 \t", 42 },
        { " 7", 7 },
        { "abc", 0 },
        { "", 0 },
        { "12abc", 12 },
        { "4294967295", 4294967295u },
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseUnsigned(c.text), c.value) << (c.text ? c.text : "null");
}

// Every block of descriptions, their strings and lists, instances and conversions comes back to the hook.
TEST(FrameworkMemoryTest, EveryFrameworkBlockGoesThroughTheInstalledHooks)
{
    // Declared outside the hook's scope, so the counters can still be read after the hooks are
    // removed.
    CountingCallbacks callbacks;
    {
        InstalledCallbacks installed(&callbacks);
        {
            XmlSnippet snippet(R"(<graph>
                <input type="2" identifier="a long identifier that does not fit a short string" uid="1"
                       alteroutputs="5,5">
                  <inputgui label="A label long enough to need a block of its own" group="g">
                    <channels><channel names="baseColor"/><channel names="roughness"/></channels>
                    <guicolor label0="first label of the components" label3="d">
                      <guicomboboxitem text="an item text longer than sixteen bytes" value="1,2,3"/>
                    </guicolor>
                  </inputgui>
                </input>
                <input type="6" identifier="s" default="a default text of a string input, long enough"/>
              </graph>)");
            GraphDesc graph = graphWithOutputs({ 5 });
            for (const TiXmlElement* e = snippet.root()->FirstChildElement("input"); e;
                 e = e->NextSiblingElement("input"))
                graph.inputs.push_back(parseInputElement(e, graph));
            graph.buildInputIndex();
            GraphDesc copy(graph);
            RecordingInvalidation owner;
            FrameworkPtr<InputInstanceBase> instance(copy.inputs[0]->instantiate(&owner));
            // The cast is unchecked, so the first input of the snippet has to stay a numerical
            // one.
            auto* numerical = static_cast<InputInstanceNumericalBase*>(instance.get());
            EXPECT_TRUE(numerical->setValueAsString("0.25,0.5,0.75"));
            EXPECT_EQ(numerical->getValueAsString(), "0.25,0.5,0.75");
            // The input lists output 5 twice and one change flags it twice: duplicates in the list
            // are kept.
            EXPECT_EQ(owner.flagged, (std::vector<std::uint32_t> { 5, 5 }));
            const auto points = utf8ToCodePoints("a string long enough to need a block");
            // The text has 36 characters, so the expected size counts one element beyond them.
            EXPECT_EQ(points.size(), 37u);
            EXPECT_FALSE(callbacks.live.empty());
            for (const auto& [block, alignment] : callbacks.live) {
                EXPECT_EQ(alignment, 16u);
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
            }
        }
        EXPECT_TRUE(callbacks.live.empty()) << callbacks.live.size() << " blocks were not given back";
    }
    // Guards against a hollow pass: the check for leftover blocks would also succeed if hardly
    // anything had gone through the hooks.
    EXPECT_GT(callbacks.allocations, 20);
}

} // namespace
