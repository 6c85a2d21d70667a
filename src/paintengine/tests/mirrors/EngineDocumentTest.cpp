/*
 * Edits a data document, commits the edit by field number and checks what reaches the mirrors
 * below the root: texture sets, stacks, channels and layers. The effect is read from the test
 * layers, as a keep mask, a channel mask, the state of each channel's node and a list of notices.
 * Settling clears the dirt between steps, so each check sees one edit only. Further tests cover
 * generation numbers across threads, a channel whose creation fails, the normal-map image read
 * from a real resource, and the borrowing of mesh caches and particle contexts.
 */
#include "archive/src/FileSystemArchive.h"
#include "paintengine/src/core/EngineDeferredDeletionQueue.h"
#include "paintengine/src/mirrors/EngineBitmap.h"
#include "paintengine/src/mirrors/EngineChannel.h"
#include "paintengine/src/mirrors/EngineMeshCacheBase.h"
#include "paintengine/src/strokes/EngineParticleContextPool.h"
#include "paintengine/tests/support/MirrorFixture.h"
#include "resources/src/ImageResourceFile.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourcesManager.h"

#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <set>
#include <thread>

namespace Qvx::PaintEngine::Test {
namespace {

// Adds one to an outside counter when it is deleted, which shows when a released cache really
// goes. The counter must outlive the cache, also while the cache waits in a deletion queue.
class FakeMeshCache : public EngineMeshCacheBase
{
public:
    FakeMeshCache(uint64_t bytes, int* deleted)
        : bytes_(bytes)
        , deleted_(deleted)
    {
    }
    ~FakeMeshCache() override { ++*deleted_; }
    uint64_t byteSize() const override { return bytes_; }

private:
    uint64_t bytes_;
    int* deleted_;
};

class DocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counter is static and would carry over from the test before.
        TestLayer::constructed = 0;
        source = std::make_unique<DataDocument>();
        // The root has uid 1; the other objects are numbered from 100 on, so the uids stay
        // distinct.
        source->uid = 1;
    }
    // Mirrors the document as it stands. Edits made afterwards reach the mirrors only through a
    // commit of the field concerned.
    void set() { engine.setDocument(*source); }
    DataMaterial& textureSet(std::size_t i) const { return *source->materials[i]; }

    uint64_t uid = 100;
    std::unique_ptr<DataDocument> source;
    MirrorHarness engine;
};

TEST_F(DocumentTest, TextureSetsFollowTheDocumentAndKeepTheirMirrorsAcrossReorders)
{
    set();
    EXPECT_TRUE(engine.root->materialMirrors().empty());
    // An empty document has one mirror, the root itself.
    EXPECT_EQ(engine.registry.size(), 1u);

    source->materials.pushBack(makeTextureSet(uid, { DataChannelType_BaseColor, DataChannelType_Roughness }, 2));
    engine.commit(*source, EngineDocument::Materials);
    ASSERT_EQ(engine.root->materialMirrors().size(), 1u);
    EngineMaterial* first = engine.root->materialMirrors()[0].get();
    EXPECT_EQ(first->document(), engine.root.get());
    ASSERT_EQ(first->stackMirrors().size(), 1u);
    EngineMaterialStack* stack = first->stackMirrors()[0].get();
    EXPECT_EQ(stack->material(), first);
    EXPECT_EQ(stack->channelMirrors().size(), 2u);
    ASSERT_NE(stack->layerStack(), nullptr);
    EXPECT_EQ(stack->layerStack()->items().size(), 2u);
    EXPECT_EQ(TestLayer::constructed, 2);
    // Root, texture set, stack, two channels, layer stack, two layers.
    EXPECT_EQ(engine.registry.size(), 8u);

    source->materials.pushBack(makeTextureSet(uid, { DataChannelType_BaseColor }, 1));
    engine.commit(*source, EngineDocument::Materials);
    // The new texture set is the second one; its pointer is kept to recognise it after the
    // reorder.
    EngineMaterial* second = engine.root->materialMirrors()[1].get();
    const int made = TestLayer::constructed;
    // Swaps the two sets: release(1) gives up the second one before insert() puts it in front. The
    // data objects and their uids stay the same, so the mirrors can be matched and moved.
    source->materials.insert(0, source->materials.release(1));
    engine.commit(*source, EngineDocument::Materials);
    ASSERT_EQ(engine.root->materialMirrors().size(), 2u);
    EXPECT_EQ(engine.root->materialMirrors()[0].get(), second);
    EXPECT_EQ(engine.root->materialMirrors()[1].get(), first);
    // The reorder builds no layer anew, which would throw away whatever the layer had rendered.
    EXPECT_EQ(TestLayer::constructed, made);
    // Two layers of the first set and one of the second.
    EXPECT_EQ(TestLayer::alive, 3);
}

