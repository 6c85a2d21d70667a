// The reference source in a paint layer's content stack, read by a fill above an anchor, through the factory and
// the member tables as the back end builds and edits it: the consumer inputs it adds per channel, what it logs
// and renders when the anchor is missing, and which edits make it resolve again.

#include "paintengine/src/mirrors/EngineSourceReference.h"

#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataSharedValues.h"
#include "paintengine/src/actions/EngineActionFill.h"
#include "paintengine/src/core/EngineDagWalks.h"
#include "paintengine/src/mirrors/EngineLayerColor.h"
#include "paintengine/src/mirrors/EngineReference.h"
#include "paintengine/src/mirrors/EngineStackActions.h"
#include "paintengine/tests/support/CriticalLines.h"
#include "paintengine/tests/support/MirrorFixture.h"

namespace Qvx::PaintEngine::Test {
namespace {

constexpr uint32_t kBase = DataChannelType_BaseColor; // bit 0
constexpr uint32_t kRough = DataChannelType_Roughness; // bit 7

// Holds a one-layer document and the engine that mirrors it; tests edit the data and then commit
// it. Member order matters: uid has its value before the constructor body hands it out, and
// engine, declared last, is destroyed before document.
class SourceReferenceTest : public ::testing::Test
{
protected:
    SourceReferenceTest()
        : engine([](EngineFactory& f) { f.registerType<DataLayerColor, EngineLayerColor>(); })
    {
        document.uid = 1;
        document.materials.pushBack(makeTextureSet(uid, { DataChannelType_BaseColor, DataChannelType_Roughness }, 0));
    }
    // One paint layer: a fill, an anchor, then a fill whose reference source names `target` (the anchor when 0).
    void build(uint32_t channelTypes, uint64_t target = 0, const char* label = "Anchor")
    {
        auto layer = std::make_unique<DataLayerColor>();
        layer->uid = uid++;
        layer->enabled = true;
        auto actions = std::make_unique<DataStackActions>();
        actions->uid = uid++;
        auto below = std::make_unique<DataActionFill>();
        below->uid = uid++;
        below->enabled = true;
        below->channelTypes = ~0u;
        auto colour = std::make_unique<DataSourceUniform>();
        colour->uid = uid++;
        colour->channelTypes = ~0u;
        colour->opacity = 1.0f;
        below->sources.pushBack(std::move(colour));
        DataBlending normal;
        normal.channelTypes = ~0u;
        normal.blendingMode = DataBlendingMode_Normal;
        normal.opacity = 1.0f;
        below->perChannelBlending.push_back(normal);
        // The uid is read before the move, which leaves the pointer null; anchorUid and sourceUid
        // are taken early for the same reason.
        belowUid = below->uid;
        actions->items.pushBack(std::move(below));
        auto anchor = std::make_unique<DataActionAnchor>();
        anchor->uid = uid++;
        anchor->enabled = true;
        anchor->channelTypes = ~0u;
        const uint64_t anchorUid = anchor->uid;
        actions->items.pushBack(std::move(anchor));
        auto fill = std::make_unique<DataActionFill>();
        fill->uid = uid++;
        fill->enabled = true;
        fill->channelTypes = ~0u;
        auto source = std::make_unique<DataSourceReference>();
        source->uid = uid++;
        source->channelTypes = channelTypes;
        source->opacity = 1.0f;
        sourceUid = source->uid;
        auto reference = std::make_unique<DataReference>();
        reference->uid = uid++;
        // Zero stands for the anchor, so a test of a missing one has to pass a non-zero uid that
        // the document lacks.
        reference->source.uid = target ? target : anchorUid;
        reference->sourceLabel = label;
        source->reference.reset(std::move(reference));
        fill->sources.pushBack(std::move(source));
        actions->items.pushBack(std::move(fill));
        layer->actions.reset(std::move(actions));
        document.materials[0]->stacks[0]->stack->items.pushBack(std::move(layer));
        // Comes last, once the layer is complete. A second build() appends another layer and
        // overwrites the saved uids, so the stack has to be cleared first or sourceData() would
        // still reach the old layer.
        engine.setDocument(document);
    }
    // Relies on the order in build(): item 0 is the lower fill, 1 the anchor, 2 the fill with the
    // reference. The casts are static, so another order would give undefined behaviour instead of
    // a failed check.
    DataSourceReference& sourceData() const
    {
        auto& layer = static_cast<DataLayerColor&>(*document.materials[0]->stacks[0]->stack->items[0]);
        return static_cast<DataSourceReference&>(*static_cast<DataActionFill&>(*layer.actions->items[2]).sources[0]);
    }
    EngineSourceReference* source() const { return engine.mirror<EngineSourceReference>(sourceUid); }

