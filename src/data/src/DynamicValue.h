#pragma once

#include "data/src/Primitive.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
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
    // Looks the name up without copying it: a name already entered costs one hash and no allocation.
    static uint32_t idOf(std::string_view name);
    static uint32_t idOf(const char* name) { return idOf(std::string_view(name)); }
    // The name of an id the table issued; std::out_of_range "bimap<>: invalid key" otherwise.
    static const std::string& nameOf(uint32_t id);
    // Number of names the calling thread's table holds.
    static std::size_t size();
};

// Key of a dictionary member: a name id or a member name. A name becomes an id when the key is used. A key made
// from a character string refers to that string, so that `member("label")` copies nothing: such a key is a
// parameter, used while the string lives.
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
        : key_(std::string_view(name))
    {
    }

    // The id of the key; a name is entered into the calling thread's table when new.
    uint32_t id() const;
    // 0 for an id, 1 for a name.
    int kind() const { return key_.index() == 0 ? 0 : 1; }

private:
    std::variant<uint32_t, std::string, std::string_view> key_;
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
    class MemberMap;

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
    // The held dictionary; throws DataException for another kind. The non-constant access counts as an edit.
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
    friend class DynamicValueVisitor;

    // The held dictionary or null, without counting as an edit (for the visitor's own walk).
    Dictionary* dictionaryIf() const
    {
        const DictionaryPtr* d = std::get_if<DictionaryPtr>(&value_);
        return d ? d->get() : nullptr;
    }
    // An edit through this value: what was learnt of the classes below it may no longer hold.
    Dictionary& editedDictionary();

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

// The members of a dictionary, with the lookups of an ordered map keyed by name id. A decoded document holds
// hundreds of thousands of small dictionaries: instead of one heap node per member, each dictionary keeps its
// (name id, value) entries in a few blocks of its own and finds them through one sorted array of entry
// addresses, so a dictionary costs two or three allocations and a walk reads memory in order.
//
// Entries never move while they are members: a reference to a member stays valid until that member is removed
// or the dictionary goes, whatever else is added or removed.
class DynamicValue::MemberMap
{
public:
    using key_type = uint32_t;
    using mapped_type = DynamicValue;
    using value_type = std::pair<const uint32_t, DynamicValue>;
    using size_type = std::size_t;

    template <bool Const> class Iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = MemberMap::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const value_type*, value_type*>;
        using reference = std::conditional_t<Const, const value_type&, value_type&>;