TEST_F(DocumentTest, DocumentWideSettingsReachEveryTextureSet)
{
    source->materials.pushBack(makeTextureSet(uid, { DataChannelType_BaseColor }, 2));
    source->materials.pushBack(makeTextureSet(uid, { DataChannelType_Roughness }, 1));
    set();
    for (EngineMaterial* m : { engine.root->materialMirrors()[0].get(), engine.root->materialMirrors()[1].get() }) {
        EngineStackLayers* layers = m->stackMirrors()[0]->layerStack();
        // Both channels are pinned on both sets, whichever channel the set really has, so that
        // branch() finds a node for each of them below.
        layers->channelPin(DataChannelType_BaseColor);
        layers->channelPin(DataChannelType_Roughness);
    }
    engine.settle();
    ASSERT_EQ(engine.layers().size(), 3u);

    // The convention: a notice to everything, nothing dirty.
    source->normalMapSyscoord = DataNormalMapSyscoord_LeftHanded;
    engine.commit(*source, EngineDocument::NormalMapSyscoord);
    for (TestLayer* layer : engine.layers()) {
        // One notice for each layer, also in the set that has no normal map and only a roughness
        // channel.
        EXPECT_EQ(layer->notices, std::vector<uint32_t> { EngineMaterial::NormalMapChanged });
        EXPECT_EQ(layer->keepMask(), -1);
        EXPECT_EQ(layer->branch(DataChannelType_BaseColor)->node.invalidation(), -1);
        // Notices pile up in the layer, so they are cleared by hand before the next edit is
        // checked.
        layer->notices.clear();
    }
    EXPECT_TRUE(engine.root->dirtyNodes().empty());

    // The tangent space: everything redone on every channel, nodes included.
    source->tangentSpaceMode = DataTangentSpaceMode_PerFragment;
    engine.commit(*source, EngineDocument::TangentSpaceMode);
    for (TestLayer* layer : engine.layers()) {
        EXPECT_EQ(layer->keepMask(), 0);
        // A channel mask of -1 has every bit set: all channels are concerned.
        EXPECT_EQ(layer->channelMask(), -1);
        EXPECT_EQ(layer->branch(DataChannelType_BaseColor)->node.invalidation(), 0);
        EXPECT_EQ(layer->branch(DataChannelType_Roughness)->node.invalidation(), 0);
        EXPECT_TRUE(layer->notices.empty());
    }
    // Three layers with two pinned channels each make six dirty nodes. They are counted by walking
    // the list.
    EXPECT_EQ(std::distance(engine.root->dirtyNodes().begin(), engine.root->dirtyNodes().end()), 6);
    engine.settle();

    source->useUVTilesDefault = true;
    engine.commit(*source, EngineDocument::UseUVTilesDefault);
    for (TestLayer* layer : engine.layers()) {
        EXPECT_EQ(layer->keepMask(), -1);
        // The UV-tile default reaches the layers in no form, neither as dirt nor as a notice.
        EXPECT_TRUE(layer->notices.empty());
    }
    // A change of the root's own uid field reaches no table entry and nothing happens.
    engine.root->pushChange(MemberChange(0, -1, engine.root.get()));
    EXPECT_TRUE(engine.root->dirtyNodes().empty());
}

TEST_F(DocumentTest, GenerationsTakeANewHighWordPerRootOnEveryThread)
{
    DataDocument empty;
    uint64_t a = 0;
    uint64_t b = 0;
    {
        EngineDocument one(&empty);
        a = one.generation();
        one.releaseMeshCaches();
        one.releaseMeshCaches();
        // A generation has two halves: the high 32 bits number the root, the low 32 bits count its
        // releases. Two releases therefore add 2 and leave the high half alone.
        EXPECT_EQ(one.generation(), a + 2);
        EngineDocument two(&empty);
        b = two.generation();
    }
    EXPECT_EQ(a & 0xFFFFFFFFu, 0u);
    // The second root takes the next number while the first still exists, so their generations
    // can't meet even when the low halves are equal.
    EXPECT_EQ((b >> 32) - (a >> 32), 1u);
    EXPECT_GE(a >> 32, 1u);

    constexpr int kThreads = 8;
    constexpr int kRoots = 200;
    // Sized before the threads start. Each thread appends to its own list only, so the lists need
    // no lock.
    std::vector<std::vector<uint64_t>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // `t` is captured by value because the loop changes it while the threads are running.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRoots; ++i)
                seen[t].push_back(EngineDocument(&empty).generation() >> 32);
        });
    }
    for (std::thread& t : threads)
        t.join();
    std::set<uint64_t> distinct;
    for (const auto& list : seen)
        distinct.insert(list.begin(), list.end());
    // A number handed out twice would merge in the set: 8 threads with 200 roots each must leave
    // 1600 distinct ones.
    EXPECT_EQ(distinct.size(), std::size_t(kThreads * kRoots));
}