    uint64_t uid = 10;
    uint64_t sourceUid = 0;
    uint64_t belowUid = 0;
    DataDocument document;
    MirrorHarness engine;
};

TEST_F(SourceReferenceTest, ItsInputsComeHighestChannelFirstEachLinkedToTheAnchorsOutput)
{
    build(kBase | kRough);
    EngineSourceReference* s = source();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->referenceMirror(), nullptr);
    EXPECT_NE(dynamic_cast<EngineActionFill*>(s->container()), nullptr);
    // -1 marks a channel without an input, the state before the first addInputs().
    for (int32_t pin : s->pinForChannel())
        EXPECT_EQ(pin, -1);

    TestNode consumer(s->referenceMirror()->ownerCompositing(), kBase | kRough);
    // The last argument is the first free input and the result the next free one: two channels
    // from 3 give 5. Bits are taken from the top, so roughness (bit 7) gets input 3 and base
    // colour (bit 0) input 4.
    EXPECT_EQ(s->addInputs(consumer, kBase | kRough, 3), 5u);
    EXPECT_EQ(s->pinForChannel()[7], 3);
    EXPECT_EQ(s->pinForChannel()[0], 4);
    // Covers 33 entries, one more than a 32-bit mask has bits, so that a pin written to a wrong
    // entry shows.
    for (std::size_t i = 0; i < 33; ++i) {
        if (i != 0 && i != 7) {
            EXPECT_EQ(s->pinForChannel()[i], -1) << i;
        }
    }
    EngineReference& reference = *s->referenceMirror();
    EXPECT_EQ(consumer.input(3).pin(), reference.bridgeFor(kRough));
    EXPECT_EQ(consumer.input(4).pin(), reference.bridgeFor(kBase));
    // Through the anchor, the fill below it.
    auto* below = engine.mirror<EngineActionFill>(belowUid);
    ASSERT_NE(below, nullptr);
    // The bridge pin is only a stop on the way: followed upstream, it ends at the lower fill's
    // node for the same channel, which nodeFor() also returns.
    EXPECT_EQ(upstreamNode(consumer.input(3).pin()), &below->fillBranch(kRough)->fillNode);
    EXPECT_EQ(upstreamNode(consumer.input(4).pin()), &below->fillBranch(kBase)->fillNode);
    EXPECT_EQ(reference.nodeFor(kBase), &below->fillBranch(kBase)->fillNode);

    // Asked for one channel, only that one gets an input.
    TestNode single(s->referenceMirror()->ownerCompositing(), kBase);
    EXPECT_EQ(s->addInputs(single, kBase, 3), 4u);
    EXPECT_EQ(single.input(3).pin(), reference.bridgeFor(kBase));

    // Outside a render of the consumer there is nothing to read: the stand-in.
    EngineSourceRequest request;
    request.channelType = int32_t(kBase);
    EXPECT_NE(dynamic_cast<EngineSourceReference::RendererDummy*>(s->createRenderer(request).get()), nullptr);
}

TEST_F(SourceReferenceTest, AMissingAnchorIsLoggedOnceAddsNoInputAndRendersTransparentBlack)
{
    CriticalLines lines;
    // Uids count up from 10, so 99999 names nothing in this small document; the label is what the
    // log line quotes.
    build(kBase, 99999, "Gone");
    EngineSourceReference* s = source();
    ASSERT_NE(s, nullptr);
    // Drops whatever building the document logged, so the count below covers the two addInputs()
    // calls alone.
    lines.take();
    TestNode consumer(s->referenceMirror()->ownerCompositing(), kBase);
    // With nothing added the result equals the start, 3, and the caller can go on from the same
    // index. The second call repeats the failed lookup to show that it logs no further line.
    EXPECT_EQ(s->addInputs(consumer, kBase, 3), 3u);
    EXPECT_EQ(s->addInputs(consumer, kBase, 3), 3u);
    const QStringList logged = lines.take();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].endsWith("Reference source 'Gone' not found.")) << logged[0].toStdString();
    EXPECT_EQ(s->pinForChannel()[0], -1);

    EngineSourceRequest request;
    request.layout = 4;
    request.channelType = int32_t(kBase);
    std::unique_ptr<EngineSourceRendererBase> renderer = s->createRenderer(request);
    auto* dummy = dynamic_cast<EngineSourceReference::RendererDummy*>(renderer.get());
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->kind(), 0u);
    EXPECT_FALSE(dummy->matches(request));
    EXPECT_EQ(dummy->layout, 4);
    EXPECT_EQ(dummy->channelTypes, kBase);
    EXPECT_EQ(dummy->render(nullptr, {}, {})->color, (std::array<float, 4> { 0, 0, 0, 0 }));
}

