#pragma once

// Entries by name in the order they were added, and all of them in that order; several entries may share a
// name (the overloads of a function). Owned by one module; one thread at a time.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Qvx {
namespace IRay {

template <class T> class NameIndex
{
public:
    using Entries = std::vector<std::shared_ptr<T>>;
    using Map = std::unordered_map<std::string, Entries>;

    void add(const std::string& name, std::shared_ptr<T> entry)
    {
        map_[name].push_back(entry);
        all_.push_back(std::move(entry));
    }

    // A name without entries gives a shared empty list and adds nothing to the map.
    const Entries& find(const std::string& name) const
    {
        static const Entries none;
        const auto found = map_.find(name);
        return found == map_.end() ? none : found->second;
    }

    const Entries& all() const { return all_; }
    const Map& map() const { return map_; }

    void clear()
    {
        map_.clear();
        all_.clear();
    }

private:
    Map map_;
    Entries all_;
};

} // namespace IRay
} // namespace Qvx
