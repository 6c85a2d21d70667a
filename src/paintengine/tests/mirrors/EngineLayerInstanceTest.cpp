// Instance layers in a layer stack, through the factory, the registry and the member tables as the back end
// builds and edits them: when the private copy of the model exists, what it is keyed and linked to, what the
// instance's content reads, and how it follows the model's life and edits.

#include "paintengine/src/mirrors/EngineLayerInstance.h"

#include "paintengine/src/core/EngineDagWalks.h"
#include "paintengine/src/mirrors/EngineLayerGroup.h"
#include "paintengine/src/mirrors/EngineSelectionNode.h"
#include "paintengine/src/mirrors/EngineStackLayers.h"
#include "paintengine/tests/support/EveryChannelBlending.h"
#include "paintengine/tests/support/StrokeMirrorFixture.h"

#include <QProcess>
#include <QStringList>
#include <functional>

namespace Qvx::PaintEngine::Test {
namespace {

// The one channel these tests request, although the document is built with Roughness as well.
constexpr uint32_t kBase = DataChannelType_BaseColor;

// The key of a mirror made under an owner of key 0 with extra salt `uid`, from the independent model of the
// engine's keys (tests/data/engine_keys.py).
uint64_t pythonSaltedKey(uint64_t uid)
{
    // With -c, Python searches the current directory for modules, so the working directory set
    // here is what lets the one-line program import engine_keys. If the script can't run, its
    // output is empty and toULongLong turns that into 0, so the caller sees a wrong key and no
    // separate error.
    QProcess python;
    python.setWorkingDirectory(QStringLiteral(LIMNEX_TEST_DATA_DIR));
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"), QStringLiteral("import engine_keys; print(engine_keys.set_key(0, %1))").arg(uid) });
    python.waitForFinished(30000);
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed().toULongLong();
}

// Builds a small document, mirrors it through the harness and finds both sides again by uid. The
// tests edit the document data first and then commit the changed object and member, since the
// mirrors learn of an edit through the commit. modelUid and instanceUid tie the lookups together
// and must be set before any of them is used.
class LayerInstanceTest : public ::testing::Test
{
public: // the case table edits through the fixture
    LayerInstanceTest()
        : doc({ DataChannelType_BaseColor, DataChannelType_Roughness })
        , engine(registerPaintLayerRows)
    {
        // Whatever layers the document helper starts with are dropped, so that indices into the
        // stack count only the layers a test adds.
        doc.layers().items.clear();
    }
    std::unique_ptr<DataLayerColor> paintLayer(int actions = 1)
    {
        auto l = std::make_unique<DataLayerColor>();
        l->uid = doc.uid++;
        l->enabled = true;
        l->perChannelBlending.push_back(everyChannel(DataBlendingMode_Normal, 0.5f));
        l->actions.reset(makeActionStack(doc.uid, actions));
        return l;
    }
    // Stores the new uid in instanceUid, so instance() and instanceData() refer to the instance
    // built last. The model is named only by number here and need not exist yet, which the tests
    // with the instance placed first depend on.
    std::unique_ptr<DataLayerInstance> instanceOf(uint64_t model)
    {
        auto l = std::make_unique<DataLayerInstance>();
        l->uid = doc.uid++;
        l->enabled = true;
        l->perChannelBlending.push_back(everyChannel(DataBlendingMode_Normal, 1.0f));
        l->model.uid = model;
        instanceUid = l->uid;
        return l;
    }
    // The model A at the bottom, the instance above it (or below it when asked).
    void buildModelAndInstance(bool instanceFirst = false)
    {
        // Both layers are made before either is inserted, so the model has its uid in time for the
        // instance to name it, and the flag changes only their order in the stack. With the
        // default order the model is item 0, which the deletion case relies on.
        auto model = paintLayer();
        modelUid = model->uid;
        auto instance = instanceOf(modelUid);
        if (instanceFirst) {
            doc.layers().items.pushBack(std::move(instance));
            doc.layers().items.pushBack(std::move(model));
        } else {
            doc.layers().items.pushBack(std::move(model));
            doc.layers().items.pushBack(std::move(instance));
        }
        engine.setDocument(*doc.source);
    }
    // Searches only the top level of the layer stack, so a model placed inside a folder is not
    // found and the call throws. The cast holds because modelUid is taken from a layer made by
    // paintLayer().
    DataLayerColor& modelData() const
    {
        for (std::size_t i = 0; i < doc.layers().items.size(); ++i)
            if (doc.layers().items[i]->uid == modelUid)
                return static_cast<DataLayerColor&>(*doc.layers().items[i]);
        throw std::logic_error("no model");
    }
    DataLayerInstance& instanceData() const
    {
        for (std::size_t i = 0; i < doc.layers().items.size(); ++i)
            if (doc.layers().items[i]->uid == instanceUid)
                return static_cast<DataLayerInstance&>(*doc.layers().items[i]);
        throw std::logic_error("no instance");
    }
    // The mirrors are looked up anew on each call, so an edit that removes or replaces one can't
    // leave a stale pointer in the fixture. The lookup by plain uid gives the model's own mirror;
    // the private copy has the same uid but a salted key, and is reached through modelMirror().
    EngineLayerInstance* instance() const { return engine.mirror<EngineLayerInstance>(instanceUid); }
    EngineLayerColor* model() const { return engine.mirror<EngineLayerColor>(modelUid); }
    EngineStackLayers* topStack() const { return engine.mirror<EngineStackLayers>(doc.layers().uid); }
    // Registry entries whose objects sit under the instance's private copy.
    std::size_t privateEntries() const
    {
        // Climbs from each registered object towards its root and counts it when the climb meets a
        // direct child of the instance. For the action that path is action, action stack, copy,
        // instance; the break counts it once. Entries without an object are skipped. The instance
        // must be registered, because a null instance() would match the null parent of every root.
        std::size_t n = 0;
        for (const auto& e : engine.registry.entries())
            for (EngineObjectBase* o = e.second.object; o; o = o->parent())
                if (o->parent() == instance() && e.second.object != instance()) {
                    ++n;
                    break;
                }
        return n;
    }
    // Whether the instance's content in the channel reads the copy's blend, and the copy reads the actions input.
    bool contentReadsCopy(uint32_t channel) const
    {
        // Checks both ends of the splice: the instance's content must resolve to the copy's blend
        // node, and the copy's input must be pinned to the instance's own actions input. A missing
        // copy or a missing branch on either side counts as not connected.
        EngineLayerBase::DagBranch* b = instance()->layerBranch(channel);
        EngineLayerBase* copy = instance()->modelMirror();
        if (!b || !copy || !copy->layerBranch(channel))
            return false;
        EngineLayerBase::DagBranch* c = copy->layerBranch(channel);
        return upstreamNode(&b->contentBridge) == &c->blendNode && c->inputBridge.pin() == &b->actionsInputBridge;
    }

