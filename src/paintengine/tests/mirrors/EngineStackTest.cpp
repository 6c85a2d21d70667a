/*
 * Drives a mirrored layer stack through document edits and checks that the mirrors, their pins and
 * the registry follow. A test fills the source document, hands it over with `setDocument`, edits
 * it again and calls `commit`, which names the changed field; only then are the mirrors compared
 * with the document. Order is checked by uid, identity by raw pointers taken before the edit, and
 * creation or destruction by the static counters of `TestLayer`. `chainFromTop` turns the pin
 * links of one channel into a list of uids, so a wiring test can compare a whole stack in one
 * line.
 */
#include "paintengine/src/core/EngineObjectHollow.h"
#include "paintengine/tests/support/MirrorFixture.h"

#include <algorithm>

namespace Qvx::PaintEngine::Test {
namespace {

constexpr uint32_t kBase = DataChannelType_BaseColor;
constexpr uint32_t kRough = DataChannelType_Roughness;

class StackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        source = std::make_unique<DataDocument>();
        source->uid = 1;
        source->materials.pushBack(makeTextureSet(uid, { DataChannelType_BaseColor, DataChannelType_Roughness }, 0));
    }
    // The stack of the source document, not of the engine's copy; an edit made here reaches the
    // mirrors with the next commit.
    DataStackLayers& data() const { return *source->materials[0]->stacks[0]->stack; }
    // Walks down from the root at each call, so it needs `setDocument` first and does not hold on
    // to a mirror that a commit has replaced.
    EngineStackLayers* stack() const { return engine.root->materialMirrors()[0]->stackMirrors()[0]->layerStack(); }
    // Appends at the end of the list, which is the top of the stack, with rising uids. It commits
    // nothing.
    void addLayers(int count)
    {
        for (int i = 0; i < count; ++i)
            data().items.pushBack(makeLayer(uid++));
    }
    void commit() { engine.commit(data(), EngineStackLayers::Items); }
    std::vector<uint64_t> itemUids() const
    {
        std::vector<uint64_t> uids;
        for (const auto& item : stack()->items())
            uids.push_back(item->uid());
        return uids;
    }
    std::vector<uint64_t> documentUids() const
    {
        std::vector<uint64_t> uids;
        for (const DataLayerBase* layer : data().items)
            uids.push_back(layer->uid);
        return uids;
    }
    // The items the stack output of `channel` reads through, from the top down to the stack input; 0 stands
    // for the stack input itself, a uid for a layer whose branch output is reached.
    std::vector<uint64_t> chainFromTop(uint32_t channel) const
    {
        std::vector<uint64_t> chain;
        EngineStackLayers::BridgePair pins = stack()->channelPin(channel);
        EngineDagPinBase* pin = pins.second->pin();
        // The bound of 100 steps ends the walk even if a wrong relink has made the chain a loop.
        for (int guard = 0; guard < 100 && pin; ++guard) {
            if (pin == pins.first) {
                chain.push_back(0);
                break;
            }
            // A pin does not name its layer here, so the owner is found by comparing the address
            // of each layer's output bridge. Items that are no `TestLayer`, or have no branch for
            // this channel, are passed over.
            TestLayer* owner = nullptr;
            for (const auto& item : stack()->items()) {
                auto* layer = dynamic_cast<TestLayer*>(item.get());
                if (layer && layer->branch(channel) && pin == &layer->branch(channel)->outputBridge)
                    owner = layer;
            }
            // A pin that belongs to no layer ends the list without the closing 0, so the
            // comparison with the expected chain fails.
            if (!owner)
                break;
            chain.push_back(owner->uid());
            // Step down: what this layer's input bridge reads is the output of the next item
            // below, or the stack input.
            pin = owner->branch(channel)->inputBridge.pin();
        }
        return chain;
    }

    uint64_t uid = 100;
    std::unique_ptr<DataDocument> source;
    MirrorHarness engine;
};

TEST_F(StackTest, AnEmptyStackPassesItsInputThrough)
{
    engine.setDocument(*source);
    // With no layer between them, the output bridge must lead straight to the input pin, so the
    // chain is just 0.
    const EngineStackLayers::BridgePair pins = stack()->channelPin(kBase);
    EXPECT_EQ(pins.second->pin(), pins.first);
    EXPECT_EQ(stack()->channelMode(nullptr), 2);
    EXPECT_EQ(chainFromTop(kBase), (std::vector<uint64_t> { 0 }));
}

