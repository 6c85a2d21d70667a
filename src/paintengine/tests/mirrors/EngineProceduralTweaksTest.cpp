// The engine's own graph values (output size, time, seed, stamp index) travel as document tweaks do: they
// bind to inputs of their type only, key renders by their current value and reach the graph only when the
// value changed; string values key renders by an id that tells every text apart.
#include "paintengine/src/mirrors/TweakBindingDynamic.h"
#include "paintengine/src/mirrors/TweakStringIds.h"
#include "tavrelair/src/InputDescNumerical.h"
#include "tavrelair/src/InputDescString.h"
#include "tavrelair/src/InputInstanceNumerical.h"
#include "tavrelair/src/OutputInvalidation.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace Qvx::PaintEngine {
namespace {

using namespace EngineProceduralBindingTypes;
namespace Air = TavrelAir;

class CountingGraph : public Air::OutputInvalidation
{
public:
    void flagOutputDirty(std::uint32_t) override { ++dirty; }
    int dirty = 0;
};

template <typename V> std::unique_ptr<Air::InputDescBase> numericInput(int32_t type)
{
    auto d = std::make_unique<Air::InputDescNumerical<V>>();
    d->type = type;
    d->uid = 21;
    d->alteredOutputUids.push_back(3);
    return d;
}

std::unique_ptr<Air::InputDescBase> stringInput()
{
    auto d = std::make_unique<Air::InputDescString>();
    d->type = Air::String;
    d->uid = 21;
    return d;
}

TEST(EngineProceduralTweaksTest, EngineValuesBindKeyAndApplyLikeDocumentTweaks)
{
    TweakOutputSize size("$outputsize");
    TweakTime time("$time");
    TweakIntValue seed("$randomseed"), stamp("stampIndex"), cycle("stampCycleCount");
    struct Row
    {
        TweakBindingSlot* slot;
        const char* identifier;
        uint32_t kind;
        std::function<void()> write; // the owner's value for this render
        std::unique_ptr<Air::InputDescBase> fits, other;
        std::array<uint32_t, 2> key;
    };
    std::vector<Row> rows;
    rows.push_back({ size.slot(), "$outputsize", TweakBindingSlot::Int2Kind,
        [&] { size.value = PaintData::Int2(8, 9); }, numericInput<Air::Math::Vector2<int>>(Air::Integer2),
        numericInput<Air::Math::Vector2<float>>(Air::Float2), { 8, 9 } });
    rows.push_back({ time.slot(), "$time", TweakBindingSlot::FloatKind, [&] { time.value = 1.5f; },
        numericInput<float>(Air::Float), numericInput<int>(Air::Integer), { 0x3FC00000, 0 } });
    rows.push_back({ seed.slot(), "$randomseed", TweakBindingSlot::IntKind, [&] { seed.value = -2; },
        numericInput<int>(Air::Integer), numericInput<float>(Air::Float), { 0xFFFFFFFE, 0 } });
    rows.push_back({ stamp.slot(), "stampIndex", TweakBindingSlot::IntKind, [&] { stamp.value = 4; },
        numericInput<int>(Air::Integer), stringInput(), { 4, 0 } });
    rows.push_back({ cycle.slot(), "stampCycleCount", TweakBindingSlot::IntKind, [&] { cycle.value = 3; },
        numericInput<int>(Air::Integer), numericInput<Air::Math::Vector2<int>>(Air::Integer2), { 3, 0 } });
    for (Row& row : rows) {
        SCOPED_TRACE(row.identifier);
        EXPECT_EQ(identifierOf(*row.slot), row.identifier);
        EXPECT_EQ(row.slot->kind, row.kind);
        EXPECT_FALSE(bind(*row.slot, *row.other));
        EXPECT_EQ(row.slot->inputUid, 0u);
        ASSERT_TRUE(bind(*row.slot, *row.fits));
        EXPECT_EQ(row.slot->inputUid, 21u);

        row.write();
        const TweakKeyValue key = snapshot(*row.slot);
        EXPECT_EQ(key.inputUid, 21u);
        uint32_t words[4];
        std::memcpy(words, key.value.data(), 16);
        EXPECT_EQ(words[0], row.key[0]);
        EXPECT_EQ(words[1], row.key[1]);
        EXPECT_EQ(words[2], 0u);

        CountingGraph graph;
        Air::FrameworkPtr<Air::InputInstanceBase> instance(row.fits->instantiate(&graph));
        ASSERT_TRUE(instance);
        apply(*row.slot, *instance);
        apply(*row.slot, *instance); // unchanged: the graph is not told again
        EXPECT_EQ(graph.dirty, 1);
    }
}

// Ids are handed once per text: the same bytes always give the same id, any other bytes another one, texts
// that differ only after a zero byte included; a string tweak's key holds the id and nothing else.
TEST(EngineProceduralTweaksTest, StringIdsTellEveryTextApart)
{
    const std::vector<std::string> texts = { "", "a", "A", "a ", std::string("a\0b", 3), std::string("a\0c", 3),
        "brick_wall_01", "brick_wall_02", std::string(1000, 'x'), std::string(1001, 'x') };
    std::set<uint64_t> ids;
    for (const std::string& t : texts) {
        const uint64_t id = tweakStringId(t);
        EXPECT_NE(id, 0u);
        ids.insert(id);
        EXPECT_EQ(tweakStringId(std::string(t)), id) << "the same text again";
    }
    EXPECT_EQ(ids.size(), texts.size());

    auto tweak = std::make_unique<PaintData::DataTweakByteArray>();
    tweak->identifier = "label";
    tweak->value = std::string("a\0b", 3);
    const TweakKeyValue key = keyValue(TweakBindingSlot::forTweak(tweak.get()));
    uint64_t inKey;
    std::memcpy(&inKey, key.value.data(), 8);
    EXPECT_EQ(inKey, tweakStringId(std::string("a\0b", 3)));
    for (std::size_t i = 8; i < 16; ++i)
        EXPECT_EQ(key.value[i], 0u);
}

} // namespace
} // namespace Qvx::PaintEngine
