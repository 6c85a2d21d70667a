#pragma once

// A small back end for the mirror tree: a registry, a factory with the document mirrors and a test layer kind,
// the engine's copy of a document and its root, and the commit of one changed field.

#include "data/src/DataPointer.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataSharedValues.h"
#include "paintengine/src/core/EngineCompositingBase.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/core/EngineDeferredDeletionQueue.h"
#include "paintengine/src/core/EngineFactory.h"
#include "paintengine/src/core/EngineObjectRegistry.h"
#include "paintengine/src/core/EngineSubtree.h"
#include "paintengine/src/mirrors/EngineDocument.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "paintengine/src/mirrors/EngineMaterialStack.h"
#include "paintengine/src/mirrors/EngineStackLayers.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Qvx::PaintEngine::Test {

using namespace PaintData;

// A node that draws nothing: it only carries dirty state.
class TestNode : public EngineDagNodeBase
{
public:
    using EngineDagNodeBase::EngineDagNodeBase;
    uint32_t jobTraits() const override { return 0; }
    void createTileRenderer(EngineNodeRenderContext&) override { }
};

// A layer kind for stacks: per channel one node reading the layer's input; the output reads the node. It
// counts constructions, records texture-set notices and can be told to fail construction.
class TestLayer : public EngineCompositingBase
{
public:
    class Branch : public EngineCompositingBase::DagBranch
    {
    public:
        Branch(TestLayer& owner, uint32_t channel)
            : DagBranch(owner, channel)
            , node(&owner, channel)
        {
            node.input(0).connect(&inputBridge);
            outputBridge.connect(&node);
        }
        void update(EngineChannelChange& change) override { node.invalidateChannels(change); }
        TestNode node;
    };

    TestLayer(EngineObjectBase* parent, DataObjectBase* snapshot)
        : EngineCompositingBase(parent, snapshot)
    {
        if (failNextConstruction) {
            failNextConstruction = false;
            throw std::runtime_error("layer construction failed");
        }
        ++constructed;
        ++alive;
    }
    ~TestLayer() override { --alive; }

    void onUnhandledChange(const EngineChangeSet*) override { }
    DagBranch* createBranch(uint32_t channel) override { return new Branch(*this, channel); }
    void onChannelsChanged(EngineObjectContext&, uint32_t bits) override { notices.push_back(bits); }

    Branch* branch(uint32_t channel) const
    {
        const auto it = branches().find(channel);
        return it == branches().end() ? nullptr : static_cast<Branch*>(it->second);
    }

    std::vector<uint32_t> notices;
    static inline int constructed = 0;
    static inline int alive = 0;
    static inline bool failNextConstruction = false;
};

inline std::unique_ptr<DataLayerColor> makeLayer(uint64_t uid)
{
    auto layer = std::make_unique<DataLayerColor>();
    layer->uid = uid;
    return layer;
}

// A texture set with one stack of the given channels and layers; uids from `uid` upwards.
inline std::unique_ptr<DataMaterial> makeTextureSet(
    uint64_t& uid, const std::vector<DataChannelType>& channels, int layers, uint64_t sceneUid = 0)
{
    auto material = std::make_unique<DataMaterial>();
    material->uid = uid++;
    material->sceneMaterialUID = sceneUid;
    material->resolutionLog2 = Int2(10, 10);
    auto stack = std::make_unique<DataMaterialStack>();
    stack->uid = uid++;
    for (DataChannelType type : channels) {
        auto channel = std::make_unique<DataChannel>();
        channel->uid = uid++;
        channel->type = type;
        stack->channels.pushBack(std::move(channel));
    }
    auto layerStack = std::make_unique<DataStackLayers>();
    layerStack->uid = uid++;
    for (int i = 0; i < layers; ++i)
        layerStack->items.pushBack(makeLayer(uid++));
    stack->stack.reset(std::move(layerStack));
    material->stacks.pushBack(std::move(stack));
    return material;
}

