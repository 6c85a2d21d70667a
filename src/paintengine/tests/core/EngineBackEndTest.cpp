// The back end's document synchronisation: the mirror built by setDocument, change batches sorted, applied once
// and skipped for objects that went away, the full refresh, and the removal of outputs (dropped, refused,
// unregistered), each announced in order.

#include "paintengine/src/core/EngineBackEnd.h"

#include "data/src/UidIndex.h"
#include "paintengine/src/core/EngineOutput.h"
#include "paintengine/tests/support/BackEndLayerFixture.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx::PaintEngine::Test {

QVX_PAINTDATA_DESCRIPTOR_NO_FIELDS(FixtureLayer, PaintData::DataLayerBase)

namespace {

constexpr int32_t kLabelField = 3; // DataLayerBase: enabled, enabledUVTileDefault, enabledUVTileList, label

EngineBudgets smallBudgets()
{
    EngineBudgets b {};
    b.fill(uint64_t(64) << 20);
    return b;
}

// A document of one texture set (uid 1) with basecolor and roughness and two test layers, its uid index, and a
// back end that mirrors the test layers and records every output it drops.
struct BackEndHarness
{
    BackEndHarness()
        : backEnd(std::make_unique<EngineBackEnd>(&owner, smallBudgets(), "TEST"))
    {
        registerFixtureLayer(backEnd->factory());
        uint64_t uid = 1;
        document.uid = 1000;
        document.materials.pushBack(
            makeFixtureTextureSet(uid, { DataChannelType_BaseColor, DataChannelType_Roughness }, 2));
        material = document.materials[0];
        DataStackLayers* stack = material->stacks[0]->stack.get();
        for (DataLayerBase* layer : stack->items) {
            layers.push_back(layer);
            uids.registerObject(layer);
        }
        uids.registerObject(material);
        backEnd->outputDropped = [this](uint64_t id) { dropped.push_back(id); };
        backEnd->outputFinished = [](EngineOutput&) {};
    }

    EngineOutput* channelOutput(uint64_t objectUid, int32_t pinSelector, uint64_t id)
    {
        EngineChannelOutputRequest request;
        request.objectUid = objectUid;
        request.channelType = DataChannelType_BaseColor;
        request.pinSelector = pinSelector;
        PostProcessSettings settings;
        settings.kind = PostProcessSettings::Flattened;
        return backEnd->registerOutput(request, settings, id);
    }
    TestLayer* mirrorOf(const DataObjectBase* object) const
    {
        return dynamic_cast<TestLayer*>(backEnd->registry().find(object->uid));
    }

