/*
 * Checks that the mirrors of a layer's action stacks follow edits made to the document's data.
 * Tests build a layer with content and optional mask actions, hand the document to the engine,
 * edit the data and commit it. They then look at the mirrors from three sides: the list in the
 * stack, the registry by uid, and the pin links walked from the stack output down to its input. A
 * count of live test actions shows whether mirrors are leaked or destroyed early. The last tests
 * cover factories that throw or return null.
 */
#include "paintengine/tests/support/StrokeMirrorFixture.h"

#include <algorithm>

namespace Qvx::PaintEngine::Test {
namespace {

constexpr uint32_t kBase = DataChannelType_BaseColor;
constexpr uint32_t kRough = DataChannelType_Roughness;

class ActionStackTest : public ::testing::Test
{
protected:
    ActionStackTest()
        : doc({ DataChannelType_BaseColor, DataChannelType_Roughness })
        , engine(registerPaintLayerRows)
    {
    }
    // A negative maskActions leaves the layer without a mask stack, while 0 makes an enabled but
    // empty one. The data is filled in before setDocument, so the mirrors are built from the
    // finished layer.
    void build(int contentActions, int maskActions = -1)
    {
        doc.layer().enabled = true;
        doc.layer().actions.reset(makeActionStack(doc.uid, contentActions));
        if (maskActions >= 0) {
            doc.layer().maskActions.reset(makeActionStack(doc.uid, maskActions));
            doc.layer().maskEnabled = true;
        }
        engine.setDocument(*doc.source);
    }
    DataStackActions& content() const { return *doc.layer().actions; }
    // Looked up by uid at each call rather than kept, so after another build() the tests reach the
    // mirror of the document last set.
    EngineLayerColor* layer() const { return engine.mirror<EngineLayerColor>(doc.layer().uid); }
    EngineStackActions* stack() const { return layer()->contentStack(); }
    // Edits of content() touch the data alone; the mirrors are compared with it after this call.
    void commit() { engine.commit(content(), EngineStackActions::Items); }
    std::vector<uint64_t> documentUids() const
    {
        std::vector<uint64_t> uids;
        for (const DataActionBase* a : content().items)
            uids.push_back(a->uid);
        return uids;
    }
    // From the stack output down: the uid of each action whose output is read, 0 for the stack input.
    static std::vector<uint64_t> chainFromTop(EngineStackActions& s, uint32_t channel)
    {
        std::vector<uint64_t> chain;
        // Asking for the pins also makes the channel's branch if there is none yet. The first of
        // the pair is the stack's input, the second its output.
        const EngineStackActions::BridgePair pins = s.channelPin(channel);
        EngineDagPinBase* pin = pins.second->pin();
        // The bound of 100 steps ends the walk if the links form a loop.
        for (int guard = 0; guard < 100 && pin; ++guard) {
            if (pin == pins.first) {
                chain.push_back(0);
                break;
            }
            TestAction* owner = nullptr;
            for (const auto& item : s.items()) {
                auto* a = dynamic_cast<TestAction*>(item.get());
                if (a && a->branch(channel) && pin == &a->branch(channel)->outputBridge)
                    owner = a;
            }
            // A pin that belongs to no action ends the chain without the closing 0, so a broken
            // link shows as a difference from the expected list.
            if (!owner)
                break;
            chain.push_back(owner->uid());
            pin = owner->branch(channel)->inputBridge.pin();
        }
        return chain;
    }