        Iterator() = default;
        // A mutable iterator converts to a constant one.
        template <bool C = Const, typename = std::enable_if_t<C>>
        Iterator(const Iterator<false>& other)
            : at_(other.at_)
        {
        }
        reference operator*() const { return **at_; }
        pointer operator->() const { return *at_; }
        Iterator& operator++()
        {
            ++at_;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator copy = *this;
            ++at_;
            return copy;
        }
        Iterator& operator--()
        {
            --at_;
            return *this;
        }
        Iterator operator+(difference_type n) const { return Iterator(at_ + n); }
        difference_type operator-(const Iterator& other) const { return at_ - other.at_; }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }

    private:
        friend class MemberMap;
        friend class Iterator<true>;
        explicit Iterator(value_type* const* at)
            : at_(at)
        {
        }
        value_type* const* at_ = nullptr;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    MemberMap()
        : capacity_(0)
        , ownIndex_(0)
    {
    }
    MemberMap(const MemberMap& other);
    MemberMap(MemberMap&& other) noexcept;
    MemberMap& operator=(const MemberMap& other);
    MemberMap& operator=(MemberMap&& other) noexcept;
    ~MemberMap();
    void swap(MemberMap& other) noexcept;

    iterator begin() noexcept { return iterator(index_); }
    iterator end() noexcept { return iterator(index_ + size_); }
    const_iterator begin() const noexcept { return const_iterator(index_); }
    const_iterator end() const noexcept { return const_iterator(index_ + size_); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }

    size_type size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    void clear() noexcept;
    // Room for `n` members in all, so that filling a dictionary of known size allocates once.
    void reserve(size_type n);
    // The member at position `i` in id order (i < size()).
    value_type& nth(size_type i) { return *index_[i]; }
    const value_type& nth(size_type i) const { return *index_[i]; }

    // The first member whose id is not less than (is greater than) `id`.
    iterator lower_bound(uint32_t id) { return iterator(index_ + lowerIndex(id)); }
    const_iterator lower_bound(uint32_t id) const { return const_iterator(index_ + lowerIndex(id)); }
    iterator upper_bound(uint32_t id) { return iterator(index_ + upperIndex(id)); }
    const_iterator upper_bound(uint32_t id) const { return const_iterator(index_ + upperIndex(id)); }
    iterator find(uint32_t id)
    {
        const size_type i = lowerIndex(id);
        return i < size_ && index_[i]->first == id ? iterator(index_ + i) : end();
    }
    const_iterator find(uint32_t id) const { return const_cast<MemberMap*>(this)->find(id); }
    size_type count(uint32_t id) const { return find(id) == end() ? 0 : 1; }

    // The member, inserted as an empty value when missing.
    DynamicValue& operator[](uint32_t id) { return try_emplace(id).first->second; }
    // Inserts a member built from the arguments when `id` is missing; leaves an existing one unchanged.
    template <typename... Args> std::pair<iterator, bool> try_emplace(uint32_t id, Args&&... args)
    {
        const size_type i = lowerIndex(id);
        if (i < size_ && index_[i]->first == id)
            return { iterator(index_ + i), false };
        makeRoomForOneMore();
        void* slot = takeSlot();
        value_type* entry;
        try {
            entry = new (slot) value_type(std::piecewise_construct, std::forward_as_tuple(id),
                std::forward_as_tuple(std::forward<Args>(args)...));
        } catch (...) {
            giveSlot(slot);
            throw;
        }
        // Room was made first: nothing below can fail.
        std::move_backward(index_ + i, index_ + size_, index_ + size_ + 1);
        index_[i] = entry;
        ++size_;
        return { iterator(index_ + i), true };
    }
    template <typename... Args> std::pair<iterator, bool> emplace(uint32_t id, Args&&... args)
    {
        return try_emplace(id, std::forward<Args>(args)...);
    }
    size_type erase(uint32_t id);
    iterator erase(const_iterator it);

    bool operator==(const MemberMap& other) const;
    bool operator!=(const MemberMap& other) const { return !(*this == other); }

private:
    struct Block;
    static constexpr size_type SmallestBlock = 4;

    size_type lowerIndex(uint32_t id) const
    {
        const size_type n = size_;
        if (n == 0 || index_[n - 1]->first < id)
            return n; // members mostly arrive in ascending order
        return searchIndex(id, false);
    }
    size_type upperIndex(uint32_t id) const { return searchIndex(id, true); }
    size_type searchIndex(uint32_t id, bool past) const;
    void* takeSlot();
    void giveSlot(void* slot) noexcept;
    void release() noexcept;
    // The index has room for at least one more entry, and the blocks for one more slot where none is free.
    void makeRoomForOneMore();
    // Room in the index for `n` entries in all.
    void growIndex(size_type n);
    // The first block of an empty map, with room for `n` members and their index.
    void startWith(size_type n);

    // The entries in ascending id order. A small map's index lives in its first block, behind the header, so
    // that a small dictionary costs one allocation; a grown one has an allocation of its own.
    value_type** index_ = nullptr;
    uint32_t size_ = 0;
    uint32_t capacity_ : 31;
    uint32_t ownIndex_ : 1; // index_ is an allocation of its own
    Block* blocks_ = nullptr; // newest first
    void* free_ = nullptr; // slots of removed members, linked through their first bytes
};

// The members of a dictionary value in ascending name-id order (the order in which the calling thread first met
// their names), and its class name id (0: none).
struct DynamicValue::Dictionary
{
    MemberMap members;
    uint32_t typeName = 0;
    // What DynamicValueVisitor last learnt of the classes below this dictionary (its own class excluded): a set
    // of class numbers of the thread that walked it. Trusted only while `summaryEpoch` is that thread's walk
    // epoch; every edit made through this dictionary's value resets it to 0. Copies keep both.
    uint32_t summaryEpoch = 0;
    uint64_t classesBelow[2] = { 0, 0 };
    // Which of the first 64 members held a dictionary or an array when that was learnt (bit i: position i).
    uint64_t containerMembers = 0;
    // Which of those held an array of dictionaries of one class with nothing classed below them and no text
    // (a list of plain records, such as a blending list): a walk that wants none of that class passes over it
    // after a look at its first element.
    uint64_t plainListMembers = 0;
};

inline void swap(DynamicValue& a, DynamicValue& b) noexcept
{
    a.swap(b);
}

} // namespace Qvx
