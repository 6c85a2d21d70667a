/*
 * Builds typed objects and structs from a dynamic tree by recursion. translateDictionary finds the
 * class a dictionary names, creates an instance and wraps it in an adapter; translateMembers then
 * matches stored members with declared ones and writes through that adapter, going back to
 * translateDictionary for nested values. Nested calls share a per-thread cache of member name ids,
 * which may be emptied only while no call is reading it. Mismatches throw DataException. Missing
 * uids are handed out last, once the whole tree exists.
 */
#include "data/src/Translation.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/DataObjectArena.h"
#include "data/src/DataTypeRegistry.h"
#include "data/src/DynamicValue.h"
#include "data/src/ObjectWalk.h"
#include "data/src/UidIndex.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace Qvx {

namespace {

// The name ids of a class's members on this thread, in member-map order, and the same ids sorted: names are
// hashed once per class and thread instead of once per stored member.
struct MemberIds
{
    // Entry i belongs to the i-th member of the class's map, so a reader must step through both
    // together.
    std::vector<uint32_t> inMapOrder;
    // Serves the binary search that tells whether a stored id is declared at all.
    std::vector<uint32_t> sorted;
};

// Members a, b, c with ids 7, 3, 5 give inMapOrder {7, 3, 5} and sorted {3, 5, 7}. The ids
// argument must come in empty, because ids are appended.
void collectIds(const std::map<std::string, DataMemberType>& members, MemberIds& ids)
{
    ids.inMapOrder.reserve(members.size());
    for (const auto& entry : members)
        ids.inMapOrder.push_back(DynamicValueNames::idOf(entry.first));
    ids.sorted = ids.inMapOrder;
    std::sort(ids.sorted.begin(), ids.sorted.end());
}

// The ids of the classes met on this thread, by class serial: an address could be freed with its registry and
// reused by another class, a serial is never handed out twice. Entries are dropped once a registry has gone and
// no translation on this thread still holds one of them.
struct MemberIdCache
{
    // References to values of an unordered_map survive later insertions, so a nested translation
    // can add its class while an outer one still reads its own entry.
    std::unordered_map<uint64_t, MemberIds> byClass;
    // The registry generation the entries were last cleared for; a different current value marks
    // them as due for clearing.
    uint64_t generation = DataTypeRegistry::generation();
    int open = 0; // translateMembers calls under way on this thread
};

MemberIdCache& memberIdCache()
{
    // One cache per thread, so no lock is needed, and a returned reference must not be handed to
    // another thread.
    thread_local MemberIdCache cache;
    return cache;
}

const MemberIds& cachedIds(MemberIdCache& cache, const DataClassType& type)
{
    const uint64_t generation = DataTypeRegistry::generation();
    // With a translation open, clearing would destroy the ids it is reading. The generation is
    // then left as it was, so the next call that finds open at 0 does the clearing.
    if (generation != cache.generation && cache.open == 0) {
        cache.byClass.clear();
        cache.generation = generation;
    }
    // Ids are collected only if the serial was absent; otherwise the existing entry is returned
    // untouched.
    auto [it, inserted] = cache.byClass.try_emplace(type.serial());
    if (inserted)
        collectIds(type.members(), it->second);
    return it->second;
}

// Keeps the entries of the id cache in place while a translation reads them (nested translations included).
class OpenTranslation
{
public:
    // A count rather than a flag, because translations nest: an inner one ending takes it from 2
    // to 1 and the outer one's entry stays protected. The destructor also runs when a mismatch
    // throws, so the count cannot stay raised.
    explicit OpenTranslation(MemberIdCache& cache)
        : cache_(cache)
    {
        ++cache_.open;
    }
    ~OpenTranslation() { --cache_.open; }
    OpenTranslation(const OpenTranslation&) = delete;
    OpenTranslation& operator=(const OpenTranslation&) = delete;

private:
    MemberIdCache& cache_;
};

// The class name fills %1% and the member name %2%, so messages passed here must use that order.
[[noreturn]] void fail(const char* message, const std::string& className, const std::string& member)
{
    throw DataException(message).arg(className).arg(member);
}

// The stored value of an array member must be an array: anything else is a damaged or mis-migrated document.
const DynamicValue::Array& storedArray(
    const DynamicValue& stored, const std::string& className, const std::string& member)
{
    if (!stored.isArray())
        fail("[TRANSLATION] Bad array affectation in '%1%.%2%' : not an array", className, member);
    return *stored.array();
}

// An element of a struct array, filled in place: primitives are written straight into its fields.
class ElementAdapter : public IDataAdapter
{
public:
    // Keeps a raw address and a reference: the array must not move its elements, and the class
    // must stay registered, while the adapter is in use.
    ElementAdapter(void* element, const DataClassType& type)
        : element_(static_cast<char*>(element))
        , type_(type)
    {
    }
    std::string typeName() const override { return type_.name(); }
    bool isValid() const override { return true; }
    const std::map<std::string, DataMemberType>& memberTypes() const override { return type_.members(); }
    const DataClassType* classType() const override { return &type_; }
    void reserveArray(const std::string&, std::size_t) override { }
    void setStruct(const std::string&, const Struct&) override { }
    void setObject(const std::string&, const Object&) override { }
    void setPrimitive(const std::string& member, const Primitive& value) override
    {
        // A name the class lacks is ignored here; translateMembers has already refused undeclared
        // names by then.
        if (const DataMemberType* m = type_.member(member))
            setPrimitiveMember(*m, value);
    }
    void setPrimitiveMember(const DataMemberType& member, const Primitive& value) override
    {
        // Whether the field changed is not looked at and nobody is notified. The caller must have
        // matched the value's type to the member's.
        value.writeTo(element_ + member.offset());
    }
    void appendStruct(const std::string&, const Struct&) override { }
    void appendObject(const std::string&, const Object&) override { }

private:
    char* element_;
    const DataClassType& type_;
};

// Fills a struct-array member in place, with the checks translateDictionary and the struct-array rules make.
void translateStructArrayInPlace(const DynamicValue::Array& elements, PaintData::DataArrayBase& array,
    const std::string& className, const std::string& member, const std::string& required, DataContext& context)
{
    // Room for all the elements is asked for at once, because the loop below grows the array one
    // element at a time.
    array.reserve(array.size() + elements.size());
    const DataClassType* elementType = nullptr;
    uint32_t elementTypeId = 0;
    for (const DynamicValue& element : elements) {
        // Tested ahead of the dictionary check so that an empty element is reported with the class
        // and member it was meant for.
        if (element.isEmpty())
            fail("[TRANSLATION] Bad array of struct affectation in '%1%.%2%'", className, member);
        if (!element.isDictionary())
            throw DataException("[TRANSLATION] Not a dict");
        if (!element.hasTypeName())
            throw DataException("[TRANSLATION] Invalid dict : no DynamicValue type");
        // The class is looked up and checked only when the type id differs from the last accepted
        // one: 1000 elements of one type cost a single registry search.
        if (!elementType || element.typeNameId() != elementTypeId) {
            const std::string& typeName = DynamicValueNames::nameOf(element.typeNameId());
            const DataClassType* type = DataTypeRegistry::instance().findClass(typeName);
            if (!type)
                throw DataException("[TRANSLATION] Invalid dict type : not available in this schema");
            if (!type->isStructClass())
                fail("[TRANSLATION] Bad array of struct affectation in '%1%.%2%'", className, member);
            // Elements are stored by value in one array, so the class must be exactly the declared
            // one; inheriting from it is not enough.
            if (typeName != required)
                throw DataException("[TRANSLATION] Bad array of struct affectation in '%1%.%2%' : %3% --> %4%")
                    .arg(className)
                    .arg(member)
                    .arg(typeName)
                    .arg(required);
            elementType = type;
            elementTypeId = element.typeNameId();
        }
        array.resize(array.size() + 1);
        // The address is taken after the resize, since growing may move the elements. An array of
        // 2 becomes 3 and the adapter fills index 2.
        ElementAdapter adapter(array.at(array.size() - 1), *elementType);
        translateMembers(element, adapter, context);
    }
}

} // namespace

