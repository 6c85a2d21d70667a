// One per-channel blending edit of a paint layer in the middle of a 200-layer, 4-channel texture set: the commit
// of the field plus the update walk into the flagged subtrees (aim: at most 100 us, one blend node refreshed per
// changed channel), against a full walk of the same mirror tree.
#include "paintdata/src/DataChannelType.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintengine/src/core/EngineDagOrdering.h"
#include "paintengine/src/core/EngineFactory.h"
#include "paintengine/src/core/EngineObjectRegistry.h"
#include "paintengine/src/core/EngineSubtree.h"
#include "paintengine/src/mirrors/EngineDocument.h"
#include "paintengine/src/mirrors/EngineLayerColor.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "paintengine/src/mirrors/EngineMaterialStack.h"
#include "paintengine/src/mirrors/EngineStackActions.h"
#include "paintengine/src/mirrors/EngineStackLayers.h"

#include <benchmark/benchmark.h>
#include <iterator>
#include <memory>

using namespace Qvx;
using namespace Qvx::PaintEngine;
using namespace Qvx::PaintData;

namespace {

constexpr int kLayers = 200;
// The order matters: the blending entries of a layer are pushed in this order, and the edit
// benchmark picks roughness by its index, 1.
const DataChannelType kChannels[]
    = { DataChannelType_BaseColor, DataChannelType_Roughness, DataChannelType_Metallic, DataChannelType_Normal };

std::unique_ptr<DataDocument> makeDocument()
{
    uint64_t uid = 1;
    auto doc = std::make_unique<DataDocument>();
    doc->uid = uid++;
    auto material = std::make_unique<DataMaterial>();
    material->uid = uid++;
    material->resolutionLog2 = Int2(11, 11);
    auto stack = std::make_unique<DataMaterialStack>();
    stack->uid = uid++;
    for (DataChannelType type : kChannels) {
        auto channel = std::make_unique<DataChannel>();
        channel->uid = uid++;
        channel->type = type;
        stack->channels.pushBack(std::move(channel));
    }
    auto layers = std::make_unique<DataStackLayers>();
    layers->uid = uid++;
    for (int i = 0; i < kLayers; ++i) {
        auto layer = std::make_unique<DataLayerColor>();
        layer->uid = uid++;
        layer->enabled = true;
        for (DataChannelType type : kChannels) {
            DataBlending b;
            // Each entry covers a single channel, so changing one entry's opacity concerns that
            // channel alone. An entry with several channel bits would spread the edit.
            b.channelTypes = uint32_t(type);
            b.blendingMode = DataBlendingMode_Normal;
            b.opacity = 0.5f;
            layer->perChannelBlending.push_back(b);
        }
        auto actions = std::make_unique<DataStackActions>();
        actions->uid = uid++;
        layer->actions.reset(std::move(actions));
        layers->items.pushBack(std::move(layer));
    }
    stack->stack.reset(std::move(layers));
    material->stacks.pushBack(std::move(stack));
    doc->materials.pushBack(std::move(material));
    return doc;
}

// Keeps two documents: "source", which the benchmark edits, and "copy", a clone that the mirror
// tree is built on. An edit written to "source" reaches the mirrors only when it is passed to
// applyChanges.
struct Engine
{
    Engine()
    {
        registerEngineTypes(factory);
        // The context has to point at the registry and the factory before the insert below, which
        // receives it together with the root.
        context.registry = &registry;
        context.factory = &factory;
        copy.reset(static_cast<DataDocument*>(source->clone()));
        root = std::make_unique<EngineDocument>(copy.get());
        registry.insert(root.get(), context);
        // One pin per channel is requested here, during set-up, so that this work is not part of
        // the first timed edit.
        EngineStackLayers* top = root->materialMirrors()[0]->stackMirrors()[0]->layerStack();
        for (DataChannelType type : kChannels)
            top->channelPin(uint32_t(type));
        // Index 200 / 2 = 100 is the middle of the stack. The layer comes from "source", and its
        // mirror is found through the uid, which the clone shares. If the lookup or the cast
        // fails, "mirror" stays null, and the edit benchmark checks for that before it starts.
        edited = static_cast<DataLayerColor*>(source->materials[0]->stacks[0]->stack->items[kLayers / 2]);
        mirror = dynamic_cast<EngineLayerColor*>(registry.find(edited->uid));
    }
    ~Engine()
    {
        // The mirror tree goes first, while the registry and the copied document it was built on
        // still exist.
        root.reset();
        registry.clear();
    }

