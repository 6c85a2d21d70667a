/*
 * Walks a material stack from top to bottom and records, as edges between uids, which object reads
 * the result of which, then answers reference questions by searching those edges. Each element of
 * a list is linked from the one visited before it, and fills and procedural filters also get edges
 * to the objects their references name. A new reference is allowed only if the search from its
 * target does not lead back to the reader. The graph must be built before it is queried; accepted
 * references are added to it, so later answers take them into account.
 */
#include "paintdata/src/DataGraph.h"

#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/InstancesInfo.h"
#include "paintdata/src/ReferencesInfo.h"

namespace Qvx {
namespace PaintData {

namespace {

// Remembers where a visited layer's two chains stopped, because the layer below is read from those
// points. Action groups and the stack itself get no such entry.
struct LayerChainEnds
{
    uint64_t maskEnd = 0; // last node of the mask chain; the layer itself while there is none
    uint64_t contentEnd = 0; // last node of the content chain; the layer itself while there is none
    uint8_t phase = 0; // 0 while the mask is walked, 1 after
};

// Keeps one path_ entry per nested list, holding the uid of the node visited last in it; the next
// element is linked from there. The builder serves one build call.
class DataGraphBuilder
{
public:
    DataGraphBuilder(DataGraph_& graph, const InstancesInfo& instancesInfo, uint64_t sizeHint)
        : graph_(graph)
        , instancesInfo_(instancesInfo)
    {
        chainEnds_.max_load_factor(1.0f);
        chainEnds_.reserve(static_cast<std::size_t>(sizeHint));
    }

    // The stack uid starts the path, so the topmost layer is linked from the stack. top() needs a
    // non-empty path, which this push provides.
    void build(const DataMaterialStack& stack)
    {
        path_.push_back(stack.uid);
        if (stack.stack)
            layerList(*stack.stack);
        path_.pop_back();
    }

private:
    uint64_t& top() { return path_.back(); }
    uint64_t scopeTop() const { return scopes_.empty() ? 0 : scopes_.back(); }
    void enterScope(const DataLayerBase& layer)
    {
        if (instancesInfo_.isSource(layer))
            scopes_.push_back(layer.uid);
    }
    // Pops only when this layer is the innermost scope, so the call does nothing for a layer that
    // enterScope did not push.
    void leaveScope(const DataLayerBase& layer)
    {
        if (!scopes_.empty() && scopes_.back() == layer.uid)
            scopes_.pop_back();
    }

    // Ends a nested list and files its last node with the owner now on top of the path. An empty
    // list files the owner's own uid, which means no chain. Owners without an entry, such as an
    // action group, are left alone.
    void finishChain()
    {
        const uint64_t last = top();
        path_.pop_back();
        const auto owner = chainEnds_.find(top());
        if (owner == chainEnds_.end())
            return;
        if (owner->second.phase == 0)
            owner->second.maskEnd = last;
        else
            owner->second.contentEnd = last;
    }

    void layerList(const DataStackLayers& list)
    {
        // The list starts from its owner's uid, so the first element visited is linked from the
        // owner.
        path_.push_back(top());
        // Index 0 is the bottom of the stack, so counting down visits the readers before what they
        // read. Testing k before the decrement lets an empty list fall through without wrapping
        // the unsigned index.
        for (std::size_t k = list.items.size(); k-- > 0;)
            layer(*list.items[k]);
        finishChain();
    }

    void actionList(const DataStackActions& list)
    {
        path_.push_back(top());
        for (std::size_t k = list.items.size(); k-- > 0;)
            action(*list.items[k]);
        finishChain();
    }

