#pragma once

#include "data/src/DataContentBase.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <typeinfo>
#include <vector>

namespace Qvx::PaintData {

// An untyped position in a struct array: the element address (null in an empty array) and the stride in 8-byte
// words. Positions are equal when their addresses are.
struct DataArrayIterator
{
    void* address = nullptr;
    uint64_t stride = 0;

    DataArrayIterator() = default;
    DataArrayIterator(void* elementAddress, std::size_t elementSize)
        : address(elementAddress)
        , stride(elementSize / 8)
    {
    }
    DataArrayIterator& operator++()
    {
        address = static_cast<char*>(address) + stride * 8;
        return *this;
    }
    bool operator==(const DataArrayIterator& o) const { return address == o.address; }
    bool operator!=(const DataArrayIterator& o) const { return address != o.address; }
};

// The untyped interface of an Array member, through which reflection-driven code reads, inserts, removes and
// copies struct elements knowing only their address and size. Element addresses are not stable: growing,
// reserving, inserting and erasing may move elements, and holders of addresses re-establish them afterwards.
class DataArrayBase
{
public:
    virtual ~DataArrayBase() = default;
    virtual const ClassDescriptor* elementDescriptor() const = 0;
    virtual std::size_t elementSize() const = 0;
    // Copy-constructs an element from `element` into caller storage (no zero fill).
    virtual void constructCopyAt(void* memory, const void* element) const = 0;
    // Value-initialises an element in caller storage and returns it.
    virtual void* constructDefaultAt(void* memory) const = 0;
    virtual void assignElement(void* target, const void* element) const = 0;
    virtual std::size_t size() const = 0;
    virtual std::size_t capacity() const = 0;
    virtual bool empty() const = 0;
    virtual void pushBack(const void* element) = 0;
    virtual void clear() = 0;
    virtual void popBack() = 0;
    // Reallocates to exactly `count` when the capacity is below it; std::length_error beyond the maximum.
    virtual void reserve(std::size_t count) = 0;
    virtual void resize(std::size_t count) = 0;
    // Inserts a copy of `element` before `position` (end() appends); answers the new element's position.
    virtual DataArrayIterator insert(DataArrayIterator position, const void* element) = 0;
    virtual DataArrayIterator eraseRange(DataArrayIterator first, DataArrayIterator last) = 0;
    virtual DataArrayIterator erase(DataArrayIterator position) = 0;
    virtual void* at(std::size_t index) = 0; // unchecked
    virtual const void* constAt(std::size_t index) const = 0; // unchecked
    // std::out_of_range "invalid vector<T> subscript" when index >= size().
    virtual void* checkedAt(std::size_t index) = 0;
    virtual const void* checkedConstAt(std::size_t index) const = 0;
    // Copies of the other array's elements; the other must hold the same element class; itself does nothing.
    virtual void assignArray(const DataArrayBase& other) = 0;

    // Null when empty; otherwise element 0 plus index element sizes (index == size() is the end address).
    const void* elementAddress(std::size_t index) const
    {
        if (empty())
            return nullptr;
        return static_cast<const char*>(constAt(0)) + ((index * elementSize()) & ~std::size_t(7));
    }
    void* elementAddress(std::size_t index)
    {
        return const_cast<void*>(static_cast<const DataArrayBase*>(this)->elementAddress(index));
    }
    DataArrayIterator begin() { return DataArrayIterator(elementAddress(0), elementSize()); }
    DataArrayIterator end() { return DataArrayIterator(elementAddress(size()), elementSize()); }
    DataArrayIterator positionAt(std::size_t index) { return DataArrayIterator(elementAddress(index), elementSize()); }

    DataArrayBase& operator=(const DataArrayBase& other)
    {
        assignArray(other);
        return *this;
    }

protected:
    DataArrayBase() = default;
    DataArrayBase(const DataArrayBase&) = default;

