#pragma once

#include "data/src/DataClassType.h"
#include "data/src/DataException.h"
#include "data/src/DataObjectBase.h"
#include "data/src/Primitive.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace Qvx {

class DataContext;
class IDataVisitor;
class ObjectArrayConstIterator;
class ObjectStorage;
class Struct;

// A checked handle on one reflected object of a DataContext. Handles are cheap values that share one storage
// per instance; they become null, never dangling, when their context goes. Every operation checks, in this
// order, the handle, the member, the member's kind, the value's context and ownership, the value's class and the
// index, and throws DataException with a fixed text; a failed operation changes nothing and notifies nobody
// (except an out-of-range removal, which has sent its before-removal flag). Parentless objects (created, cut
// loose, or the root) are owned by their handles: the last handle deletes them with their subtree, turning
// handles still held below into standalone objects and structs.
class Object
{
public:
    Object() = default;
    explicit Object(std::shared_ptr<ObjectStorage> storage);

    bool isNull() const;
    bool isValid() const { return !isNull(); }
    bool operator==(const Object& other) const { return storage_ == other.storage_; }
    bool operator!=(const Object& other) const { return storage_ != other.storage_; }
    bool operator<(const Object& other) const { return storage_ < other.storage_; }

    // The raw instance; the handle must not be null.
    PaintData::DataObjectBase* instance() const;
    DataContext* context() const;
    const DataClassType* type() const;
    std::string typeName() const;
    uint64_t uid() const;
    Object parent() const;
    std::string memberName() const;
    const DataMemberType* findMember(const std::string& name) const;
    const std::map<std::string, DataMemberType>& members() const;
    const std::map<std::string, DataMemberType>& memberTypes() const { return members(); }
    bool memberHasFlag(const std::string& name, uint32_t mask) const;
    void* memberAddress(const DataMemberType* member) const;
    // True when this object is `other` or one of its ancestors.
    bool isAncestorOf(const Object& other) const;

    // The instance as T; "Null object access is invalid." on a null handle, "Bad typed access : invalid type"
    // when the instance is not a T.
    template <typename T> T* as() const
    {
        if (isNull())
            throw DataException("Null object access is invalid.");
        T* typed = dynamic_cast<T*>(instance());
        if (!typed)
            throw DataException("Bad typed access : invalid type");
        return typed;
    }

    Primitive getPrimitive(const std::string& member) const;
    void setPrimitive(const std::string& member, const Primitive& value);
    bool getBool(const std::string& member) const;
    PaintData::ByteArray getByteArray(const std::string& member) const;
    // A UInt member; "DataPrimitive: type mismatch" for any other kind, even one whose value would fit.
    uint32_t getIntegerMember(const std::string& member) const;
    // A copy of a Float3 member; "DataPrimitive: type mismatch" for any other kind (a Float2 or Float4 too).
    PaintData::Float3 getFloat3Member(const std::string& member) const;
    // Copies of Int, Int2 to Int4, Float2 and Float4 members; "DataPrimitive: type mismatch" for any other kind
    // (no conversion between widths or between integer and float kinds).
    int32_t getIntMember(const std::string& member) const;
    PaintData::Int2 getInt2Member(const std::string& member) const;
    PaintData::Int3 getInt3Member(const std::string& member) const;
    PaintData::Int4 getInt4Member(const std::string& member) const;
    PaintData::Float2 getFloat2Member(const std::string& member) const;
    PaintData::Float4 getFloat4Member(const std::string& member) const;
    // An integer-like member (Int, Enum, UInt, UInt64, Bool) converted to int; "DataPrimitive: type mismatch"
    // for floats, vectors, matrices, references and byte arrays.
    int32_t getIntValue(const std::string& member) const;

    // Exact class test: false for a null or detached handle, and for a class derived from T.
    template <typename T> bool is() const { return !isNull() && type()->name() == T::staticDescriptor()->name; }
    template <typename T> static bool isExactly(const Object& object) { return object.is<T>(); }

    // An Object member's child, or the object a WeakRef member refers to (null for none).
    Object getObject(const std::string& member) const;
    // An Object member: replaces the child (the old one is cut loose); a WeakRef member: stores the uid.
    void setObject(const std::string& member, const Object& value);
    Struct getStruct(const std::string& member) const;
    void setStruct(const std::string& member, const Struct& value);

