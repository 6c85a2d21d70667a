#pragma once

// The directed edges of an indexed triangle mesh, keyed by their two vertex indices: filled by the mesh sanity
// check and consumed by the half-edge build. Lives on the thread that builds the half-edges.

#include <boost/unordered_map.hpp>
#include <cstddef>
#include <cstdint>

namespace Qvx::Baking {

struct EdgeKey
{
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    bool operator==(const EdgeKey& other) const { return from == other.from && to == other.to; }
    bool operator!=(const EdgeKey& other) const { return !(*this == other); }
    bool operator<(const EdgeKey& other) const { return from != other.from ? from < other.from : to < other.to; }
};

struct EdgeKeyHash
{
    std::size_t operator()(const EdgeKey& key) const
    {
        return boost::hash<std::uint64_t>()(std::uint64_t(key.from) << 32 | std::uint64_t(key.to));
    }
};

// The face owning a directed edge and, once the half-edges exist, its half-edge (-1 before).
struct EdgeEntry
{
    std::uint32_t face = 0;
    std::int32_t halfEdge = -1;
};

using DirectedEdgeMap = boost::unordered_map<EdgeKey, EdgeEntry, EdgeKeyHash>;

// A directed edge moved from a split vertex to its new copy; `edge` already names the new vertex.
struct VertexSplit
{
    std::uint32_t oldVertex = 0;
    std::uint32_t newVertex = 0;
    EdgeKey edge;
};

} // namespace Qvx::Baking