    // The index of a position of this array (its end position gives size()).
    std::size_t indexOf(DataArrayIterator position) const
    {
        if (!position.address || empty())
            return 0;
        return static_cast<std::size_t>(
                   static_cast<const char*>(position.address) - static_cast<const char*>(constAt(0)))
            / elementSize();
    }
};

// A contiguous array of struct values of class T (a DataContentBase without uid). Code that knows T uses it as
// a vector: size(), operator[], push_back, iteration; reflection-driven code goes through DataArrayBase.
template <typename T> class DataArray : public DataArrayBase
{
    static_assert(sizeof(T) % 8 == 0, "struct array elements are stepped through in 8-byte words");

public:
    using Element = T;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    DataArray() = default;
    DataArray(const DataArray& other)
        : DataArrayBase()
        , items_(other.items_)
    {
    }
    DataArray(DataArray&& other) noexcept
        : DataArrayBase()
        , items_(std::move(other.items_))
    {
    }
    DataArray& operator=(const DataArray& other)
    {
        assignArray(other);
        return *this;
    }
    DataArray& operator=(DataArray&& other) noexcept
    {
        items_ = std::move(other.items_);
        return *this;
    }

    const ClassDescriptor* elementDescriptor() const override { return T::staticDescriptor(); }
    std::size_t elementSize() const override { return sizeof(T); }
    void constructCopyAt(void* memory, const void* element) const override { new (memory) T(typed(element)); }
    void* constructDefaultAt(void* memory) const override { return new (memory) T(); }
    void assignElement(void* target, const void* element) const override { *static_cast<T*>(target) = typed(element); }
    std::size_t size() const override { return items_.size(); }
    std::size_t capacity() const override { return items_.capacity(); }
    bool empty() const override { return items_.empty(); }
    void pushBack(const void* element) override { items_.push_back(typed(element)); }
    void clear() override { items_.clear(); }
    void popBack() override { items_.pop_back(); }
    void reserve(std::size_t count) override { items_.reserve(count); }
    void resize(std::size_t count) override { items_.resize(count); }
    DataArrayIterator insert(DataArrayIterator position, const void* element) override
    {
        const std::size_t index = indexOf(position);
        T copy(typed(element)); // made before anything moves: the element may live in this array
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(copy));
        return positionAt(index);
    }
    DataArrayIterator eraseRange(DataArrayIterator first, DataArrayIterator last) override
    {
        const std::size_t a = indexOf(first);
        const std::size_t b = indexOf(last);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(a), items_.begin() + static_cast<std::ptrdiff_t>(b));
        return positionAt(a);
    }
    DataArrayIterator erase(DataArrayIterator position) override
    {
        const std::size_t index = indexOf(position);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        return positionAt(index);
    }
    void* at(std::size_t index) override { return &items_[index]; }
    const void* constAt(std::size_t index) const override { return &items_[index]; }
    void* checkedAt(std::size_t index) override { return &items_[checkIndex(index)]; }
    const void* checkedConstAt(std::size_t index) const override { return &items_[checkIndex(index)]; }
    void assignArray(const DataArrayBase& other) override
    {
        if (&other == this)
            return;
        const auto* same = dynamic_cast<const DataArray<T>*>(&other);
        if (!same)
            throw std::bad_cast();
        items_ = same->items_;
    }

    T& operator[](std::size_t index) { return items_[index]; }
    const T& operator[](std::size_t index) const { return items_[index]; }
    void push_back(const T& value) { items_.push_back(value); }
    void push_back(T&& value) { items_.push_back(std::move(value)); }
    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    DataArrayIterator toIterator(const_iterator position)
    {
        return positionAt(static_cast<std::size_t>(position - items_.cbegin()));
    }
    std::vector<T>& vector() { return items_; }
    const std::vector<T>& vector() const { return items_; }

private:
    static const T& typed(const void* element) { return *static_cast<const T*>(element); }
    std::size_t checkIndex(std::size_t index) const
    {
        if (index >= items_.size())
            throw std::out_of_range("invalid vector<T> subscript");
        return index;
    }

    std::vector<T> items_;
};

} // namespace Qvx::PaintData