    // Links the layer from the ends of the one above, then walks its mask and its content.
    // Example: layer 10 has mask action 13 and actions 11 (index 0) and 12, with layer 20 below.
    // The edges are 10 to 13, 10 to 12, 12 to 11, then 11 to 20 and 13 to 20.
    void layer(const DataLayerBase& l)
    {
        enterScope(l);
        uint64_t contentEnd = top();
        uint64_t maskEnd = top();
        auto entry = chainEnds_.find(top());
        // Follows a folder to its last visited child. Duplicated uids could link the entries in a loop, so
        // the walk takes at most one step per entry.
        for (std::size_t steps = 0; entry != chainEnds_.end() && steps <= chainEnds_.size(); ++steps) {
            // A mask end equal to the layer itself means there is no mask chain, and 0 suppresses
            // the second edge below.
            maskEnd = entry->second.maskEnd == entry->first ? 0 : entry->second.maskEnd;
            contentEnd = entry->second.contentEnd;
            if (contentEnd == entry->first)
                break;
            // A folder's content end is its lowest child layer, which has an entry of its own, so
            // the walk goes on. An action has none, so the walk stops there.
            entry = chainEnds_.find(contentEnd);
        }
        if (contentEnd != 0)
            graph_.addEdge(contentEnd, l.uid, 0);
        if (maskEnd != 0 && maskEnd != contentEnd)
            graph_.addEdge(maskEnd, l.uid, 0);

        top() = l.uid;
        chainEnds_.emplace(l.uid, LayerChainEnds { l.uid, l.uid, 0 });
        if (l.maskActions)
            actionList(*l.maskActions);
        // Set even without a mask; otherwise finishChain would file the content's end as the
        // mask's.
        chainEnds_[l.uid].phase = 1;
        leaveScope(l);

        if (const auto* group = dynamic_cast<const DataLayerGroup*>(&l)) {
            enterScope(l);
            if (group->subStack)
                layerList(*group->subStack);
            leaveScope(l);
        } else if (const auto* paint = dynamic_cast<const DataLayerPaintBase*>(&l)) {
            enterScope(l);
            if (paint->actions)
                actionList(*paint->actions);
            leaveScope(l);
        }
    }

    // Other action classes get no node, and the chain runs on past them.
    void action(const DataActionBase& a)
    {
        if (dynamic_cast<const DataActionAnchor*>(&a)) {
            graph_.addEdge(top(), a.uid, scopeTop());
            graph_.anchors.push_back(a.uid);
            top() = a.uid;
        } else if (const auto* fill = dynamic_cast<const DataActionFill*>(&a)) {
            graph_.addEdge(top(), a.uid, scopeTop());
            // Must come before the sources are read, because readReference takes the reader from
            // top().
            top() = a.uid;
            for (const DataSourceBase* s : fill->sources)
                source(*s);
        } else if (const auto* filter = dynamic_cast<const DataActionFilterProcedural*>(&a)) {
            graph_.addEdge(top(), a.uid, scopeTop());
            top() = a.uid;
            if (filter->procedural)
                procedural(*filter->procedural);
        } else if (const auto* group = dynamic_cast<const DataActionGroup*>(&a)) {
            graph_.addEdge(top(), a.uid, 0);
            top() = a.uid;
            if (group->subStack)
                actionList(*group->subStack);
        }
    }

    // The owning fill or filter (top) reads every bound reference of its sources.
    void readReference(const DataReference& reference)
    {
        // A zero uid marks an unbound reference; without this test all of those would meet in one
        // node 0.
        if (reference.source.uid != 0)
            graph_.addEdge(top(), reference.source.uid, 0);
    }
    void source(const DataSourceBase& s)
    {
        forEachReference(s, [this](const DataReference& r) { readReference(r); });
    }
    void procedural(const DataProcedural& p)
    {
        forEachReference(p, [this](const DataReference& r) { readReference(r); });
    }

