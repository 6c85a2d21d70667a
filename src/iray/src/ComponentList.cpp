/*
 * Implements the operations that compound values share on their component lists, and builds the
 * lists of scalars that vectors and matrices start with. Entries may be empty pointers, so each
 * operation that follows one tests it first.
 */
#include "iray/src/ComponentList.h"

namespace Qvx {
namespace IRay {
namespace detail {

namespace {

std::string textOf(const Data::SPtr& component)
{
    return component ? component->toString() : std::string();
}

// A default scalar of the value kind when the element type is of the matching type kind.
template <class TypeKind, class Value> Data::SPtr prototypeIf(const Type::SPtr& elementType)
{
    return std::dynamic_pointer_cast<TypeKind>(elementType) ? Data::SPtr(Value::create()) : nullptr;
}

} // namespace

Data::SPtr ComponentList::at(std::uint64_t index) const
{
    return index < items.size() ? items[index] : nullptr;
}

bool ComponentList::set(std::uint64_t index, Data::SPtr value)
{
    if (index >= items.size())
        return false;
    items[index] = std::move(value);
    return true;
}

void ComponentList::resetAll()
{
    for (const Data::SPtr& item : items)
        if (item)
            item->reset();
}

void ComponentList::cloneFrom(const ComponentList& source)
{
    // Stops at the shorter list: the own count stays, and components past the source's end are
    // kept.
    for (std::size_t i = 0; i < items.size() && i < source.items.size(); ++i)
        items[i] = source.items[i] ? source.items[i]->clone() : nullptr;
}

std::string ComponentList::joined() const
{
    std::string text;
    for (const Data::SPtr& item : items) {
        // Tests the text so far, not the index: "1", "", "3" gives "1;;3", but "", "2" gives just
        // "2". `bracketed` keeps such an entry visible, as "[][2]".
        if (!text.empty())
            text += ';';
        text += textOf(item);
    }
    return text;
}

std::string ComponentList::bracketed() const
{
    std::string text;
    for (const Data::SPtr& item : items)
        text += '[' + textOf(item) + ']';
    return text;
}

bool ComponentList::fromParts(const std::vector<std::string>& parts)
{
    if (parts.size() != items.size())
        return false;
    // An empty component counts as a failure. Components before the failing one keep their new
    // values.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!items[i] || !items[i]->fromString(parts[i]))
            return false;
    return true;
}

std::vector<Data::SPtr> scalarComponents(const Type::SPtr& elementType, std::uint64_t count, bool floatingOnly)
{
    std::vector<Data::SPtr> components;
    if (count == 0)
        return components;
    Data::SPtr prototype;
    // The first matching kind wins. With `floatingOnly` a boolean or integer element type matches
    // nothing and the list comes back empty, just as for a count of 0.
    if (!floatingOnly)
        prototype = prototypeIf<MDLTypeBoolean, MDLBoolean>(elementType);
    if (!prototype && !floatingOnly)
        prototype = prototypeIf<MDLTypeInteger, MDLInteger>(elementType);
    if (!prototype)
        prototype = prototypeIf<MDLTypeFloat, MDLFloat>(elementType);
    if (!prototype)
        prototype = prototypeIf<MDLTypeDouble, MDLDouble>(elementType);
    if (!prototype)
        return components;
    components.reserve(count);
    // Each entry is a clone, because sharing the prototype would make a write to one component
    // change them all.
    for (std::uint64_t i = 0; i < count; ++i)
        components.push_back(prototype->clone());
    return components;
}

} // namespace detail
} // namespace IRay
} // namespace Qvx