struct MirrorHarness
{
    // `firstRows` may register rows that take precedence over the engine's own (the first registration wins).
    explicit MirrorHarness(const std::function<void(EngineFactory&)>& firstRows = {})
    {
        if (firstRows)
            firstRows(factory);
        factory.registerType<DataLayerColor, TestLayer>();
        registerEngineTypes(factory);
        context.registry = &registry;
        context.factory = &factory;
    }
    ~MirrorHarness()
    {
        root.reset();
        registry.clear();
    }

    // As the back end does: the previous tree goes, the registry is cleared, the copy made, the root inserted.
    void setDocument(const DataDocument& source)
    {
        root.reset();
        registry.clear();
        copy.reset(static_cast<DataDocument*>(source.clone()));
        root = std::make_unique<EngineDocument>(copy.get());
        registry.insert(root.get(), context);
    }

    // The commit of one changed field of `edited` (the document object, already holding its new value).
    template <typename D> void commit(const D& edited, uint32_t field)
    {
        EngineObjectBase* mirror = registry.find(edited.uid);
        ASSERT_NE(mirror, nullptr) << "no mirror for uid " << edited.uid;
        const MemberEntry entry { D::staticDescriptor(), field };
        mirror->applyChanges(context, nullptr, &entry, 1, edited);
    }

    template <typename T> T* mirror(uint64_t uid) const { return dynamic_cast<T*>(registry.find(uid)); }

    // Evaluates every pending node and folds nothing more: the tree is clean afterwards.
    void settle()
    {
        EngineUpdateContext update { &context, ++updateNumber };
        visitSubtree(*root, [&](EngineObjectBase& o) {
            o.takeDirty();
            if (auto* c = dynamic_cast<EngineCompositingBase*>(&o))
                c->commitChanges(update);
        });
        for (EngineDagNodeBase& node : root->dirtyNodes())
            node.evaluate(updateNumber);
        root->discardPendingNodes();
    }

    std::vector<TestLayer*> layers() const
    {
        std::vector<TestLayer*> out;
        visitSubtree(*root, [&](EngineObjectBase& o) {
            if (auto* l = dynamic_cast<TestLayer*>(&o))
                out.push_back(l);
        });
        return out;
    }

    EngineObjectRegistry registry;
    EngineFactory factory;
    EngineObjectContext context;
    std::unique_ptr<DataDocument> copy;
    std::unique_ptr<EngineDocument> root;
    uint64_t updateNumber = 0;
};

// The mirrors of a document of texture sets (uids from 100 on) and what a frame context needs of the back end:
// budgets of 1 GiB each, a deferred-deletion queue and the surface pool when there is one. A test fixture
// holds it as a base.
struct TextureSetMirrors
{
    void bindBackEnd(EngineSurfacePool* surfacePool = nullptr)
    {
        budgets.fill(uint64_t(1) << 30);
        backEnd.budgets = &budgets;
        backEnd.deferredDeletions = &queue;
        if (surfacePool)
            backEnd.surfacePool = surfacePool;
    }
    // Texture sets with a basecolor channel, bound to the given scene material uids and named "Set<uid>"; at
    // 2^resolutionLog2 texels square unless 0.
    void setTextureSets(const std::vector<uint64_t>& sceneUids, int resolutionLog2 = 0)
    {
        source = std::make_unique<DataDocument>();
        source->uid = 1;
        for (uint64_t sceneUid : sceneUids) {
            source->materials.pushBack(makeTextureSet(uid, { DataChannelType_BaseColor }, 0, sceneUid));
            const std::size_t last = source->materials.size() - 1;
            source->materials[last]->sceneMaterialName = "Set" + std::to_string(sceneUid);
            if (resolutionLog2)
                source->materials[last]->resolutionLog2 = Int2(resolutionLog2, resolutionLog2);
        }
        engine.setDocument(*source);
    }
    EngineMaterial& set(std::size_t i) const { return *engine.root->materialMirrors()[i]; }
    // The mirrors go, then what they left to delete on the GL thread.
    void releaseMirrors()
    {
        engine.root.reset();
        queue.flush();
    }

    EngineBudgets budgets {};
    EngineDeferredDeletionQueue queue;
    EngineFrameContext::BackEndReferences backEnd;
    uint64_t uid = 100;
    std::unique_ptr<DataDocument> source;
    MirrorHarness engine;
};

} // namespace Qvx::PaintEngine::Test
