#pragma once

// The base of every engine object that mirrors a document object: its place in the engine tree (parent and
// children by tree key), its identity (uid and instancing key), the instances that mirror the same document
// object, the climb of changes up the tree, the dirty flag of the commit walk and the count of cached render
// nodes below it; and the member tables that turn each changed document member into callbacks.
//
// Engine thread only (or the caller thread while the engine is idle); nothing here locks.

#include "paintengine/src/core/EngineObjectContext.h"
#include "paintengine/src/core/MemberChange.h"

#include <array>
#include <boost/intrusive/list.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

namespace Qvx::PaintData {
struct ClassDescriptor;
} // namespace Qvx::PaintData

namespace Qvx::PaintEngine {

// The changed member of one document object: its class (as the descriptor that declares it) and the member's
// index among that class's own fields.
struct MemberEntry
{
    const PaintData::ClassDescriptor* descriptor = nullptr;
    uint32_t index = 0;
};

// What a member table receives for one changed member.
struct MemberNotification
{
    const EngineChangeSet* changeSet = nullptr;
    EngineObjectContext* context = nullptr;
    const PaintData::DataObjectBase* newValues = nullptr;
    MemberEntry entry;
};

// What a member table is called on.
struct MemberTarget
{
    EngineObjectBase* object = nullptr;
    const PaintData::ClassDescriptor* descriptor = nullptr;
    uint32_t index = 0;
};

using EngineInstanceHook = boost::intrusive::list_base_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;

class EngineObjectBase : public EngineInstanceHook
{
public:
    class Members;
    template <typename T, std::size_t N> class MembersBase;

    using Children = std::map<uint64_t, EngineObjectBase*>;
    using InstanceList = boost::intrusive::list<EngineObjectBase, boost::intrusive::constant_time_size<false>>;

    EngineObjectBase(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot);
    virtual ~EngineObjectBase();
    EngineObjectBase(const EngineObjectBase&) = delete;
    EngineObjectBase& operator=(const EngineObjectBase&) = delete;

    // A change of the document object that no member table claimed.
    virtual void onUnhandledChange(const EngineChangeSet* changeSet) = 0;
    // Hands the change to the parent as a record derived from it; objects that stop changes override it.
    virtual void pushChange(const MemberChange& change);
    // A notice with a word of bits (channels, normal map, texture set); the base ignores it.
    virtual void onChannelsChanged(EngineObjectContext& context, uint32_t bits);
    // Enters the object into its parent's children and its master's instance list, then brings it in line
    // with its snapshot through its member table. Called by the registry once the object is stored.
    virtual void registerInto(EngineObjectContext& context);
    virtual const Members* members() const;

    // The member callback of members whose change only invalidates the object: pushes {keep 0, every channel}.
    static void CommitPushDirty(EngineObjectBase& object, const MemberNotification& notification);
    static void commitPushDirty(EngineObjectBase& object) { object.pushChange(MemberChange(0, -1, &object)); }

    // Mixes `v` (the uid of an instancing object) into the key: both halves re-seeded MurmurHash3_x86_32 of the
    // eight little-endian bytes of v, seeded with the half they replace.
    void setKey(uint64_t v);
    bool takeDirty();
    void markAncestorsDirty();
    void addCachedNodesBelow(int64_t delta);
    // Applies one document object's changed members in order: each goes to the member table before the copy,
    // is copied into the snapshot, then goes to the table after it; this object first, then its instances.
    void applyChanges(EngineObjectContext& context, const EngineChangeSet* changeSet, const MemberEntry* entries,
        std::size_t count, const PaintData::DataObjectBase& newValues);

    EngineObjectBase* parent() const { return parent_; }
    PaintData::DataObjectBase* snapshot() const { return snapshot_; }
    uint64_t uid() const { return uid_; }
    uint64_t key() const { return key_; }
    uint64_t treeKey() const { return key_ ^ uid_; }
    bool isDirty() const { return dirty_; }
    uint64_t cachedNodesBelow() const { return cachedNodesBelow_; }
    const Children& children() const { return children_; }
    const InstanceList& instances() const { return instances_; }
    bool isInstance() const { return EngineInstanceHook::is_linked(); }

    // Broadcasts: this object first, then every instance in registration order.
    void broadcastUnhandledChange(const EngineChangeSet* changeSet);
    void broadcastBeforeChange(const Members& table, const MemberTarget& target, const MemberNotification& n);
    void broadcastAfterChange(const Members& table, const MemberTarget& target, const MemberNotification& n);

