#pragma once

#include "ptsdk/IElement.h"

namespace ptsdk {

class IScope;

// A transaction of one scope. It sees the elements of its scope and of the scope's ancestors (the nearest
// scope holding a name wins) together with its own changes; its writes reach the database only at `commit`,
// as one step, and are dropped by `abort`. A transaction that is released while still open is aborted (and
// the library warns). One thread at a time uses a transaction; the database itself may be used from many.
class ITransaction : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x50, 0x44424100u); }

    // 0 on success, -1 when the transaction is no longer open, -2 when its scope has been removed (the
    // changes are dropped).
    virtual Sint32 commit() = 0;
    virtual void abort() = 0;
    virtual bool is_open() const = 0;
    // The scope of the transaction, with a new reference.
    virtual IScope* get_scope() const = 0;

    // The element of that name for reading, with a new reference; null when there is none.
    virtual const IInterface* access(const char* name) = 0;
    // The transaction's own copy of the element of that name, for changing; null when there is none. Asking
    // twice gives the same copy.
    virtual IInterface* edit(const char* name) = 0;
    // A new element of that type ("Options", "Image", "Texture", "Light", "Camera", "Group", "Instance",
    // "Triangle_mesh", "Scene", "Lightprofile", "Bsdf_measurement", "Material_instance", "Function_call",
    // "Module"), not yet in the database, or a new value of a type of IData (a "Ref" made here is checked
    // against this transaction); null for an unknown type.
    virtual IInterface* create(const char* type_name) = 0;
    // Stores the element under the name in the nearest scope (from the transaction's own) whose privacy level
    // is at most `privacy` (LOCAL_SCOPE: the transaction's own). 0 on success; -1 for an empty name; -2 for a
    // null element or name; -3 when the transaction is not open; -4 for an object that is no element; -6 when
    // the element is already stored; -7 for an element another transaction created; -9 when the name is held
    // by a module, which cannot be overwritten.
    virtual Sint32 store(IInterface* element, const char* name, Uint8 privacy = LOCAL_SCOPE) = 0;
    // Removes the element of that name from the scope that shows it; 0 on success, -1 when there is none, -2
    // for a null name, -3 when the transaction is not open. An element another element of its scope still
    // refers to (a definition its module lists) stays visible until the last such referrer is removed.
    virtual Sint32 remove(const char* name) = 0;
    // Stores a copy of `source` under `target` as `store` does; 0 on success, -1 for a missing source or an
    // empty target, -2 for a null name, -3 when not open, -6 for a module (modules cannot be copied), -9 when
    // the target is held by a module.
    virtual Sint32 copy(const char* source, const char* target, Uint8 privacy = LOCAL_SCOPE) = 0;
    // The name under which the element (reached through this transaction or stored by it) is kept; null for
    // an element that is not stored.
    virtual const char* name_of(const IInterface* element) const = 0;

    template <class T> const T* access(const char* name)
    {
        const IInterface* base = access(name);
        if (base == nullptr)
            return nullptr;
        const T* result = base->get_interface<T>();
        base->release();
        return result;
    }

    template <class T> T* edit(const char* name)
    {
        IInterface* base = edit(name);
        if (base == nullptr)
            return nullptr;
        T* result = base->get_interface<T>();
        base->release();
        return result;
    }

    template <class T> T* create(const char* type_name)
    {
        IInterface* base = create(type_name);
        if (base == nullptr)
            return nullptr;
        T* result = base->get_interface<T>();
        base->release();
        return result;
    }
};

} // namespace ptsdk
