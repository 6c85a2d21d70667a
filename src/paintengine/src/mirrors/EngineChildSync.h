#pragma once

// Keeping a mirror's owned children in line with its document copy: a child list (document order), a child map
// (keyed by uid XOR the owner's key, iterated in key order) or a child slot. Identity is the document uid: a
// child is kept for as long as an object with its uid is pointed to, wherever it moves, so its branches, caches
// and dirty state survive reorders; only objects that appear are instantiated and only objects that disappear
// are taken out of the registry (with their subtree) before they are destroyed.
//
// Engine thread, inside a registration or the commit of a change batch; nothing here locks.

#include "data/src/DataObjectBase.h"
#include "data/src/DataPointer.h"
#include "data/src/DataPointerArray.h"
#include "paintengine/src/core/EngineObjectBase.h"
#include "paintengine/src/core/EngineObjectContext.h"
#include "paintengine/src/core/EngineObjectRegistry.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Qvx::PaintEngine {

template <typename T> using EngineChildList = std::vector<std::unique_ptr<T>>;
template <typename T> using EngineChildMap = std::map<uint64_t, std::unique_ptr<T>>;
template <typename T> using EngineChildSlot = std::unique_ptr<T>;

// A new mirror for the document object, keyed with `keySalt` when not 0 and registered, its whole subtree
// built; the caller owns it.
inline EngineObjectBase* instantiateMirror(
    EngineObjectBase* owner, PaintData::DataObjectBase* object, EngineObjectContext& context, uint64_t keySalt = 0)
{
    return context.create(owner, object, keySalt);
}

// Takes the mirror and everything below it out of the registry; the caller destroys it afterwards.
inline void removeMirror(EngineObjectBase* mirror, EngineObjectContext& context)
{
    context.registry->removeSubtree(mirror, context);
}

namespace detail {

// The new mirror as the container's element type. A factory row that makes another kind is a programming
// error: the stray mirror is unregistered and destroyed, and the member's synchronisation is abandoned.
template <typename T>
std::unique_ptr<T> instantiateAs(
    EngineObjectBase* owner, PaintData::DataObjectBase* object, EngineObjectContext& context, uint64_t keySalt)
{
    std::unique_ptr<EngineObjectBase> made(instantiateMirror(owner, object, context, keySalt));
    if (!made)
        throw std::logic_error("Null pointer in 'push_back()'");
    T* typed = dynamic_cast<T*>(made.get());
    if (!typed) {
        removeMirror(made.get(), context);
        throw std::logic_error("the engine factory made a mirror of another kind");
    }
    made.release();
    return std::unique_ptr<T>(typed);
}

inline PaintData::DataObjectBase* objectAt(const PaintData::DataPointerArrayBase& array, std::size_t i)
{
    return static_cast<PaintData::DataObjectBase*>(array.at(i));
}

} // namespace detail