// One row per field of the texture set: what its edit pushes into the texture set's layers, which notice the
// layers receive, and what happens to the normal-map image and the mesh cache. The other texture set never
// sees anything.
TEST_F(DocumentTest, EveryTextureSetFieldHasItsOwnInvalidation)
{
    struct Row
    {
        uint32_t field;
        // A plain function pointer, so the edits can't capture anything. The uid counter is passed
        // in for those that create a new object.
        void (*edit)(DataMaterial&, uint64_t&);
        bool pushes;
        std::vector<uint32_t> notices;
        bool dropsImage;
        bool releasesCache;
    };
    // Three fields push: the scene material's uid, the resolution and the padding mode. These and
    // the normal-map bitmap drop the image, and only the scene material's uid gives up the mesh
    // cache. Other fields send at most a notice.
    const Row rows[] = {
        { EngineMaterial::SceneMaterialUID, [](DataMaterial& m, uint64_t&) { m.sceneMaterialUID = 99; }, true, {}, true,
            true },
        { EngineMaterial::SceneMaterialName, [](DataMaterial& m, uint64_t&) { m.sceneMaterialName = "Other"; }, false,
            {}, false, false },
        { EngineMaterial::NormalMapBitmap,
            [](DataMaterial& m, uint64_t& uid) {
                auto bitmap = std::make_unique<DataBitmap>();
                bitmap->uid = uid++;
                m.normalMapBitmap.reset(std::move(bitmap));
            },
            false, { EngineMaterial::NormalMapChanged }, true, false },
        { EngineMaterial::ResolutionLog2, [](DataMaterial& m, uint64_t&) { m.resolutionLog2 = Int2(9, 11); }, true, {},
            true, false },
        { EngineMaterial::Stacks,
            [](DataMaterial& m, uint64_t& uid) {
                auto stack = std::make_unique<DataMaterialStack>();
                stack->uid = uid++;
                m.stacks.pushBack(std::move(stack));
            },
            false, {}, false, false },
        { EngineMaterial::AdditionalMaps,
            [](DataMaterial& m, uint64_t&) {
                DataAdditionalMap map;
                map.usage = DataAdditionalMapUsage_AO;
                map.urlToBitmapRes = "res://ao.png";
                m.additionalMaps.push_back(map);
            },
            false, { EngineMaterial::AdditionalMapsChanged }, false, false },
        { EngineMaterial::AdditionalNormalMapBlending,
            [](DataMaterial& m, uint64_t&) { m.additionalNormalMapBlending = DataBlendingMode_Multiply; }, false,
            { EngineMaterial::NormalMapChanged }, false, false },
        { EngineMaterial::AdditionalAmbientOcclusionMapBlending,
            [](DataMaterial& m, uint64_t&) { m.additionalAmbientOcclusionMapBlending = DataBlendingMode_Screen; },
            false, {}, false, false },
        { EngineMaterial::ShaderId, [](DataMaterial& m, uint64_t&) { m.shaderId = 5; }, false, {}, false, false },
        { EngineMaterial::Description, [](DataMaterial& m, uint64_t&) { m.description = "notes"; }, false, {}, false,
            false },
        { EngineMaterial::PaddingMode, [](DataMaterial& m, uint64_t&) { m.paddingMode = DataPaddingMode_Dilation3D; },
            true, {}, true, false },
        { EngineMaterial::UseUVTiles, [](DataMaterial& m, uint64_t&) { m.useUVTiles = true; }, false, {}, false,
            false },
        { EngineMaterial::UVTiles,
            [](DataMaterial& m, uint64_t&) {
                DataUVTile tile;
                tile.indices = Int2(1, 0);
                m.uvTiles.push_back(tile);
            },
            false, {}, false, false },
    };
    // Fails as soon as a field is added to the mirror without a row here.
    ASSERT_EQ(std::size(rows), EngineMaterial::Members::size());

    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        // Each row gets a new document and tree, so that the effects of one edit can't hide in
        // those of another.
        MirrorHarness local;
        auto doc = std::make_unique<DataDocument>();
        doc->uid = 1;
        doc->materials.pushBack(makeTextureSet(uid, { DataChannelType_BaseColor, DataChannelType_Roughness }, 2));
        doc->materials.pushBack(makeTextureSet(uid, { DataChannelType_BaseColor }, 1));
        local.setDocument(*doc);
        EngineMaterial* edited = local.root->materialMirrors()[0].get();
        EngineMaterial* other = local.root->materialMirrors()[1].get();
        // A pin gives each layer a base-colour node whose state can be compared below.
        for (EngineMaterial* m : { edited, other })
            m->stackMirrors()[0]->layerStack()->channelPin(DataChannelType_BaseColor);
        int deleted = 0;
        EngineDeferredDeletionQueue queue;
        // The queue is handed over with the cache: a release puts the cache there instead of
        // deleting it on the spot.
        edited->setMeshCache(std::make_unique<FakeMeshCache>(10, &deleted), &queue);
        // The image is made on demand. Without this call there would be none to drop, and the
        // check below couldn't tell the rows apart.
        edited->normalMapImage();
        local.settle();
        const std::size_t otherLayers = 1;

        row.edit(*doc->materials[0], uid);
        local.commit(*doc->materials[0], row.field);

        std::size_t seen = 0;
        for (TestLayer* layer : local.layers()) {
            // Three steps up from a layer: layer stack, material stack, texture set.
            const bool mine = layer->parent()->parent()->parent() == edited;
            if (!mine) {
                ++seen;
                EXPECT_EQ(layer->keepMask(), -1);
                EXPECT_TRUE(layer->notices.empty());
                continue;
            }
            EXPECT_EQ(layer->keepMask(), row.pushes ? 0 : -1);
            // A push dirties all channels at once; a notice alone leaves both masks as they were.
            EXPECT_EQ(layer->channelMask(), row.pushes ? -1 : 0);
            EXPECT_EQ(layer->branch(DataChannelType_BaseColor)->node.invalidation(), row.pushes ? 0 : -1);
            EXPECT_EQ(layer->notices, row.notices);
        }
        // Makes sure that the loop met the other set's layer at all.
        EXPECT_EQ(seen, otherLayers);
        EXPECT_EQ(edited->hasNormalMapImage(), !row.dropsImage);
        EXPECT_EQ(edited->meshCache() == nullptr, row.releasesCache);
        // A released cache waits in the queue, and flush() deletes it. In the other rows the queue
        // stays empty and the set keeps its cache.
        EXPECT_EQ(queue.size(), row.releasesCache ? 1u : 0u);
        queue.flush();
        EXPECT_EQ(deleted, row.releasesCache ? 1 : 0);
        local.root.reset(); // before the queue and the counter go
    }
}

