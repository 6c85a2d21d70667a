#pragma once

#include "data/src/Primitive.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace Qvx {

// The name table of the calling thread: a two-way map between member or class names and 32-bit ids. Ids are
// issued in sequence from 1 (0 is never issued) and stay valid for the life of the thread, on that thread only,
// so a dynamic-value tree is built, migrated and translated on one thread.
class DynamicValueNames
{
public:
    // The id of the name, entered into the table when new.
    static uint32_t idOf(const std::string& name);
    static uint32_t idOf(const char* name, std::size_t size);
    // The name of an id the table issued; std::out_of_range "bimap<>: invalid key" otherwise.
    static const std::string& nameOf(uint32_t id);
    // Number of names the calling thread's table holds.
    static std::size_t size();
};

// Key of a dictionary member: a name id or a member name. A name becomes an id when the key is used.
class DynamicValueKey
{
public:
    DynamicValueKey(uint32_t id)
        : key_(id)
    {
    }
    DynamicValueKey(const std::string& name)
        : key_(name)
    {
    }
    DynamicValueKey(std::string&& name)
        : key_(std::move(name))
    {
    }
    DynamicValueKey(const char* name)
        : key_(std::string(name))
    {
    }

    // The id of the key; a name is entered into the calling thread's table when new.
    uint32_t id() const;
    int kind() const { return static_cast<int>(key_.index()); }

private:
    std::variant<uint32_t, std::string> key_;
};

// The schema-free value tree into which stored data is decoded before migration: empty, a Primitive, an array of
// values or a dictionary (a class name and members keyed by name id, in ascending id order). Values are plain
// value types: copies are deep, nothing is shared between trees.
//
// Operations that need a given kind (a dictionary, an array) throw DataException when the value is of another
// kind, so that a migration step fed damaged data fails cleanly.
class DynamicValue
{
public:
    using Array = std::vector<DynamicValue>;
    struct Dictionary;
    using MemberMap = std::map<uint32_t, DynamicValue>;

    enum Kind
    {
        Kind_Empty = 0,
        Kind_Primitive = 1,
        Kind_Array = 2,
        Kind_Dictionary = 3,
    };

    DynamicValue() = default;
    DynamicValue(const DynamicValue& other);
    DynamicValue(DynamicValue&& other) noexcept;
    explicit DynamicValue(const Primitive& primitive);
    explicit DynamicValue(Primitive&& primitive);
    // Assignment is safe also from a value that lies inside the target (for example one of its own members):
    // the source is copied before the target's old content goes.
    DynamicValue& operator=(const DynamicValue& other);
    DynamicValue& operator=(DynamicValue&& other) noexcept;
    ~DynamicValue();

    void swap(DynamicValue& other) noexcept;

    static DynamicValue emptyArray();
    static DynamicValue emptyDictionary();
    static DynamicValue fromPrimitive(const Primitive& primitive) { return DynamicValue(primitive); }
    static DynamicValue fromFloat(float v);
    static DynamicValue fromFloat2(float x, float y);
    static DynamicValue fromFloat3(float x, float y, float z);
    static DynamicValue fromFloat4(float x, float y, float z, float w);
    static DynamicValue fromInt(int32_t v);
    static DynamicValue fromInt2(int32_t x, int32_t y);
    static DynamicValue fromInt3(int32_t x, int32_t y, int32_t z);
    static DynamicValue fromInt4(int32_t x, int32_t y, int32_t z, int32_t w);
    static DynamicValue fromEnum(int32_t v);
    static DynamicValue fromBool(bool v);
    static DynamicValue fromUInt(uint32_t v);
    static DynamicValue fromUInt64(uint64_t v);
    // Nine (sixteen) floats in column-major storage order.
    static DynamicValue fromMatrix3(const float* values);
    static DynamicValue fromMatrix4(const float* values);
    static DynamicValue fromWeakRef(uint64_t uid);
    static DynamicValue fromByteArray(const std::string& bytes);
    static DynamicValue fromByteArray(std::string&& bytes);
    static DynamicValue fromByteArray(const char* bytes);