TranslatedValue translateDictionary(const DynamicValue& value, DataContext& context)
{
    // Empty is a legal value and yields an empty result; each caller decides whether its member
    // accepts that.
    if (value.isEmpty())
        return TranslatedValue();
    if (!value.isDictionary())
        throw DataException("[TRANSLATION] Not a dict");
    if (!value.hasTypeName())
        throw DataException("[TRANSLATION] Invalid dict : no DynamicValue type");
    const std::string& typeName = DynamicValueNames::nameOf(value.typeNameId());
    const DataClassType* type = DataTypeRegistry::instance().findClass(typeName);
    if (!type)
        throw DataException("[TRANSLATION] Invalid dict type : not available in this schema");
    if (type->isObjectClass()) {
        // The object starts without a uid: a stored "uid" member supplies it, or assignMissingUids
        // does at the end. Numbering it here would use up a uid for objects that bring their own.
        Object object = context.createObjectNoUid(typeName);
        // The adapter works on a copy of the handle, which refers to the same object, so what it
        // writes is seen through the handle returned below.
        ObjectAdapter adapter(object);
        translateMembers(value, adapter, context);
        return object;
    }
    if (type->isStructClass()) {
        Struct created = context.createStruct(typeName);
        StructAdapter adapter(created);
        translateMembers(value, adapter, context);
        return created;
    }
    // A class that is neither an object class nor a struct class gives an empty result, not an
    // error.
    return TranslatedValue();
}

