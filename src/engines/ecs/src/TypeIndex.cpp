#include "engines/ecs/src/TypeIndex.h"

namespace Qvx {
namespace ecs {

std::size_t TypeTable::size() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return types_.size();
}

std::string TypeTable::name(std::size_t index) const
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (index >= types_.size() || !types_[index])
        return std::string();
    return types_[index]->name();
}

const std::type_info* TypeTable::type(std::size_t index) const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return index < types_.size() ? types_[index] : nullptr;
}

std::vector<const std::type_info*> TypeTable::snapshot() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return types_;
}

std::uint32_t TypeTable::add(const std::type_info& type)
{
    const std::uint32_t index = counter_.fetch_add(1);
    // Two first uses on two threads may reach the lock in either order: each record goes to its own slot.
    std::lock_guard<std::mutex> guard(mutex_);
    if (types_.size() <= index)
        types_.resize(index + 1, nullptr);
    types_[index] = &type;
    return index;
}

// Function-local tables: types may receive their indices during static initialisation of other files.
TypeTable& componentTypeNames()
{
    static TypeTable table;
    return table;
}

TypeTable& tagTypeNames()
{
    static TypeTable table;
    return table;
}

TypeTable& eventTypeNames()
{
    static TypeTable table;
    return table;
}

} // namespace ecs
} // namespace Qvx
