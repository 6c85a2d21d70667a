/*
 * Maps tree keys to entries that pair an object pointer with the links waiting on that key. An
 * entry can begin from either side, through insert or through subscribe, and ends when
 * removeSubtree finds no links in it or when clear runs. insert and removeSubtree tell existing
 * links through rebindAll, which runs their callbacks; subscribe only sets the link's target and
 * leaves the callback alone.
 */
#include "paintengine/src/core/EngineObjectRegistry.h"

#include "paintengine/src/core/EngineCompositingBase.h"
#include "paintengine/src/core/EngineObjectBase.h"

#include <vector>

namespace Qvx::PaintEngine {

EngineObjectRegistry::EngineObjectRegistry()
{
    map_.max_load_factor(1.0f);
}

EngineObjectRegistry::~EngineObjectRegistry()
{
    clear();
}

EngineObjectBase* EngineObjectRegistry::find(uint64_t key) const
{
    const auto it = map_.find(key);
    return it == map_.end() ? nullptr : it->second.object;
}

void EngineObjectRegistry::insert(EngineObjectBase* object, EngineObjectContext& context)
{
    const uint64_t key = object->treeKey();
    auto it = map_.find(key);
    if (it == map_.end()) {
        it = map_.emplace(key, Entry {}).first;
        // Stored before registerInto, so a subscription to this key made during that call finds
        // its target at once. A new entry has no earlier links to rebind.
        it->second.object = object;
        object->registerInto(context);
        return;
    }
    it->second.object = object;
    object->registerInto(context);
    rebindAll(it->second.links, object, context);
}

void EngineObjectRegistry::rebindAll(LinkList& links, EngineObjectBase* object, EngineObjectContext& context)
{
    // The next link is taken before the callback runs, so a callback may drop its own link.
    for (auto it = links.begin(); it != links.end();) {
        EngineObjectLink& link = *it++;
        link.rebind(object, context);
    }
}

void EngineObjectRegistry::subscribe(EngineObjectLink& link, uint64_t key)
{
    if (key == link.key_) {
        return;
    }
    if (key == 0) {
        link.hook_.unlink();
        link.key_ = 0;
        link.target_ = nullptr;
        return;
    }
    auto it = map_.find(key);
    if (it == map_.end()) {
        it = map_.emplace(key, Entry {}).first;
    }
    // An intrusive hook can sit in one list at a time, so the link leaves its old entry before
    // joining the new one.
    link.hook_.unlink();
    link.key_ = key;
    link.target_ = it->second.object;
    it->second.links.push_back(link);
}

void EngineObjectRegistry::removeSubtree(EngineObjectBase* object, EngineObjectContext& context)
{
    if (!object) {
        return;
    }
    std::vector<EngineObjectBase*> pending { object };
    while (!pending.empty()) {
        EngineObjectBase* o = pending.back();
        pending.pop_back();
        // Children are stacked before the checks below, so a skipped or missing entry does not
        // stop the walk from reaching its descendants.
        for (const auto& child : o->children()) {
            pending.push_back(child.second);
        }
        const auto it = map_.find(o->treeKey());
        // An entry that meanwhile holds another object under the same key is not this object's to clear.
        if (it == map_.end() || (it->second.object && it->second.object != o)) {
            continue;
        }
        if (it->second.links.empty()) {
            map_.erase(it);
            continue;
        }
        // Cleared before the callbacks run, so a find() for this key made from one of them returns
        // null.
        it->second.object = nullptr;
        rebindAll(it->second.links, nullptr, context);
    }
}

void EngineObjectRegistry::clear()
{
    for (auto& entry : map_) {
        // Unlink without touching key and target: the links stay as they were, outside any list.
        entry.second.links.clear();
    }
    map_.clear();
}

bool EngineObjectRegistry::canConnect(uint64_t sourceKey, uint64_t ownerKey) const
{
    EngineObjectBase* source = find(sourceKey);
    EngineObjectBase* owner = find(ownerKey);
    if (!source || !owner) {
        return false;
    }
    // An object that is not a compositing node arrives here as null.
    return EngineCompositingBase::loopFree(
        dynamic_cast<EngineCompositingBase*>(source), dynamic_cast<EngineCompositingBase*>(owner));
}

} // namespace Qvx::PaintEngine