TEST_F(StackTest, ItemsChainBottomToTopAndAReorderRelinksTheSameMirrors)
{
    addLayers(3);
    const std::vector<uint64_t> l = documentUids();
    engine.setDocument(*source);
    // Plain pointers, kept only to compare identity after the reorder; the stack owns the mirrors.
    const std::vector<EngineObjectBase*> mirrors { stack()->items()[0].get(), stack()->items()[1].get(),
        stack()->items()[2].get() };
    // Output = L3 over (L2 over (L1 over input)).
    EXPECT_EQ(chainFromTop(kBase), (std::vector<uint64_t> { l[2], l[1], l[0], 0 }));
    auto* top = dynamic_cast<TestLayer*>(mirrors[2]);
    EngineCompositingBase::DagBranch* topBranch = top->branch(kBase);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<EngineCompositingBase*>(stack()->item(uint32_t(i)))->indexInStack(), i);

    // L3 to the front: L2 over (L1 over (L3 over input)), nothing made or destroyed.
    const int made = TestLayer::constructed;
    // Releasing index 2 of L1, L2, L3 leaves L1, L2; inserting at 0 gives L3, L1, L2, which reads
    // L2, L1, L3, input from the top.
    data().items.insert(0, data().items.release(2));
    commit();
    EXPECT_EQ(TestLayer::constructed, made);
    EXPECT_EQ(chainFromTop(kBase), (std::vector<uint64_t> { l[1], l[0], l[2], 0 }));
    EXPECT_EQ(stack()->items()[0].get(), mirrors[2]);
    // Relinking must reuse the branch as well as the mirror: same address, new neighbours.
    EXPECT_EQ(top->branch(kBase), topBranch);
    EXPECT_EQ(top->indexInStack(), 0);
    EXPECT_EQ(engine.registry.find(l[2]), mirrors[2]);
}

TEST_F(StackTest, AddingALayerWiresItIntoEveryExistingBranchOnly)
{
    addLayers(2);
    engine.setDocument(*source);
    // Ask for both channels before the layer is added, so the stack already has two branches when
    // the commit has to wire the newcomer in.
    stack()->channelPin(kBase);
    stack()->channelPin(kRough);
    data().items.pushBack(makeLayer(uid++));
    const uint64_t added = data().items[2]->uid;
    commit();
    auto* layer = engine.mirror<TestLayer>(added);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->branches().size(), 2u);
    EXPECT_NE(layer->branch(kBase), nullptr);
    EXPECT_NE(layer->branch(kRough), nullptr);
    // The new layer is last in the document and so on top: it comes first in the chain of both
    // channels.
    for (uint32_t c : { kBase, kRough })
        EXPECT_EQ(chainFromTop(c).front(), added);
    EXPECT_EQ(stack()->branches().size(), 2u);
}

TEST_F(StackTest, RemovingALayerRelinksItsNeighboursAndRenumbersTheRest)
{
    addLayers(4);
    const std::vector<uint64_t> l = documentUids();
    engine.setDocument(*source);
    // The branches must exist before the erase; otherwise the check below could not tell a kept
    // branch from one made later.
    stack()->channelPin(kBase);
    TestLayer* kept = engine.mirror<TestLayer>(l[3]);
    EngineCompositingBase::DagBranch* keptBranch = kept->branch(kBase);
    // L1, L2, L3, L4 becomes L1, L3, L4: L4 still reads L3, L3 must now read L1, and their indices
    // drop from 3 and 2 to 2 and 1.
    data().items.erase(1);
    commit();
    EXPECT_EQ(engine.registry.find(l[1]), nullptr);
    EXPECT_EQ(TestLayer::alive, 3);
    EXPECT_EQ(chainFromTop(kBase), (std::vector<uint64_t> { l[3], l[2], l[0], 0 }));
    EXPECT_EQ(kept->branch(kBase), keptBranch);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(stack()->item(i)->indexInStack(), int32_t(i));
}

TEST_F(StackTest, VisitItemsTakesAHalfOpenUnsignedRange)
{
    addLayers(5);
    engine.setDocument(*source);
    struct Row
    {
        uint32_t first, end;
        std::vector<int32_t> visited;
    };
    // Five items have indices 0 to 4. An end of `uint32_t(-1)` is the largest value and so means
    // "to the last item", equal bounds give nothing, and a start of 7 lies past the end and must
    // visit nothing either.
    const Row rows[] = {
        { 2, uint32_t(-1), { 2, 3, 4 } },
        { 0, 2, { 0, 1 } },
        { 4, 4, {} },
        { 7, uint32_t(-1), {} },
    };
    for (const Row& row : rows) {
        std::vector<int32_t> visited;
        auto collect = [&](EngineCompositingBase& item) { visited.push_back(item.indexInStack()); };
        stack()->visitItems(collect, row.first, row.end);
        EXPECT_EQ(visited, row.visited) << row.first << ".." << row.end;
    }
}