TranslatedValue translateArray(const DynamicValue& value, DataContext& context)
{
    const DynamicValue::Array* elements = value.array();
    // A value that is not an array gives an empty result, whereas an array without elements gives
    // an array of size 0.
    if (!elements)
        return TranslatedValue();
    TranslatedValue::Array result;
    result.reserve(elements->size());
    for (const DynamicValue& element : *elements)
        result.push_back(translateDictionary(element, context));
    return TranslatedValue(std::move(result));
}

TranslatedValue translateValue(const DynamicValue& value, DataContext& context)
{
    switch (value.kind()) {
    case DynamicValue::Kind_Primitive:
        return *value.primitive();
    case DynamicValue::Kind_Array:
        // Arrays are refused as a value in their own right; array members are handled by
        // translateMembers, which knows the element class they require.
        throw DataException("[TRANSLATION] Cannot translate arrays");
    case DynamicValue::Kind_Dictionary:
        return translateDictionary(value, context);
    default:
        return TranslatedValue();
    }
}

// The value must be a dictionary, which the callers here check first. The work has two passes:
// undeclared stored names are refused, then each declared member is looked up, checked and written
// in map order.
void translateMembers(const DynamicValue& dictionary, IDataAdapter& adapter, DataContext& context)
{
    const std::map<std::string, DataMemberType>& members = adapter.memberTypes();
    MemberIdCache& cache = memberIdCache();
    // An adapter that names no class, or a class other than its member map's, gets ids for this call only.
    MemberIds uncached;
    const DataClassType* type = adapter.classType();
    // The addresses are compared, not the contents: cached ids are matched by position, so they
    // fit only the very map they were collected from.
    const bool known = type && &type->members() == &members;
    if (!known)
        collectIds(members, uncached);
    const MemberIds& ids = known ? cachedIds(cache, *type) : uncached;
    // Opened after cachedIds has run: opened earlier, the count would never be 0 there and
    // outdated entries would never be cleared.
    const OpenTranslation open(cache);
    const DynamicValue::MemberMap& stored = dictionary.dictionary().members;

    // Every stored member must be declared before anything is written.
    for (const auto& entry : stored) {
        if (!std::binary_search(ids.sorted.begin(), ids.sorted.end(), entry.first))
            fail("[TRANSLATION] A value has been defined for a NON-EXISTING member '%1%.%2%'", adapter.typeName(),
                DynamicValueNames::nameOf(entry.first));
    }

    std::size_t index = 0;
    for (const auto& [name, member] : members) {
        // The index advances within the lookup itself, so the continue below cannot put ids and
        // members out of step.
        const auto found = stored.find(ids.inMapOrder[index++]);
        if (found == stored.end()) {
            // Only "uid" may be absent. With name, uid and x declared, storing name and x passes,
            // while storing name alone fails on x.
            if (name == "uid")
                continue; // completed once the tree is built
            fail("[TRANSLATION] No value defined for '%1%.%2%' member", adapter.typeName(), name);
        }
        const DynamicValue& value = found->second;
        const std::string& required = member.typeName;
        switch (member.kind) {
        case MemberKind_Primitive: {
            const Primitive* primitive = value.primitive();
            const int declared = member.dataType();
            if (!primitive)
                throw DataException("[TRANSLATION] Bad primitive affectation in '%1%.%2%' : non-primitive --> %3%")
                    .arg(adapter.typeName())
                    .arg(name)
                    .arg(declared);
            // The types must be identical; a number of another primitive type is not converted.
            if (primitive->type() != declared)
                throw DataException("[TRANSLATION] Bad primitive affectation in '%1%.%2%' : %3% --> %4%")
                    .arg(adapter.typeName())
                    .arg(name)
                    .arg(static_cast<int>(primitive->type()))
                    .arg(declared);
            adapter.setPrimitiveMember(member, *primitive);
            break;
        }
        case MemberKind_Object: {
            // The child is complete, with all its own members, before it is attached to its
            // parent.
            const TranslatedValue child = translateDictionary(value, context);
            // An empty stored value gives no object, and the member is then left as the new parent
            // was created with it.
            if (const Object* object = child.object()) {
                // A derived class is accepted here, unlike for structs, because the member refers
                // to an object instead of containing its fields.
                if (!object->type()->inherits(required))
                    throw DataException(
                        "[TRANSLATION] Bad object affectation in '%1%.%2%' : %3% does not inherit from %4%")
                        .arg(adapter.typeName())
                        .arg(name)
                        .arg(object->typeName())
                        .arg(required);
                adapter.setObject(name, *object);
            }
            break;
        }
        case MemberKind_Struct: {
            const TranslatedValue child = translateDictionary(value, context);
            const Struct* created = child.structValue();
            // A struct member has no null state, so an empty value, which an object member
            // tolerates, is an error here.
            if (!created)
                fail("[TRANSLATION] Bad struct affectation in '%1%.%2%'", adapter.typeName(), name);
            if (created->typeName() != required)
                throw DataException("[TRANSLATION] Bad struct affectation in '%1%.%2%' : %3% --> %4%")
                    .arg(adapter.typeName())
                    .arg(name)
                    .arg(created->typeName())
                    .arg(required);
            adapter.setStruct(name, *created);
            break;
        }
        case MemberKind_ObjectArray: {
            const DynamicValue::Array& elements = storedArray(value, adapter.typeName(), name);
            // The stored size is an upper bound: of 5 elements with 2 empty, only 3 are appended,
            // and later ones move to lower indexes.
            adapter.reserveArray(name, elements.size());
            for (const DynamicValue& element : elements) {
                const TranslatedValue child = translateDictionary(element, context);
                const Object* object = child.object();
                if (!object)
                    continue; // an empty element or a struct is dropped
                if (!object->type()->inherits(required))
                    throw DataException(
                        "[TRANSLATION] Bad array of object affectation in '%1%.%2%' : %3% does not inherit from %4%")
                        .arg(adapter.typeName())
                        .arg(name)
                        .arg(object->typeName())
                        .arg(required);
                adapter.appendObject(name, *object);
            }
            break;
        }
        case MemberKind_StructArray: {
            const DynamicValue::Array& elements = storedArray(value, adapter.typeName(), name);
            // With direct access, elements are filled where they lie, without creating a temporary
            // struct and handle for each.
            if (PaintData::DataArrayBase* array = adapter.structArray(member)) {
                translateStructArrayInPlace(elements, *array, adapter.typeName(), name, required, context);
                break;
            }
            // An adapter without direct access receives each element as a finished struct, under
            // the same rule of an exact class name.
            adapter.reserveArray(name, elements.size());
            for (const DynamicValue& element : elements) {
                const TranslatedValue child = translateDictionary(element, context);
                const Struct* created = child.structValue();
                if (!created)
                    fail("[TRANSLATION] Bad array of struct affectation in '%1%.%2%'", adapter.typeName(), name);
                if (created->typeName() != required)
                    throw DataException("[TRANSLATION] Bad array of struct affectation in '%1%.%2%' : %3% --> %4%")
                        .arg(adapter.typeName())
                        .arg(name)
                        .arg(created->typeName())
                        .arg(required);
                adapter.appendStruct(name, *created);
            }
            break;
        }
        default:
            break;
        }
    }
}