TEST_F(DocumentTest, OnlyTheNormalMapMirrorsRecordsGoDownAndNeverUp)
{
    source->materials.pushBack(makeTextureSet(uid, { DataChannelType_BaseColor }, 1));
    auto bitmap = std::make_unique<DataBitmap>();
    bitmap->uid = uid++;
    const uint64_t bitmapUid = bitmap->uid;
    textureSet(0).normalMapBitmap.reset(std::move(bitmap));
    set();
    EngineMaterial* material = engine.root->materialMirrors()[0].get();
    ASSERT_NE(material->normalMapMirror(), nullptr);
    EXPECT_NE(dynamic_cast<EngineBitmap*>(material->normalMapMirror()), nullptr);
    material->stackMirrors()[0]->layerStack()->channelPin(DataChannelType_BaseColor);
    // Builds the image, so that the checks below can see whether it is dropped.
    material->normalMapImage();
    engine.settle();

    // A record from the texture set itself, or from a stack, is dropped.
    EngineObjectBase::commitPushDirty(*material);
    material->pushChange(MemberChange(0, -1, material->stackMirrors()[0].get()));
    EXPECT_EQ(engine.layers()[0]->keepMask(), -1);
    EXPECT_TRUE(material->hasNormalMapImage());

    // The bitmap object changes: its mirror pushes, the image goes, the stacks are dirty.
    DataBitmap& edited = *textureSet(0).normalMapBitmap;
    edited.urlToBitmapRes = "res://other.png";
    engine.commit(edited, 0);
    // The same mirror is still registered: an edit of the bitmap object updates it and doesn't
    // replace it.
    EXPECT_EQ(engine.registry.find(bitmapUid), material->normalMapMirror());
    EXPECT_EQ(engine.layers()[0]->keepMask(), 0);
    EXPECT_EQ(engine.layers()[0]->channelMask(), -1);
    // The image was built from the old bitmap and has to be read again on the next request.
    EXPECT_FALSE(material->hasNormalMapImage());
}

