#pragma once

#include <array>
#include <cstdint>

namespace Qvx {

// What the engine is asked to compute: the data object whose result is wanted, two integers the integration
// always leaves at 0, the log2 size, the channel type and the pin selector. The engine gives the values
// their meaning; the integration passes them through.
struct OutputRequest
{
    uint64_t uid = 0;
    int32_t reserved0 = 0;
    int32_t reserved1 = 0;
    int32_t log2Width = 0;
    int32_t log2Height = 0;
    int32_t channelType = 0;
    int32_t pin = 0;

    bool operator==(const OutputRequest& o) const
    {
        return uid == o.uid && reserved0 == o.reserved0 && reserved1 == o.reserved1 && log2Width == o.log2Width
            && log2Height == o.log2Height && channelType == o.channelType && pin == o.pin;
    }
};

// How a result is delivered. Kinds: 0 registered but not computed, 1 one whole texture, 2 a tiled surface
// with dirty tile rectangles, 4 a dirty whole-texture result registered again while tiled outputs are on.
struct OutputOptions
{
    int32_t kind = 0;
    int32_t option0 = 1;
    int32_t option1 = 0;
    int32_t option2 = -1;
    uint8_t flag0 = 0;
    uint8_t flag1 = 0;

    bool operator==(const OutputOptions& o) const
    {
        return kind == o.kind && option0 == o.option0 && option1 == o.option1 && option2 == o.option2
            && flag0 == o.flag0 && flag1 == o.flag1;
    }
};

// A request with its options, as other services queue them.
struct RenderDesc
{
    OutputRequest request;
    OutputOptions options;

    bool operator==(const RenderDesc& o) const { return request == o.request && options == o.options; }
};

// The engine's second registration form: three values passed through unchanged, the request, and the uid of
// a material the engine knows.
struct MaterialRenderRequest
{
    uint64_t passThrough[3] = { 0, 0, 0 };
    OutputRequest request;
    uint64_t materialUid = 0;
};

// The six byte budgets of a frame, when engaged; without them the engine keeps those it was created with.
struct RenderOptions
{
    bool engaged = false;
    std::array<uint64_t, 6> budgets {};
};

} // namespace Qvx
