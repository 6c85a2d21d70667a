#pragma once

#include "data/src/DataContentBase.h"
#include "data/src/DataObjectArena.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace Qvx::PaintData {

// The untyped face of a PointerArray member: an owning, ordered list of children, never holding null. Copies
// clone every child. The errors are those of a pointer container: a null child is refused with
// "Null pointer in 'push_back()'" (or 'insert()', 'replace()'), and the list is left unchanged.
class DataPointerArrayBase
{
public:
    DataPointerArrayBase() = default;
    DataPointerArrayBase(const DataPointerArrayBase& other);
    DataPointerArrayBase(DataPointerArrayBase&& other) noexcept;
    DataPointerArrayBase& operator=(const DataPointerArrayBase& other);
    DataPointerArrayBase& operator=(DataPointerArrayBase&& other) noexcept;
    ~DataPointerArrayBase();

    std::size_t size() const noexcept { return items_.size(); }
    bool empty() const noexcept { return items_.empty(); }
    std::size_t capacity() const noexcept { return items_.capacity(); }
    void reserve(std::size_t count) { items_.reserve(count); }

    // Unchecked; `index` must be below size().
    DataContentBase* at(std::size_t index) const noexcept { return items_[index]; }
    DataContentBase* const* data() const noexcept { return items_.data(); }

    // Take ownership of `owned`; it is deleted when it cannot be stored.
    void pushBack(std::unique_ptr<DataContentBase> owned);
    void insert(std::size_t index, std::unique_ptr<DataContentBase> owned); // index <= size()
    // Stores `owned` at `index` and hands back the previous child.
    std::unique_ptr<DataContentBase> replace(std::size_t index, std::unique_ptr<DataContentBase> owned);
    // Takes the child out without deleting it ("'release()' on empty container" on an empty list).
    std::unique_ptr<DataContentBase> release(std::size_t index);
    void erase(std::size_t index); // deletes the child
    void clear() noexcept;
    void swap(DataPointerArrayBase& other) noexcept { items_.swap(other.items_); }

    // Raw ownership for the data framework: the pointer becomes the array's (null is refused as by pushBack).
    void pushBackOwned(DataContentBase* owned) { pushBack(std::unique_ptr<DataContentBase>(owned)); }

private:
    std::vector<DataContentBase*, DataArenaAllocator<DataContentBase*>> items_;
};

// An ordered list of owned children of class T or subclasses, never holding null.
template <typename T> class DataPointerArray : public DataPointerArrayBase
{
public:
    using Element = T;

    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T*;

        const_iterator() = default;
        explicit const_iterator(DataContentBase* const* p)
            : p_(p)
        {
        }
        T* operator*() const { return static_cast<T*>(*p_); }
        T* operator->() const { return static_cast<T*>(*p_); }
        const_iterator& operator++()
        {
            ++p_;
            return *this;
        }
        const_iterator operator++(int)
        {
            auto copy = *this;
            ++p_;
            return copy;
        }
        const_iterator& operator--()
        {
            --p_;
            return *this;
        }
        difference_type operator-(const const_iterator& o) const { return p_ - o.p_; }
        const_iterator operator+(difference_type n) const { return const_iterator(p_ + n); }
        bool operator==(const const_iterator& o) const { return p_ == o.p_; }
        bool operator!=(const const_iterator& o) const { return p_ != o.p_; }

    private:
        DataContentBase* const* p_ = nullptr;
    };

    T* operator[](std::size_t index) const noexcept { return static_cast<T*>(at(index)); }
    const_iterator begin() const noexcept { return const_iterator(data()); }
    const_iterator end() const noexcept { return const_iterator(data() + size()); }

    void pushBack(std::unique_ptr<T> owned) { DataPointerArrayBase::pushBack(std::move(owned)); }
    void push_back(std::unique_ptr<T> owned) { pushBack(std::move(owned)); }
    void insert(std::size_t index, std::unique_ptr<T> owned) { DataPointerArrayBase::insert(index, std::move(owned)); }
    std::unique_ptr<T> replace(std::size_t index, std::unique_ptr<T> owned)
    {
        return downcast(DataPointerArrayBase::replace(index, std::move(owned)));
    }
    std::unique_ptr<T> release(std::size_t index) { return downcast(DataPointerArrayBase::release(index)); }

private:
    static std::unique_ptr<T> downcast(std::unique_ptr<DataContentBase> p)
    {
        return std::unique_ptr<T>(static_cast<T*>(p.release()));
    }
};

} // namespace Qvx::PaintData
