#pragma once

#include <cstdint>

namespace Qvx {

// The key of a tool source and of a uniform colour: either a special source (0 the transparent source, 1 the
// stencil source) or a channel-type mask (-1 for every channel). Equal when both parts are; ordered so that
// it can key sorted tables.
class UniformValue
{
public:
    enum Alternative : int32_t
    {
        SpecialSource = 0,
        ChannelDefault = 1,
    };
    enum SpecialCode : int32_t
    {
        TransparentSource = 0,
        StencilSource = 1,
    };

    constexpr UniformValue() = default;
    static constexpr UniformValue specialSource(int code) { return UniformValue(SpecialSource, code); }
    static constexpr UniformValue channelDefault(int channelTypes)
    {
        return UniformValue(ChannelDefault, channelTypes);
    }

    constexpr int32_t alternative() const { return alternative_; }
    constexpr int32_t value() const { return value_; }
    // The channels a key stands for: every channel (-1) for a special source, else the held mask.
    constexpr int channelTypes() const { return alternative_ == SpecialSource ? -1 : value_; }

    friend constexpr bool operator==(const UniformValue& a, const UniformValue& b)
    {
        return a.alternative_ == b.alternative_ && a.value_ == b.value_;
    }
    friend constexpr bool operator!=(const UniformValue& a, const UniformValue& b) { return !(a == b); }
    friend constexpr bool operator<(const UniformValue& a, const UniformValue& b)
    {
        return a.alternative_ != b.alternative_ ? a.alternative_ < b.alternative_ : a.value_ < b.value_;
    }

private:
    constexpr UniformValue(int32_t alternative, int32_t value)
        : alternative_(alternative)
        , value_(value)
    {
    }

    int32_t alternative_ = SpecialSource;
    int32_t value_ = TransparentSource;
};

inline constexpr UniformValue transparentSourceKey = UniformValue::specialSource(UniformValue::TransparentSource);
inline constexpr UniformValue stencilSourceKey = UniformValue::specialSource(UniformValue::StencilSource);

} // namespace Qvx