TEST_F(DocumentTest, AMaterialStackHidesWhatItsLayersPushAndItsChannelsDirtyOnlyTheirBit)
{
    source->materials.pushBack(makeTextureSet(uid, { DataChannelType_Roughness, DataChannelType_BaseColor }, 2));
    set();
    EngineMaterialStack* stack = engine.root->materialMirrors()[0]->stackMirrors()[0].get();
    // The mask joins the type bits of the stack's channels, so their order doesn't matter.
    EXPECT_EQ(stack->channelTypes(), uint32_t(DataChannelType_Roughness | DataChannelType_BaseColor));
    // Metallic is pinned although no channel has that type yet, because one of the rows below
    // changes roughness into it.
    for (uint32_t c : { uint32_t(DataChannelType_BaseColor), uint32_t(DataChannelType_Roughness),
             uint32_t(DataChannelType_Metallic) })
        stack->layerStack()->channelPin(c);
    engine.settle();

    // A layer's push climbs to the stack and stops there.
    TestLayer* layer = engine.layers()[0];
    // Stands for a layer that was edited. The layer stack and the material stack become dirty, but
    // the record isn't sent back down to the other layers.
    EngineObjectBase::commitPushDirty(*layer);
    EXPECT_TRUE(stack->layerStack()->isDirty());
    EXPECT_TRUE(stack->isDirty());
    EXPECT_EQ(stack->layerStack()->keepMask(), -1); // a layer's record is its own, folded nowhere else
    engine.settle();

    struct Row
    {
        const char* what;
        int channel;
        void (*edit)(DataChannel&);
        uint32_t field;
        // The value is also compared with the layer's channel mask; -1 stands for all channels.
        int pushed; // channel mask pushed, 0 for none
    };
    // The rows build on each other and must keep their order: the last one needs the channel whose
    // type the row before it set to 0. A type change pushes the new type's bit only, and a type of
    // 0 names no channel, so everything is pushed.
    const Row rows[] = {
        { "format of roughness", 0, [](DataChannel& c) { c.format = DataChannelFormat_L16F; }, EngineChannel::Format,
            DataChannelType_Roughness },
        { "type 0x80 to 0x2000", 0, [](DataChannel& c) { c.type = DataChannelType_Metallic; }, EngineChannel::Type,
            DataChannelType_Metallic },
        { "user name", 1, [](DataChannel& c) { c.userName = "Albedo"; }, EngineChannel::UserName, 0 },
        { "type to 0", 1, [](DataChannel& c) { c.type = DataChannelType(0); }, EngineChannel::Type, -1 },
        { "format of a type-0 channel", 1, [](DataChannel& c) { c.format = DataChannelFormat_RGB16; },
            EngineChannel::Format, -1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DataChannel& channel = *textureSet(0).stacks[0]->channels[row.channel];
        row.edit(channel);
        engine.commit(channel, row.field);
        for (TestLayer* l : engine.layers()) {
            EXPECT_EQ(l->keepMask(), row.pushed ? 0 : -1);
            EXPECT_EQ(l->channelMask(), row.pushed);
            for (uint32_t c : { uint32_t(DataChannelType_BaseColor), uint32_t(DataChannelType_Roughness),
                     uint32_t(DataChannelType_Metallic) }) {
                // For roughness alone the mask is 0x80, so its node is dirty while base colour and
                // metallic stay untouched. With -1 every pinned node is dirty.
                const bool dirty = row.pushed == -1 || (uint32_t(row.pushed) & c);
                EXPECT_EQ(l->branch(c)->node.invalidation(), dirty ? 0 : -1) << c;
            }
            // An edit that pushes also sends one notice; a new user name does neither.
            EXPECT_EQ(l->notices,
                row.pushed ? std::vector<uint32_t> { EngineMaterial::ChannelsChanged } : std::vector<uint32_t> {});
            l->notices.clear();
        }
        // Without this the dirt of one row would show up in the checks of the next.
        engine.settle();
    }
}

TEST_F(DocumentTest, ChannelListChangesNoticeTheStackAndKeepChannelMirrorsByKey)
{
    source->materials.pushBack(
        makeTextureSet(uid, { DataChannelType_BaseColor, DataChannelType_Roughness, DataChannelType_Height }, 1));
    set();
    EngineMaterialStack* stack = engine.root->materialMirrors()[0]->stackMirrors()[0].get();
    stack->layerStack()->channelPin(DataChannelType_BaseColor);
    engine.settle();
    // Remembers which mirror stood under which key, to tell a kept mirror from one that was built
    // again.
    std::map<uint64_t, EngineChannel*> before;
    for (const auto& entry : stack->channelMirrors())
        before[entry.first] = entry.second.get();

    DataMaterialStack& data = *textureSet(0).stacks[0];
    // The list goes from base colour, roughness, height to height, base colour, roughness.
    // Metallic is then added at the end, and erase(1) removes base colour, which leaves height,
    // roughness, metallic. All three steps are covered by one commit.
    data.channels.insert(0, data.channels.release(2)); // reorder
    auto added = std::make_unique<DataChannel>();
    added->uid = uid++;
    added->type = DataChannelType_Metallic;
    const uint64_t addedUid = added->uid;
    data.channels.pushBack(std::move(added));
    data.channels.erase(1); // base colour goes
    engine.commit(data, EngineMaterialStack::Channels);

    ASSERT_EQ(stack->channelMirrors().size(), 3u);
    std::vector<uint64_t> keys;
    for (const auto& entry : stack->channelMirrors()) {
        keys.push_back(entry.first);
        // Channel mirrors are keyed by their uid combined with the stack's key. The comparison
        // with `addedUid` below relies on that key being 0 here, since only then key and uid are
        // the same.
        EXPECT_EQ(entry.first, entry.second->uid() ^ stack->key());
        if (entry.first != addedUid) {
            EXPECT_EQ(before.at(entry.first), entry.second.get());
        }
    }
    // The mirrors are held in the order of their keys, not in the order of the channel list, so
    // the reorder doesn't show here.
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(engine.registry.find(before.begin()->first), nullptr); // the first channel made is the one removed
    EXPECT_EQ(engine.layers()[0]->notices, std::vector<uint32_t> { EngineMaterial::ChannelsChanged });
    EXPECT_EQ(engine.layers()[0]->keepMask(), -1); // the list change dirties nothing by itself
    // The mask is worked out from the new list: base colour's bit is gone and metallic's has come.
    EXPECT_EQ(
        stack->channelTypes(), uint32_t(DataChannelType_Roughness | DataChannelType_Height | DataChannelType_Metallic));

    data.channels.clear();
    engine.commit(data, EngineMaterialStack::Channels);
    // A stack without channels is valid: the mask is 0 and no channel mirror is left.
    EXPECT_EQ(stack->channelTypes(), 0u);
    EXPECT_TRUE(stack->channelMirrors().empty());
}

// A channel mirror whose construction can be made to fail.
class FlakyChannel : public EngineChannel
{
public:
    FlakyChannel(EngineObjectBase* owner, DataObjectBase* copy)
        : EngineChannel(owner, copy)
    {
        // The base class is complete when this throws, so its destructor runs and has to undo what
        // its constructor did.
        if (failNext) {
            // Cleared before the throw, so that only one creation fails and the next commit can
            // succeed.
            failNext = false;
            throw std::runtime_error("channel construction failed");
        }
    }
    // Static because the factory makes the objects: the test has no instance to set the flag on
    // beforehand.
    static inline bool failNext = false;
};

TEST_F(DocumentTest, AFailedCreationInAChannelMapKeepsEveryOtherChannelOwnedAndRegistered)
{
    // The factory makes this class for channel data here; the other types keep their usual
    // mirrors.
    MirrorHarness flaky([](EngineFactory& f) { f.registerType<DataChannel, FlakyChannel>(); });
    source->materials.pushBack(makeTextureSet(uid, { DataChannelType_BaseColor, DataChannelType_Roughness }, 0));
    flaky.setDocument(*source);
    EngineMaterialStack* stack = flaky.root->materialMirrors()[0]->stackMirrors()[0].get();
    DataMaterialStack& data = *textureSet(0).stacks[0];
    // The uids are read now because the erase below destroys the first channel's data.
    const uint64_t gone = data.channels[0]->uid;
    const uint64_t kept = data.channels[1]->uid;
    EngineObjectBase* goneMirror = flaky.registry.find(gone);
    EngineObjectBase* keptMirror = flaky.registry.find(kept);

    // The first channel goes and a new one comes, whose creation fails after the kept one was taken over.
    data.channels.erase(0);
    auto added = std::make_unique<DataChannel>();
    added->uid = uid++;
    added->type = DataChannelType_Height;
    const uint64_t addedUid = added->uid;
    data.channels.pushBack(std::move(added));
    FlakyChannel::failNext = true;
    // The error comes out of the commit to the caller; it isn't swallowed on the way.
    EXPECT_THROW(flaky.commit(data, EngineMaterialStack::Channels), std::runtime_error);

    // Nothing registered was destroyed: both old channels are still owned and found under their keys.
    EXPECT_EQ(flaky.registry.find(kept), keptMirror);
    // The removed channel keeps its mirror for now. Old mirrors may go only after all new ones
    // exist, or a failure halfway would leave the registry pointing at deleted objects.
    EXPECT_EQ(flaky.registry.find(gone), goneMirror);
    std::set<EngineObjectBase*> owned;
    for (const auto& entry : stack->channelMirrors())
        owned.insert(entry.second.get());
    // Checks the owners as well as the registry: a mirror that was moved into a half-built map and
    // lost with it would be missing here.
    EXPECT_EQ(owned, (std::set<EngineObjectBase*> { keptMirror, goneMirror }));

    // The next commit brings the map in line.
    flaky.commit(data, EngineMaterialStack::Channels);
    EXPECT_EQ(stack->channelMirrors().size(), 2u);
    EXPECT_EQ(flaky.registry.find(gone), nullptr);
    EXPECT_EQ(flaky.registry.find(kept), keptMirror);
    EXPECT_NE(flaky.registry.find(addedUid), nullptr);
    flaky.root.reset();
}

// The normal-map image, read through a real image resource.
class NormalMapTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        manager = std::make_unique<ResourcesManager_>();
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        ASSERT_TRUE(folder->mount());
        shelf = manager->createContext(QStringLiteral("shelf"), folder.get());
        // Set before a document is mirrored, since the texture set looks its bitmap up in this
        // context.
        engine.context.resources = shelf; // where the bitmaps' relative URLs are found
    }
    void TearDown() override
    {
        // The engine is a member of the base fixture and would outlive the manager and the archive
        // of this class. The tree therefore goes first, then the image.
        engine.root.reset();
        image.reset();
    }
    // An image resource of w x h where pixel (x, y) is f(x, y).
    template <typename F> void makeImage(int w, int h, F f)
    {
        Image::Surface surface = Image::Surface::allocate(Image::SurfaceDescriptor(w, h, Image::RGBA8));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // RGBA8 takes four bytes a pixel, so pixel x starts at byte 4 * x of its row.
                const std::array<uint8_t, 4> p = f(x, y);
                std::copy(p.begin(), p.end(), surface.row(y) + 4 * x);
            }
        QFile file(dir.filePath(QStringLiteral("normal.image")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QString error;
        // An ASSERT leaves only this helper, not the test that called it; the test would go on
        // without an image.
        ASSERT_TRUE(writeImageResourceData(surface, &file, error)) << error.toStdString();
        // The file must be closed, and so completely written, before the resource reads it.
        file.close();
        image
            = ResourceImage::create(QStringLiteral("normal.image"), QUrl(QStringLiteral("/normal.image")), shelf, "v1");
        ASSERT_TRUE(image);
    }
    // Fills in the document and mirrors it, so it needs a `source` without texture sets: the first
    // one is edited and its mirror returned. makeImage() has to run first if the map is to be
    // found.
    EngineMaterial* withNormalMap(Int2 log2, DataNormalMapSyscoord convention)
    {
        source->normalMapSyscoord = convention;
        source->materials.pushBack(makeTextureSet(uid, { DataChannelType_Normal }, 0));
        textureSet(0).resolutionLog2 = log2;
        auto bitmap = std::make_unique<DataBitmap>();
        bitmap->uid = uid++;
        bitmap->urlToBitmapRes = "/normal.image";
        textureSet(0).normalMapBitmap.reset(std::move(bitmap));
        set();
        return engine.root->materialMirrors()[0].get();
    }

    QTemporaryDir dir;
    std::unique_ptr<ResourcesManager_> manager;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* shelf = nullptr;
    // Keeps the resource registered for as long as a test needs it.
    Owner<ResourceImage> image;
};

