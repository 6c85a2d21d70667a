#pragma once

#include "export/src/MapID.h"
#include "export/src/PaddingParameters.h"

#include <cstdint>
#include <tuple>

namespace Qvx {

// Which export input a render request is for: the output map (its uid), the source its channel names, and the
// position of the binding in a converted map's list (0 for a direct channel). Ordered field by field.
struct RenderRequestKey
{
    uint64_t mapUid = 0;
    MapID mapId;
    int bindingIndex = 0;

    bool operator<(const RenderRequestKey& o) const
    {
        if (mapUid != o.mapUid)
            return mapUid < o.mapUid;
        if (mapId != o.mapId)
            return mapId < o.mapId;
        return bindingIndex < o.bindingIndex;
    }
    bool operator==(const RenderRequestKey& o) const
    {
        return mapUid == o.mapUid && mapId == o.mapId && bindingIndex == o.bindingIndex;
    }
};

// One channel the render service must render for an export.
struct RenderRequest
{
    uint32_t channelType = 0;
    PaddingParameters padding;
    uint8_t renderFlag = 0; // the binding's; 1 asks for the height's gradient
    uint8_t normalCoordinateFlag = 0; // the normal channel of a project in the DirectX convention
    uint8_t reserved[2] = { 0, 0 };

    // Channel type, then mode, option, kind, width, then the two flags.
    auto tied() const
    {
        return std::make_tuple(
            channelType, padding.mode, padding.option, padding.kind, padding.width, renderFlag, normalCoordinateFlag);
    }
    bool operator<(const RenderRequest& o) const { return tied() < o.tied(); }
    bool operator==(const RenderRequest& o) const { return tied() == o.tied(); }
};

} // namespace Qvx
