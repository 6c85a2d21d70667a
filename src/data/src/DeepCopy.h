#pragma once

#include "data/src/DataContextPrivate.h"

#include <cstdint>
#include <map>

namespace Qvx {

// Gives every object of a freshly copied tree its storage in the target context: the root a parentless one held
// by the attacher, every other object one with its nearest enclosing object as parent and the field that holds
// it as member name, held by the context's attached set. Parents are registered before their children.
class ObjectAttacher
{
public:
    explicit ObjectAttacher(DataContext::Private& context)
        : context_(context)
    {
    }

    bool attach(PaintData::DataObjectBase* instance, PaintData::DataContentBase* parent,
        const PaintData::FieldDescriptor* field);
    void attachSubtree(PaintData::DataObjectBase* root);
    const ObjectStorageRef& root() const { return root_; }

private:
    DataContext::Private& context_;
    ObjectStorageRef root_;
};

// Rewrites the weak references of the objects of a copied tree through a map of old to new uids. A uid not in
// the map is cleared when clearUnknown is set (the copy went into another context) and kept otherwise. Weak
// references inside plain structs and struct-array elements are not objects' own and stay as they are.
class WeakRefRemapper
{
public:
    WeakRefRemapper(const std::map<uint64_t, uint64_t>& uidMap, bool clearUnknown)
        : map_(uidMap)
        , clearUnknown_(clearUnknown)
    {
    }

    void remapObject(PaintData::DataContentBase* instance, const PaintData::ClassDescriptor* descriptor) const;
    void remapSubtree(PaintData::DataObjectBase* root) const;

private:
    const std::map<uint64_t, uint64_t>& map_;
    bool clearUnknown_;
};

} // namespace Qvx
