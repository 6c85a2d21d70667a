/*
 * Builds and queries the dependency graph between instance layers. An update hashes the layer
 * structure in one walk and compares the result with the stored hashes; on a difference it
 * rebuilds the graph with two more walks and then groups the instances into cycles. Queries look a
 * layer up by uid and answer from index lists, without walking the document again. The graph holds
 * raw pointers into the document, so after a structural change an update has to come before the
 * next query that hands out layers.
 */
#include "paintdata/src/InstancesInfo.h"

#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <typeinfo>

namespace Qvx {
namespace PaintData {

namespace {

enum class WalkKind
{
    Instance,
    Group,
    Other,
};

// Layer kinds by exact class. The signature walk runs before every query, so the few layer classes met are
// remembered by their type information instead of asking every layer for its class record.
class LayerClassifier
{
public:
    WalkKind operator()(const DataLayerBase& layer)
    {
        // Compared by address: should one class have several type_info objects, each merely takes
        // its own slot, and the descriptor still gives the same kind.
        const std::type_info* type = &typeid(layer);
        for (std::size_t k = 0; k < count_; ++k)
            if (types_[k] == type)
                return kinds_[k];
        const ClassDescriptor* d = layer.descriptor();
        const WalkKind kind = d == DataLayerInstance::staticDescriptor() ? WalkKind::Instance
            : d == DataLayerGroup::staticDescriptor()                    ? WalkKind::Group
                                                                         : WalkKind::Other;
        // With all eight slots taken, a further class is still classified correctly, only through
        // its descriptor each time.
        if (count_ < types_.size()) {
            types_[count_] = type;
            kinds_[count_++] = kind;
        }
        return kind;
    }

private:
    std::array<const std::type_info*, 8> types_ {};
    std::array<WalkKind, 8> kinds_ {};
    std::size_t count_ = 0;
};

// Calls nest like brackets: a layer's leave comes after the enter and leave of everything in its
// sub-stack. The recursion goes as deep as folders are nested.
template <typename Enter, typename Leave>
void walkLayers(const DataStackLayers& list, LayerClassifier& classify, Enter& enter, Leave& leave)
{
    for (const DataLayerBase* layer : list.items) {
        const WalkKind kind = classify(*layer);
        enter(*layer, kind);
        if (kind == WalkKind::Group)
            if (const DataStackLayers* sub = static_cast<const DataLayerGroup*>(layer)->subStack.get())
                walkLayers(*sub, classify, enter, leave);
        leave(*layer);
    }
}

// Every layer of the document in walk order: `enter` (with the layer's kind) before a folder's sub-stack,
// `leave` after it.
template <typename Enter, typename Leave> void walkLayers(const DataDocument& document, Enter&& enter, Leave&& leave)
{
    LayerClassifier classify;
    for (const DataMaterial* material : document.materials)
        for (const DataMaterialStack* stack : material->stacks)
            if (const DataStackLayers* list = stack->stack.get())
                walkLayers(*list, classify, enter, leave);
}

constexpr uint64_t mixFactor = 0xc6a4a7935bd1e995ull;

// Folds one value into the running hash; the result depends on the order of the calls. Multiplying
// carries bits only upwards, so the shift brings high bits back down. The final addition makes
// even a zero count: mix(0, 0) gives 0xe6546b64, not 0. Overflow wraps, as unsigned arithmetic
// defines.
uint64_t mix(uint64_t h, uint64_t k)
{
    k *= mixFactor;
    k ^= k >> 47;
    k *= mixFactor;
    h ^= k;
    h *= mixFactor;
    return h + 0xe6546b64ull;
}

struct Signatures
{
    uint64_t signature = 0;
    uint64_t placement = 0;
};

Signatures computeSignatures(const DataDocument& document)
{
    uint64_t h = 0;
    uint64_t placement = 0;
    bool hasInstance = false;
    walkLayers(
        document,
        [&](const DataLayerBase& layer, WalkKind kind) {
            h = mix(h, layer.uid);
            // An instance adds two values, its own uid and then its source's, so pointing it at
            // another source changes the hash though no layer moved.
            if (kind == WalkKind::Instance) {
                hasInstance = true;
                h = mix(h, static_cast<const DataLayerInstance&>(layer).model.uid);
            }
            placement = mix(placement, reinterpret_cast<uintptr_t>(&layer));
        },
        [](const DataLayerBase&) {});
    // Both zeros equal the initial members of InstancesInfo. A new object therefore skips the
    // build for a document without instances, and its empty graph is already the right answer.
    if (!hasInstance)
        return {};
    return { h, placement };
}

} // namespace

uint64_t computeInstancesSignature(const DataDocument& document)
{
    return computeSignatures(document).signature;
}

// Needs two walks because an instance may come before its source: only when every `model` uid has
// been collected can the second walk tell which layers are sources.
void InstancesInfo::CallGraph::build(const DataDocument& document)
{
    instances.clear();
    sources.clear();
    instanceIndex.clear();
    sourceIndex.clear();

    const auto noLeave = [](const DataLayerBase&) {};
    walkLayers(
        document,
        [&](const DataLayerBase& layer, WalkKind kind) {
            if (kind != WalkKind::Instance)
                return;
            const auto& instance = static_cast<const DataLayerInstance&>(layer);
            const auto n = static_cast<uint32_t>(instances.size());
            // The source entry 0 is a placeholder until the lookup below supplies the real index.
            instances.push_back(InstanceNode { {}, 0, &instance, -1 });
            instanceIndex.emplace(instance.uid, n);
            // Offers the next free source index; a uid already present keeps its old one.
            // Instances naming 7, 9 and 7 again get entries 0, 1 and 0, and `sources` grows only
            // twice, which keeps map and vector in step.
            const auto entry = sourceIndex.emplace(instance.model.uid, static_cast<uint32_t>(sources.size()));
            if (entry.second)
                sources.emplace_back();
            instances[n].sourceEntry = entry.first->second;
            sources[entry.first->second].instances.push_back(n);
        },
        noLeave);

    boost::container::small_vector<uint64_t, 5> open; // sources being walked, outermost first
    walkLayers(
        document,
        [&](const DataLayerBase& layer, WalkKind kind) {
            const auto source = sourceIndex.find(layer.uid);
            if (source != sourceIndex.end()) {
                // Opened before the instance test below, so an instance that is itself a source
                // counts as part of its own subtree. If A names instance B, `contained` of B's
                // entry starts with B, which gives the edge from A to B.
                open.push_back(layer.uid);
                sources[source->second].found = true;
                sources[source->second].layer = &layer;
            }
            if (kind == WalkKind::Instance) {
                // The lookup cannot miss, since the first walk registered every instance of this
                // same document.
                const uint32_t n = instanceIndex.find(layer.uid)->second;
                for (uint64_t uid : open) {
                    const uint32_t k = sourceIndex.find(uid)->second;
                    // The two lists mirror each other: the source learns which instances it holds,
                    // the instance which sources surround it.
                    sources[k].contained.push_back(n);
                    instances[n].enclosingSources.push_back(k);
                }
            }
        },
        [&](const DataLayerBase& layer) {
            // A layer that is no source was never pushed, and its uid cannot match the innermost
            // open one, so it pops nothing.
            if (!open.empty() && open.back() == layer.uid)
                open.pop_back();
        });

    // Has to come last, because the `contained` lists are the edges and must be complete.
    markCycles();
}

// Tarjan's algorithm with an explicit call stack. `index` is the visiting order, -1 for unvisited;
// `low` is the oldest index known to be reachable among nodes still on `stack`. For A and B
// depending on each other, A gets 0 and B gets 1; B sees A on the stack and lowers its `low` to 0,
// so B closes nothing and A closes both as one group.
void InstancesInfo::CallGraph::markCycles()
{
    const std::size_t count = instances.size();
    std::vector<int32_t> index(count, -1);
    std::vector<int32_t> low(count, 0);
    std::vector<bool> onStack(count, false);
    std::vector<bool> selfEdge(count, false);
    std::vector<uint32_t> stack;
    stack.reserve(count);
    struct Frame
    {
        uint32_t node;
        uint32_t next; // position in the node's edge list
    };
    std::vector<Frame> calls;
    int32_t counter = 0;
    int32_t cycleId = 0;

    const auto enter = [&](uint32_t v) {
        index[v] = low[v] = counter++;
        stack.push_back(v);
        onStack[v] = true;
        calls.push_back({ v, 0 });
    };

    for (uint32_t root = 0; root < count; ++root) {
        if (index[root] != -1)
            continue;
        enter(root);
        while (!calls.empty()) {
            // Copied rather than referenced, because entering a child pushes onto `calls` and may
            // move its frames.
            const uint32_t v = calls.back().node;
            const auto& edges = sources[instances[v].sourceEntry].contained;
            if (calls.back().next < edges.size()) {
                // The position advances before the child is entered, so that the node resumes at
                // its next edge afterwards.
                const uint32_t w = edges[calls.back().next++];
                // Recorded separately, since a self-edge leaves `low` unchanged and a component of
                // one node would otherwise look free of cycles.
                if (w == v)
                    selfEdge[v] = true;
                if (index[w] == -1)
                    enter(w);
                else if (onStack[w])
                    low[v] = std::min(low[v], index[w]);
                continue;
            }
            calls.pop_back();
            // Does what the return from a recursive call would do: the parent can reach whatever
            // its finished child reaches.
            if (!calls.empty()) {
                const uint32_t parent = calls.back().node;
                low[parent] = std::min(low[parent], low[v]);
            }
            // A lower value means the node belongs to a component begun by an older node, which
            // will take it off the stack.
            if (low[v] != index[v])
                continue;
            // The component is everything from v to the top. Searching from the top, base() points
            // one past the match, hence the step back: for a stack 4, 2, 7 and v = 2 it yields the
            // position of 2, and the component is 2 and 7.
            const auto bottom = std::find(stack.rbegin(), stack.rend(), v).base() - 1;
            const bool cyclic = stack.end() - bottom > 1 || selfEdge[v];
            for (auto it = bottom; it != stack.end(); ++it) {
                onStack[*it] = false;
                if (cyclic)
                    instances[*it].cycle = cycleId;
            }
            stack.erase(bottom, stack.end());
            if (cyclic)
                ++cycleId;
        }
    }
}

// Breadth-first search from `start` that stays inside its cycle group, as a cycle through `start`
// cannot leave its strongly connected component. The first edge back to `start` closes a shortest
// cycle.
InstancesInfo::CallGraph::Path InstancesInfo::CallGraph::findCycle(uint32_t start) const
{
    Path path;
    if (start >= instances.size() || instances[start].cycle == -1)
        return path;
    const int32_t group = instances[start].cycle;
    constexpr uint32_t none = UINT32_MAX;
    std::vector<uint32_t> predecessor(instances.size(), none);
    std::vector<bool> expanded(instances.size(), false);
    std::deque<uint32_t> queue { start };
    bool found = false;
    while (!queue.empty() && !found) {
        const uint32_t c = queue.front();
        queue.pop_front();
        expanded[c] = true;
        for (uint32_t w : sources[instances[c].sourceEntry].contained) {
            if (instances[w].cycle != group)
                continue;
            if (w == start) {
                // Set only here, so `start` has no predecessor until the cycle closes.
                predecessor[start] = c;
                found = true;
                break;
            }
            if (expanded[w])
                continue;
            // The first node to reach w is on a shortest route, so later ones must not overwrite
            // it. A node may be queued more than once before it is expanded; that only repeats
            // work.
            if (predecessor[w] == none)
                predecessor[w] = c;
            queue.push_back(w);
        }
    }
    if (!found)
        return path;
    // Follows the predecessors backwards. For start, B, C and back to start this gives C, B,
    // start; a self-edge gives just `start`.
    uint32_t x = start;
    do {
        x = predecessor[x];
        path.push_back(x);
    } while (x != start);
    return path;
}

// Allocates even an empty graph, so no query has to test for null.
InstancesInfo::InstancesInfo()
    : callGraph_(std::make_unique<CallGraph>())
{
}

InstancesInfo::InstancesInfo(const DataDocument& document)
    : InstancesInfo()
{
    update(document);
}

// May throw, because the delegated constructor allocates; the following swap leaves the other
// object with that new, empty graph.
InstancesInfo::InstancesInfo(InstancesInfo&& other)
    : InstancesInfo()
{
    *this = std::move(other);
}

// Swapping keeps both graphs non-null; the moved-from side holds the old analysis until it is destroyed.
InstancesInfo& InstancesInfo::operator=(InstancesInfo&& other) noexcept
{
    std::swap(callGraph_, other.callGraph_);
    std::swap(signature_, other.signature_);
    std::swap(placement_, other.placement_);
    return *this;
}

InstancesInfo::~InstancesInfo() = default;

bool InstancesInfo::update(const DataDocument& document)
{
    const Signatures now = computeSignatures(document);
    if (now.signature == signature_ && now.placement == placement_)
        return false;
    signature_ = now.signature;
    placement_ = now.placement;
    callGraph_->build(document);
    return true;
}

uint64_t InstancesInfo::signature() const
{
    return signature_;
}

uint32_t InstancesInfo::instanceCount() const
{
    return static_cast<uint32_t>(callGraph_->instances.size());
}

uint32_t InstancesInfo::sourceCount() const
{
    return static_cast<uint32_t>(callGraph_->sources.size());
}

InstancesInfo::InstanceStatus InstancesInfo::instanceStatus(const DataLayerInstance& layer) const
{
    const auto it = callGraph_->instanceIndex.find(layer.uid);
    if (it == callGraph_->instanceIndex.end())
        return InstanceStatus::Valid;
    const CallGraph::InstanceNode& node = callGraph_->instances[it->second];
    // Cycle and broken exclude each other: a source that was not found contains nothing, so its
    // instances have no outgoing edge.
    if (node.cycle != -1)
        return InstanceStatus::InCycle;
    return callGraph_->sources[node.sourceEntry].found ? InstanceStatus::Valid : InstanceStatus::Broken;
}

bool InstancesInfo::isSource(const DataLayerBase& layer) const
{
    return callGraph_->sourceIndex.count(layer.uid) != 0;
}

// Iterates the graph's own vector, as the other visitors do with their lists, so a callback must
// not trigger a rebuild of this object.
void InstancesInfo::forEachInstance(const std::function<void(const DataLayerInstance&)>& callback) const
{
    for (const CallGraph::InstanceNode& node : callGraph_->instances)
        callback(*node.layer);
}

void InstancesInfo::forEachSource(const std::function<void(const DataLayerBase&)>& callback) const
{
    for (const CallGraph::SourceEntry& entry : callGraph_->sources)
        if (entry.found)
            callback(*entry.layer);
}

void InstancesInfo::forEachInstanceOf(
    const DataLayerBase& source, const std::function<void(const DataLayerInstance&)>& callback) const
{
    const auto it = callGraph_->sourceIndex.find(source.uid);
    if (it == callGraph_->sourceIndex.end())
        return;
    for (uint32_t n : callGraph_->sources[it->second].instances)
        callback(*callGraph_->instances[n].layer);
}

void InstancesInfo::forEachInstanceInside(
    const DataLayerBase& source, const std::function<void(const DataLayerInstance&)>& callback) const
{
    const auto it = callGraph_->sourceIndex.find(source.uid);
    if (it == callGraph_->sourceIndex.end())
        return;
    for (uint32_t n : callGraph_->sources[it->second].contained)
        callback(*callGraph_->instances[n].layer);
}

void InstancesInfo::forEachSourceEnclosing(
    const DataLayerInstance& instance, const std::function<void(const DataLayerBase&)>& callback) const
{
    const auto it = callGraph_->instanceIndex.find(instance.uid);
    if (it == callGraph_->instanceIndex.end())
        return;
    for (uint32_t k : callGraph_->instances[it->second].enclosingSources)
        if (callGraph_->sources[k].found)
            callback(*callGraph_->sources[k].layer);
}

void InstancesInfo::forEachInstanceInCycle(const DataLayerInstance& instance,
    const std::function<void(const DataLayerInstance&, const DataLayerBase&)>& callback) const
{
    const auto it = callGraph_->instanceIndex.find(instance.uid);
    if (it == callGraph_->instanceIndex.end())
        return;
    const CallGraph::Path path = callGraph_->findCycle(it->second);
    // The path is stored backwards, so reading it in reverse starts with the given instance. The
    // source can be dereferenced unchecked: an instance in a cycle has an outgoing edge, which
    // only a found source provides.
    for (auto n = path.rbegin(); n != path.rend(); ++n) {
        const CallGraph::InstanceNode& node = callGraph_->instances[*n];
        callback(*node.layer, *callGraph_->sources[node.sourceEntry].layer);
    }
}

const InstancesInfo::CallGraph& InstancesInfo::callGraph() const
{
    return *callGraph_;
}

bool InstancesInfo::isInstancesRelevantChange(const DataObjectBase& object, const char* member)
{
    // Matches exact classes, not derived ones. A null member answers true for a layer list and
    // false for an instance layer.
    const ClassDescriptor* descriptor = object.descriptor();
    if (descriptor == DataStackLayers::staticDescriptor())
        return true;
    return descriptor == DataLayerInstance::staticDescriptor() && member && std::strcmp(member, "model") == 0;
}

} // namespace PaintData
} // namespace Qvx
