#pragma once

// A layer class of the tests' own, so that the back end's factory (filled with the engine's rows when the back
// end is made) takes the test mirror for it, and a texture set of such layers.

#include "paintdata/src/PaintDataClassMacros.h"
#include "paintengine/tests/support/MirrorFixture.h"

namespace Qvx::PaintEngine::Test {

class FixtureLayer : public PaintData::DataLayerBase
{
    QVX_DATA_CLASS(FixtureLayer)
};

// A texture set with one stack of the given channels and `layers` fixture layers; uids from `uid` upwards.
inline std::unique_ptr<DataMaterial> makeFixtureTextureSet(
    uint64_t& uid, const std::vector<DataChannelType>& channels, int layers)
{
    std::unique_ptr<DataMaterial> material = makeTextureSet(uid, channels, 0);
    DataStackLayers* stack = material->stacks[0]->stack.get();
    for (int i = 0; i < layers; ++i) {
        auto layer = std::make_unique<FixtureLayer>();
        layer->uid = uid++;
        stack->items.pushBack(std::move(layer));
    }
    return material;
}

// The back end's factory row of the test mirror.
inline void registerFixtureLayer(EngineFactory& factory)
{
    factory.registerType<FixtureLayer, TestLayer>();
}

} // namespace Qvx::PaintEngine::Test
