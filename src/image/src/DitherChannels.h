#pragma once

#include <cstdint>
#include <initializer_list>

namespace Qvx::Image {

// Channels whose rounding error a precision-lowering conversion spreads over the neighbouring pixels:
// 0 red or luminance, 1 green (alpha of a two-channel format), 2 blue, 3 alpha. Empty by default.
class DitherChannels
{
public:
    DitherChannels() = default;
    DitherChannels(std::initializer_list<int> channels)
    {
        for (int c : channels)
            set(c);
    }

    void set(int channel, bool on = true)
    {
        if (channel < 0 || channel > 3)
            return;
        const auto bit = static_cast<std::uint8_t>(1u << channel);
        bits_ = on ? static_cast<std::uint8_t>(bits_ | bit) : static_cast<std::uint8_t>(bits_ & ~bit);
    }
    bool contains(int channel) const { return channel >= 0 && channel < 4 && (bits_ >> channel) & 1u; }
    bool empty() const { return bits_ == 0; }

private:
    std::uint8_t bits_ = 0;
};

} // namespace Qvx::Image