    // Declared before the engine, so it is destroyed after it and the data outlives the mirrors.
    PaintLayerDocument doc;
    MirrorHarness engine;
};

// One table of edits of a four-action content stack, each checked for mirror identity, chain and numbering.
TEST_F(ActionStackTest, EditsKeepMirrorsByUidAndRelinkEveryChannel)
{
    struct Row
    {
        const char* edit;
        // The uid is the document's own counter, by reference: a row that makes an action takes
        // the next number and advances it.
        std::function<void(DataStackActions&, uint64_t& uid)> apply;
        // The document order afterwards, bottom first, as positions in the original order (-1: a new action).
        std::vector<int> order;
    };
    const Row rows[] = {
        { "unchanged", [](DataStackActions&, uint64_t&) {}, { 0, 1, 2, 3 } },
        { "top to bottom", [](DataStackActions& s, uint64_t&) { s.items.insert(0, s.items.release(3)); },
            { 3, 0, 1, 2 } },
        { "middle removed", [](DataStackActions& s, uint64_t&) { s.items.erase(1); }, { 0, 2, 3 } },
        { "replaced by a new uid", [](DataStackActions& s, uint64_t& uid) { s.items.replace(2, makeAction(uid++)); },
            { 0, 1, -1, 3 } },
        { "all removed", [](DataStackActions& s, uint64_t&) { s.items.clear(); }, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.edit);
        build(4);
        // Taken without the four mirrors just built, so the later difference counts this stack's
        // actions alone.
        const int aliveBefore = TestAction::alive - 4;
        const std::vector<uint64_t> original = documentUids();
        // Branches come on demand, so both are made before the edit; the commit then has existing
        // links to repair.
        stack()->channelPin(kBase);
        stack()->channelPin(kRough);
        std::vector<EngineObjectBase*> before;
        for (const auto& item : stack()->items())
            before.push_back(item.get());
        row.apply(content(), doc.uid);
        commit();

        ASSERT_EQ(stack()->items().size(), row.order.size());
        std::vector<uint64_t> expected;
        // Runs backwards because the chain starts at the top while the order starts at the bottom.
        // For "middle removed", { 0, 2, 3 } gives the original uids 3, 2, 0 and then the 0 of the
        // stack input.
        for (std::size_t i = row.order.size(); i-- > 0;)
            expected.push_back(row.order[i] >= 0 ? original[std::size_t(row.order[i])] : content().items[i]->uid);
        expected.push_back(0);
        for (uint32_t channel : { kBase, kRough })
            EXPECT_EQ(chainFromTop(*stack(), channel), expected) << channel;
        EXPECT_EQ(TestAction::alive - aliveBefore, int(row.order.size()));
        for (uint32_t i = 0; i < row.order.size(); ++i) {
            EngineCompositingBase* item = stack()->item(i);
            EXPECT_EQ(item->indexInStack(), int32_t(i));
            EXPECT_EQ(item->uid(), content().items[i]->uid);
            // Compared by address: a kept uid must keep the same object, not get an equal new one.
            if (row.order[i] >= 0)
                EXPECT_EQ(item, before[std::size_t(row.order[i])]) << "kept mirror at " << i;
            else
                EXPECT_EQ(std::find(original.begin(), original.end(), item->uid()), original.end()) << "new at " << i;
        }
        const std::vector<uint64_t> now = documentUids();
        // A removed action must also leave the registry, and a moved one must still be found
        // there.
        for (uint64_t uid : original) {
            const bool present = std::find(now.begin(), now.end(), uid) != now.end();
            EXPECT_EQ(engine.registry.find(uid) != nullptr, present) << uid;
        }
    }
}

TEST_F(ActionStackTest, AnEmptyStackHandsItsInputThroughAndBranchesComeOnDemand)
{
    build(0);
    EXPECT_TRUE(stack()->branches().empty());
    const EngineStackActions::BridgePair pins = stack()->channelPin(kBase);
    // With no actions, the output reads straight from the input.
    EXPECT_EQ(pins.second->pin(), pins.first);
    EXPECT_EQ(stack()->stackInput(kBase), pins.first);
    EXPECT_EQ(stack()->branches().size(), 1u);
}

TEST_F(ActionStackTest, TheOwnerTellsActionsTheirChannelWorld)
{
    build(2, 2);
    EngineStackActions* mask = layer()->maskStack();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->channelMode(mask), 1);
    EXPECT_EQ(stack()->channelMode(stack()), 2);
    // An item answers with the mode of the stack that holds it: 1 in the mask, 2 in the content.
    EXPECT_EQ(static_cast<EngineCompositingBase*>(mask->item(0))->channelMode(nullptr), 1);
    EXPECT_EQ(static_cast<EngineCompositingBase*>(stack()->item(0))->channelMode(nullptr), 2);

    // The mask serves channel 0 only, whatever its actions' channels; its actions apply there.
    doc.layer().maskActions->items[0]->channelTypes = kRough;
    engine.setDocument(*doc.source);
    layer()->channelPin(kBase);
    layer()->channelPin(kRough);
    // Fetched again, since the document was set anew after the first lookup.
    mask = layer()->maskStack();
    EXPECT_EQ(mask->branches().size(), 1u);
    EXPECT_EQ(mask->branches().begin()->first, 0u);
    const std::vector<uint64_t> chain = chainFromTop(*mask, 0);
    EXPECT_EQ(chain,
        (std::vector<uint64_t> { doc.layer().maskActions->items[1]->uid, doc.layer().maskActions->items[0]->uid, 0 }));
}

// A factory that fails mid-list: the error propagates, and the mirrors that survived are back in the list,
// still registered, so tearing the tree down unregisters and destroys them once.
TEST_F(ActionStackTest, AFailingItemLeavesTheSurvivorsInTheList)
{
    build(3);
    const int aliveBefore = TestAction::alive - 3;
    const std::vector<uint64_t> original = documentUids();
    // The list goes from 0, 1, 2 to 0, new, 1, 2, and the erase leaves 0, new, 1. The failure thus
    // falls between two survivors, one already placed and one still waiting.
    content().items.insert(1, makeAction(doc.uid++));
    content().items.erase(3); // the last original goes
    TestAction::failNextConstruction = true;
    EXPECT_THROW(commit(), std::runtime_error);
    std::vector<uint64_t> held;
    for (const auto& item : stack()->items())
        held.push_back(item->uid());
    // Appended so far (the first), then the other survivor.
    EXPECT_EQ(held, (std::vector<uint64_t> { original[0], original[1] }));
    for (uint64_t uid : { original[0], original[1] })
        EXPECT_EQ(engine.registry.find(uid), stack()->items()[uid == original[0] ? 0 : 1].get());
    EXPECT_EQ(engine.registry.find(original[2]), nullptr);
    EXPECT_EQ(TestAction::alive - aliveBefore, 2);

    // The next commit recovers the document's list.
    commit();
    EXPECT_EQ(stack()->items().size(), 3u);
    // Drops the whole mirror tree before the count, which must return to its starting value.
    engine.root.reset();
    EXPECT_EQ(TestAction::alive - aliveBefore, 0);
}

TEST_F(ActionStackTest, AFactoryRowThatMakesNothingStopsWithTheListMessage)
{
    // A harness of its own, whose row for the fill action returns null in place of a mirror.
    MirrorHarness nulls([](EngineFactory& f) {
        f.registerType<DataLayerColor, EngineLayerColor>();
        f.registerCallable(
            "DataActionFill", [](EngineObjectBase*, DataObjectBase*) -> EngineObjectBase* { return nullptr; });
    });
    doc.layer().actions.reset(makeActionStack(doc.uid, 1));
    try {
        nulls.setDocument(*doc.source);
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Null pointer in 'push_back()'");
    }
}

} // namespace
} // namespace Qvx::PaintEngine::Test
