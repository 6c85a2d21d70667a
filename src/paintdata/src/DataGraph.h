#pragma once

// Which objects of a material stack read the result of which others, so that a reference from a fill or a
// procedural filter to an anchor point can be refused when it would close a cycle or cross the boundary of a
// layer that instance layers repeat. The graph holds uids, not pointers: it stays safe after edits but goes
// stale, and its callers rebuild it when the stack uid differs.

#include "paintdata/src/AnalysisHandle.h"

#include <boost/container/small_vector.hpp>
#include <boost/unordered_map.hpp>
#include <cstdint>
#include <vector>

namespace Qvx {
namespace PaintData {

class DataActionAnchor;
class DataActionSeparator;
class DataMaterialStack;
class DataObjectBase;
class InstancesInfo;

struct DataGraph_
{
    struct Node
    {
        boost::container::small_vector<uint32_t, 4> edges; // A -> B: A reads the result of B
        uint64_t uid = 0;
        // Anchors, fills and procedural filters: the innermost enclosing layer that instance layers repeat
        // (0 for none); 0 for every other node.
        uint64_t scope = 0;
    };

    std::vector<Node> nodes;
    boost::unordered_map<uint64_t, uint32_t> indexOfUid;
    uint64_t stackUid = 0;
    boost::container::small_vector<uint64_t, 10> anchors; // in visit order

    // Adds the edge, creating missing nodes; a non-zero scope is given to the node of `to`.
    void addEdge(uint64_t fromUid, uint64_t toUid, uint64_t scope);
};
using DataGraph = AnalysisHandle<DataGraph_>;

DataGraph buildDataGraph(const DataMaterialStack& stack, const InstancesInfo& instancesInfo, uint64_t sizeHint);

// True when `from` may read `to`: both have nodes of the same scope and `from` is not reachable from `to`, so
// that the edge from -> to closes no cycle. False for a uid with itself.
bool canReference(uint64_t fromUid, uint64_t toUid, const DataGraph_& graph);
bool canReference(const DataObjectBase& from, const DataObjectBase& to, const DataGraph& graph);

// Adds the edge action -> anchor when canReference allows it; answers whether it did.
bool tryAddReference(const DataActionSeparator& action, const DataActionAnchor& anchor, DataGraph& graph);

std::vector<uint64_t> dataGraphAnchors(const DataGraph& graph);
// The anchors of the graph, in visit order, that the object may reference.
std::vector<uint64_t> availableAnchors(const DataObjectBase& object, const DataGraph& graph);
uint64_t dataGraphStackUid(const DataGraph& graph);

} // namespace PaintData
} // namespace Qvx
