#pragma once

#include <cstdint>

namespace Qvx {

class IntrusiveWeakObject;

struct IntrusiveWeakNode
{
    IntrusiveWeakNode* next = nullptr;
};

// A weak reference to an IntrusiveWeakObject: reads null once the object is gone. Single thread.
class IntrusiveWeakReference : private IntrusiveWeakNode
{
public:
    IntrusiveWeakReference() = default;
    explicit IntrusiveWeakReference(IntrusiveWeakObject* target) { reset(target); }
    IntrusiveWeakReference(const IntrusiveWeakReference& other)
        : IntrusiveWeakReference(other.target_)
    {
    }
    IntrusiveWeakReference& operator=(const IntrusiveWeakReference& other)
    {
        if (this != &other) {
            reset(other.target_);
        }
        return *this;
    }
    ~IntrusiveWeakReference() { reset(nullptr); }

    void reset(IntrusiveWeakObject* target);
    IntrusiveWeakObject* get() const { return target_; }

private:
    friend class IntrusiveWeakObject;
    IntrusiveWeakObject* target_ = nullptr;
};

template <typename T> class IntrusiveWeakPtr : public IntrusiveWeakReference
{
public:
    IntrusiveWeakPtr() = default;
    explicit IntrusiveWeakPtr(T* target)
        : IntrusiveWeakReference(target)
    {
    }
    T* get() const { return static_cast<T*>(IntrusiveWeakReference::get()); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
};

// The base of objects that weak references may point to. Its destructor nulls every reference to it.
class IntrusiveWeakObject
{
public:
    IntrusiveWeakObject() = default;
    IntrusiveWeakObject(const IntrusiveWeakObject&) = delete;
    IntrusiveWeakObject& operator=(const IntrusiveWeakObject&) = delete;
    virtual ~IntrusiveWeakObject();

    uint64_t weakCount() const { return weakCount_; }

private:
    friend class IntrusiveWeakReference;
    uint64_t weakCount_ = 0;
    // Singly linked, newest first; the empty list points at its own head.
    IntrusiveWeakNode head_ { &head_ };
};

} // namespace Qvx
