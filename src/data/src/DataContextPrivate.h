#pragma once

// The records behind the handles and the context's bookkeeping. Used by the data framework's own sources.

#include "data/src/DataContext.h"

#include <QMap>
#include <QSet>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Qvx {

// Shared by every handle of one object instance. A storage that is not attached owns its instance and, when it
// goes, deletes it with its subtree after cutting loose whatever is still held below.
class ObjectStorage : public std::enable_shared_from_this<ObjectStorage>
{
public:
    ObjectStorage(DataContext::Private* context, PaintData::DataObjectBase* instance,
        const std::shared_ptr<ObjectStorage>& parent, std::string memberName);
    ~ObjectStorage();
    ObjectStorage(const ObjectStorage&) = delete;
    ObjectStorage& operator=(const ObjectStorage&) = delete;

    DataContext::Private* context = nullptr; // cleared when the context goes
    PaintData::DataObjectBase* instance = nullptr;
    const DataClassType* type = nullptr;
    std::weak_ptr<ObjectStorage> parent;
    // Set while a parent's member holds the instance: the instance is the parent's, not this storage's. Kept
    // apart from the weak parent reference so that ownership never depends on whether the parent's record
    // still exists.
    bool attached = false;
    std::string memberName;
    QMap<QString, QVariant> properties;
};

class StructStorage
{
public:
    StructStorage(DataContext::Private* context, PaintData::DataContentBase* instance,
        const std::shared_ptr<ObjectStorage>& owner, std::string memberName);
    ~StructStorage();
    StructStorage(const StructStorage&) = delete;
    StructStorage& operator=(const StructStorage&) = delete;

    DataContext::Private* context = nullptr;
    PaintData::DataContentBase* instance = nullptr; // the field block
    const DataClassType* type = nullptr;
    std::weak_ptr<ObjectStorage> owner;
    bool attached = false;
    std::string memberName;
};

using ObjectStorageRef = std::shared_ptr<ObjectStorage>;
using StructStorageRef = std::shared_ptr<StructStorage>;

// Storages whose last reference must go only after the bookkeeping that released them is consistent again:
// their destruction may delete instances and re-enter the context's maps.
struct PendingRelease
{
    std::vector<ObjectStorageRef> objects;
    std::vector<StructStorageRef> structs;
};

struct DataContext::Private
{
    explicit Private(DataContext* owner, void* userData);
    ~Private();

    ObjectStorageRef findObjectStorage(const void* instance) const;
    StructStorageRef findStructStorage(const void* fieldBlock) const;

    // A new storage entered into the object index; with a parent it is also held by the attached set.
    ObjectStorageRef makeObjectStorage(
        PaintData::DataObjectBase* instance, const ObjectStorageRef& parent, const std::string& memberName);
    // The registered storage of an attached child, or a new one (held by the attached set).
    ObjectStorageRef childStorage(
        PaintData::DataObjectBase* child, const ObjectStorageRef& parent, const std::string& memberName);
    StructStorageRef makeStructStorage(
        PaintData::DataContentBase* fieldBlock, const ObjectStorageRef& owner, const std::string& memberName);
    StructStorageRef structStorageFor(
        PaintData::DataContentBase* fieldBlock, const ObjectStorageRef& owner, const std::string& memberName);

    // The storage of an attached instance that has none yet: found by walking down from the parentless
    // objects, making the storages of the path on the way.
    ObjectStorageRef storageForInstance(PaintData::DataObjectBase* instance);

    // Cuts an attached object loose: no parent, no member name, out of the attached set.
    void detachObject(ObjectStorage& storage, PendingRelease& pending);
    // Gives a struct storage registered at `fieldBlock` a private copy of the value and cuts it loose.
    void detachStruct(const void* fieldBlock, PendingRelease& pending);
    void relocateStruct(const void* from, void* to);
    // Re-keys every struct storage of an old address to its new address; all keys are dropped before any is
    // entered, so elements moving onto each other's old addresses stay apart.
    void relocateStructs(const std::vector<std::pair<const void*, void*>>& moves);

    // The teardown of an owning storage: cut loose every held handle below, unregister the uids of what is
    // still inside, delete the instance.
    void destroyInstance(PaintData::DataObjectBase* instance);
    void cutLooseBelow(void* base, const PaintData::ClassDescriptor* descriptor, PendingRelease& pending);

    DataContext* owner;
    Object root;
    PaintData::UidIndex uidIndex;
    std::unordered_map<const void*, std::weak_ptr<ObjectStorage>> objectIndex;
    std::unordered_map<const void*, std::weak_ptr<StructStorage>> structIndex;
    QSet<BaseListener*> listeners[2];
    std::unordered_set<ObjectStorageRef> attachedObjects;
    std::unordered_set<StructStorageRef> attachedStructs;
    void* userData = nullptr;
    int32_t blocked = 0;
};

// Uid walks over a subtree.
std::map<uint64_t, uint64_t> registerSubtree(
    DataContext::Private& context, PaintData::DataObjectBase* root, bool renew);
void unregisterSubtree(DataContext::Private& context, PaintData::DataObjectBase* instance);
void changeUid(DataContext::Private& context, PaintData::DataObjectBase* instance, uint64_t uid);

} // namespace Qvx