TEST_F(SourceReferenceTest, EditsForgetThePinsAndOnlyNonLevelsEditsResolveAgain)
{
    // The field is an index in a member table. The flags give the expected effect: pins back at
    // -1, and the reference disconnected so that it has to be resolved anew.
    struct Case
    {
        const char* name;
        uint32_t field;
        bool forgetsPins;
        bool resolvesAgain;
    };
    const Case cases[] = {
        { "mode: not forwarded", EngineSourceReference::Mode, false, false },
        { "alpha matte", EngineSourceReference::AlphaMatte, true, true },
        { "levels", EngineSourceReference::Levels, true, false },
        { "channels", EngineSourceBase::ChannelTypes, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        document.materials[0]->stacks[0]->stack->items.clear();
        build(kBase);
        EngineSourceReference* s = source();
        ASSERT_NE(s, nullptr);
        TestNode consumer(s->referenceMirror()->ownerCompositing(), kBase);
        // Sets the state that the edits must change: pin 0 is 3 and the reference is connected.
        // Without it, a row expecting -1 or a lost connection could pass with no effect from the
        // edit.
        ASSERT_EQ(s->addInputs(consumer, kBase, 3), 4u);
        ASSERT_TRUE(s->referenceMirror()->isConnected());
        DataSourceReference& d = sourceData();
        switch (c.field) {
        case EngineSourceReference::Mode:
            d.mode = DataSourceMode(1);
            engine.commit(d, c.field);
            break;
        case EngineSourceReference::AlphaMatte:
            d.alphaMatte = DataAlphaMatte_ExtractAlpha;
            engine.commit(d, c.field);
            break;
        case EngineSourceReference::Levels: {
            auto levels = std::make_unique<DataLevels>();
            levels->uid = uid++;
            levels->gamma = Float3(2, 2, 2);
            d.levels.reset(std::move(levels));
            engine.commit(d, c.field);
            // A change of the levels values arrives through the levels mirror.
            ASSERT_NE(s->levelsMirror(), nullptr);
            // The new levels object is already committed, so the pin is assigned again here; the
            // -1 expected below must then come from the push through the levels mirror.
            s->addInputs(consumer, kBase, 3);
            EngineObjectBase::commitPushDirty(*s->levelsMirror());
            break;
        }
        default:
            d.channelTypes = kBase | kRough;
            // The cast gives commit() the base type, since ChannelTypes is an index in the table
            // of EngineSourceBase, not in the reference's own.
            engine.commit(static_cast<DataSourceBase&>(d), c.field);
            break;
        }
        EXPECT_EQ(s->pinForChannel()[0] == -1, c.forgetsPins);
        EXPECT_EQ(!s->referenceMirror()->isConnected(), c.resolvesAgain);
    }
}

// The mirror's table and the data class have to agree on four fields of their own; inherited ones
// are reached through base(), which must be the shared instance itself, not an equal copy.
TEST(EngineSourceReferenceTable, FourFieldsChainedToTheSourceTable)
{
    const auto& table = EngineSourceReference::Members::instance();
    EXPECT_EQ(table.size(), 4u);
    EXPECT_EQ(table.base(), &EngineSourceBase::Members::instance());
    EXPECT_STREQ(table.documentClass()->name, "DataSourceReference");
    EXPECT_EQ(table.documentClass()->fieldCount, 4u);
}

TEST(EngineSourceReferenceLevels, NeutralOnlyAtIdentityAndTheIntermediateRaisedOnlyForAGamma)
{
    DataLevels l;
    l.inputMaximum = Float3(1, 1, 1);
    l.gamma = Float3(1, 1, 1);
    l.outputMaximum = Float3(1, 1, 1);
    EXPECT_TRUE(referenceLevelsNeutral(nullptr));
    EXPECT_TRUE(referenceLevelsNeutral(&l));
    // Small deviations are tolerated: 5e-6 passes and 2e-5 does not, so the limit lies between
    // them. The failing values sit in the second and third components, which a check of the first
    // alone would miss.
    l.inputMinimum = Float3(5e-6f, 0, 0);
    EXPECT_TRUE(referenceLevelsNeutral(&l));
    l.inputMinimum = Float3(0, 2e-5f, 0);
    EXPECT_FALSE(referenceLevelsNeutral(&l));
    l.inputMinimum = Float3(0, 0, 0);
    l.gamma = Float3(1, 1, 2.2f);
    EXPECT_FALSE(referenceLevelsNeutral(&l));

    // A gamma other than one raises 8-bit formats to 16-bit float and the 16-bit integer format to
    // 32-bit float, with the channel count kept; float formats stay. With a gamma of one, RGBA8
    // passes unchanged.
    const struct
    {
        GLenum output;
        bool gammaIsOne;
        GLenum want;
    } rows[] = {
        { GL_RGBA8, false, GL_RGBA16F },
        { GL_RG8, false, GL_RG16F },
        { GL_RGBA16, false, GL_RGBA32F },
        { GL_RGBA32F, false, GL_RGBA32F },
        { GL_RGBA16F, false, GL_RGBA16F },
        { GL_RGBA8, true, GL_RGBA8 },
    };
    for (const auto& r : rows)
        EXPECT_EQ(referenceIntermediateFormat(r.output, r.gammaIsOne), r.want) << std::hex << r.output;
}

} // namespace
} // namespace Qvx::PaintEngine::Test
