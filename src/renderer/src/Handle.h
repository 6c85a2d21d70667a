#pragma once

#include <boost/variant.hpp>
#include <memory>
#include <utility>

namespace Qvx {
namespace ecs {

// A component that gives an entity an object of interface T: borrowed (its creator keeps it alive), owned
// (deleted with the component through T's virtual destructor) or shared. Readers only ask for the T*.
template <typename T> class Handle
{
public:
    Handle() = default;
    static Handle borrowed(T* object) { return Handle(Storage(object)); }
    static Handle owned(std::unique_ptr<T> object) { return Handle(Storage(std::move(object))); }
    static Handle shared(std::shared_ptr<T> object) { return Handle(Storage(std::move(object))); }

    T* get() const { return boost::apply_visitor(Pointer(), storage_); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    // 0 borrowed, 1 owned, 2 shared.
    int which() const { return storage_.which(); }

private:
    using Storage = boost::variant<T*, std::unique_ptr<T>, std::shared_ptr<T>>;

    struct Pointer : boost::static_visitor<T*>
    {
        T* operator()(T* object) const { return object; }
        T* operator()(const std::unique_ptr<T>& object) const { return object.get(); }
        T* operator()(const std::shared_ptr<T>& object) const { return object.get(); }
    };

    explicit Handle(Storage storage)
        : storage_(std::move(storage))
    {
    }

    Storage storage_ { static_cast<T*>(nullptr) };
};

} // namespace ecs
} // namespace Qvx
