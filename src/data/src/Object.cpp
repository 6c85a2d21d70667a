/*
 * Gives access to data objects by member name, through handles that share an ObjectStorage. A call
 * looks the member up in the object's type, checks its kind and works on the memory at the
 * member's offset from the instance. Child objects are held by pointer, so placing one hands its
 * instance to the field; structs are stored by value, so their content is copied and the handle is
 * pointed at the new place. Setting, inserting or removing a child also updates the context's
 * records, between one notice before the change and one after. The array iterators read through
 * the same calls.
 */
#include "data/src/Object.h"

#include "data/src/DataContext.h"
#include "data/src/DataContextPrivate.h"
#include "data/src/IDataVisitor.h"

#include <stdexcept>

namespace Qvx {

using namespace PaintData;

namespace {

[[noreturn]] void fail(const char* message)
{
    throw DataException(message);
}

// A storage with a null context does not count as live, so such a value passes this test and is
// left to the null checks of the callers.
bool liveInOtherContext(const std::shared_ptr<ObjectStorage>& value, const DataContext::Private* context)
{
    return value && value->context && value->context != context;
}

} // namespace

Object::Object(std::shared_ptr<ObjectStorage> storage)
    : storage_(std::move(storage))
{
}

// The context pointer is read anew at each call, so a handle turns null as soon as that pointer is
// cleared, even while it still shares the storage.
bool Object::isNull() const
{
    return !storage_ || !storage_->context;
}

ObjectStorage& Object::checked() const
{
    if (isNull())
        fail("Null object access");
    return *storage_;
}

// Once this returns, storage_ and its context are known to be non-null. The methods below rely on
// that when they use storage_ directly after the lookup.
const DataMemberType& Object::checkedMember(const std::string& name) const
{
    ObjectStorage& s = checked();
    const DataMemberType* member = s.type ? s.type->member(name) : nullptr;
    if (!member)
        throw DataException::missingMember(name, s.type ? s.type->name() : std::string());
    return *member;
}

DataObjectBase* Object::instance() const
{
    return storage_ ? storage_->instance : nullptr;
}

DataContext* Object::context() const
{
    return checked().context->owner;
}

const DataClassType* Object::type() const
{
    return checked().type;
}

std::string Object::typeName() const
{
    const ObjectStorage& s = checked();
    return s.type ? s.type->name() : std::string();
}

// A null object has uid 0. setObject() stores this value in a weak reference when it is given a
// null object.
uint64_t Object::uid() const
{
    return isNull() ? 0 : storage_->instance->uid;
}

Object Object::parent() const
{
    // A detached object reports no parent, whatever the weak parent pointer still holds. If the
    // parent's storage is gone, lock() gives an empty pointer and the result is a null Object as
    // well.
    if (isNull() || !storage_->attached)
        return Object();
    return Object(storage_->parent.lock());
}

std::string Object::memberName() const
{
    return isNull() ? std::string() : storage_->memberName;
}

const DataMemberType* Object::findMember(const std::string& name) const
{
    const ObjectStorage& s = checked();
    return s.type ? s.type->member(name) : nullptr;
}

const std::map<std::string, DataMemberType>& Object::members() const
{
    // Static because the method returns a reference, which must stay valid after the call for an
    // object without a type.
    static const std::map<std::string, DataMemberType> none;
    const ObjectStorage& s = checked();
    return s.type ? s.type->members() : none;
}

bool Object::memberHasFlag(const std::string& name, uint32_t mask) const
{
    return checkedMember(name).hasFlag(mask);
}

// The offset counts bytes from the DataObjectBase address of the instance. The pointer is writable
// although the method is const, so that getters and setters can share it; the caller must cast it
// according to the member's kind.
void* Object::memberAddress(const DataMemberType* member) const
{
    if (!member || !storage_)
        return nullptr;
    return reinterpret_cast<char*>(storage_->instance) + member->offset();
}

// Climbs the parent chain from the other object until it meets this one or runs out. An object
// counts as its own ancestor, which is how setObject() and insertObject() also refuse to put an
// object inside itself.
bool Object::isAncestorOf(const Object& other) const
{
    Object current = other;
    while (current.storage_ != storage_) {
        if (current.isNull())
            return false;
        current = current.parent();
    }
    // The loop also ends at once when neither handle has a storage; two null objects must not
    // count as related.
    return !isNull();
}

// ---------------------------------------------------------------------------------------------------------------
// Primitive members

Primitive Object::getPrimitive(const std::string& name) const
{
    const DataMemberType& member = checkedMember(name);
    if (member.kind != MemberKind_Primitive)
        fail("The member is not a Primitive");
    return Primitive::fromMemory(member.dataType(), memberAddress(&member));
}

void Object::setPrimitive(const std::string& name, const Primitive& value)
{
    const DataMemberType& member = checkedMember(name);
    ObjectStorage& s = *storage_;
    // The uid is not written straight to memory like other members: the change goes through
    // changeUid() with the context. Setting the present uid again does nothing and sends no
    // notice.
    if (name == "uid") {
        if (value.type() != DataType_UInt64)
            fail("DataPrimitive: type mismatch");
        const uint64_t uid = value.uint64Value();
        if (uid == s.instance->uid)
            return;
        Qvx::changeUid(*s.context, s.instance, uid);
        s.context->owner->notify(DataChange_PrimitiveChanged, *this, &member);
        return;
    }
    if (member.kind != MemberKind_Primitive)
        fail("The member is not a Primitive");
    if (value.type() != member.dataType())
        fail("Invalid Primitive type affectation");
    // The notice depends on the result of writeTo(), so a write that returns false stays silent.
    if (value.writeTo(memberAddress(&member)))
        s.context->owner->notify(DataChange_PrimitiveChanged, *this, &member);
}

bool Object::getBool(const std::string& member) const
{
    const Primitive value = getPrimitive(member);
    return value.boolValue();
}

float getFloatPrimitive(const Object& object, const std::string& member)
{
    const Primitive value = object.getPrimitive(member);
    return value.floatValue();
}

ByteArray Object::getByteArray(const std::string& member) const
{
    const Primitive value = getPrimitive(member);
    return value.stringValue();
}

uint32_t Object::getIntegerMember(const std::string& member) const
{
    const Primitive value = getPrimitive(member);
    return value.uint32Value();
}

PaintData::Float3 Object::getFloat3Member(const std::string& member) const
{
    const Primitive value = getPrimitive(member);
    return value.float3Value();
}

int32_t Object::getIntMember(const std::string& member) const
{
    return getPrimitive(member).intValue();
}

PaintData::Int2 Object::getInt2Member(const std::string& member) const
{
    return getPrimitive(member).int2Value();
}

PaintData::Int3 Object::getInt3Member(const std::string& member) const
{
    return getPrimitive(member).int3Value();
}

PaintData::Int4 Object::getInt4Member(const std::string& member) const
{
    return getPrimitive(member).int4Value();
}

PaintData::Float2 Object::getFloat2Member(const std::string& member) const
{
    return getPrimitive(member).float2Value();
}

PaintData::Float4 Object::getFloat4Member(const std::string& member) const
{
    return getPrimitive(member).float4Value();
}

// Unlike getIntMember(), this converts: it accepts five stored types and throws for others.
// Unsigned values are cast to 32 signed bits, so a UInt of 4294967295 comes back as -1, and a
// UInt64 loses its upper half.
int32_t Object::getIntValue(const std::string& member) const
{
    const Primitive value = getPrimitive(member);
    switch (value.type()) {
    case DataType_Int:
        return value.intValue();
    case DataType_Enum:
        return value.enumValue().value;
    case DataType_UInt:
        return static_cast<int32_t>(value.uint32Value());
    case DataType_UInt64:
        return static_cast<int32_t>(value.uint64Value());
    case DataType_Bool:
        return value.boolValue() ? 1 : 0;
    default:
        fail("DataPrimitive: type mismatch");
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Object and struct members

Object Object::getObject(const std::string& name) const
{
    const DataMemberType& member = checkedMember(name);
    // Tested before the kind, because a weak reference stores only a uid. The target is looked up
    // in the context at each call, and this object does not own it.
    if (member.isWeakRef()) {
        const auto* ref = static_cast<const DataWeakRefBase*>(memberAddress(&member));
        return storage_->context->owner->findObject(ref->uid);
    }
    if (member.kind != MemberKind_Object)
        fail("Member is not an Object nor a WeakRef");
    auto* child = static_cast<DataObjectBase*>(static_cast<DataPointerBase*>(memberAddress(&member))->getBase());
    if (!child)
        return Object();
    return Object(storage_->context->childStorage(child, storage_, member.name));
}

// Replaces the child held by an object member, or only removes it when the value is null. For a
// weak reference just the uid is stored. The checks come before the first notice, so a refused
// value leaves the member as it was.
void Object::setObject(const std::string& name, const Object& value)
{
    ObjectStorage& s = checked();
    if (liveInOtherContext(value.storage_, s.context))
        fail("Cannot insert an Object/Struct from another DataContext");
    const DataMemberType& member = checkedMember(name);
    if (member.isWeakRef()) {
        setPrimitive(name, Primitive(DataWeakRefBase(value.uid())));
        return;
    }
    if (member.kind != MemberKind_Object)
        fail("Member is not an Object nor a WeakRef");
    const bool live = value.isValid();
    if (live) {
        // An instance can have only one owning field, so an object already in the tree must be
        // removed from its place before it can be set elsewhere.
        if (value.storage_->attached)
            fail("The given object is already in data");
        if (!value.storage_->type)
            fail("Unknown object type");
        if (!value.storage_->type->inherits(member.typeName))
            fail("Object doesn't inherit from the right type");
        if (value.isAncestorOf(*this))
            fail("Object is an ancestor of container object");
    }

    DataContext& context = *s.context->owner;
    context.notify(DataChange_MemberAboutToBeSet, *this, &member);
    // Collects what leaves the tree and holds it until the field and the context's records agree
    // again, so that nothing is deleted halfway through the change.
    PendingRelease pending;
    auto* field = static_cast<DataPointerBase*>(memberAddress(&member));
    if (auto* old = static_cast<DataObjectBase*>(field->getBase())) {
        // The old child leaves the tree: its storage owns it from now on, and deletes it when nothing holds it.
        ObjectStorageRef oldStorage = s.context->childStorage(old, storage_, member.name);
        (void)field->release();
        s.context->detachObject(*oldStorage, pending);
        pending.objects.push_back(std::move(oldStorage));
    }
    if (live) {
        // The order matters little to the field but the storage must be filled in before the
        // closing notice, when observers may ask the child for its parent or member name. The
        // parent link is weak, so a child does not keep its parent's storage alive.
        ObjectStorageRef placed = value.storage_;
        placed->parent = storage_;
        placed->attached = true;
        placed->memberName = member.name;
        s.context->attachedObjects.insert(placed);
        field->reset(placed->instance);
    }
    // Lets go of the old child before observers hear of the change. It survives only if some
    // handle still shares its storage.
    pending = PendingRelease();
    context.notify(DataChange_MemberSet, *this, &member);
}

// The struct lies inside this object's own memory, so the handle refers to the field itself and
// not to a copy.
Struct Object::getStruct(const std::string& name) const
{
    const DataMemberType& member = checkedMember(name);
    if (member.kind != MemberKind_Struct)
        fail("Member is not a Struct");
    auto* field = static_cast<DataContentBase*>(memberAddress(&member));
    return Struct(storage_->context->structStorageFor(field, storage_, member.name));
}

namespace {

// The checks on a struct value shared by setStruct and insertStruct, before the member lookup.
void checkStructValue(const Struct& value, const DataContext::Private* context)
{
    const auto& vs = value.storage();
    if (vs && vs->context && vs->context != context)
        throw DataException("Cannot insert an Object/Struct from another DataContext");
    if (value.isNull())
        throw DataException("Cannot set a null Struct");
    if (vs->attached)
        throw DataException("The given object is already in data");
}

// The class name must match exactly; a derived class is not enough, as it is for objects. The
// content is copied into a slot of the declared class.
void checkStructClass(const Struct& value, const DataMemberType& member)
{
    if (!value.storage()->type || value.storage()->type->name() != member.typeName)
        throw DataException("Invalid Struct type");
}

} // namespace

// Copies the value's content into the field and then turns the value's storage into the storage of
// that field. The caller's handle therefore stays usable and now refers to the struct inside this
// object.
void Object::setStruct(const std::string& name, const Struct& value)
{
    ObjectStorage& s = checked();
    checkStructValue(value, s.context);
    const DataMemberType& member = checkedMember(name);
    if (member.kind != MemberKind_Struct)
        fail("Member is not a Struct");
    checkStructClass(value, member);

    DataContext& context = *s.context->owner;
    context.notify(DataChange_MemberAboutToBeSet, *this, &member);
    PendingRelease pending;
    auto* field = static_cast<DataContentBase*>(memberAddress(&member));
    // Must come before assign(), while the field still holds the old content; afterwards that
    // content is overwritten.
    s.context->detachStruct(field, pending);
    StructStorageRef placed = value.storage();
    DataContentBase* own = placed->instance;
    field->assign(*own);
    // The index is keyed by address, so the entry goes before the instance is deleted. A later
    // allocation could get the same address and would otherwise meet a stale entry.
    s.context->structIndex.erase(own);
    delete own;
    placed->instance = field;
    placed->owner = storage_;
    placed->attached = true;
    placed->memberName = member.name;
    s.context->structIndex[field] = placed;
    s.context->attachedStructs.insert(placed);
    pending = PendingRelease();
    context.notify(DataChange_MemberSet, *this, &member);
}

// ---------------------------------------------------------------------------------------------------------------
// Array members

namespace {

DataArrayBase& structArray(const Object& object, const DataMemberType& member)
{
    return *static_cast<DataArrayBase*>(object.memberAddress(&member));
}

DataPointerArrayBase& objectArray(const Object& object, const DataMemberType& member)
{
    return *static_cast<DataPointerArrayBase*>(object.memberAddress(&member));
}

// Records where the elements lie now. After the array has grown or shifted, these addresses serve
// only as keys for matching old places to new ones and must not be read through.
std::vector<const void*> elementAddresses(const DataArrayBase& array)
{
    std::vector<const void*> addresses;
    addresses.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i)
        addresses.push_back(array.elementAddress(i));
    return addresses;
}

// A read index, negative counting from the end.
std::size_t elementIndex(int32_t index, std::size_t count)
{
    // Signed 64-bit arithmetic keeps negative results visible. With 5 elements, -1 gives 4 and -5
    // gives 0, while -6 gives -1 and is refused, as is 5. An empty array refuses every index.
    const auto size = static_cast<int64_t>(count);
    const int64_t at = index < 0 ? index + size : index;
    if (at < 0 || at >= size)
        fail("Out of bounds into array");
    return static_cast<std::size_t>(at);
}

} // namespace

std::size_t Object::arraySize(const std::string& name) const
{
    const DataMemberType& member = checkedMember(name);
    if (member.kind == MemberKind_ObjectArray)
        return objectArray(*this, member).size();
    if (member.kind == MemberKind_StructArray)
        return structArray(*this, member).size();
    fail("Member is not an Array");
}

Object Object::getObjectAt(const std::string& name, int32_t index) const
{
    const DataMemberType& member = checkedMember(name);
    if (member.kind != MemberKind_ObjectArray)
        fail("Member is not an array of Object");
    DataPointerArrayBase& array = objectArray(*this, member);
    auto* child = static_cast<DataObjectBase*>(array.at(elementIndex(index, array.size())));
    return Object(storage_->context->childStorage(child, storage_, member.name));
}

Struct Object::getStructAt(const std::string& name, int32_t index) const
{
    const DataMemberType& member = checkedMember(name);
    if (member.kind != MemberKind_StructArray)
        fail("Member is not an array of Struct");
    DataArrayBase& array = structArray(*this, member);
    auto* element = static_cast<DataContentBase*>(array.elementAddress(elementIndex(index, array.size())));
    return Struct(storage_->context->structStorageFor(element, storage_, member.name));
}

// Places a free object before the element at the given position; a position equal to the size
// appends. Arguments are checked before the first notice. Unlike in setObject(), a null value is
// an error here.
void Object::insertObject(const std::string& name, std::size_t position, const Object& value)
{
    ObjectStorage& s = checked();
    if (liveInOtherContext(value.storage_, s.context))
        fail("Cannot insert an Object/Struct from another DataContext");
    if (value.isValid() && value.storage_->attached)
        fail("The given object is already in data");
    const DataMemberType& member = checkedMember(name);
    if (member.kind != MemberKind_ObjectArray)
        fail("Member is not an array of Object");
    if (value.isNull())
        fail("Null object access");
    if (!value.storage_->type)
        fail("Unknown object type");
    if (!value.storage_->type->inherits(member.typeName))
        fail("Object doesn't inherit from the right type");
    if (value.isAncestorOf(*this))
        fail("Object is an ancestor of container object");
    DataPointerArrayBase& array = objectArray(*this, member);
    if (position > array.size())
        fail("Out of bounds into array");

    DataContext& context = *s.context->owner;
    context.notify(DataChange_ElementAboutToBeInserted, *this, &member);
    ObjectStorageRef placed = value.storage_;
    // Growing is the only step that can fail: it comes before any change.
    if (array.size() == array.capacity())
        array.reserve(array.capacity() < 4 ? 4 : array.capacity() * 2);
    // From here the array owns the instance. The room was made above because a failure while
    // growing inside insert() would let this temporary unique_ptr delete an instance that the
    // storage still points to.
    array.insert(position, std::unique_ptr<DataContentBase>(placed->instance));
    placed->parent = storage_;
    placed->attached = true;
    placed->memberName = member.name;
    s.context->attachedObjects.insert(placed);
    context.notify(DataChange_ElementInserted, *this, &member);
}

// Copies the struct into the array and binds the value's storage to the new element. Since
// elements are stored by value, an insertion can change the addresses of others, so the context is
// told of each move.
void Object::insertStruct(const std::string& name, std::size_t position, const Struct& value)
{
    ObjectStorage& s = checked();
    checkStructValue(value, s.context);
    const DataMemberType& member = checkedMember(name);
    if (member.kind != MemberKind_StructArray)
        fail("Member is not an array of Struct");
    checkStructClass(value, member);
    DataArrayBase& array = structArray(*this, member);
    if (position > array.size())
        fail("Out of bounds into array");

    DataContext& context = *s.context->owner;
    context.notify(DataChange_ElementAboutToBeInserted, *this, &member);
    const bool atEnd = position == array.size();
    // An append within the capacity moves no element: only an insertion or a reallocation needs the old
    // addresses (gathering them for every append made the appends to a long stroke quadratic).
    const bool mayMove = !atEnd || array.size() == array.capacity();
    const std::vector<const void*> before = mayMove ? elementAddresses(array) : std::vector<const void*>();
    StructStorageRef placed = value.storage();
    DataContentBase* own = placed->instance;
    bool moved;
    if (atEnd) {
        array.pushBack(own);
        // Comparing the first element's address before and after shows whether the append
        // reallocated. An array that was empty has no older elements to report.
        moved = !before.empty() && before.front() != array.elementAddress(0);
    } else {
        array.insert(array.positionAt(position), own);
        moved = true;
    }
    // The array has its own copy by now, so the separate instance and its index entry can go, the
    // entry first because it is keyed by that address.
    s.context->structIndex.erase(own);
    delete own;
    placed->owner = storage_;
    placed->attached = true;
    placed->memberName = member.name;
    // Taken only after the insertion, since growing may have put the whole array elsewhere.
    void* slot = array.elementAddress(position);
    placed->instance = static_cast<DataContentBase*>(slot);
    s.context->attachedStructs.insert(placed);
    if (moved) {
        // Elements before the position keep their index and later ones shift by one. Inserting at
        // 1 into three elements maps old 0, 1, 2 to new 0, 2, 3.
        std::vector<std::pair<const void*, void*>> moves;
        for (std::size_t i = 0; i < before.size(); ++i)
            moves.emplace_back(before[i], array.elementAddress(i < position ? i : i + 1));
        s.context->relocateStructs(moves);
    }
    // Must follow relocateStructs(): after an insertion in the middle, this address was the old
    // place of another element, whose entry has to be moved before the new one takes the key.
    s.context->structIndex[slot] = placed;
    context.notify(DataChange_ElementInserted, *this, &member);
}

void Object::appendObject(const std::string& name, const Object& value)
{
    insertObject(name, arraySize(name), value);
}

void Object::appendStruct(const std::string& name, const Struct& value)
{
    insertStruct(name, arraySize(name), value);
}

void Object::removeAt(const std::string& name, std::size_t position)
{
    removeAtMember(&checkedMember(name), position, true);
}

// Does the work for removeAt() and clearArray(). Passing false for notify lets clearArray() send
// one pair of notices around many removals.
void Object::removeAtMember(const DataMemberType* member, std::size_t position, bool notify)
{
    ObjectStorage& s = checked();
    if (!member || (member->kind != MemberKind_StructArray && member->kind != MemberKind_ObjectArray))
        fail("Member is not an array of object");
    DataContext& context = *s.context->owner;
    if (notify)
        context.notify(DataChange_ElementsAboutToBeRemoved, *this, member);
    PendingRelease pending;
    if (member->kind == MemberKind_StructArray) {
        DataArrayBase& array = structArray(*this, *member);
        if (position >= array.size())
            fail("Out of bounds removal");
        std::vector<const void*> before = elementAddresses(array);
        // The element is detached while it is still in the array, because erase() destroys it or
        // overwrites it with its successor.
        s.context->detachStruct(before[position], pending);
        array.erase(array.positionAt(position));
        // Only the elements behind the gap move, each down by one. Removing index 1 of three maps
        // old 2 to new 1; removing the last gives an empty list.
        std::vector<std::pair<const void*, void*>> moves;
        for (std::size_t i = position + 1; i < before.size(); ++i)
            moves.emplace_back(before[i], array.elementAddress(i - 1));
        s.context->relocateStructs(moves);
    } else {
        DataPointerArrayBase& array = objectArray(*this, *member);
        if (position >= array.size())
            fail("Out of bounds removal");
        auto* child = static_cast<DataObjectBase*>(array.at(position));
        // Fetched before the array gives up the pointer, so the instance has an owner throughout.
        ObjectStorageRef childStorage = s.context->childStorage(child, storage_, member->name);
        (void)array.release(position).release(); // owned by its storage from now on
        s.context->detachObject(*childStorage, pending);
        pending.objects.push_back(std::move(childStorage));
    }
    // Drops the removed element before the closing notice; handles held elsewhere can still keep
    // it.
    pending = PendingRelease();
    if (notify)
        context.notify(DataChange_ElementsRemoved, *this, member);
}

// An empty array returns early and sends no notice. Otherwise there are two notices in all,
// however many elements go.
void Object::clearArray(const std::string& name)
{
    checked();
    const std::size_t size = arraySize(name);
    if (size == 0)
        return;
    const DataMemberType* member = findMember(name);
    DataContext& context = *storage_->context->owner;
    context.notify(DataChange_ElementsAboutToBeRemoved, *this, member);
    // Goes from the last element to the first, so no remaining element shifts and the indexes
    // still to come stay valid.
    for (std::size_t i = size; i-- > 0;)
        removeAtMember(member, i, false);
    context.notify(DataChange_ElementsRemoved, *this, member);
}

void Object::reserve(const std::string& name, std::size_t capacity)
{
    const DataMemberType& member = checkedMember(name);
    // An object array holds pointers, so growing it leaves the objects where they are. Struct
    // elements may move with the buffer, which is why only the other branch reports addresses.
    if (member.kind == MemberKind_ObjectArray) {
        objectArray(*this, member).reserve(capacity);
    } else if (member.kind == MemberKind_StructArray) {
        DataArrayBase& array = structArray(*this, member);
        const std::vector<const void*> before = elementAddresses(array);
        array.reserve(capacity);
        std::vector<std::pair<const void*, void*>> moves;
        for (std::size_t i = 0; i < before.size(); ++i)
            moves.emplace_back(before[i], array.elementAddress(i));
        storage_->context->relocateStructs(moves);
    } else {
        fail("Member is not an array of object");
    }
}

namespace {

// The position of the element at `target` in an array member of `holder`, or -1.
template <typename Array>
int32_t indexOfElement(const Object& holder, const std::string& name, MemberKind kind, const void* target)
{
    // A missing member or one of another kind gives -1 here, where the element getters would
    // throw.
    const DataMemberType* member = holder.findMember(name);
    if (!member || member->kind != kind)
        return -1;
    const auto& array = *static_cast<const Array*>(holder.memberAddress(member));
    for (std::size_t i = 0; i < array.size(); ++i) {
        const void* element;
        if constexpr (std::is_same_v<Array, DataPointerArrayBase>)
            element = array.at(i);
        else
            element = array.elementAddress(i);
        // Compares addresses, not content, so a struct with equal values elsewhere in the array is
        // not taken for the one sought.
        if (element == target)
            return static_cast<int32_t>(i);
    }
    return -1;
}

} // namespace

int32_t Object::indexOfObject(const std::string& name, const Object& object) const
{
    // The parent test spares the scan for objects that lie elsewhere or are detached. An object in
    // another member of the same parent passes it, and the scan then finds nothing.
    if (isNull() || object.isNull() || object.parent() != *this)
        return -1;
    return indexOfElement<DataPointerArrayBase>(*this, name, MemberKind_ObjectArray, object.instance());
}

int32_t Object::indexOfStruct(const std::string& name, const Struct& value) const
{
    if (isNull() || value.isNull() || value.owner() != *this)
        return -1;
    return indexOfElement<DataArrayBase>(*this, name, MemberKind_StructArray, value.instance());
}

Object Object::popObject(const std::string& name)
{
    const std::size_t size = arraySize(name);
    // Taking the handle before the removal keeps the object alive once the array has dropped it.
    // For an empty array the index is -1 with a size of 0, so this throws before removeAt() is
    // reached.
    Object last = getObjectAt(name, static_cast<int32_t>(size) - 1);
    removeAt(name, size - 1);
    return last;
}

Struct Object::popStruct(const std::string& name)
{
    const std::size_t size = arraySize(name);
    // As in popObject(), the handle must exist before the removal, and an empty array throws here.
    Struct last = getStructAt(name, static_cast<int32_t>(size) - 1);
    removeAt(name, size - 1);
    return last;
}

// A half-open range: the second iterator stands one past the last element and holds a null Object.
std::pair<ObjectArrayConstIterator, ObjectArrayConstIterator> Object::objects(const std::string& name) const
{
    const auto size = static_cast<int32_t>(arraySize(name));
    return { ObjectArrayConstIterator(*this, name, 0), ObjectArrayConstIterator(*this, name, size) };
}

// The bounds are not checked against the array. A position outside it gives an iterator whose
// current object is null.
std::pair<ObjectArrayConstIterator, ObjectArrayConstIterator> Object::objectsRange(
    const std::string& name, int32_t first, int32_t end) const
{
    return { ObjectArrayConstIterator(*this, name, first), ObjectArrayConstIterator(*this, name, end) };
}

// ---------------------------------------------------------------------------------------------------------------
// Properties, notification, visiting

QVariant Object::property(const QString& key, const QVariant& defaultValue) const
{
    return checked().properties.value(key, defaultValue);
}

bool Object::hasProperty(const QString& key) const
{
    return checked().properties.contains(key);
}

void Object::setProperty(const QString& key, const QVariant& value, bool notify)
{
    ObjectStorage& s = checked();
    const auto it = s.properties.constFind(key);
    // An equal value returns without a notice. The test for the end comes first, so a missing key
    // is stored even when the new value is a default QVariant.
    if (it != s.properties.constEnd() && it.value() == value)
        return;
    s.properties.insert(key, value);
    if (notify)
        s.context->owner->notify(DataChange_PropertyChanged, *this, nullptr);
}

// An unknown member name or an object without a type does not throw; the notice then goes out with
// a null member.
void Object::notifyMember(uint32_t flags, const std::string& member) const
{
    ObjectStorage& s = checked();
    s.context->owner->notify(flags, *this, s.type ? s.type->member(member) : nullptr);
}

// Walks the tree depth first, members in the name order of the map. Weak references of kind
// Primitive are visited as values, so the walk does not follow them to their targets.
void Object::accept(IDataVisitor& visitor) const
{
    // beginObject() is called even for a null object, so a visitor also sees unset children. When
    // it returns false the members are skipped, but endObject() still follows.
    if (visitor.beginObject(*this) && !isNull()) {
        for (const auto& [name, member] : members()) {
            if (visitor.beginMember(member)) {
                switch (member.kind) {
                case MemberKind_Primitive:
                    getPrimitive(name).accept(visitor);
                    break;
                case MemberKind_Object:
                    getObject(name).accept(visitor);
                    break;
                case MemberKind_Struct:
                    getStruct(name).accept(visitor);
                    break;
                case MemberKind_ObjectArray: {
                    const std::size_t size = arraySize(name);
                    for (std::size_t i = 0; i < size; ++i)
                        getObjectAt(name, static_cast<int32_t>(i)).accept(visitor);
                    break;
                }
                case MemberKind_StructArray: {
                    const std::size_t size = arraySize(name);
                    for (std::size_t i = 0; i < size; ++i)
                        getStructAt(name, static_cast<int32_t>(i)).accept(visitor);
                    break;
                }
                }
            }
            // Called even when beginMember() returned false, so a visitor that keeps a stack must
            // push before refusing a member.
            visitor.endMember(member);
        }
    }
    visitor.endObject(*this);
}

// ---------------------------------------------------------------------------------------------------------------
// ObjectArrayConstIterator

ObjectArrayConstIterator::ObjectArrayConstIterator(const Object& owner, const std::string& member, int32_t index)
    : owner_(owner)
    , member_(member)
    , index_(index)
{
    // For a null owner or an unknown member the size is not read. Otherwise it is read this once,
    // so the iterator does not notice elements added later. A member that is not an array throws
    // from arraySize().
    if (owner_.isValid() && owner_.findMember(member_)) {
        size_ = static_cast<int32_t>(owner_.arraySize(member_));
        refresh();
    }
}

bool ObjectArrayConstIterator::operator==(const ObjectArrayConstIterator& other) const
{
    return owner_ == other.owner_ && member_ == other.member_ && index_ == other.index_;
}

void ObjectArrayConstIterator::increment()
{
    // Stepping from the last element to the end is allowed; stepping on from the end throws. With
    // size 3, index 2 goes to 3 and the next call throws.
    if (index_ >= size_)
        throw std::out_of_range("ObjectArrayConstIterator::increment()");
    ++index_;
    refresh();
}

void ObjectArrayConstIterator::decrement()
{
    // Allows one step before the start: index 0 goes to -1 with a null current object, and only
    // the next call throws.
    if (index_ < 0)
        throw std::out_of_range("ObjectArrayConstIterator::decrement()");
    --index_;
    refresh();
}

// Unlike the single steps, this does not throw for an index outside the range; refresh() then sets
// a null current object.
void ObjectArrayConstIterator::advance(int32_t n)
{
    index_ += n;
    refresh();
}

// Has to run after each change of index_, because current_ is a cached handle. Negative positions
// are caught here, since getObjectAt() would count them from the end.
void ObjectArrayConstIterator::refresh()
{
    if (owner_.isNull() || index_ < 0 || index_ >= size_)
        current_ = Object();
    else
        current_ = owner_.getObjectAt(member_, index_);
}

} // namespace Qvx
