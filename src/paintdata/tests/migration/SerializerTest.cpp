// The paint-data serializer: its chain of steps, the stored header and data of the current version.

#include "MigrationTrees.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/DataTypeRegistry.h"
#include "data/src/Translation.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "paintdata/src/PaintDataSerializer.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

using namespace Qvx;
using namespace Qvx::MigrationTest;

namespace {

// A step that changes nothing: the chain check looks at source versions, so that is all a case has
// to supply.
class FakeStep final : public IDataUpdater
{
public:
    explicit FakeStep(uint32_t source)
        : source_(source)
    {
    }
    void update(DynamicValue&, DataSerializerUserData*) override { }
    uint32_t sourceVersion() const override { return source_; }

private:
    uint32_t source_;
};

// Derives its version from the number of steps, the same rule the real serializer is tested for. A
// chain of three steps therefore has version 3 and needs the sources 0, 1 and 2.
class FakeSerializer final : public IDataSerializer
{
public:
    uint32_t version() const override { return static_cast<uint32_t>(updaters().size()); }
};

class PaintDataSerializerTest : public ::testing::Test
{
protected:
    void SetUp() override { PaintData::registerPaintDataClasses(); }

    // A stored channel at the given data version.
    static std::string channelBytes(uint32_t dataVersion)
    {
        auto [value, context] = translateToData(tree(
            R"({"@type": "DataChannel", "type": ["Enum", 1], "userName": ["ByteArray", "x"], "format": ["Enum", 0]})"));
        std::ostringstream out;
        // The version is only stamped on the data. The tree is the same for every argument, so
        // channelBytes(0) is current content marked as version 0.
        IDataSerializer::binaryEncode(out, value, dataVersion);
        return out.str();
    }
};

} // namespace

TEST_F(PaintDataSerializerTest, VersionCountsTheStepsAndEveryVersionBelowItHasOneStep)
{
    const PaintDataSerializer& serializer = PaintDataSerializer::instance();
    EXPECT_EQ(serializer.version(), serializer.updaters().size());
    EXPECT_GE(serializer.version(), 10u);
    // A multiset, so that two steps with the same source count as 2 instead of merging into one.
    std::multiset<uint32_t> sources;
    for (const auto& step : serializer.updaters())
        sources.insert(step->sourceVersion());
    // Spells out the first ten steps independently of the chain check; steps added later are
    // covered by chainFaults below.
    for (uint32_t v = 0; v < 10; ++v)
        EXPECT_EQ(sources.count(v), 1u) << "step " << v;
    EXPECT_TRUE(serializer.chainFaults().empty());
    EXPECT_TRUE(serializer.checkChain());
}

TEST_F(PaintDataSerializerTest, ChainFaultsNameMissingAndDuplicatedVersions)
{
    struct Case
    {
        std::vector<uint32_t> sources;
        std::vector<uint32_t> missing;
        std::vector<uint32_t> duplicated;
    };
    // The number of steps sets the expected range, and the order of adding does not matter. With
    // sources 0, 2, 2 the range is 0 to 2, so 1 is missing and 2 is duplicated. With 1, 5, 0 only
    // the hole at 2 is reported, not the 5 outside the range. No steps means version 0 and no
    // faults.
    const Case cases[] = {
        { { 2, 0, 1 }, {}, {} },
        { { 0, 2, 2 }, { 1 }, { 2 } },
        // A step beyond the count leaves a hole below it.
        { { 1, 5, 0 }, { 2 }, {} },
        { {}, {}, {} },
    };
    for (const Case& c : cases) {
        FakeSerializer serializer;
        for (uint32_t source : c.sources)
            serializer.addUpdater(std::make_unique<FakeStep>(source));
        const PaintDataSerializer::ChainFaults faults = PaintDataSerializer::chainFaultsOf(serializer);
        EXPECT_EQ(faults.missing, c.missing);
        EXPECT_EQ(faults.duplicated, c.duplicated);
    }
}

TEST_F(PaintDataSerializerTest, HeaderErrorsLeaveTheStreamAtItsStart)
{
    const uint32_t current = PaintDataSerializer::instance().version();
    struct Case
    {
        std::size_t offset;
        uint32_t value;
        const char* message;
    };
    // Each row overwrites one 32-bit header word, found by its byte offset. For the data version
    // at offset 8, the smallest and the largest value above the current one are tried.
    const Case cases[] = {
        { 0, 0x12345678u, "Invalid binary data" },
        { 4, 1u, "Don't know how to read this version" },
        { 8, current + 1, "Data too recent for this software version" },
        { 8, 0xFFFFFFFFu, "Data too recent for this software version" },
    };
    for (const Case& c : cases) {
        // Fresh bytes for each case, so that only one header word is wrong at a time.
        std::string bytes = channelBytes(current);
        std::memcpy(&bytes[c.offset], &c.value, sizeof c.value);
        std::istringstream in(bytes);
        try {
            PaintDataSerializer::instance().binaryDecode(in, nullptr);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const DataException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // tellg gives -1 on a failed stream, so this also checks that the stream is still usable
        // after the error.
        EXPECT_EQ(in.tellg(), std::streampos(0)) << c.message;
    }
}

TEST_F(PaintDataSerializerTest, CurrentDataDecodesUnchangedAndOlderDataIsOutdated)
{
    const PaintDataSerializer& serializer = PaintDataSerializer::instance();
    std::istringstream current(channelBytes(serializer.version()));
    // The same stream is decoded next, so this check must not consume the header.
    EXPECT_FALSE(serializer.isOutdated(current));
    auto read = serializer.binaryDecode(current, nullptr);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->updated);
    EXPECT_EQ(read->context->root().typeName(), "DataChannel");

    std::istringstream old(channelBytes(0));
    // Starts at a value other than the expected 0, to prove that isOutdated really wrote it.
    uint32_t stored = 99;
    EXPECT_TRUE(serializer.isOutdated(old, &stored));
    EXPECT_EQ(stored, 0u);
    EXPECT_EQ(old.tellg(), std::streampos(0));
}

TEST_F(PaintDataSerializerTest, UpdateAtTheCurrentVersionRunsNoStep)
{
    const PaintDataSerializer& serializer = PaintDataSerializer::instance();
    // Step 0 would drop the member that version 1 does not know.
    DynamicValue stored = tree(R"({"@type": "DataChannel", "gone": ["UInt", 1]})");
    const std::string before = dump(stored);
    // False means that nothing was updated; the unchanged text proves that the tree was not
    // touched either.
    EXPECT_FALSE(serializer.updateData(stored, serializer.version(), nullptr));
    EXPECT_EQ(dump(stored), before);
    // One version above the current one has no step to start from and is refused, not treated as
    // up to date.
    EXPECT_THROW(serializer.updateData(stored, serializer.version() + 1, nullptr), DataException);
}
