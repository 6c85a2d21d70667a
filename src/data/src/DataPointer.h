#pragma once

#include "data/src/DataContentBase.h"

#include <memory>
#include <utility>

namespace Qvx::PaintData {

// The untyped face of a Pointer member: one word, the owned child or null. The data framework reaches the member
// through this type at the field's offset.
class DataPointerBase
{
public:
    DataPointerBase() = default;
    explicit DataPointerBase(DataContentBase* owned) noexcept
        : child_(owned)
    {
    }
    DataPointerBase(const DataPointerBase& other)
        : child_(other.child_ ? other.child_->clone() : nullptr)
    {
    }
    DataPointerBase(DataPointerBase&& other) noexcept
        : child_(std::exchange(other.child_, nullptr))
    {
    }
    DataPointerBase& operator=(const DataPointerBase& other)
    {
        assign(other);
        return *this;
    }
    DataPointerBase& operator=(DataPointerBase&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.child_, nullptr));
        return *this;
    }
    ~DataPointerBase() { delete child_; }

    // Clone first, then delete the held child unless it is that very clone, then hold the clone. Assigning from
    // itself therefore replaces the child by a fresh clone of it.
    void assign(const DataPointerBase& other)
    {
        DataContentBase* copy = other.child_ ? other.child_->clone() : nullptr;
        if (copy != child_)
            delete child_;
        child_ = copy;
    }

    DataContentBase* getBase() const noexcept { return child_; }
    // Takes ownership of `owned` and deletes the previous child.
    void reset(DataContentBase* owned = nullptr) noexcept
    {
        if (owned != child_)
            delete child_;
        child_ = owned;
    }
    // Gives up the child without deleting it.
    [[nodiscard]] DataContentBase* release() noexcept { return std::exchange(child_, nullptr); }
    explicit operator bool() const noexcept { return child_ != nullptr; }

private:
    DataContentBase* child_ = nullptr;
};

// One owned child of class T or a subclass, or null; copied by cloning the child.
template <typename T> class DataPointer : public DataPointerBase
{
public:
    using Element = T;

    DataPointer() = default;
    explicit DataPointer(std::unique_ptr<T> owned) noexcept
        : DataPointerBase(owned.release())
    {
    }

    T* get() const noexcept { return static_cast<T*>(getBase()); }
    T* operator->() const noexcept { return get(); }
    T& operator*() const noexcept { return *get(); }
    void reset(std::unique_ptr<T> owned = nullptr) noexcept { DataPointerBase::reset(owned.release()); }
    [[nodiscard]] std::unique_ptr<T> take() noexcept { return std::unique_ptr<T>(static_cast<T*>(release())); }
};

static_assert(sizeof(DataPointer<DataContentBase>) == sizeof(void*));

} // namespace Qvx::PaintData