void assignMissingUids(const Object& root)
{
    if (!root.isValid())
        return;
    // Numbers come from the context that owns the root, so they follow on from that context's
    // index.
    UidIndex& index = root.context()->uidIndex();
    auto give = [&index](PaintData::DataObjectBase* object) {
        // Zero means no uid. Objects that have one are skipped, so an object met twice keeps its
        // first number and a second run changes nothing.
        if (object && object->uid == 0) {
            // The number is set before registration, so the index receives the object with its
            // final uid.
            object->uid = index.allocateUid();
            index.registerObject(object);
        }
    };
    PaintData::DataObjectBase* instance = root.instance();
    // The root is numbered ahead of the walk to make it first in order.
    give(instance);
    PaintData::walkObjects(instance,
        [&give](PaintData::DataContentBase* object, PaintData::DataContentBase*, const PaintData::FieldDescriptor*) {
            // The walk hands over the common base type; the cast gives null for content that is
            // not an object, and give ignores null.
            give(dynamic_cast<PaintData::DataObjectBase*>(object));
        });
}

void Object::assignMissingUids() const
{
    // The qualified name selects the free function; unqualified, the name would find this member
    // function first.
    Qvx::assignMissingUids(*this);
}

std::pair<TranslatedValue, std::unique_ptr<DataContext>> translateToData(const DynamicValue& value)
{
    // Held by a unique_ptr from the start, so a throw during translation destroys the context and
    // whatever it owns.
    auto context = std::make_unique<DataContext>(nullptr);
    // The new document's objects are made in the order its walks meet them: keep them together.
    PaintData::DataObjectArena arena;
    TranslatedValue result = translateValue(value, *context);
    if (const Object* object = result.object()) {
        // Done only now because "uid" members may be stored anywhere in the tree, and before the
        // object becomes the context's root.
        assignMissingUids(*object);
        context->setRoot(*object);
    } else if (!result.structValue()) {
        // An empty or primitive result refers to nothing in the context, so the caller gets null
        // in its place.
        context.reset();
    }
    return { std::move(result), std::move(context) };
}

} // namespace Qvx
