#pragma once

// The walk over every resource-URL member of a paint-data object tree, and the conversion of all of them in
// one pass when paint data crosses a storage boundary (loaded, saved, a preset relocated or hashed).

#include "data/src/DataType.h"

#include <string>
#include <type_traits>
#include <utility>

namespace Qvx {

class DataContext;
class Object;

namespace PaintData {

class DataObjectBase;

// A reference to the caller's callable, given each resource URL by mutable reference; it may replace the
// value. Two pointers: handing it down the walk copies nothing and allocates nothing.
class ResourceUrlCallback
{
public:
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, ResourceUrlCallback>>>
    ResourceUrlCallback(F& callable) noexcept
        : callable_(&callable)
        , call_([](void* c, ByteArray& url) { (*static_cast<F*>(c))(url); })
    {
    }
    void operator()(ByteArray& url) const { call_(callable_, url); }

private:
    void* callable_;
    void (*call_)(void*, ByteArray&);
};

// Calls the callback once for each resource-URL member reached from `root`, depth first in field order
// (inherited members first). Only the members that can lead to a resource URL are entered; weak references
// are never followed. A root of a class outside the paint document (a preset root) is left alone. Exceptions
// of the callback end the walk and reach the caller; what was rewritten before stays.
void visitResourceUrls(DataObjectBase& root, ResourceUrlCallback callback);

// What the conversion needs of the resource model's Qvx::DataUrlConverter: the context relative stored URLs
// are resolved against, and the converted form of a stored URL string (cached by the converter).
class ResourceUrlConverter
{
public:
    ResourceUrlConverter() = default;
    ResourceUrlConverter(const ResourceUrlConverter&) = delete;
    ResourceUrlConverter& operator=(const ResourceUrlConverter&) = delete;
    virtual ~ResourceUrlConverter() = default;

    virtual void setSourceContext(DataContext* context) = 0;
    virtual std::string convert(const std::string& url) = 0;
};

// Rewrites every resource URL of the object's tree in place through the converter, after making the object's
// context its source context. DataException "Null object access" for a null or detached handle (the converter
// is untouched) and "Bad typed access : invalid type" when the handle holds no paint-data object; the tree is
// unchanged in both cases.
void convertResourceUrls(const Object& object, ResourceUrlConverter& converter);

} // namespace PaintData
} // namespace Qvx