    int kind() const { return static_cast<int>(value_.index()); }
    bool isEmpty() const { return kind() == Kind_Empty; }
    bool isPrimitive() const { return kind() == Kind_Primitive; }
    bool isArray() const { return kind() == Kind_Array; }
    bool isDictionary() const { return kind() == Kind_Dictionary; }

    // The held primitive (array), null for another kind.
    Primitive* primitive() { return std::get_if<Primitive>(&value_); }
    const Primitive* primitive() const { return std::get_if<Primitive>(&value_); }
    Array* array() { return std::get_if<Array>(&value_); }
    const Array* array() const { return std::get_if<Array>(&value_); }
    // The held dictionary; throws DataException for another kind.
    Dictionary& dictionary();
    const Dictionary& dictionary() const;

    // Whether the value is a primitive of the DataType of T (float, Float2, ..., EnumBase, bool, uint32_t,
    // uint64_t, Matrix3, Matrix4, DataWeakRefBase, ByteArray).
    template <typename T> bool holds() const
    {
        const Primitive* p = primitive();
        return p && p->holds<T>();
    }
    // The held value of type T, or a shared zero of T (zero numbers and matrices, false, uid 0, the empty string)
    // when the value is not a primitive of that DataType. Never throws.
    template <typename T> const T& value() const
    {
        if (const Primitive* p = primitive())
            if (const T* v = p->getIf<T>())
                return *v;
        return defaultValue<T>();
    }
    const std::string& byteArray() const { return value<std::string>(); }

    // Dictionary operations. `member` turns an empty value into a dictionary and inserts a missing member as an
    // empty value; `setTypeName` also turns an empty value into a dictionary.
    DynamicValue& member(const DynamicValueKey& key);
    // std::out_of_range "map::at key not found" for a missing member.
    const DynamicValue& memberAt(const DynamicValueKey& key) const;
    bool hasMember(const DynamicValueKey& key) const;
    // The member's value, null when absent (or when this is not a dictionary).
    const DynamicValue* findMember(const DynamicValueKey& key) const;
    DynamicValue* findMember(const DynamicValueKey& key);
    void removeMember(const DynamicValueKey& key);
    void setTypeName(const std::string& name);
    void setTypeNameId(uint32_t id);
    std::string typeName() const;
    uint32_t typeNameId() const;
    bool hasTypeName() const;
    static std::vector<std::string> memberNames(const Dictionary& dictionary);
    // The calling thread's id of a member or class name (DynamicValueNames::idOf).
    static uint32_t nameId(const std::string& name) { return DynamicValueNames::idOf(name); }

    // Array operations. std::out_of_range "invalid vector<T> subscript" for an index at or past the end.
    DynamicValue& elementAt(uint64_t index);
    const DynamicValue& elementAt(uint64_t index) const;
    void append(const DynamicValue& value);
    void prepend(const DynamicValue& value);

    // Elements of an array, members of a dictionary, 0 otherwise.
    uint64_t size() const;
    // An array loses its elements, a dictionary its members and class name; other kinds are left unchanged.
    void clear();
    void makeArray();
    void makeDictionary();

    // Deep equality; two empty values are unequal, dictionaries compare ids, class names and members in order.
    bool operator==(const DynamicValue& other) const;
    bool operator!=(const DynamicValue& other) const { return !(*this == other); }

private:
    struct DictionaryDeleter
    {
        void operator()(Dictionary* dictionary) const noexcept;
    };
    using DictionaryPtr = std::unique_ptr<Dictionary, DictionaryDeleter>;

    static DictionaryPtr newDictionary();
    static DictionaryPtr copyDictionary(const Dictionary& source);

    template <typename T> static const T& defaultValue()
    {
        static const T zero = zeroOf<T>();
        return zero;
    }
    template <typename T> static T zeroOf()
    {
        if constexpr (std::is_base_of_v<Eigen::MatrixBase<T>, T>)
            return T::Zero();
        else
            return T {};
    }

    std::variant<std::monostate, Primitive, Array, DictionaryPtr> value_;
};

// The members of a dictionary value in ascending name-id order (the order in which the calling thread first met
// their names), and its class name id (0: none).
struct DynamicValue::Dictionary
{
    MemberMap members;
    uint32_t typeName = 0;
};

inline void swap(DynamicValue& a, DynamicValue& b) noexcept
{
    a.swap(b);
}

} // namespace Qvx