    // Array members.
    std::size_t arraySize(const std::string& member) const;
    Object getObjectAt(const std::string& member, int32_t index) const; // negative counts from the end
    Struct getStructAt(const std::string& member, int32_t index) const;
    void insertObject(const std::string& member, std::size_t position, const Object& value);
    void insertStruct(const std::string& member, std::size_t position, const Struct& value);
    void appendObject(const std::string& member, const Object& value);
    void appendStruct(const std::string& member, const Struct& value);
    void removeAt(const std::string& member, std::size_t position);
    void removeAtMember(const DataMemberType* member, std::size_t position, bool notify);
    void clearArray(const std::string& member);
    void reserve(const std::string& member, std::size_t capacity);
    void reserveArray(const std::string& member, std::size_t capacity) { reserve(member, capacity); }
    int32_t indexOfObject(const std::string& member, const Object& object) const;
    int32_t indexOfStruct(const std::string& member, const Struct& value) const;
    Object popObject(const std::string& member);
    Struct popStruct(const std::string& member);
    std::pair<ObjectArrayConstIterator, ObjectArrayConstIterator> objects(const std::string& member) const;
    std::pair<ObjectArrayConstIterator, ObjectArrayConstIterator> objectsRange(
        const std::string& member, int32_t first, int32_t end) const;

    // Runtime properties: kept with the instance's storage, shared by its handles, never saved.
    QVariant property(const QString& key, const QVariant& defaultValue = QVariant()) const;
    bool hasProperty(const QString& key) const;
    void setProperty(const QString& key, const QVariant& value, bool notify = true);

    void notifyMember(uint32_t flags, const std::string& member) const;
    // Depth first: begin/end object around the members in name order, begin/end member around each.
    void accept(IDataVisitor& visitor) const;

    // A parentless deep copy with fresh uids in `target` (this object's context when null), weak references
    // between copied objects redirected to the copies, those leaving the copy kept in the same context and
    // cleared in another; `uidMap` receives old uid -> new uid. A null handle gives a null Object.
    Object clone(std::map<uint64_t, uint64_t>* uidMap = nullptr, DataContext* target = nullptr) const;
    Object clone(DataContext* target) const { return clone(nullptr, target); }
    // A new context whose root is a deep copy with the same uids; references leaving the copy become 0.
    // "Null object access" on a null handle.
    std::unique_ptr<DataContext> cloneAsContext() const;

    // The 64-bit content hash of this object's tree, skipping members whose path matches one of `patterns`
    // (syntax 1: wildcards, 0: regular expressions); contentHash in HashVisitor.h.
    uint64_t hash(const QStringList& patterns, int syntax) const;
    // Gives every object of this (freshly translated) tree that has no uid the next free uid of its context, in
    // reflected pre-order; Qvx::assignMissingUids in Translation.h.
    void assignMissingUids() const;

    const std::shared_ptr<ObjectStorage>& storage() const { return storage_; }

private:
    ObjectStorage& checked() const;
    const DataMemberType& checkedMember(const std::string& name) const;

    std::shared_ptr<ObjectStorage> storage_;
};

// The object itself when `predicate` holds for it, else its nearest ancestor for which it holds; null when none.
template <typename Predicate> Object findAncestor(Object object, Predicate&& predicate)
{
    for (; object.isValid(); object = object.parent()) {
        if (predicate(static_cast<const Object&>(object)))
            return object;
    }
    return Object();
}

// A Float member's value; "DataPrimitive: type mismatch" for any other kind. The errors of getPrimitive (null
// object, missing member, not a primitive) pass through.
float getFloatPrimitive(const Object& object, const std::string& member);

// Iterates the elements of an object-array member by index; the element count is taken when it is built.
class ObjectArrayConstIterator
{
public:
    ObjectArrayConstIterator() = default;
    ObjectArrayConstIterator(const Object& owner, const std::string& member, int32_t index);

    const Object& operator*() const { return current_; }
    const Object* operator->() const { return &current_; }
    ObjectArrayConstIterator& operator++()
    {
        increment();
        return *this;
    }
    ObjectArrayConstIterator& operator--()
    {
        decrement();
        return *this;
    }
    bool operator==(const ObjectArrayConstIterator& other) const;
    bool operator!=(const ObjectArrayConstIterator& other) const { return !(*this == other); }

    // std::out_of_range "ObjectArrayConstIterator::increment()" past the end.
    void increment();
    // std::out_of_range "ObjectArrayConstIterator::decrement()" before index -1.
    void decrement();
    void advance(int32_t n);
    // The element `n` places after the current one (negative: before), the iterator unchanged; null outside
    // the array as it was when the iterator was made.
    Object operator[](int32_t n) const
    {
        ObjectArrayConstIterator moved = *this;
        moved.advance(n);
        return moved.current_;
    }
    // A copy moved by `n`, without bounds check.
    ObjectArrayConstIterator operator+(int32_t n) const
    {
        ObjectArrayConstIterator moved = *this;
        moved.advance(n);
        return moved;
    }
    int32_t distanceTo(const ObjectArrayConstIterator& other) const { return other.index_ - index_; }
    int32_t index() const { return index_; }

private:
    void refresh();

    Object owner_;
    std::string member_;
    int32_t index_ = 0;
    Object current_;
    int32_t size_ = 0;
};

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::Object)
