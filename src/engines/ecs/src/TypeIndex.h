#pragma once

// Process-wide indices of component, tag and event types.
//
// A type receives its index on first use, from any thread: the function-local static makes that a one-time
// initialisation, and the index comes from an atomic counter of its kind. At that moment the type's run-time
// record is stored at its index in the table of its kind, under that table's own mutex, so position i of
// a table always names the type of index i. Indices depend on the order of first use and are shared by every
// registry and dispatcher of the process.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace Qvx {
namespace ecs {

// The run-time records of one kind of type, indexed by type index. Every member locks the table's mutex;
// `lock` lets a reader take several entries under one lock.
class TypeTable
{
public:
    TypeTable() = default;
    TypeTable(const TypeTable&) = delete;
    TypeTable& operator=(const TypeTable&) = delete;

    std::size_t size() const;
    // The runtime type name (std::type_info::name) at `index`; empty when no type has that index.
    std::string name(std::size_t index) const;
    // The record at `index`, or null.
    const std::type_info* type(std::size_t index) const;
    std::vector<const std::type_info*> snapshot() const;

    std::unique_lock<std::mutex> lock() const { return std::unique_lock<std::mutex>(mutex_); }
    // Reading without taking the lock: only under `lock()`.
    const std::vector<const std::type_info*>& typesLocked() const { return types_; }

    // Takes the next index of the table's counter and records `type` there.
    std::uint32_t add(const std::type_info& type);

private:
    mutable std::mutex mutex_;
    std::vector<const std::type_info*> types_;
    std::atomic<std::uint32_t> counter_ { 0 };
};

TypeTable& componentTypeNames();
TypeTable& tagTypeNames();
TypeTable& eventTypeNames();

// The same table as componentTypeNames, under the name some callers use.
inline TypeTable& registeredComponentTypes()
{
    return componentTypeNames();
}

namespace detail {

// The index of T in the table `Table` returns; one index for T, const T and T&.
template <TypeTable& (*Table)(), typename T> std::uint32_t typeIndex()
{
    if constexpr (!std::is_same_v<T, std::decay_t<T>>) {
        return typeIndex<Table, std::decay_t<T>>();
    } else {
        static const std::uint32_t index = Table().add(typeid(T));
        return index;
    }
}

} // namespace detail

template <typename T> std::uint32_t componentTypeIndex()
{
    return detail::typeIndex<&componentTypeNames, T>();
}
template <typename T> std::uint32_t tagTypeIndex()
{
    return detail::typeIndex<&tagTypeNames, T>();
}
template <typename T> std::uint32_t eventTypeIndex()
{
    return detail::typeIndex<&eventTypeNames, T>();
}

} // namespace ecs
} // namespace Qvx
