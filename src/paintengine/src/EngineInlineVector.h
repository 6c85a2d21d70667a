#pragma once

// A vector of plain values (trivially copyable and destructible) that starts in storage its owner provides,
// usually inside the owner, and moves to the heap when that is full. It does what boost's small_vector does
// for such values with a few instructions per operation instead of a generic path, which counts where a frame
// makes a record with two of these for every node. Because the storage is apart from the vector, an owner can
// keep the vectors themselves together with its other hot fields and the elements further on.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace Qvx::PaintEngine {

// Room for N elements of T, not constructed: an EngineInlineVector builds its elements there.
template <typename T, std::size_t N> struct EngineInlineStorage
{
    T* data() { return reinterpret_cast<T*>(bytes); }
    alignas(T) unsigned char bytes[N * sizeof(T)];
};

template <typename T> class EngineInlineVector
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
        "elements are copied as bytes and never destroyed");

public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = T*;
    using const_iterator = const T*;

    // Starts in `storage`, which must outlive the vector.
    template <std::size_t N>
    explicit EngineInlineVector(EngineInlineStorage<T, N>& storage) noexcept
        : data_(storage.data())
        , capacity_(uint32_t(N))
        , onHeap_(0)
    {
        static_assert(N > 0 && N < (std::size_t(1) << 31));
    }
    EngineInlineVector(const EngineInlineVector&) = delete;
    EngineInlineVector& operator=(const EngineInlineVector&) = delete;
    ~EngineInlineVector()
    {
        if (onHeap_) {
            ::operator delete(data_);
        }
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t capacity() const { return capacity_; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& front() { return data_[0]; }
    const T& front() const { return data_[0]; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }

    void push_back(const T& value)
    {
        if (size_ == capacity_) {
            const T copy = value; // `value` may be an element, and growing moves them
            grow(std::size_t(size_) + 1);
            new (data_ + size_) T(copy);
        } else {
            new (data_ + size_) T(value);
        }
        ++size_;
    }
    // n elements, element i being make(i), in place of what was there: one pass, no fill first.
    template <typename Make> void assignEach(std::size_t n, Make&& make)
    {
        size_ = 0;
        if (n > capacity_) {
            grow(n);
        }
        for (std::size_t i = 0; i < n; ++i) {
            new (data_ + i) T(make(i));
        }
        size_ = uint32_t(n);
    }
    // Shrinks, or grows with value-initialised elements.
    void resize(std::size_t n)
    {
        if (n > capacity_) {
            grow(n);
        }
        for (std::size_t i = size_; i < n; ++i) {
            new (data_ + i) T {};
        }
        size_ = uint32_t(n);
    }
    void clear() { size_ = 0; }
    // Removes one element; the later ones move up. Answers the position after the removed one.
    T* erase(const T* position)
    {
        const std::size_t i = std::size_t(position - data_);
        std::memmove(static_cast<void*>(data_ + i), data_ + i + 1, (size_ - i - 1) * sizeof(T));
        --size_;
        return data_ + i;
    }

private:
    // Room for at least `atLeast` elements, the current ones kept.
    void grow(std::size_t atLeast)
    {
        std::size_t capacity = std::size_t(capacity_) * 2;
        if (capacity < atLeast) {
            capacity = atLeast;
        }
        if (capacity >= (std::size_t(1) << 31)) {
            throw std::bad_alloc();
        }
        T* bigger = static_cast<T*>(::operator new(capacity * sizeof(T)));
        if (size_ > 0) {
            std::memcpy(static_cast<void*>(bigger), data_, size_ * sizeof(T));
        }
        if (onHeap_) {
            ::operator delete(data_);
        }
        data_ = bigger;
        capacity_ = uint32_t(capacity);
        onHeap_ = true;
    }

    T* data_;
    uint32_t size_ = 0;
    uint32_t capacity_ : 31;
    // Whether data_ is a heap block of this vector's, known without reading the storage.
    uint32_t onHeap_ : 1;
};

} // namespace Qvx::PaintEngine