// Goes through row(), which takes the pitch into account. Row 0 is thus the image's first row,
// also in a surface that is stored bottom-up.
std::array<uint8_t, 4> pixel(const Image::Surface& s, int x, int y)
{
    const uint8_t* p = s.row(y) + 4 * x;
    return { p[0], p[1], p[2], p[3] };
}

TEST_F(NormalMapTest, WithoutAReadableMapTheImageIsAFlatThirtyTwoSquare)
{
    // No bitmap at all and a bitmap that can't be found must give the same image.
    for (bool withBitmap : { false, true }) {
        SCOPED_TRACE(withBitmap);
        source = std::make_unique<DataDocument>();
        source->normalMapSyscoord = DataNormalMapSyscoord_LeftHanded; // the flat image is never inverted
        source->materials.pushBack(makeTextureSet(uid, { DataChannelType_Normal }, 0));
        // A size of 2048 x 512, to show that the flat image doesn't follow the texture set's
        // resolution.
        textureSet(0).resolutionLog2 = Int2(11, 9);
        if (withBitmap) { // a bitmap whose resource is not there
            auto bitmap = std::make_unique<DataBitmap>();
            bitmap->uid = uid++;
            bitmap->urlToBitmapRes = "res://missing";
            textureSet(0).normalMapBitmap.reset(std::move(bitmap));
        }
        set();
        const Image::Surface& flat = engine.root->materialMirrors()[0]->normalMapImage();
        ASSERT_TRUE(flat.hasData());
        EXPECT_EQ(flat.size(), QSize(32, 32));
        EXPECT_EQ(flat.format(), Image::RGBA8);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(pixel(flat, x, y), (std::array<uint8_t, 4> { 127, 127, 255, 255 }));
    }
}