TEST_F(StackTest, ListSynchronisationRemovesFirstCreatesInDocumentOrderAndKeepsIdentity)
{
    addLayers(3);
    engine.setDocument(*source);
    const std::vector<EngineObjectBase*> before { stack()->items()[0].get(), stack()->items()[1].get(),
        stack()->items()[2].get() };

    // Unchanged: the same mirrors, nothing made.
    int made = TestLayer::constructed;
    commit();
    EXPECT_EQ(TestLayer::constructed, made);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(stack()->items()[std::size_t(i)].get(), before[std::size_t(i)]);

    // Swap two: same two mirrors, swapped.
    data().items.insert(2, data().items.release(0));
    commit();
    EXPECT_EQ(itemUids(), documentUids());
    EXPECT_EQ(stack()->items()[2].get(), before[0]);

    // Replace the middle object by a new one: its mirror goes, a new one comes, at the same place.
    const uint64_t replacedUid = data().items[1]->uid;
    auto fresh = makeLayer(uid++);
    const uint64_t freshUid = fresh->uid;
    data().items.replace(1, std::move(fresh));
    made = TestLayer::constructed;
    commit();
    EXPECT_EQ(TestLayer::constructed, made + 1);
    EXPECT_EQ(engine.registry.find(replacedUid), nullptr);
    EXPECT_EQ(stack()->items()[1]->uid(), freshUid);

    // An object of a class with no mirror of its own gets the nearest base's: here the hollow mirror.
    auto plain = std::make_unique<DataLayerBase>();
    plain->uid = uid++;
    data().items.pushBack(std::move(plain));
    commit();
    EXPECT_NE(dynamic_cast<EngineObjectHollow*>(stack()->items().back().get()), nullptr);
    // The hollow mirror is held in `items()` at index 3, yet `item(3)` gives null for it, so
    // callers of `item` must expect null inside the list's range.
    EXPECT_EQ(stack()->item(3), nullptr);

    data().items.clear();
    commit();
    EXPECT_TRUE(stack()->items().empty());
    EXPECT_EQ(TestLayer::alive, 0);
    EXPECT_EQ(engine.registry.find(freshUid), nullptr);
}

TEST_F(StackTest, AFailedCreationKeepsTheKeptMirrorsOwnedAndRegistered)
{
    addLayers(3);
    const std::vector<uint64_t> l = documentUids();
    engine.setDocument(*source);
    // The new layer goes between kept ones, so the creation fails while the list is being rebuilt
    // around mirrors that must survive.
    data().items.insert(1, makeLayer(uid++));
    TestLayer::failNextConstruction = true;
    EXPECT_THROW(commit(), std::runtime_error);
    // The flag is static: left set, it could make the later commit or another test throw.
    TestLayer::failNextConstruction = false;
    // Every surviving mirror is still owned by the stack and found under its key.
    EXPECT_EQ(TestLayer::alive, 3);
    ASSERT_EQ(stack()->items().size(), 3u);
    // Only ownership and registration are checked here, since the order of the list is not
    // promised until a commit succeeds.
    for (uint64_t u : l) {
        EngineObjectBase* found = engine.registry.find(u);
        ASSERT_NE(found, nullptr);
        EXPECT_NE(std::find_if(stack()->items().begin(), stack()->items().end(),
                      [&](const auto& item) { return item.get() == found; }),
            stack()->items().end());
    }
    // The next commit brings the list in line.
    commit();
    EXPECT_EQ(itemUids(), documentUids());
}

TEST_F(StackTest, ASlotFollowsItsObjectAndAReassignedCloneGetsAFreshMirror)
{
    addLayers(2);
    engine.setDocument(*source);
    // The slot's holder stays the same throughout the test; only the layer stack mirror below it
    // is replaced, so this pointer can be kept.
    EngineMaterialStack* materialStack = engine.root->materialMirrors()[0]->stackMirrors()[0].get();
    DataMaterialStack& stackData = *source->materials[0]->stacks[0];

    // Another layer stack object: the old tree goes, a new one is built.
    auto other = std::make_unique<DataStackLayers>();
    other->uid = uid++;
    other->items.pushBack(makeLayer(uid++));
    // Taken before the move below, which empties `other`.
    const uint64_t otherUid = other->uid;
    const uint64_t oldUid = stackData.stack->uid;
    stackData.stack.reset(std::move(other));
    engine.commit(stackData, EngineMaterialStack::Stack);
    ASSERT_NE(materialStack->layerStack(), nullptr);
    EXPECT_EQ(materialStack->layerStack()->uid(), otherUid);
    EXPECT_EQ(engine.registry.find(oldUid), nullptr);
    // Both layers of the old tree are gone and the single layer of the new one is alive.
    EXPECT_EQ(TestLayer::alive, 1);

    // The same object assigned again arrives in the copy as a clone: the mirror must read the clone.
    engine.commit(stackData, EngineMaterialStack::Stack);
    // Fetched anew, because the commit may have replaced the mirror; its snapshot must be the
    // object now in the engine's copy, not the one that the clone took over from.
    EngineStackLayers* now = materialStack->layerStack();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->snapshot(), engine.copy->materials[0]->stacks[0]->stack.get());
    EXPECT_EQ(engine.registry.find(otherUid), now);

    // An emptied slot takes the whole mirror tree with it, down to the last layer.
    stackData.stack.reset();
    engine.commit(stackData, EngineMaterialStack::Stack);
    EXPECT_EQ(materialStack->layerStack(), nullptr);
    EXPECT_EQ(TestLayer::alive, 0);
}

} // namespace
} // namespace Qvx::PaintEngine::Test
