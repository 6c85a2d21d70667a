#pragma once

#include "ptsdk/Handle.h"
#include "ptsdk/InterfaceImpl.h"

#include <string>
#include <utility>
#include <vector>

namespace ptsdk::core {

// The named entries of a list interface (expressions, types, annotation blocks) in the order they were added,
// each handed out with a new reference.
template <class Base, class T> class NamedList : public InterfaceImpl<Base>
{
public:
    using Entries = std::vector<std::pair<std::string, Handle<const T>>>;

    NamedList() = default;
    explicit NamedList(Entries entries)
        : entries_(std::move(entries))
    {
    }
    Size get_size() const override { return entries_.size(); }
    Size get_index(const char* name) const override
    {
        for (Size i = 0; name != nullptr && i < entries_.size(); ++i)
            if (entries_[i].first == name)
                return i;
        return static_cast<Size>(-1);
    }
    const char* get_name(Size index) const override
    {
        return index < entries_.size() ? entries_[index].first.c_str() : nullptr;
    }

protected:
    const T* entry(Size index) const
    {
        if (index >= entries_.size())
            return nullptr;
        entries_[index].second->retain();
        return entries_[index].second.get();
    }
    // Takes a reference of its own; -1 for a null name or entry, -2 for a name the list holds already.
    Sint32 add(const char* name, const T* value)
    {
        if (name == nullptr || value == nullptr)
            return -1;
        if (get_index(name) != static_cast<Size>(-1))
            return -2;
        value->retain();
        entries_.emplace_back(name, Handle<const T>(value));
        return 0;
    }

private:
    Entries entries_;
};

} // namespace ptsdk::core
