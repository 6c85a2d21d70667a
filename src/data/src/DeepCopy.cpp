/*
 * Turns a plain deep copy of an object tree into live objects of a context. The instance is copied
 * first; then ObjectAttacher gives the objects their storage from the root down, registerSubtree
 * yields the map of old to new uids, and WeakRefRemapper redirects the weak references through it.
 * The remapping comes last because it needs the finished map.
 */
#include "data/src/DeepCopy.h"

#include "data/src/ObjectWalk.h"

namespace Qvx {

using namespace PaintData;

// The parent must have its storage already, as it is looked up in the context. When none is found,
// the new storage is kept in root_ as the root's. A null instance is accepted and does nothing.
bool ObjectAttacher::attach(DataObjectBase* instance, DataContentBase* parent, const FieldDescriptor* field)
{
    if (!instance)
        return true;
    const std::string memberName = field && field->name ? field->name : "";
    ObjectStorageRef parentStorage = parent ? context_.findObjectStorage(parent) : nullptr;
    ObjectStorageRef storage = context_.makeObjectStorage(instance, parentStorage, memberName);
    if (!parentStorage)
        root_ = std::move(storage);
    return true;
}

void ObjectAttacher::attachSubtree(DataObjectBase* root)
{
    attach(root, nullptr, nullptr);
    walkObjects(root, [this](DataContentBase* object, DataContentBase* enclosing, const FieldDescriptor* field) {
        attach(static_cast<DataObjectBase*>(object), enclosing, field);
    });
}

void WeakRefRemapper::remapObject(DataContentBase* instance, const ClassDescriptor* descriptor) const
{
    // Each record's offsets are applied to the same instance address, so inherited references are
    // rewritten too. With 5 mapped to 12, a reference to 5 becomes 12; one to an unmapped 7 turns
    // 0 if clearUnknown_ is set and stays 7 if not.
    for (const ClassDescriptor* d = descriptor; d; d = d->base) {
        const auto [begin, end] = d->ownFields();
        for (const FieldDescriptor* f = begin; f != end; ++f) {
            if (f->type != DataType_WeakRef)
                continue;
            auto* ref = reinterpret_cast<DataWeakRefBase*>(reinterpret_cast<char*>(instance) + f->offset);
            if (ref->uid == 0)
                continue;
            const auto it = map_.find(ref->uid);
            if (it != map_.end())
                ref->uid = it->second;
            else if (clearUnknown_)
                ref->uid = 0;
        }
    }
}

void WeakRefRemapper::remapSubtree(DataObjectBase* root) const
{
    if (!root)
        return;
    remapObject(root, root->descriptor());
    walkObjects(root, [this](DataContentBase* object, DataContentBase*, const FieldDescriptor*) {
        remapObject(object, object->descriptor());
    });
}

Object Object::clone(std::map<uint64_t, uint64_t>* uidMap, DataContext* target) const
{
    if (isNull())
        return Object();
    DataContext::Private& source = *storage_->context;
    DataContext::Private& into = target ? target->privatePart() : source;
    std::unique_ptr<DataContentBase> copy(storage_->instance->clone());
    auto* root = static_cast<DataObjectBase*>(copy.release());
    ObjectAttacher attacher(into);
    attacher.attachSubtree(root);
    std::map<uint64_t, uint64_t> remap = registerSubtree(into, root, true);
    // Unmapped uids are cleared only when the copy lands in another context, where they could name
    // nothing or the wrong object.
    WeakRefRemapper(remap, &into != &source).remapSubtree(root);
    // Moved out only now: the remapper reads the map by reference.
    if (uidMap)
        *uidMap = std::move(remap);
    return Object(attacher.root());
}

std::unique_ptr<DataContext> Object::cloneAsContext() const
{
    const ObjectStorage& s = checked();
    auto context = std::make_unique<DataContext>(s.context->userData);
    DataContext::Private& into = context->privatePart();
    std::unique_ptr<DataContentBase> copy(s.instance->clone());
    auto* root = static_cast<DataObjectBase*>(copy.release());
    ObjectAttacher attacher(into);
    attacher.attachSubtree(root);
    const std::map<uint64_t, uint64_t> remap = registerSubtree(into, root, false);
    context->setRoot(Object(attacher.root()));
    WeakRefRemapper(remap, true).remapSubtree(root);
    return context;
}

} // namespace Qvx
