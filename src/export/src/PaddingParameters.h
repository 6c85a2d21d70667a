#pragma once

#include "export/src/ExportConfig.h"

#include <cstdint>
#include <tuple>

namespace Qvx {

// The padding carried with every render request and padding call of an export.
struct PaddingParameters
{
    int32_t mode = 1; // always 1
    int32_t option = 0; // set per input
    int32_t kind = 0; // padding kind for the render service
    int32_t width = 0; // dilation width in pixels; -1 unlimited

    // 0 passthrough (0, 0); 1 to 3 that kind with the dilation; 4 "Dilation infinite" (2, -1); any other
    // setting (2, dilation).
    static PaddingParameters fromConfig(const ExportConfig& config)
    {
        PaddingParameters p;
        const int32_t dilation = int32_t(config.dilationSize());
        switch (config.padding) {
        case 0:
            break;
        case 1:
        case 2:
        case 3:
            p.kind = int32_t(config.padding);
            p.width = dilation;
            break;
        case 4:
            p.kind = 2;
            p.width = -1;
            break;
        default:
            p.kind = 2;
            p.width = dilation;
            break;
        }
        return p;
    }

    auto tied() const { return std::tie(mode, option, kind, width); }
    bool operator==(const PaddingParameters& o) const { return tied() == o.tied(); }
    bool operator!=(const PaddingParameters& o) const { return !(*this == o); }
};

} // namespace Qvx
