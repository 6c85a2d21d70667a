#pragma once

// Which engine object mirrors which document object: every mirror is entered under its tree key (document
// uid XOR instancing key). Objects that refer to others by key subscribe links, which the registry rebinds
// whenever an object enters or leaves under their key, also before the object first exists.
//
// No locks: the caller thread changes it only while no frame runs, the engine thread during frames.

#include "paintengine/src/core/EngineObjectLink.h"

#include <boost/intrusive/list.hpp>
#include <boost/unordered_map.hpp>
#include <cstdint>

namespace Qvx::PaintEngine {

class EngineObjectBase;
struct EngineObjectContext;

class EngineObjectRegistry
{
public:
    using LinkList = boost::intrusive::list<EngineObjectLink,
        boost::intrusive::member_hook<EngineObjectLink, EngineObjectLinkHook, &EngineObjectLink::hook_>,
        boost::intrusive::constant_time_size<false>>;

    struct Entry
    {
        EngineObjectBase* object = nullptr; // not owned; null while only links wait
        LinkList links;
    };
    using Map = boost::unordered_map<uint64_t, Entry>;

    EngineObjectRegistry();
    ~EngineObjectRegistry();
    EngineObjectRegistry(const EngineObjectRegistry&) = delete;
    EngineObjectRegistry& operator=(const EngineObjectRegistry&) = delete;

    EngineObjectBase* find(uint64_t key) const;
    // Enters the object under its tree key, attaches it (registerInto), then rebinds the key's links to it.
    void insert(EngineObjectBase* object, EngineObjectContext& context);
    // Moves the link to `key`; 0 unsubscribes; the link's present key changes nothing.
    void subscribe(EngineObjectLink& link, uint64_t key);
    // Takes the object and everything below it out: entries with links keep them (rebound to null), the
    // others are erased. Keys that are not present are skipped.
    void removeSubtree(EngineObjectBase* object, EngineObjectContext& context);
    void remove(EngineObjectBase* object, EngineObjectContext& context) { removeSubtree(object, context); }
    // Erases every entry; links of erased entries come out unlinked with their key and target unchanged.
    void clear();
    // Whether the owner's output may read the source's output (both looked up by key) without a cycle.
    bool canConnect(uint64_t sourceKey, uint64_t ownerKey) const;

    std::size_t size() const { return map_.size(); }
    std::size_t bucketCount() const { return map_.bucket_count(); }
    const Map& entries() const { return map_; }

private:
    static void rebindAll(LinkList& links, EngineObjectBase* object, EngineObjectContext& context);
    Map map_;
};

} // namespace Qvx::PaintEngine