    QObject owner;
    std::unique_ptr<EngineBackEnd> backEnd;
    DataDocument document;
    DataMaterial* material = nullptr;
    std::vector<DataLayerBase*> layers;
    UidIndex uids;
    std::vector<uint64_t> dropped;
};

TEST(EngineBackEnd, UpdateBeforeAnyDocumentMirrorsTheWholeDocument)
{
    BackEndHarness h;
    EXPECT_EQ(h.backEnd->documentMirror(), nullptr);
    EXPECT_EQ(h.backEnd->generation(), -1);
    h.backEnd->update(h.document, {}, h.uids);
    ASSERT_NE(h.backEnd->documentMirror(), nullptr);
    EXPECT_EQ(h.backEnd->documentPart()->uid, 1000u);
    for (const DataLayerBase* layer : h.layers) {
        TestLayer* mirror = h.mirrorOf(layer);
        ASSERT_NE(mirror, nullptr) << layer->uid;
        // The mirror reads the engine's copy, not the caller's object.
        EXPECT_NE(mirror->snapshot(), layer);
    }
    EXPECT_EQ(h.backEnd->generation(), -1); // a new document starts over
}

TEST(EngineBackEnd, ChangeRecordsAreSortedByUidThenTablePositionAndRepeatsDropped)
{
    const ClassDescriptor* base = DataLayerBase::staticDescriptor();
    const ClassDescriptor* color = FixtureLayer::staticDescriptor();
    // A field of the most derived class comes after every field of its bases.
    EXPECT_LT(reflectionPosition(base, int32_t(base->fieldCount) - 1), reflectionPosition(color, 0));
    EXPECT_EQ(reflectionPosition(DataObjectBase::staticDescriptor(), 2), 2);

    EngineChangeBatch batch {
        { 9, color, 0 },
        { 4, base, 3 },
        { 9, base, 1 },
        { 4, base, 3 },
        { 4, base, 0 },
        { 4, base, 3 },
    };
    sortChangeBatch(batch);
    const EngineChangeBatch expected {
        { 4, base, 0 },
        { 4, base, 3 },
        { 9, base, 1 },
        { 9, color, 0 },
    };
    EXPECT_EQ(batch, expected);
}

TEST(EngineBackEnd, UpdateCopiesChangedFieldsIntoTheMirrorAndSkipsObjectsThatWentAway)
{
    BackEndHarness h;
    h.backEnd->setDocument(h.document);
    DataLayerBase* edited = h.layers[1];
    edited->label = ByteArray("renamed");
    const ClassDescriptor* base = DataLayerBase::staticDescriptor();
    // The same record three times, a record of an object no longer in the index, one the engine never mirrored.
    const EngineChangeBatch batch {
        { edited->uid, base, kLabelField },
        { 777, base, kLabelField },
        { edited->uid, base, kLabelField },
        { h.material->stacks[0]->channels[0]->uid + 5000, base, 0 },
        { edited->uid, base, kLabelField },
    };
    UidIndex uids = h.uids;
    auto stray = makeLayer(h.material->stacks[0]->channels[0]->uid + 5000);
    uids.registerObject(stray.get());
    h.backEnd->update(h.document, batch, uids);
    const auto* snapshot = static_cast<const DataLayerBase*>(h.mirrorOf(edited)->snapshot());
    EXPECT_EQ(snapshot->label, ByteArray("renamed"));
    EXPECT_EQ(static_cast<const DataLayerBase*>(h.mirrorOf(h.layers[0])->snapshot())->label, ByteArray());
    EXPECT_EQ(h.backEnd->generation(), 0);
    EXPECT_TRUE(h.backEnd->documentMirror()->pendingNodes().empty());
}

TEST(EngineBackEnd, FullRefreshRedoesEveryNodeAndDropsEveryOutputInOrder)
{
    BackEndHarness h;
    h.backEnd->setDocument(h.document);
    h.backEnd->update(h.document, {}, h.uids);
    ASSERT_NE(h.channelOutput(h.layers[0]->uid, 0, 5), nullptr);
    ASSERT_NE(h.channelOutput(h.layers[1]->uid, 0, 6), nullptr);
    const int64_t generation = h.backEnd->generation();
    for (const DataLayerBase* layer : h.layers) {
        for (EngineDagNodeBase& node : h.mirrorOf(layer)->nodes())
            node.setContentMask(-1);
    }

    int marker = 0;
    h.backEnd->setProjectNode(&marker);
    EXPECT_EQ(h.dropped, (std::vector<uint64_t> { 5, 6 }));
    EXPECT_TRUE(h.backEnd->outputs().empty());
    EXPECT_EQ(h.backEnd->projectNode(), &marker);
    EXPECT_EQ(h.backEnd->generation(), generation + 1);
    int nodes = 0;
    for (const DataLayerBase* layer : h.layers) {
        for (EngineDagNodeBase& node : h.mirrorOf(layer)->nodes()) {
            ++nodes;
            EXPECT_EQ(node.contentMask(), 0) << "nothing stays valid";
            EXPECT_EQ(node.invalidation(), -1) << "evaluated";
            EXPECT_FALSE(node.isPending());
        }
    }
    EXPECT_GT(nodes, 0);
}

TEST(EngineBackEnd, OutputsAreRefusedDroppedWhenTheirPinChangesAndRemovedOnceUnregistered)
{
    BackEndHarness h;
    h.backEnd->setDocument(h.document);
    h.backEnd->update(h.document, {}, h.uids);
    // Unknown object, and an object that does not composite.
    EXPECT_EQ(h.channelOutput(424242, 0, 0), nullptr);
    EXPECT_EQ(h.channelOutput(h.material->uid, 0, 1), nullptr);
    EngineOutput* lower = h.channelOutput(h.layers[0]->uid, 0, 2);
    EngineOutput* upper = h.channelOutput(h.layers[1]->uid, 0, 3);
    EngineOutput* gone = h.channelOutput(h.layers[1]->uid, 1, 4);
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(h.backEnd->outputs().size(), 3u);

    // The result of output 4 went away: the output leaves at the next update, unannounced.
    h.backEnd->unregisterOutput(4);
    // The upper layer changes in full: an empty batch still evaluates the pending nodes, and the output that
    // reads the upper layer is dropped; the lower layer's output stays.
    TestLayer* upperMirror = h.mirrorOf(h.layers[1]);
    upperMirror->pushChange(MemberChange(0, -1, upperMirror));
    h.backEnd->update(h.document, {}, h.uids);
    EXPECT_EQ(h.dropped, (std::vector<uint64_t> { 3 }));
    ASSERT_EQ(h.backEnd->outputs().size(), 1u);
    EXPECT_EQ(h.backEnd->outputs()[0].get(), lower);
    EXPECT_TRUE(h.backEnd->documentMirror()->pendingNodes().empty());
}

TEST(EngineBackEnd, MaterialOutputsNeedATextureSetMirror)
{
    BackEndHarness h;
    h.backEnd->setDocument(h.document);
    EngineMaterialOutputRequest request;
    request.materialUid = h.layers[0]->uid; // mirrored, but not a texture set
    PostProcessSettings settings;
    settings.kind = PostProcessSettings::Single;
    EXPECT_EQ(h.backEnd->registerOutput(request, settings, 0), nullptr);
    request.materialUid = h.material->uid;
    EngineOutput* output = h.backEnd->registerOutput(request, settings, 1);
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(output->isMaterialOutput());
    // Setting a new document drops it like any output.
    h.backEnd->setDocument(h.document);
    EXPECT_EQ(h.dropped, (std::vector<uint64_t> { 1 }));
}

} // namespace
} // namespace Qvx::PaintEngine::Test
