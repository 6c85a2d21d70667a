#pragma once

#include <cstdint>

namespace Qvx::PreviewEngines {

// One thumbnail of a layer-stack object: kind 1 one channel (`channelType` says which), 2 the whole layer (not
// tied to a channel; pushed only), 3 the object's default thumbnail (stored only). The channel type counts only
// for kind 1. A value.
struct LayerPreviewSlot
{
    int32_t kind = 0;
    uint32_t channelType = 0;

    enum Kind : int32_t
    {
        Channel = 1,
        WholeLayer = 2,
        Default = 3,
    };

    uint32_t significantChannel() const { return kind == Channel ? channelType : 0u; }
    friend bool operator==(const LayerPreviewSlot& a, const LayerPreviewSlot& b)
    {
        return a.kind == b.kind && a.significantChannel() == b.significantChannel();
    }
    friend bool operator!=(const LayerPreviewSlot& a, const LayerPreviewSlot& b) { return !(a == b); }
    friend bool operator<(const LayerPreviewSlot& a, const LayerPreviewSlot& b)
    {
        return a.kind != b.kind ? a.kind < b.kind : a.significantChannel() < b.significantChannel();
    }
};

} // namespace Qvx::PreviewEngines