// Removals first (in list order), then creations in document order; afterwards the list has the array's order.
// Both sides are sorted by uid once and matched in one merge, so a long list with one change costs about two
// sorts, and the registry is touched only for mirrors that appear or disappear.
template <typename T>
void syncChildList(EngineChildList<T>& list, const PaintData::DataPointerArrayBase& array, EngineObjectBase* owner,
    EngineObjectContext& context)
{
    const std::size_t count = array.size();
    std::vector<std::pair<uint64_t, uint32_t>> documentUids(count);
    for (std::size_t i = 0; i < count; ++i)
        documentUids[i] = { detail::objectAt(array, i)->uid, uint32_t(i) };
    std::sort(documentUids.begin(), documentUids.end());
    std::vector<std::pair<uint64_t, uint32_t>> mirrorUids(list.size());
    for (std::size_t j = 0; j < list.size(); ++j)
        mirrorUids[j] = { list[j]->uid(), uint32_t(j) };
    std::sort(mirrorUids.begin(), mirrorUids.end());

    // Document position -> kept mirror (its position in the old list), each kept mirror used once.
    constexpr uint32_t kNone = ~uint32_t(0);
    std::vector<uint32_t> keptFor(count, kNone);
    std::vector<char> kept(list.size(), 0);
    for (std::size_t i = 0, j = 0; i < documentUids.size() && j < mirrorUids.size();) {
        if (documentUids[i].first < mirrorUids[j].first) {
            ++i;
        } else if (mirrorUids[j].first < documentUids[i].first) {
            ++j;
        } else {
            keptFor[documentUids[i].second] = mirrorUids[j].second;
            kept[mirrorUids[j].second] = 1;
            ++i;
            ++j;
        }
    }

    EngineChildList<T> previous;
    previous.swap(list);
    for (std::size_t j = 0; j < previous.size(); ++j) {
        if (!kept[j]) {
            removeMirror(previous[j].get(), context);
            previous[j].reset();
        }
    }
    list.reserve(count);
    try {
        for (std::size_t i = 0; i < count; ++i) {
            if (keptFor[i] != kNone)
                list.push_back(std::move(previous[keptFor[i]]));
            else
                list.push_back(detail::instantiateAs<T>(owner, detail::objectAt(array, i), context, 0));
        }
    } catch (...) {
        // Kept mirrors are still registered: they go back into the list rather than die with the old one.
        for (auto& mirror : previous) {
            if (mirror)
                list.push_back(std::move(mirror));
        }
        throw;
    }
}

// Creations first, in document order, then removals; the map iterates in key order.
template <typename T>
void syncChildMap(EngineChildMap<T>& map, const PaintData::DataPointerArrayBase& array, EngineObjectBase* owner,
    EngineObjectContext& context)
{
    EngineChildMap<T> next;
    try {
        for (std::size_t i = 0; i < array.size(); ++i) {
            PaintData::DataObjectBase* object = detail::objectAt(array, i);
            const uint64_t key = object->uid ^ owner->key();
            if (next.count(key))
                continue;
            const auto it = map.find(key);
            if (it != map.end()) {
                next.emplace(key, std::move(it->second));
                map.erase(it);
            } else {
                next.emplace(key, detail::instantiateAs<T>(owner, object, context, 0));
            }
        }
    } catch (...) {
        // The kept ones go back where they were found; new ones stay registered and owned too.
        for (auto& entry : next)
            map.emplace(entry.first, std::move(entry.second));
        throw;
    }
    for (auto& entry : map)
        removeMirror(entry.second.get(), context);
    map.clear();
    map.swap(next);
}

// One owned mirror for the pointed-to object. The kept mirror must read the very object the copy now points to:
// when the pointer was re-assigned to another object with the same uid (a clone), the mirror is made anew.
template <typename T>
void syncChildObject(EngineChildSlot<T>& slot, PaintData::DataObjectBase* object, EngineObjectContext& context,
    EngineObjectBase* owner, uint64_t keySalt = 0)
{
    if (slot && (!object || slot->uid() != object->uid || slot->snapshot() != object)) {
        removeMirror(slot.get(), context);
        slot.reset();
    }
    if (!object || slot)
        return;
    slot = detail::instantiateAs<T>(owner, object, context, keySalt);
}

template <typename T, typename D>
void syncChildObject(EngineChildSlot<T>& slot, const PaintData::DataPointer<D>& pointer, EngineObjectContext& context,
    EngineObjectBase* owner, uint64_t keySalt = 0)
{
    syncChildObject(slot, static_cast<PaintData::DataObjectBase*>(pointer.get()), context, owner, keySalt);
}

// The names other parts of the engine use for the same synchronisations.
template <typename T>
void syncMirrorList(EngineChildList<T>& list, const PaintData::DataPointerArrayBase& array, EngineObjectBase* owner,
    EngineObjectContext& context)
{
    syncChildList(list, array, owner, context);
}
template <typename T, typename P>
void updateChildMirror(EngineChildSlot<T>& slot, const P& object, EngineObjectContext& context, EngineObjectBase* owner,
    uint64_t keySalt = 0)
{
    syncChildObject(slot, object, context, owner, keySalt);
}

} // namespace Qvx::PaintEngine