TEST_F(NormalMapTest, TheMapIsReadAtTextureSetSizeBottomUpWithGreenInvertedWhenLeftHanded)
{
    // Red tells the column and green the row, so a mirrored or flipped image can't pass.
    makeImage(8, 4, [](int x, int y) { return std::array<uint8_t, 4> { uint8_t(10 + x), uint8_t(20 + y), 250, 255 }; });
    for (DataNormalMapSyscoord convention : { DataNormalMapSyscoord_RightHanded, DataNormalMapSyscoord_LeftHanded }) {
        SCOPED_TRACE(int(convention));
        source = std::make_unique<DataDocument>();
        // 2^3 x 2^2 is 8 x 4, the image's own size, so no resampling blurs the exact values.
        EngineMaterial* material = withNormalMap(Int2(3, 2), convention);
        const Image::Surface& map = material->normalMapImage();
        ASSERT_TRUE(map.hasData());
        EXPECT_EQ(map.size(), QSize(8, 4));
        // Eight pixels of four bytes make 32; the minus sign means that each row lies before the
        // previous one in memory, with row 0 last.
        EXPECT_EQ(map.pitch(), -32);
        EXPECT_EQ(map.format(), Image::RGBA8);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                const uint8_t green = uint8_t(20 + y);
                // Only green depends on the convention: row 2 holds 22, which becomes 233 when
                // left-handed.
                const uint8_t expected = convention == DataNormalMapSyscoord_LeftHanded ? uint8_t(255 - green) : green;
                ASSERT_EQ(pixel(map, x, y), (std::array<uint8_t, 4> { uint8_t(10 + x), expected, 250, 255 }))
                    << x << "," << y;
            }
        // (10, 20, 250, 255) becomes (10, 235, 250, 255) when left-handed.
        EXPECT_EQ(pixel(map, 0, 0)[1], convention == DataNormalMapSyscoord_LeftHanded ? 235 : 20);
        // Kept until something drops it.
        EXPECT_EQ(&material->normalMapImage(), &map);
        EXPECT_EQ(material->normalMapImage().data(), map.data());
    }
}

