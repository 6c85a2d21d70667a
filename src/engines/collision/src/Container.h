#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

namespace Opcode {

// A growable list of 32-bit words (triangle indices, or hit records of several words). Capacity doubles when
// full; `reset` keeps it, so a query allocates only when its output outgrows every earlier one.
class Container
{
public:
    Container() = default;
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    void add(std::uint32_t word)
    {
        if (size_ == capacity_)
            grow();
        words_[size_++] = word;
    }
    void add(float value)
    {
        std::uint32_t word;
        std::memcpy(&word, &value, sizeof word);
        add(word);
    }
    void reset() { size_ = 0; }

    std::uint32_t size() const { return size_; }
    std::uint32_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    const std::uint32_t* entries() const { return words_.get(); }
    std::uint32_t entry(std::uint32_t index) const { return words_[index]; }
    float entryAsFloat(std::uint32_t index) const
    {
        float value;
        std::memcpy(&value, &words_[index], sizeof value);
        return value;
    }

private:
    void grow()
    {
        const std::uint32_t capacity = capacity_ ? capacity_ * 2 : 8;
        std::unique_ptr<std::uint32_t[]> words(new std::uint32_t[capacity]);
        if (size_)
            std::memcpy(words.get(), words_.get(), size_ * sizeof(std::uint32_t));
        words_ = std::move(words);
        capacity_ = capacity;
    }

    std::unique_ptr<std::uint32_t[]> words_;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
};

} // namespace Opcode
