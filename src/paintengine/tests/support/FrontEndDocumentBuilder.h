#pragma once

// The document skeleton that front-end tests and benchmarks render: one texture set with one material stack of
// the channels given, and colour layers blending Normal at full opacity over every channel, each over its own
// action stack. Uids come from a counter, in the order the objects are made, so a document made with these helpers
// keeps the uids it had when each test spelled it out.

#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Qvx::PaintEngine::Test {

using ChannelSpec = std::pair<PaintData::DataChannelType, PaintData::DataChannelFormat>;

// A texture set whose layer stack is still empty; `layers` is owned by `material`.
struct TextureSetSkeleton
{
    std::unique_ptr<PaintData::DataMaterial> material;
    PaintData::DataStackLayers* layers = nullptr;
};

// The blending entry of a layer or action over every channel.
inline PaintData::DataBlending everyChannelBlending(
    PaintData::DataBlendingMode mode = PaintData::DataBlendingMode_Normal, float opacity = 1.f)
{
    PaintData::DataBlending b;
    b.channelTypes = ~0u;
    b.blendingMode = mode;
    b.opacity = opacity;
    return b;
}

// The texture set on scene material `sceneMaterial` at 2^resolutionLog2 texels with the channels given. Uids from
// `uid` on: the material, its stack, each channel in turn, the layer stack.
inline TextureSetSkeleton textureSetSkeleton(
    uint64_t& uid, uint64_t sceneMaterial, PaintData::Int2 resolutionLog2, const std::vector<ChannelSpec>& channels)
{
    using namespace PaintData;
    TextureSetSkeleton set;
    set.material = std::make_unique<DataMaterial>();
    set.material->uid = uid++;
    set.material->sceneMaterialUID = sceneMaterial;
    set.material->resolutionLog2 = resolutionLog2;
    auto stack = std::make_unique<DataMaterialStack>();
    stack->uid = uid++;
    for (const auto& [type, format] : channels) {
        auto channel = std::make_unique<DataChannel>();
        channel->uid = uid++;
        channel->type = type;
        channel->format = format;
        stack->channels.pushBack(std::move(channel));
    }
    auto layers = std::make_unique<DataStackLayers>();
    layers->uid = uid++;
    set.layers = layers.get();
    stack->stack.reset(std::move(layers));
    set.material->stacks.pushBack(std::move(stack));
    return set;
}

// Appends to `layers` an enabled colour layer blending Normal at opacity 1 over every channel, and returns its
// (empty) action stack. Uids: the layer's, then its action stack's.
inline PaintData::DataStackActions& addPaintLayer(uint64_t& uid, PaintData::DataStackLayers& layers)
{
    using namespace PaintData;
    auto layer = std::make_unique<DataLayerColor>();
    layer->uid = uid++;
    layer->enabled = true;
    layer->perChannelBlending.push_back(everyChannelBlending());
    auto actions = std::make_unique<DataStackActions>();
    actions->uid = uid++;
    DataStackActions& result = *actions;
    layer->actions.reset(std::move(actions));
    layers.items.pushBack(std::move(layer));
    return result;
}

} // namespace Qvx::PaintEngine::Test
