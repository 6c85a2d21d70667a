#pragma once

// Which instance layers of a paint document depend on which others. An instance layer renders its source layer
// (its `model`), and so every instance layer inside that source: instances that end up depending on themselves
// form a cycle and cannot be rendered, and an instance whose source is gone is broken. The analysis is rebuilt
// only when a cheap signature of the document's layer structure changes.

#include <boost/container/small_vector.hpp>
#include <boost/unordered_map.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Qvx {
namespace PaintData {

class DataDocument;
class DataLayerBase;
class DataLayerInstance;
class DataObjectBase;

class InstancesInfo
{
public:
    enum class InstanceStatus : int32_t
    {
        Valid = 0, // also for a layer the analysis does not know
        InCycle = 1,
        Broken = 2,
    };

    // The analysis of one layer structure. Instance I depends on instance J when J lies in the layer subtree of
    // I's source (in the order of that source's `contained` list); an instance inside its own source depends
    // on itself. The pointers point into the document and are valid while its layer structure is unchanged.
    class CallGraph
    {
    public:
        struct InstanceNode
        {
            boost::container::small_vector<uint32_t, 4> enclosingSources; // source indices, outermost first
            uint32_t sourceEntry = 0; // the entry of this instance's own `model`
            const DataLayerInstance* layer = nullptr;
            int32_t cycle = -1; // cycle-group id, -1 outside every cycle
        };
        struct SourceEntry
        {
            boost::container::small_vector<uint32_t, 6> instances; // instances naming this uid, in walk order
            boost::container::small_vector<uint32_t, 4> contained; // instances in this layer's subtree
            bool found = false; // a layer with this uid is in the document
            const DataLayerBase* layer = nullptr;
        };
        using Path = boost::container::small_vector<uint32_t, 10>;

        std::vector<InstanceNode> instances; // position = instance index
        std::vector<SourceEntry> sources; // position = source index, in order of first mention
        boost::unordered_map<uint64_t, uint32_t> sourceIndex;
        boost::unordered_map<uint64_t, uint32_t> instanceIndex; // a repeated uid keeps its first node

        void build(const DataDocument& document);
        // Strongly connected components; ids 0, 1, ... in order of completion for every component of more than
        // one node or with a self-edge. Iterative, so that long dependency chains cannot exhaust the call stack.
        void markCycles();
        // One shortest cycle through `start` (whose `cycle` is set), listed backwards and ending with `start`;
        // empty when `start` is in no cycle.
        Path findCycle(uint32_t start) const;
    };

    InstancesInfo();
    explicit InstancesInfo(const DataDocument& document);
    InstancesInfo(InstancesInfo&& other);
    InstancesInfo& operator=(InstancesInfo&& other) noexcept;
    InstancesInfo(const InstancesInfo&) = delete;
    InstancesInfo& operator=(const InstancesInfo&) = delete;
    ~InstancesInfo();

    // Rebuilds the analysis when the document's signature differs from the stored one, or when a layer of the
    // walk now lives at another address (replaced by a copy with the same uid), since the analysis keeps
    // pointers. Answers whether it rebuilt.
    bool update(const DataDocument& document);
    // The signature the analysis was built for; 0 before the first build and for documents without instances.
    uint64_t signature() const;

    uint32_t instanceCount() const;
    uint32_t sourceCount() const; // found or not

    InstanceStatus instanceStatus(const DataLayerInstance& layer) const;
    // True when some instance names the layer's uid as its source, whether or not the layer was found.
    bool isSource(const DataLayerBase& layer) const;

    void forEachInstance(const std::function<void(const DataLayerInstance&)>& callback) const;
    // The found sources, in order of first mention.
    void forEachSource(const std::function<void(const DataLayerBase&)>& callback) const;
    // The instances whose source is the layer, in walk order.
    void forEachInstanceOf(
        const DataLayerBase& source, const std::function<void(const DataLayerInstance&)>& callback) const;
    // The instances inside the layer's subtree, in walk order.
    void forEachInstanceInside(
        const DataLayerBase& source, const std::function<void(const DataLayerInstance&)>& callback) const;
    // The found sources whose subtree holds the instance, outermost first.
    void forEachSourceEnclosing(
        const DataLayerInstance& instance, const std::function<void(const DataLayerBase&)>& callback) const;
    // One shortest dependency cycle through the instance, starting with it: each instance with its source.
    void forEachInstanceInCycle(const DataLayerInstance& instance,
        const std::function<void(const DataLayerInstance&, const DataLayerBase&)>& callback) const;

    const CallGraph& callGraph() const;

    // Whether a data change can alter the analysis: member "model" of an instance layer, or any member of a
    // layer list. `member` may be null.
    static bool isInstancesRelevantChange(const DataObjectBase& object, const char* member);

private:
    std::unique_ptr<CallGraph> callGraph_;
    uint64_t signature_ = 0;
    uint64_t placement_ = 0; // mix of the walked layers' addresses; 0 with the signature
};

// The signature of the document's layer structure: the walk-order sequence of layer uids with the source uid
// of every instance layer; 0 for a document without instance layers.
uint64_t computeInstancesSignature(const DataDocument& document);

} // namespace PaintData
} // namespace Qvx
