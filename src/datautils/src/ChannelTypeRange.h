#pragma once

#include <cstdint>
#include <iterator>

namespace Qvx {

// The single channel-type bits set both in a mask and in a filter (0xFFFFFFF for the 28 channel types), lowest
// first: `for (unsigned bit : ChannelTypeRange(mask, 0xFFFFFFF))`. Empty when they share none.
class ChannelTypeRange
{
public:
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = unsigned;
        using difference_type = std::ptrdiff_t;
        using pointer = const unsigned*;
        using reference = unsigned;

        explicit Iterator(uint32_t remaining)
            : remaining_(remaining)
        {
        }
        unsigned operator*() const { return remaining_ & (~remaining_ + 1u); }
        Iterator& operator++()
        {
            remaining_ &= remaining_ - 1u;
            return *this;
        }
        bool operator==(const Iterator& other) const { return remaining_ == other.remaining_; }
        bool operator!=(const Iterator& other) const { return remaining_ != other.remaining_; }

    private:
        uint32_t remaining_;
    };

    ChannelTypeRange(uint32_t mask, uint32_t filter)
        : bits_(mask & filter)
    {
    }
    Iterator begin() const { return Iterator(bits_); }
    Iterator end() const { return Iterator(0); }
    bool empty() const { return bits_ == 0; }

private:
    uint32_t bits_;
};

} // namespace Qvx
