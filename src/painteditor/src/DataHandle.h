#pragma once

// A handle of one document object or struct together with its typed instance, cached once: the component the
// paint editor's entities carry for the document, a texture set or a UV tile, and the element of a texture-set
// selection. The pointer is null exactly when the handle is empty. Copies keep handle and pointer together.
//
// Threads: as the document it refers to (the GUI thread).
#include "data/src/DataException.h"
#include "data/src/DataObjectBase.h"
#include "data/src/Object.h"
#include "data/src/Struct.h"

#include <type_traits>

namespace Qvx {

template <typename T> class DataHandle
{
public:
    // Objects for the document classes, structs for the struct classes (a UV tile).
    static constexpr bool isObjectClass = std::is_base_of_v<PaintData::DataObjectBase, T>;
    using Handle = std::conditional_t<isObjectClass, Object, Struct>;

    DataHandle() = default;
    // An empty handle gives an empty component; an instance of another class raises DataException
    // "Bad typed access : invalid type".
    explicit DataHandle(const Handle& handle)
        : handle_(handle)
        , typed_(handle.isNull() ? nullptr : cast(handle))
    {
    }

    const Handle& handle() const { return handle_; }
    T* get() const { return typed_; }
    bool isNull() const { return typed_ == nullptr; }
    explicit operator bool() const { return typed_ != nullptr; }

    // The typed instance: "Null object access is invalid." (or "Null struct access is invalid.") when empty.
    T& typed() const
    {
        if (!typed_)
            throw DataException(isObjectClass ? "Null object access is invalid." : "Null struct access is invalid.");
        return *typed_;
    }
    T* operator->() const { return &typed(); }
    T& operator*() const { return typed(); }

    friend bool operator==(const DataHandle& a, const DataHandle& b) { return a.handle_ == b.handle_; }
    friend bool operator!=(const DataHandle& a, const DataHandle& b) { return !(a == b); }

private:
    static T* cast(const Handle& handle)
    {
        if constexpr (isObjectClass) {
            return handle.template as<T>();
        } else {
            // The struct's class is checked by name before the instance is cast.
            if (handle.typeName() != T::staticDescriptor()->name)
                throw DataException("Bad typed access : invalid type");
            return static_cast<T*>(handle.instance());
        }
    }

    Handle handle_;
    T* typed_ = nullptr;
};

} // namespace Qvx