    // This initialiser runs before the constructor body, which clones the document. Members are
    // destroyed in reverse order, so "copy" must stay declared before "root".
    std::unique_ptr<DataDocument> source = makeDocument();
    EngineObjectRegistry registry;
    EngineFactory factory;
    EngineObjectContext context;
    std::unique_ptr<DataDocument> copy;
    std::unique_ptr<EngineDocument> root;
    DataLayerColor* edited = nullptr;
    EngineLayerColor* mirror = nullptr;
};

void BM_PerChannelBlendingEditCommitAndUpdate(benchmark::State& state)
{
    Engine engine;
    if (!engine.mirror) {
        state.SkipWithError("no paint layer mirror");
        return;
    }
    // Names the one field that changed, so applyChanges is told about the blending list and
    // nothing else.
    const MemberEntry entry { DataLayerBase::staticDescriptor(), EngineLayerBase::PerChannelBlending };
    EngineUpdateContext update { &engine.context, 0 };
    int64_t refreshed = 0;
    int64_t pending = 0;
    float opacity = 0.5f;
    for (auto _ : state) {
        // 0.5 and 0.75 are exact in binary, so the comparison is reliable. The document starts at
        // 0.5 and the first pass writes 0.75, so every iteration is a real change.
        opacity = opacity == 0.5f ? 0.75f : 0.5f;
        engine.edited->perChannelBlending[1].opacity = opacity; // roughness only
        engine.mirror->applyChanges(engine.context, nullptr, &entry, 1, *engine.edited);
        // Raised before the commit, so each walk has a number of its own: the first edit runs as
        // update 1, the second as update 2.
        ++update.update;
        commitDirtySubtree(*engine.root, update);
        // Counting and clearing are the benchmark's own work and stay out of the measured time.
        state.PauseTiming();
        // Counts the blend nodes of this layer that carry an invalidation, -1 meaning none. This
        // has to happen before the discards below, which drop the pending state.
        for (const auto& branch : engine.mirror->branches())
            refreshed += static_cast<EngineLayerBase::DagBranch*>(branch.second)->blendNode.invalidation() != -1;
        pending += std::distance(engine.root->dirtyNodes().begin(), engine.root->dirtyNodes().end());
        // Both the root's list of pending nodes and the blend nodes' own pending state are
        // dropped, since no frame is rendered here to consume them. Left in place, they would be
        // counted again after the next edit.
        engine.root->discardPendingNodes();
        for (const auto& branch : engine.mirror->branches())
            static_cast<EngineLayerBase::DagBranch*>(branch.second)->blendNode.discardPending();
        state.ResumeTiming();
    }
    // The sums run over all iterations, so they are divided to give a figure per edit: 1000
    // refreshed blends in 1000 edits read as 1.
    state.counters["blends refreshed per edit"] = double(refreshed) / double(state.iterations());
    state.counters["nodes pending per edit"] = double(pending) / double(state.iterations());
}
BENCHMARK(BM_PerChannelBlendingEditCommitAndUpdate)->Unit(benchmark::kMicrosecond);

void BM_FullWalkOfTheSameTree(benchmark::State& state)
{
    Engine engine;
    int64_t objects = 0;
    for (auto _ : state) {
        // Reset for each walk, so the counter reports the size of the tree and not a sum that
        // grows with the iterations.
        objects = 0;
        visitSubtree(*engine.root, [&](EngineObjectBase& o) {
            // Keeps the compiler from dropping a visit that has no other effect than the count.
            benchmark::DoNotOptimize(&o);
            ++objects;
        });
    }
    state.counters["objects"] = double(objects);
}
BENCHMARK(BM_FullWalkOfTheSameTree)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