    // Names other parts of the engine use for the same operations and fields.
    void unhandledChange(const EngineChangeSet* changeSet) { onUnhandledChange(changeSet); }
    void onUnclaimedChange(const EngineChangeSet* changeSet) { onUnhandledChange(changeSet); }
    void onDataChanged(const EngineChangeSet* changeSet) { onUnhandledChange(changeSet); }
    void onTextureSetChange(EngineObjectContext& context, uint32_t bits) { onChannelsChanged(context, bits); }
    void onNotify(EngineObjectContext& context, uint32_t bits) { onChannelsChanged(context, bits); }
    const Members* memberTable() const { return members(); }
    EngineObjectBase* owner() const { return parent_; }
    bool subtreeDirty() const { return dirty_; }
    uint64_t subtreeCachedNodes() const { return cachedNodesBelow_; }

private:
    EngineObjectBase* parent_;
    Children children_;
    PaintData::DataObjectBase* snapshot_;
    uint64_t uid_;
    uint64_t key_;
    bool dirty_ = false;
    uint64_t cachedNodesBelow_ = 0;
    InstanceList instances_;
};

// The member table of an engine class. Tables are static and stateless; an object finds its table through
// members().
class EngineObjectBase::Members
{
public:
    Members() = default;
    Members(const Members&) = delete;
    Members& operator=(const Members&) = delete;
    virtual ~Members() = default;

    // Once at registration: every entry's apply callback, base table first.
    virtual void applyAll(EngineObjectBase& object, EngineObjectContext& context) const = 0;
    virtual void beforeChange(const MemberTarget& target, const MemberNotification& notification) const = 0;
    virtual void afterChange(const MemberTarget& target, const MemberNotification& notification) const = 0;

    // Names other parts of the engine use for the same slots.
    void attach(EngineObjectBase& object, EngineObjectContext& context) const { applyAll(object, context); }
    void memberAboutToChange(const MemberTarget& t, const MemberNotification& n) const { beforeChange(t, n); }
    void memberChanged(const MemberTarget& t, const MemberNotification& n) const { afterChange(t, n); }
};

// The table of the N tracked members of one document class, mirrored by engine class T. Members of base
// document classes go to the base engine class's table; members nobody claims reach onUnhandledChange.
template <typename T, std::size_t N> class EngineObjectBase::MembersBase : public EngineObjectBase::Members
{
public:
    struct Entry
    {
        std::function<void(T&, EngineObjectContext&)> setter; // brings the object in line with the member
        std::function<void(T&, const MemberNotification&)> preChange; // before the snapshot is updated
        std::function<void(T&, const MemberNotification&)> onChange; // after it

        std::function<void(T&, EngineObjectContext&)>& apply() { return setter; }
        std::function<void(T&, const MemberNotification&)>& before() { return preChange; }
        std::function<void(T&, const MemberNotification&)>& after() { return onChange; }
    };

    MembersBase(const PaintData::ClassDescriptor* documentClass, const Members* base)
        : documentClass_(documentClass)
        , base_(base)
    {
    }

    Entry& entry(std::size_t index) { return entries_[index]; }
    const Entry& entry(std::size_t index) const { return entries_[index]; }
    const Members* base() const { return base_; }
    const PaintData::ClassDescriptor* documentClass() const { return documentClass_; }
    static constexpr std::size_t size() { return N; }

    void applyAll(EngineObjectBase& object, EngineObjectContext& context) const override
    {
        if (base_) {
            base_->applyAll(object, context);
        }
        for (const Entry& e : entries_) {
            if (e.setter) {
                e.setter(static_cast<T&>(object), context);
            }
        }
    }

    void beforeChange(const MemberTarget& target, const MemberNotification& notification) const override
    {
        if (target.descriptor == documentClass_) {
            if (target.index < N && entries_[target.index].preChange) {
                entries_[target.index].preChange(static_cast<T&>(*target.object), notification);
            }
        } else if (base_) {
            base_->beforeChange(target, notification);
        }
    }

    void afterChange(const MemberTarget& target, const MemberNotification& notification) const override
    {
        if (target.descriptor == documentClass_) {
            if (target.index >= N) {
                return;
            }
            const Entry& e = entries_[target.index];
            if (e.setter) {
                e.setter(static_cast<T&>(*target.object), *notification.context);
            }
            if (e.onChange) {
                e.onChange(static_cast<T&>(*target.object), notification);
            }
        } else if (base_) {
            base_->afterChange(target, notification);
        } else {
            target.object->onUnhandledChange(notification.changeSet);
        }
    }

private:
    const PaintData::ClassDescriptor* documentClass_;
    const Members* base_;
    std::array<Entry, N> entries_ {};
};

} // namespace Qvx::PaintEngine