    DataGraph_& graph_;
    const InstancesInfo& instancesInfo_;
    std::vector<uint64_t> path_;
    boost::unordered_map<uint64_t, LayerChainEnds> chainEnds_;
    boost::container::small_vector<uint64_t, 32> scopes_;
};

// Finds or creates in a single lookup: the next free index is offered to the map and is kept only
// if the uid is new. Indices stay valid when the node vector grows, unlike pointers.
uint32_t nodeOf(DataGraph_& graph, uint64_t uid, uint64_t scope)
{
    const auto found = graph.indexOfUid.emplace(uid, static_cast<uint32_t>(graph.nodes.size()));
    if (found.second) {
        graph.nodes.emplace_back();
        graph.nodes.back().uid = uid;
        graph.nodes.back().scope = scope;
    }
    return found.first->second;
}

} // namespace

void DataGraph_::addEdge(uint64_t fromUid, uint64_t toUid, uint64_t scope)
{
    const uint32_t from = nodeOf(*this, fromUid, 0);
    const std::size_t before = nodes.size();
    const uint32_t to = nodeOf(*this, toUid, scope);
    // A reference can create the node of an anchor further down before the walk reaches it, with
    // scope 0. The real scope is filled in here when the walk arrives.
    if (nodes.size() == before && scope != 0)
        nodes[to].scope = scope;
    nodes[from].edges.push_back(to);
}

DataGraph buildDataGraph(const DataMaterialStack& stack, const InstancesInfo& instancesInfo, uint64_t sizeHint)
{
    DataGraph graph = makeAnalysisRecord<DataGraph_>();
    graph->stackUid = stack.uid;
    // The hint only reserves room; a wrong one does not change the graph.
    graph->nodes.reserve(static_cast<std::size_t>(sizeHint));
    graph->indexOfUid.max_load_factor(1.0f);
    graph->indexOfUid.reserve(static_cast<std::size_t>(sizeHint));
    DataGraphBuilder(*graph, instancesInfo, sizeHint).build(stack);
    return graph;
}

// Searches depth first from the target with an explicit stack. If fill F sits above anchor A, the
// edge F to A exists: F may read A, but A may not read F, since F already leads to A. A uid
// without a node gives false.
bool canReference(uint64_t fromUid, uint64_t toUid, const DataGraph_& graph)
{
    const auto from = graph.indexOfUid.find(fromUid);
    const auto to = graph.indexOfUid.find(toUid);
    if (from == graph.indexOfUid.end() || to == graph.indexOfUid.end())
        return false;
    if (graph.nodes[from->second].scope != graph.nodes[to->second].scope)
        return false;
    std::vector<bool> visited(graph.nodes.size(), false);
    std::vector<uint32_t> pending;
    pending.reserve(graph.nodes.size());
    pending.push_back(to->second);
    while (!pending.empty()) {
        const uint32_t i = pending.back();
        pending.pop_back();
        if (i == from->second)
            return false;
        if (visited[i])
            continue; // pushed twice before it was expanded
        visited[i] = true;
        for (uint32_t next : graph.nodes[i].edges)
            if (!visited[next])
                pending.push_back(next);
    }
    return true;
}

bool canReference(const DataObjectBase& from, const DataObjectBase& to, const DataGraph& graph)
{
    return graph && canReference(from.uid, to.uid, *graph);
}

bool tryAddReference(const DataActionSeparator& action, const DataActionAnchor& anchor, DataGraph& graph)
{
    if (!graph)
        return false;
    const bool allowed = canReference(action.uid, anchor.uid, *graph);
    // The check has proved that both nodes exist, so this only adds an edge, and scope 0 leaves
    // the anchor's scope as it was.
    if (allowed)
        graph->addEdge(action.uid, anchor.uid, 0);
    return allowed;
}

std::vector<uint64_t> dataGraphAnchors(const DataGraph& graph)
{
    if (!graph)
        return {};
    return std::vector<uint64_t>(graph->anchors.begin(), graph->anchors.end());
}

std::vector<uint64_t> availableAnchors(const DataObjectBase& object, const DataGraph& graph)
{
    std::vector<uint64_t> available;
    if (!graph)
        return available;
    // Runs a separate search per anchor, so the cost grows with anchors times graph size.
    for (uint64_t anchor : graph->anchors)
        if (canReference(object.uid, anchor, *graph))
            available.push_back(anchor);
    return available;
}

uint64_t dataGraphStackUid(const DataGraph& graph)
{
    return graph ? graph->stackUid : 0;
}

} // namespace PaintData
} // namespace Qvx