    // Declared before the harness, so the harness and its mirrors are destroyed first, while the
    // document data they were built from still exists.
    PaintLayerDocument doc;
    MirrorHarness engine;
    uint64_t modelUid = 0, instanceUid = 0;
};

TEST_F(LayerInstanceTest, ThePrivateCopyIsSaltedByTheInstanceAndItsObjectsAreCoMirrorsOfTheModels)
{
    buildModelAndInstance();
    ASSERT_NE(instance(), nullptr);
    ASSERT_NE(model(), nullptr);
    // Requests the channel from the top stack before the per-channel branches are examined further
    // down.
    topStack()->channelPin(kBase);
    EngineLayerBase* copy = instance()->modelMirror();
    ASSERT_NE(copy, nullptr);
    // Confirms the copy's concrete type, which the static_cast further down takes for granted.
    EXPECT_NE(dynamic_cast<EngineLayerColor*>(copy), nullptr);
    EXPECT_NE(copy, model());
    EXPECT_EQ(copy->uid(), modelUid);
    EXPECT_EQ(copy->key(), pythonSaltedKey(instanceUid));
    // Two mirrors share the model's uid, so the registry must tell them apart: the copy is found
    // under its tree key, and the plain uid still leads to the model's own mirror.
    EXPECT_EQ(engine.registry.find(copy->treeKey()), copy);
    EXPECT_EQ(engine.registry.find(modelUid), model());
    // The copy hangs under the instance and is not an item of any layer stack, hence the index of
    // -1 and a depth one below the instance.
    EXPECT_EQ(copy->indexInStack(), -1);
    EXPECT_EQ(copy->layerDepth(), instance()->layerDepth() + 1);
    // The copy, its action stack and its action are each linked to the model's mirror of the same object.
    ASSERT_EQ(model()->instances().size(), 1u);
    // Dereferencing begin() is valid only because the size was asserted to be 1 just before.
    EXPECT_EQ(&*model()->instances().begin(), copy);
    auto* copyLayer = static_cast<EngineLayerColor*>(copy);
    ASSERT_NE(copyLayer->contentStack(), nullptr);
    EXPECT_EQ(&*model()->contentStack()->instances().begin(), copyLayer->contentStack());
    EXPECT_EQ(&*model()->contentStack()->items()[0]->instances().begin(), copyLayer->contentStack()->items()[0].get());
    EXPECT_TRUE(contentReadsCopy(kBase));
    // The instance's output comes from its own blend node, so its blending is applied on top of
    // whatever blending the copy already carries.
    EXPECT_EQ(instance()->layerBranch(kBase)->outputBridge.pin(), &instance()->layerBranch(kBase)->blendNode);
}

// Each row builds a fresh model and instance, checks that the copy exists, applies one edit and
// compares the state with copyAfter.
TEST_F(LayerInstanceTest, TheCopyFollowsTheModelsLifeAndTheModelField)
{
    struct Case
    {
        const char* name;
        bool instanceFirst;
        // Left empty when building the document is the whole scenario; the loop tests it before
        // calling, since calling an empty std::function throws.
        std::function<void(LayerInstanceTest&)> edit;
        bool copyAfter;
    };
    const Case cases[] = {
        { "model registered after the instance: linked with no change on the instance", true, {}, true },
        { "model deleted: the copy and its subtree leave the registry", false,
            [](LayerInstanceTest& t) {
                DataStackLayers& layers = t.doc.layers();
                layers.items.erase(0);
                t.engine.commit(layers, EngineStackLayers::Items);
            },
            false },
        { "model 0: the watch goes with the copy", false,
            [](LayerInstanceTest& t) {
                t.instanceData().model.uid = 0;
                t.engine.commit(static_cast<DataLayerInstance&>(t.instanceData()), EngineLayerInstance::Model);
                EXPECT_FALSE(t.instance()->modelWatch().isSubscribed());
                EXPECT_FALSE(t.instance()->modelWatch().isLinked());
            },
            false },
        { "model pointed at the instance itself: no copy", false,
            [](LayerInstanceTest& t) {
                t.instanceData().model.uid = t.instanceUid;
                t.engine.commit(static_cast<DataLayerInstance&>(t.instanceData()), EngineLayerInstance::Model);
            },
            true /* the old copy stays */ },
        { "model pointed at a layer that is not there: empty content", false,
            [](LayerInstanceTest& t) {
                t.instanceData().model.uid = 99999;
                t.engine.commit(static_cast<DataLayerInstance&>(t.instanceData()), EngineLayerInstance::Model);
                // Unlike model 0, a uid that no layer has yet keeps its subscription, although
                // there is nothing to copy.
                EXPECT_TRUE(t.instance()->modelWatch().isSubscribed());
            },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the layers are cleared. The uid counter runs on, so no case reuses the uid of a
        // layer from an earlier one.
        doc.layers().items.clear();
        buildModelAndInstance(c.instanceFirst);
        topStack()->channelPin(kBase);
        ASSERT_NE(instance()->modelMirror(), nullptr);
        const std::size_t linkedEntries = privateEntries();
        EXPECT_EQ(linkedEntries, 3u); // layer, action stack, action
        if (c.edit)
            c.edit(*this);
        EXPECT_EQ(instance()->modelMirror() != nullptr, c.copyAfter);
        // The copy goes as a whole or stays as a whole: either all three entries remain or none
        // does.
        EXPECT_EQ(privateEntries(), c.copyAfter ? linkedEntries : 0u);
        EngineLayerBase::DagBranch* b = instance()->layerBranch(kBase);
        if (c.copyAfter)
            EXPECT_TRUE(contentReadsCopy(kBase));
        else
            EXPECT_EQ(b->contentBridge.pin(), nullptr);
    }
}

TEST_F(LayerInstanceTest, AnInstanceInsideTheFolderItRepeatsMakesNoCopy)
{
    auto folder = std::make_unique<DataLayerGroup>();
    folder->uid = doc.uid++;
    folder->enabled = true;
    folder->perChannelBlending.push_back(everyChannel(DataBlendingMode_Normal, 1.0f));
    folder->subStack.reset(std::make_unique<DataStackLayers>());
    folder->subStack->uid = doc.uid++;
    folder->subStack->items.pushBack(paintLayer());
    // The instance names the folder that holds it. A copy of that folder would contain the
    // instance again, which would need another copy, and so on without end, so the expected result
    // is no copy and no content.
    folder->subStack->items.pushBack(instanceOf(folder->uid));
    doc.layers().items.pushBack(std::move(folder));
    engine.setDocument(*doc.source);
    ASSERT_NE(instance(), nullptr);
    topStack()->channelPin(kBase);
    EXPECT_EQ(instance()->modelMirror(), nullptr);
    EXPECT_EQ(instance()->layerBranch(kBase)->contentBridge.pin(), nullptr);
}

TEST_F(LayerInstanceTest, DeletingAFolderThatHoldsModelAndInstanceLeavesNothingOfEitherInTheRegistry)
{
    auto folder = std::make_unique<DataLayerGroup>();
    folder->uid = doc.uid++;
    folder->enabled = true;
    folder->perChannelBlending.push_back(everyChannel(DataBlendingMode_Normal, 1.0f));
    folder->subStack.reset(std::make_unique<DataStackLayers>());
    folder->subStack->uid = doc.uid++;
    auto model = paintLayer();
    // Read before the model is moved into the folder, because the local pointer is null after
    // that.
    modelUid = model->uid;
    folder->subStack->items.pushBack(instanceOf(modelUid)); // the instance first: it resolves before its model
    folder->subStack->items.pushBack(std::move(model));
    doc.layers().items.pushBack(std::move(folder));
    engine.setDocument(*doc.source);
    topStack()->channelPin(kBase);
    ASSERT_NE(instance()->modelMirror(), nullptr);
    const std::size_t before = engine.registry.size();

    doc.layers().items.erase(0);
    engine.commit(doc.layers(), EngineStackLayers::Items);
    // Entries are counted by their object, so a key that stays in the registry with a null object
    // counts as gone.
    std::size_t left = 0;
    for (const auto& e : engine.registry.entries())
        left += e.second.object ? 1 : 0;
    EXPECT_EQ(engine.registry.find(modelUid), nullptr);
    EXPECT_EQ(engine.registry.find(instanceUid), nullptr);
    // Gone: the folder, its sub-stack, the model with its action stack and action, the instance, and its copy
    // of those three.
    EXPECT_EQ(before - left, 9u);
}

TEST_F(LayerInstanceTest, ActionsAddedToTheModelReachTheCopyAndItsActionsFindNoSelectionOfTheModel)
{
    auto selection = std::make_unique<DataSelectionNode>();
    selection->uid = doc.uid++;
    selection->maskInitial = DataMaskInitial_All;
    const uint64_t selectionUid = selection->uid;
    doc.source->materials[0]->stacks[0]->selections.pushBack(std::move(selection));
    auto layer = paintLayer();
    // The layer's single action is tied to the selection node, so the model's action and its copy
    // have the same reference to resolve.
    static_cast<DataActionBase&>(*layer->actions->items[0]).selection.uid = selectionUid;
    modelUid = layer->uid;
    doc.layers().items.pushBack(std::move(layer));
    doc.layers().items.pushBack(instanceOf(modelUid));
    engine.setDocument(*doc.source);
    topStack()->channelPin(kBase);
    auto* copy = static_cast<EngineLayerColor*>(instance()->modelMirror());
    ASSERT_NE(copy, nullptr);

    // The model's action reads the selection node; the salted one follows a key no node has.
    auto* modelAction = static_cast<EngineActionBase*>(model()->contentStack()->items()[0].get());
    auto* copyAction = static_cast<EngineActionBase*>(copy->contentStack()->items()[0].get());
    EXPECT_EQ(modelAction->selectionListener().target(), engine.registry.find(selectionUid));
    EXPECT_NE(modelAction->selectionListener().target(), nullptr);
    EXPECT_EQ(copyAction->selectionListener().target(), nullptr);

    // A new action in the model's stack: the copy's stack gets its own co-mirror of it
    engine.settle();
    DataStackActions& actions = *modelData().actions;
    actions.items.pushBack(makeAction(doc.uid++));
    engine.commit(actions, EngineStackActions::Items);
    // Must stop the test on failure, as the lines below index the second item.
    ASSERT_EQ(copy->contentStack()->items().size(), 2u);
    EngineObjectBase* added = copy->contentStack()->items()[1].get();
    // The new mirror has the same uid as the model's new action but is a separate object, and it
    // is linked to that action through instances().
    EXPECT_EQ(added->uid(), actions.items[1]->uid);
    EXPECT_NE(added, model()->contentStack()->items()[1].get());
    EXPECT_EQ(&*model()->contentStack()->items()[1]->instances().begin(), added);
    // ... which the copy's render graph chains in, as the model's does.
    EXPECT_EQ(static_cast<EngineCompositingBase*>(added)->branches().count(kBase), 1u);
    // The added action is the top one, so the output of the copy's stack must resolve to the same
    // node as that action's output. If the action were registered but not chained in, the two
    // would differ.
    EXPECT_EQ(upstreamNode(copy->contentStack()->branchFor(kBase)->outputBridge.pin()),
        upstreamNode(static_cast<EngineCompositingBase*>(added)->branchFor(kBase)->outputBridge.pin()));
}

// Reads only the static member table, so it needs neither a document nor the fixture.
TEST(EngineLayerInstanceTable, TheInstanceFollowsItsModelFieldAndChainsToTheLayerTable)
{
    const auto& table = EngineLayerInstance::Members::instance();
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.base(), &EngineLayerBase::Members::instance());
    EXPECT_STREQ(table.documentClass()->name, "DataLayerInstance");
    // The class has one document field and the table one row of its own, so a field added without
    // a row breaks one of these two counts. Fields inherited from the layer base are reached
    // through base().
    EXPECT_EQ(table.documentClass()->fieldCount, 1u);
}

} // namespace
} // namespace Qvx::PaintEngine::Test
