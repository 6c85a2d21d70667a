#pragma once

#include <atomic>
#include <cstdint>

namespace Qvx {

// A process-unique id with a revision, so that caches can tell whether what they hold is still current.
// value() is id * 2^32 + revision.
class UniqueId
{
public:
    UniqueId();
    UniqueId(const UniqueId& other)
        : revision_(other.revision_.load())
        , id_(other.id_)
    {
    }
    UniqueId& operator=(const UniqueId& other)
    {
        revision_ = other.revision_.load();
        id_ = other.id_;
        return *this;
    }

    std::uint64_t value() const { return (std::uint64_t(id_) << 32) | revision_.load(); }
    std::uint32_t id() const { return id_; }
    std::uint32_t revision() const { return revision_.load(); }
    // Marks a change of content; returns the previous revision.
    std::uint32_t bump() { return revision_.fetch_add(1); }

private:
    std::atomic<std::uint32_t> revision_ { 0 };
    std::uint32_t id_;
};

} // namespace Qvx
