/*
 * Keeps engine objects linked in a tree and in step with the document objects they mirror.
 * Registration links an object to its parent and to the first object of the same uid, then runs
 * its member table. Document changes arrive at one object, which updates its snapshot and passes
 * each step on to its instances. Change records, dirty marks and cached node counts travel the
 * other way, through the parent pointers.
 */
#include "paintengine/src/core/EngineObjectBase.h"

#include "data/src/DataObjectBase.h"
#include "paintdata/src/DataValueCopy.h"
#include "utils/src/MurmurHash.h"
#include "paintengine/src/core/EngineObjectRegistry.h"

namespace Qvx::PaintEngine {

EngineObjectBase::EngineObjectBase(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot)
    : parent_(parent)
    , snapshot_(snapshot)
    , uid_(snapshot ? snapshot->uid : 0)
    , key_(parent ? parent->key_ : 0)
{
}

EngineObjectBase::~EngineObjectBase()
{
    // The parent is reached through a raw pointer, so children must be destroyed before it. The
    // key must also be the one used at registration, or the entry is not found.
    if (parent_) {
        // Under a duplicate tree key the entry belongs to the first object; a later one must not take it away.
        const auto it = parent_->children_.find(treeKey());
        if (it != parent_->children_.end() && it->second == this) {
            parent_->children_.erase(it);
        }
    }
    instances_.clear(); // auto-unlink hooks: every instance comes out unlinked
    children_.clear();
    EngineInstanceHook::unlink();
}

void EngineObjectBase::pushChange(const MemberChange& change)
{
    if (parent_) {
        parent_->pushChange(MemberChange(change, this));
    }
}

void EngineObjectBase::onChannelsChanged(EngineObjectContext&, uint32_t) { }

void EngineObjectBase::registerInto(EngineObjectContext& context)
{
    if (parent_) {
        parent_->children_.emplace(treeKey(), this); // a present key keeps its first object
    }
    if (key_ != 0 && context.registry) {
        EngineObjectBase* master = context.registry->find(uid_);
        // An object already in a list is skipped, because an intrusive hook can be in one list
        // only.
        if (master && master != this && !EngineInstanceHook::is_linked()) {
            master->instances_.push_back(*this);
        }
    }
    if (const Members* table = members()) {
        table->applyAll(*this, context);
    }
}

const EngineObjectBase::Members* EngineObjectBase::members() const
{
    return nullptr;
}

void EngineObjectBase::CommitPushDirty(EngineObjectBase& object, const MemberNotification&)
{
    commitPushDirty(object);
}

void EngineObjectBase::setKey(uint64_t v)
{
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<unsigned char>(v >> (8 * i));
    }
    // Both halves are seeded from the old key, so it is replaced only after both hashes exist.
    // Mixing the same uids in another order gives another key.
    const uint32_t high = murmurHash3_x86_32(bytes, 8, uint32_t(key_ >> 32));
    const uint32_t low = murmurHash3_x86_32(bytes, 8, uint32_t(key_));
    key_ = uint64_t(high) << 32 | low;
}

bool EngineObjectBase::takeDirty()
{
    const bool was = dirty_;
    dirty_ = false;
    return was;
}

void EngineObjectBase::markAncestorsDirty()
{
    // The climb stops at the first dirty ancestor, relying on everything above it being dirty
    // already. Code that takes an ancestor's flag must therefore take the flags below it too, or
    // later marks stop short.
    for (EngineObjectBase* p = parent_; p && !p->dirty_; p = p->parent_) {
        p->dirty_ = true;
    }
}

void EngineObjectBase::addCachedNodesBelow(int64_t delta)
{
    for (EngineObjectBase* p = parent_; p; p = p->parent_) {
        // A negative delta works through unsigned wrap-around: 5 plus uint64_t(-1) gives 4.
        p->cachedNodesBelow_ += uint64_t(delta);
    }
}

void EngineObjectBase::broadcastUnhandledChange(const EngineChangeSet* changeSet)
{
    onUnhandledChange(changeSet);
    // A callback must not destroy or unlink its own instance, since the loop steps on from that
    // hook.
    for (EngineObjectBase& instance : instances_) {
        instance.onUnhandledChange(changeSet);
    }
}

void EngineObjectBase::broadcastBeforeChange(
    const Members& table, const MemberTarget& target, const MemberNotification& n)
{
    table.beforeChange(target, n);
    for (EngineObjectBase& instance : instances_) {
        table.beforeChange({ &instance, target.descriptor, target.index }, n);
    }
}

void EngineObjectBase::broadcastAfterChange(
    const Members& table, const MemberTarget& target, const MemberNotification& n)
{
    table.afterChange(target, n);
    for (EngineObjectBase& instance : instances_) {
        table.afterChange({ &instance, target.descriptor, target.index }, n);
    }
}

void EngineObjectBase::applyChanges(EngineObjectContext& context, const EngineChangeSet* changeSet,
    const MemberEntry* entries, std::size_t count, const PaintData::DataObjectBase& newValues)
{
    const Members* table = members();
    for (std::size_t i = 0; i < count; ++i) {
        const MemberEntry& e = entries[i];
        const MemberNotification notification { changeSet, &context, &newValues, e };
        const MemberTarget target { this, e.descriptor, e.index };
        if (table) {
            broadcastBeforeChange(*table, target, notification);
        }
        // The copy sits between the two broadcasts, so callbacks before it still see the old
        // snapshot value and those after it the new one.
        if (snapshot_ && e.descriptor) {
            PaintData::copyField(snapshot_, &newValues, *e.descriptor, e.index);
        }
        if (table) {
            broadcastAfterChange(*table, target, notification);
        }
    }
    // Without a table the whole batch yields one notice, after every copy: three changed members
    // still cause a single call per object.
    if (!table) {
        broadcastUnhandledChange(changeSet);
    }
}

} // namespace Qvx::PaintEngine