TEST_F(NormalMapTest, AnotherSizeIsResampledAndTheConventionChangeRebuildsTheImage)
{
    // One colour all over, so the result is the same whichever filter does the resampling, and
    // only size and colour are checked.
    makeImage(4, 4, [](int, int) { return std::array<uint8_t, 4> { 10, 20, 250, 255 }; });
    EngineMaterial* material = withNormalMap(Int2(4, 4), DataNormalMapSyscoord_RightHanded);
    // The 4 x 4 image is brought to the texture set's size, 2^4 = 16 on each side.
    EXPECT_EQ(material->normalMapImage().size(), QSize(16, 16));
    EXPECT_EQ(pixel(material->normalMapImage(), 15, 15), (std::array<uint8_t, 4> { 10, 20, 250, 255 }));

    source->normalMapSyscoord = DataNormalMapSyscoord_LeftHanded;
    engine.commit(*source, EngineDocument::NormalMapSyscoord);
    // The commit only drops the image; the next request builds it in the new convention, where
    // green 20 becomes 255 - 20 = 235.
    EXPECT_FALSE(material->hasNormalMapImage());
    EXPECT_EQ(pixel(material->normalMapImage(), 7, 3), (std::array<uint8_t, 4> { 10, 235, 250, 255 }));
}

TEST_F(DocumentTest, TheParticleContextIsBorrowedOnceAndGivenBackWithTheTextureSet)
{
    class Context : public EngineParticleContext
    {
    };
    // The pool makes a context through this function when it has no free one to lend.
    EngineParticleContextPool pool([] { return std::make_unique<Context>(); });
    source->materials.pushBack(makeTextureSet(uid, { DataChannelType_BaseColor }, 0));
    source->materials.pushBack(makeTextureSet(uid, { DataChannelType_BaseColor }, 0));
    set();
    EngineMaterial* a = engine.root->materialMirrors()[0].get();
    EngineMaterial* b = engine.root->materialMirrors()[1].get();
    EngineParticleContext* first = a->particleContext(pool);
    // A texture set keeps the context it borrowed, so asking again takes no second one from the
    // pool.
    EXPECT_EQ(a->particleContext(pool), first);
    // Contexts aren't shared: two sets that borrow at the same time get one each.
    EXPECT_NE(b->particleContext(pool), first);
    EXPECT_EQ(pool.contextCount(), 2u);
    source->materials.erase(0);
    engine.commit(*source, EngineDocument::Materials);
    // Removing the set from the document destroys its mirror, and that gives the context back.
    EXPECT_EQ(pool.freeCount(), 1u);
    // The pool is local and the engine belongs to the fixture, so the root must go here; later it
    // would return its context to a pool that no longer exists.
    engine.root.reset();
    EXPECT_EQ(pool.freeCount(), 2u);
    EXPECT_EQ(pool.contextCount(), 2u); // lent back, never deleted by the borrower
}

} // namespace
} // namespace Qvx::PaintEngine::Test
