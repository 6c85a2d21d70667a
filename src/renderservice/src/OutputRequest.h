#pragma once

#include <array>
#include <cstdint>

namespace Qvx {

// What the engine is asked to compute: the document object whose output is wanted, two integers every
// request leaves at 0, the log2 width and height, the channel type and which of the node's outputs (0, 1 or
// 2). The engine gives the values their meaning; the integration and the render service pass them through.
struct OutputRequest
{
    uint64_t uid = 0;
    std::array<int32_t, 2> reserved { { 0, 0 } };
    std::array<int32_t, 2> resolutionLog2 { { 0, 0 } };
    int32_t channel = 0;
    int32_t output = 0;

    bool operator==(const OutputRequest& o) const
    {
        return uid == o.uid && reserved == o.reserved && resolutionLog2 == o.resolutionLog2 && channel == o.channel
            && output == o.output;
    }
    bool operator!=(const OutputRequest& o) const { return !(*this == o); }
};

} // namespace Qvx
