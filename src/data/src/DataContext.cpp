/*
 * Ties handles to reflected instances through shared records, and keeps a uid index and listener
 * sets beside them. The object and struct indexes map an instance's address to a weak reference,
 * while the attached sets hold strong references to records whose instance belongs to a parent. A
 * record without a parent owns its instance and deletes it when its last reference goes. That
 * teardown cuts held descendants loose first, then drops uids, then deletes. Records released on
 * the way wait in a PendingRelease, because destroying them can enter the same maps again.
 */
#include "data/src/DataContext.h"

#include "data/src/DataContextPrivate.h"
#include "data/src/DataTypeRegistry.h"
#include "data/src/ObjectWalk.h"

#include <algorithm>
#include <array>

namespace Qvx {

using namespace PaintData;

namespace {

const DataClassType* registeredType(const DataContentBase* instance)
{
    const ClassDescriptor* d = instance ? instance->descriptor() : nullptr;
    if (!d || !d->name)
        return nullptr;
    // Storages come in runs of a few classes (the point and pressure keys of a growing stroke): the last classes
    // found on this thread are kept, by their static descriptor, until a registry goes.
    struct Found
    {
        const ClassDescriptor* descriptor = nullptr;
        const DataClassType* type = nullptr;
    };
    thread_local std::array<Found, 4> found;
    thread_local std::size_t next = 0;
    thread_local uint64_t generation = DataTypeRegistry::generation();
    // The cached type pointers hold only for the generation they were found in, so a changed
    // generation empties the slots before the search below can return a stale one.
    if (generation != DataTypeRegistry::generation()) {
        found = {};
        generation = DataTypeRegistry::generation();
    }
    for (const Found& f : found)
        if (f.descriptor == d)
            return f.type;
    const DataClassType* type = DataTypeRegistry::instance().findClass(d->name);
    // Only hits are kept; an unknown class searches the registry again on each call. The slots are
    // filled in turn, so a fifth distinct class overwrites slot 0.
    if (type) {
        found[next] = { d, type };
        next = (next + 1) % found.size();
    }
    return type;
}

// The address may already be registered to a newer, live record, so an entry goes only when its
// weak reference has expired.
template <typename Map> void eraseExpired(Map& index, const void* key)
{
    const auto it = index.find(key);
    if (it != index.end() && it->second.expired())
        index.erase(it);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Storages

ObjectStorage::ObjectStorage(
    DataContext::Private* ctx, DataObjectBase* object, const std::shared_ptr<ObjectStorage>& p, std::string name)
    : context(ctx)
    , instance(object)
    , type(registeredType(object))
    , parent(p)
    , attached(p != nullptr)
    , memberName(std::move(name))
{
}

// The index's weak reference to this record has already expired here, so its entry can be dropped
// before the instance goes. Without a context there is no uid or handle bookkeeping left to do,
// and the instance is simply deleted.
ObjectStorage::~ObjectStorage()
{
    if (context)
        eraseExpired(context->objectIndex, instance);
    if (attached)
        return; // the instance belongs to its parent
    if (context)
        context->destroyInstance(instance);
    else
        delete instance;
}

StructStorage::StructStorage(
    DataContext::Private* ctx, DataContentBase* block, const std::shared_ptr<ObjectStorage>& o, std::string name)
    : context(ctx)
    , instance(block)
    , type(registeredType(block))
    , owner(o)
    , attached(o != nullptr)
    , memberName(std::move(name))
{
}

// An attached block lies inside its owner's memory and must not be deleted here. A standalone
// block, or the clone made by detachStruct, belongs to this record.
StructStorage::~StructStorage()
{
    if (context)
        eraseExpired(context->structIndex, instance);
    if (!attached)
        delete instance;
}

// ---------------------------------------------------------------------------------------------------------------
// Private

DataContext::Private::Private(DataContext* o, void* data)
    : owner(o)
    , userData(data)
{
}

// The root is released first, while the indexes still exist. ~DataContext has already cleared the
// context of the indexed records, so their destructors do not reach back into these maps.
DataContext::Private::~Private()
{
    root = Object();
    attachedStructs.clear();
    attachedObjects.clear();
    listeners[0].clear();
    listeners[1].clear();
    objectIndex.clear();
    structIndex.clear();
    uidIndex.clear();
}

ObjectStorageRef DataContext::Private::findObjectStorage(const void* instance) const
{
    const auto it = objectIndex.find(instance);
    return it == objectIndex.end() ? nullptr : it->second.lock();
}

StructStorageRef DataContext::Private::findStructStorage(const void* fieldBlock) const
{
    const auto it = structIndex.find(fieldBlock);
    return it == structIndex.end() ? nullptr : it->second.lock();
}

ObjectStorageRef DataContext::Private::makeObjectStorage(
    DataObjectBase* instance, const ObjectStorageRef& parent, const std::string& memberName)
{
    auto storage = std::make_shared<ObjectStorage>(this, instance, parent, memberName);
    auto [it, inserted] = objectIndex.emplace(instance, storage);
    // The new record is built before the index is consulted, so a duplicate has to be discarded
    // without effect: the null context keeps its destructor off the maps, and attached = true
    // keeps it from deleting the instance it shares with the existing record. An expired entry is
    // overwritten.
    if (!inserted) {
        if (auto existing = it->second.lock()) {
            storage->context = nullptr; // an existing record stays; this one goes quietly
            storage->attached = true;
            return existing;
        }
        it->second = storage;
    }
    // This strong reference keeps the record, with its parent link and member name, alive even
    // when no handle holds it. detachObject takes it away again.
    if (parent)
        attachedObjects.insert(storage);
    return storage;
}

ObjectStorageRef DataContext::Private::childStorage(
    DataObjectBase* child, const ObjectStorageRef& parent, const std::string& memberName)
{
    // An existing record is returned unchanged; parent and memberName count only when a new one is
    // made.
    if (auto existing = findObjectStorage(child))
        return existing;
    return makeObjectStorage(child, parent, memberName);
}

StructStorageRef DataContext::Private::makeStructStorage(
    DataContentBase* fieldBlock, const ObjectStorageRef& owner, const std::string& memberName)
{
    auto storage = std::make_shared<StructStorage>(this, fieldBlock, owner, memberName);
    // This replaces any entry already at the address, so a block that may be registered should
    // come through structStorageFor, which looks first.
    structIndex[fieldBlock] = storage;
    if (owner)
        attachedStructs.insert(storage);
    return storage;
}

StructStorageRef DataContext::Private::structStorageFor(
    DataContentBase* fieldBlock, const ObjectStorageRef& owner, const std::string& memberName)
{
    if (auto existing = findStructStorage(fieldBlock))
        return existing;
    return makeStructStorage(fieldBlock, owner, memberName);
}

ObjectStorageRef DataContext::Private::storageForInstance(DataObjectBase* target)
{
    if (auto existing = findObjectStorage(target))
        return existing;
    // Every attached object lies below a parentless one that has a storage (the root, or a standalone object).
    // Storages are made for the whole subtree walked, parents first, so that later lookups find them at once.
    std::vector<ObjectStorageRef> tops;
    // The tops are gathered before walking because childStorage inserts into objectIndex, and a
    // rehash would invalidate this loop's iterators.
    for (const auto& [address, weak] : objectIndex) {
        auto s = weak.lock();
        if (s && !s->attached)
            tops.push_back(std::move(s));
    }
    for (const ObjectStorageRef& top : tops) {
        walkObjects(
            top->instance, [this](DataContentBase* object, DataContentBase* enclosing, const FieldDescriptor* f) {
                ObjectStorageRef parent = findObjectStorage(enclosing);
                if (parent)
                    childStorage(static_cast<DataObjectBase*>(object), parent, f->name);
            });
        // Checked after each complete walk: a target under the second top leaves records for the
        // whole first subtree too.
        if (auto found = findObjectStorage(target))
            return found;
    }
    return nullptr;
}

// Clearing attached makes this record the owner of the instance, so the parent's member must give
// the instance up as well, or both would delete it. The attached set's reference moves to pending,
// which puts off a possible deletion until the caller has finished. A record that was not in the
// set adds nothing to pending.
void DataContext::Private::detachObject(ObjectStorage& storage, PendingRelease& pending)
{
    storage.parent.reset();
    storage.attached = false;
    storage.memberName.clear();
    ObjectStorageRef self = storage.shared_from_this();
    if (attachedObjects.erase(self))
        pending.objects.push_back(std::move(self));
}

void DataContext::Private::detachStruct(const void* fieldBlock, PendingRelease& pending)
{
    StructStorageRef storage = findStructStorage(fieldBlock);
    if (!storage)
        return;
    if (attachedStructs.erase(storage))
        pending.structs.push_back(storage);
    structIndex.erase(fieldBlock);
    // The old block must still be alive, since it is the source of the copy. It stays with its
    // owner, while the handles refer to the clone, registered under its own address.
    storage->instance = storage->instance->clone();
    storage->owner.reset();
    storage->attached = false;
    storage->memberName.clear();
    structIndex[storage->instance] = storage;
}

void DataContext::Private::relocateStruct(const void* from, void* to)
{
    relocateStructs({ { from, to } });
}

void DataContext::Private::relocateStructs(const std::vector<std::pair<const void*, void*>>& moves)
{
    // Done in two passes for chains such as A to B, B to C. In a single pass, A's record would be
    // entered at B first, and the second move would then pick up that record and carry it on to C,
    // losing the one that belonged to B.
    std::vector<std::pair<StructStorageRef, void*>> moved;
    for (const auto& [from, to] : moves) {
        if (from == to)
            continue;
        if (StructStorageRef storage = findStructStorage(from)) {
            structIndex.erase(from);
            moved.emplace_back(std::move(storage), to);
        }
    }
    for (auto& [storage, to] : moved) {
        storage->instance = static_cast<DataContentBase*>(to);
        structIndex[to] = storage;
    }
}

// Follows the descriptor, inherited fields first, and separates what records still refer to. A
// child with a record is taken out whole, so its subtree is not searched. A child without one
// stays to be deleted with its parent, but is searched for recorded objects further down.
void DataContext::Private::cutLooseBelow(void* base, const ClassDescriptor* descriptor, PendingRelease& pending)
{
    if (!descriptor)
        return;
    cutLooseBelow(base, descriptor->base, pending);
    const auto [begin, end] = descriptor->ownFields();
    for (const FieldDescriptor* f = begin; f != end; ++f) {
        void* field = static_cast<char*>(base) + f->offset;
        switch (f->type) {
        case DataType_Array: {
            auto* array = static_cast<DataArrayBase*>(field);
            const bool holdsObjects = containsObjects(f->nested);
            for (std::size_t i = 0; i < array->size(); ++i) {
                void* element = array->elementAddress(i);
                // The copy is made before the descent, which can take children out of the element;
                // in the opposite order the copy would lack them.
                detachStruct(element, pending);
                if (holdsObjects)
                    cutLooseBelow(element, f->nested, pending);
            }
            break;
        }
        case DataType_Pointer: {
            auto* pointer = static_cast<DataPointerBase*>(field);
            auto* child = static_cast<DataObjectBase*>(pointer->getBase());
            if (!child)
                break;
            if (ObjectStorageRef storage = findObjectStorage(child)) {
                detachObject(*storage, pending);
                // detachObject passes on only the attached set's reference. This one holds the
                // record until pending goes, even if it was not in that set.
                pending.objects.push_back(storage);
                (void)pointer->release(); // the child now belongs to its storage
            } else {
                cutLooseBelow(child, child->descriptor(), pending);
            }
            break;
        }
        case DataType_PointerArray: {
            auto* array = static_cast<DataPointerArrayBase*>(field);
            std::vector<std::size_t> held;
            for (std::size_t i = 0; i < array->size(); ++i) {
                auto* child = static_cast<DataObjectBase*>(array->at(i));
                if (ObjectStorageRef storage = findObjectStorage(child)) {
                    detachObject(*storage, pending);
                    pending.objects.push_back(storage);
                    held.push_back(i);
                } else {
                    cutLooseBelow(child, child->descriptor(), pending);
                }
            }
            // Highest index first: with 1 and 3 held, taking out 3 leaves 1 naming the same child,
            // even if later elements move up.
            for (auto it = held.rbegin(); it != held.rend(); ++it)
                (void)array->release(*it).release(); // owned by its storage from now on
            break;
        }
        case DataType_Struct: {
            auto* value = static_cast<DataContentBase*>(field);
            detachStruct(field, pending);
            if (auto* object = dynamic_cast<DataObjectBase*>(value)) {
                // An object embedded by value that has handles: the handles keep a copy of their own.
                if (ObjectStorageRef storage = findObjectStorage(object)) {
                    detachObject(*storage, pending);
                    // An embedded object cannot leave the memory around it, so its record moves to
                    // a clone. The clone has the same uid, so the old address leaves the uid index
                    // before the clone is entered.
                    objectIndex.erase(object);
                    uidIndex.unregisterObject(object->uid, object);
                    storage->instance = static_cast<DataObjectBase*>(object->clone());
                    objectIndex[storage->instance] = storage;
                    uidIndex.registerObject(storage->instance);
                    pending.objects.push_back(storage);
                }
            }
            cutLooseBelow(field, f->nested, pending);
            break;
        }
        default:
            break;
        }
    }
}

void DataContext::Private::destroyInstance(DataObjectBase* instance)
{
    if (!instance)
        return;
    PendingRelease pending;
    // Cutting loose must come before the other two steps, so that the objects taken out keep their
    // uids and escape the delete. If P owns A and B and only B has a record, B moves to pending, P
    // and A lose their uids and are deleted, and B lives on for as long as a handle holds it.
    cutLooseBelow(instance, instance->descriptor(), pending);
    unregisterSubtree(*this, instance);
    delete instance;
    // `pending` goes last: cut-loose storages nobody else holds delete their own instances now.
}

// ---------------------------------------------------------------------------------------------------------------
// Uid walks

std::map<uint64_t, uint64_t> registerSubtree(DataContext::Private& context, DataObjectBase* root, bool renew)
{
    std::map<uint64_t, uint64_t> remap;
    auto registerOne = [&](DataObjectBase* object) {
        // The old uid is read before it can be replaced. Renewing 7 as 42 records 7 -> 42, while
        // keeping it records 7 -> 7. Uid 0 means no uid and adds no entry; if two objects share an
        // old uid, the later one visited stays in the map.
        const uint64_t old = object->uid;
        if (renew)
            object->uid = context.uidIndex.allocateUid();
        context.uidIndex.registerObject(object);
        if (old != 0)
            remap[old] = object->uid;
    };
    if (!root)
        return remap;
    registerOne(root);
    walkObjects(root, [&](DataContentBase* object, DataContentBase*, const FieldDescriptor*) {
        registerOne(static_cast<DataObjectBase*>(object));
    });
    return remap;
}

void unregisterSubtree(DataContext::Private& context, DataObjectBase* instance)
{
    auto unregisterOne = [&](DataObjectBase* object) {
        if (object->uid != 0)
            context.uidIndex.unregisterObject(object->uid, object);
    };
    if (!instance)
        return;
    unregisterOne(instance);
    walkObjects(instance, [&](DataContentBase* object, DataContentBase*, const FieldDescriptor*) {
        unregisterOne(static_cast<DataObjectBase*>(object));
    });
}

void changeUid(DataContext::Private& context, DataObjectBase* instance, uint64_t uid)
{
    // The index is told the old uid, so this has to happen before the field is overwritten.
    if (instance->uid != 0)
        context.uidIndex.unregisterObject(instance->uid, instance);
    instance->uid = uid;
    context.uidIndex.registerObject(instance);
}

// ---------------------------------------------------------------------------------------------------------------
// DataContext

DataContext::DataContext(void* userData)
    : d_(std::make_unique<Private>(this, userData))
{
}

DataContext::~DataContext()
{
    // Sent first, while the root, the records and the listener sets are still in place. Like any
    // notification, it is dropped while notifications are blocked.
    notify(DataChange_ContextDestroyed, Object(), nullptr);
    // Handles can keep records alive beyond the context. With a null context their destructors no
    // longer call into the destroyed Private.
    for (auto& [address, weak] : d_->objectIndex) {
        if (auto storage = weak.lock())
            storage->context = nullptr;
    }
    for (auto& [address, weak] : d_->structIndex) {
        if (auto storage = weak.lock())
            storage->context = nullptr;
    }
    // A listener that outlives the context must not call removeListener on it from its own
    // destructor.
    for (auto& group : d_->listeners) {
        for (BaseListener* listener : group)
            listener->context_ = nullptr;
    }
    d_.reset();
}

Object DataContext::root() const
{
    return d_->root;
}

void DataContext::setRoot(const Object& root)
{
    // Releasing the old root can destroy a whole subtree and enter the context's maps, so it is
    // moved aside until d_->root holds the new one.
    Object previous = std::move(d_->root);
    d_->root = root;
    // `previous` goes here, after the new root is in place.
}

Object DataContext::createObject(const std::string& className)
{
    Object object = createObjectNoUid(className);
    // The walk also gives uids to objects that already lie below the new instance. The returned
    // remap is not needed here.
    if (object.isValid())
        registerSubtree(*d_, object.instance(), true);
    return object;
}

Object DataContext::createObjectNoUid(const std::string& className)
{
    const DataClassType* type = DataTypeRegistry::instance().findClass(className);
    if (!type || !type->isObjectClass())
        return Object();
    std::unique_ptr<DataContentBase> created = DataTypeRegistry::instance().createInstance(className);
    // Until release() the unique_ptr deletes the instance if the cast fails; afterwards the
    // parentless record owns it.
    auto* object = dynamic_cast<DataObjectBase*>(created.get());
    if (!object)
        return Object();
    created.release();
    return Object(d_->makeObjectStorage(object, nullptr, std::string()));
}

Struct DataContext::createStruct(const std::string& className)
{
    const DataClassType* type = DataTypeRegistry::instance().findClass(className);
    if (!type || !type->isStructClass())
        return Struct();
    std::unique_ptr<DataContentBase> created = DataTypeRegistry::instance().createInstance(className);
    if (!created)
        return Struct();
    return Struct(d_->makeStructStorage(created.release(), nullptr, std::string()));
}

Object DataContext::findObject(uint64_t uid) const
{
    if (uid == 0)
        return Object();
    DataObjectBase* instance = d_->uidIndex.find(uid);
    if (!instance)
        return Object();
    // An attached object that nobody has reached yet gets its storage through its ancestors.
    return Object(d_->storageForInstance(instance));
}

Object DataContext::objectForInstance(const DataContentBase* instance) const
{
    return Object(d_->findObjectStorage(instance));
}

Struct DataContext::structForData(const void* fieldBlock) const
{
    return Struct(d_->findStructStorage(fieldBlock));
}

UidIndex& DataContext::uidIndex()
{
    return d_->uidIndex;
}
const UidIndex& DataContext::uidIndex() const
{
    return d_->uidIndex;
}

void* DataContext::userData() const
{
    return d_->userData;
}

void DataContext::setUserData(void* userData)
{
    // The first non-null value stays: later calls can neither replace nor clear it, while passing
    // null leaves the slot open.
    if (!d_->userData)
        d_->userData = userData;
}

void DataContext::setNotificationsBlocked(int32_t blocked)
{
    d_->blocked = blocked;
}
int32_t DataContext::notificationsBlocked() const
{
    return d_->blocked;
}

void DataContext::addListener(BaseListener* listener)
{
    if (!listener)
        return;
    // Group 0 has a set of its own and other values share the second, so -1 and 5 both land in set
    // 1. removeListener repeats this mapping, so a listener's group must stay the same while it is
    // registered.
    d_->listeners[listener->group() == 0 ? 0 : 1].insert(listener);
    listener->context_ = this;
}

void DataContext::removeListener(BaseListener* listener)
{
    if (!listener)
        return;
    d_->listeners[listener->group() == 0 ? 0 : 1].remove(listener);
    if (listener->context_ == this)
        listener->context_ = nullptr;
}

void DataContext::notify(uint32_t flags, const Object& object, const DataMemberType* member)
{
    if (d_->blocked != 0)
        return;
    for (int group = 0; group < 2; ++group) {
        // Each group's copy is taken when its turn comes, so a group 1 listener added by a group 0
        // listener is still called in this pass. The contains check also covers a listener
        // destroyed during the pass: its destructor removes it from the set, and the dangling
        // pointer in the copy is not followed.
        const QSet<BaseListener*> snapshot = d_->listeners[group];
        for (BaseListener* listener : snapshot) {
            if (d_->listeners[group].contains(listener))
                listener->onNotification(flags, object, member);
        }
    }
}

void DataContext::notifyMemberByName(uint32_t flags, const Object& object, const std::string& memberName)
{
    const DataMemberType* member = nullptr;
    if (object.isValid() && !memberName.empty())
        member = object.findMember(memberName);
    // An unresolved name does not suppress the notification; listeners receive a null member
    // instead.
    notify(flags, object, member);
}

void DataContext::registerUids(std::map<uint64_t, uint64_t>& remap, DataObjectBase* root, UidMode mode)
{
    // The map is assigned, so whatever the caller had in it is lost.
    remap = registerSubtree(*d_, root, mode == RenewUids);
}

void DataContext::changeUid(DataObjectBase* instance, uint64_t uid)
{
    // The qualification is needed: inside this method the plain name would find the member
    // function and not the free one.
    Qvx::changeUid(*d_, instance, uid);
}

Struct DataContext::structForField(DataContentBase* fieldBlock, const Object& parent, const std::string& memberName)
{
    // The parent must have a storage when the block is a field: a record made without an owner
    // counts as unattached and would delete the block.
    return Struct(d_->structStorageFor(fieldBlock, parent.storage(), memberName));
}

void DataContext::detachObject(const DataObjectBase* instance)
{
    // When no handle holds the record, the instance is deleted as pending goes at the end of this
    // method. The parent's member must therefore have given it up before the call.
    PendingRelease pending;
    if (ObjectStorageRef storage = d_->findObjectStorage(instance))
        d_->detachObject(*storage, pending);
}

void DataContext::detachStruct(const void* fieldBlock)
{
    // The block must still hold its value when this is called. If no handle is left, the fresh
    // copy is deleted again on return.
    PendingRelease pending;
    d_->detachStruct(fieldBlock, pending);
}

void DataContext::relocateStructs(const std::vector<std::pair<const void*, void*>>& moves)
{
    d_->relocateStructs(moves);
}

void DataContext::relocateStruct(const void* from, void* to)
{
    d_->relocateStruct(from, to);
}

// ---------------------------------------------------------------------------------------------------------------
// BaseListener

BaseListener::BaseListener(DataContext* context, int32_t group)
    : group_(group)
{
    // group_ is already set by the initialiser, which addListener relies on to choose the set.
    if (context)
        context->addListener(this);
}

BaseListener::~BaseListener()
{
    // Null when the listener was never added, was removed, or has outlived its context.
    if (context_)
        context_->removeListener(this);
}

} // namespace Qvx
