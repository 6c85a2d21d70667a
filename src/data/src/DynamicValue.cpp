/*
 * Implements a value that is empty, a primitive, an array or a dictionary of further values, as
 * held by the variant value_. Member and type names are turned into small ids by a per-thread
 * table, and a dictionary's MemberMap finds its entries by id through a sorted array of pointers
 * into blocks of slots. An empty value becomes an array or a dictionary when append or member
 * first needs one; on any other wrong kind these throw. Copies are deep, and append and prepend
 * copy their argument first because it may lie inside the target.
 */
#include "data/src/DynamicValue.h"

#include "data/src/DataException.h"

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <unordered_map>

namespace Qvx {

namespace {

// Names live in a deque, whose elements never move; the hash map is keyed by views of them, so that a look-up
// by view copies nothing, and the vector gives the name of an id without hashing.
struct NameTable
{
    std::deque<std::string> storage;
    std::unordered_map<std::string_view, uint32_t> ids;
    std::vector<const std::string*> names; // names[id - 1]
};

// One table per thread, so access needs no lock. In return the same name can have different ids on
// two threads, and ids must be resolved on the thread that issued them.
NameTable& nameTable()
{
    thread_local NameTable table;
    return table;
}

// Ids count up from 1, leaving 0 free to mean no type name: with three names in the table the next
// gets id 4 and sits at names[3]. The map key must be a view of the stored copy, as the argument
// may point into a caller's temporary.
uint32_t enterName(NameTable& table, std::string_view name)
{
    const std::string& stored = table.storage.emplace_back(name);
    const auto id = static_cast<uint32_t>(table.names.size() + 1);
    try {
        table.ids.emplace(std::string_view(stored), id);
        table.names.push_back(&stored);
    } catch (...) {
        // Removed before the string its key points to. If the emplace itself failed there is
        // nothing to erase; either way the table ends as it began.
        table.ids.erase(std::string_view(stored));
        table.storage.pop_back();
        throw;
    }
    return id;
}

// Dictionary records come from one process-wide pool of fixed-size nodes; each member block from the heap.
FixedNodePool& dictionaryPool()
{
    static FixedNodePool pool(sizeof(DynamicValue::Dictionary), 4096, 2);
    return pool;
}

[[noreturn]] void wrongKind(const char* operation, const char* expected)
{
    throw DataException(std::string("DynamicValue::") + operation + ": the value is not " + expected);
}

} // namespace

// ---- names ----

uint32_t DynamicValueNames::idOf(std::string_view name)
{
    NameTable& table = nameTable();
    auto it = table.ids.find(name);
    if (it != table.ids.end())
        return it->second;
    return enterName(table, name);
}

uint32_t DynamicValueNames::idOf(const std::string& name)
{
    return idOf(std::string_view(name));
}

uint32_t DynamicValueNames::idOf(const char* name, std::size_t size)
{
    return idOf(std::string_view(name, size));
}

const std::string& DynamicValueNames::nameOf(uint32_t id)
{
    const NameTable& table = nameTable();
    if (id == 0 || id > table.names.size())
        throw std::out_of_range("bimap<>: invalid key");
    return *table.names[id - 1];
}

std::size_t DynamicValueNames::size()
{
    return nameTable().names.size();
}

uint32_t DynamicValueKey::id() const
{
    // A key may already hold an id; a name is looked up again at each call. The string_view form
    // owns no characters, so such a key must be used while they still exist.
    if (const uint32_t* id = std::get_if<uint32_t>(&key_))
        return *id;
    if (const std::string_view* name = std::get_if<std::string_view>(&key_))
        return DynamicValueNames::idOf(*name);
    return DynamicValueNames::idOf(std::get<std::string>(key_));
}

// ---- member maps ----

namespace {

// Below this many members a forward scan beats halving: the addresses fit in a few cache lines.
constexpr std::size_t LinearSearchLimit = 16;

} // namespace

// A block of entry slots; the slots follow the header and, in a map's first block, the map's index.
struct DynamicValue::MemberMap::Block
{
    Block* next;
    std::size_t capacity;
    std::size_t used;
    // Bytes set aside for the index between header and slots; 0 in the blocks added later.
    std::size_t indexBytes;

    // Rounds up to the entry alignment: with an alignment of 16, 40 becomes 48 and 48 stays.
    static constexpr std::size_t align(std::size_t n)
    {
        return (n + alignof(value_type) - 1) / alignof(value_type) * alignof(value_type);
    }
    static constexpr std::size_t headerSize() { return align(sizeof(Block)); }
    value_type** index()
    {
        return reinterpret_cast<value_type**>(reinterpret_cast<unsigned char*>(this) + headerSize());
    }
    void* slot(std::size_t i)
    {
        return reinterpret_cast<unsigned char*>(this) + headerSize() + indexBytes + i * sizeof(value_type);
    }

    static Block* create(std::size_t capacity, Block* next, std::size_t indexRoom = 0)
    {
        const std::size_t indexBytes = align(indexRoom * sizeof(value_type*));
        void* raw = ::operator new(
            headerSize() + indexBytes + capacity * sizeof(value_type), std::align_val_t(alignof(value_type)));
        return new (raw) Block { next, capacity, 0, indexBytes };
    }
    // Frees the memory only. The entries must have been destroyed before, since the block does not
    // know which of its slots are live.
    static void destroy(Block* block) noexcept
    {
        block->~Block();
        ::operator delete(block, std::align_val_t(alignof(value_type)));
    }
};

// Delegating to the default constructor makes the object complete before the body runs, so if
// copying a member throws, the destructor frees what was built so far. The reserve puts index and
// entries into one block of the needed size; for an empty source it allocates nothing.
DynamicValue::MemberMap::MemberMap(const MemberMap& other)
    : MemberMap()
{
    reserve(other.size());
    for (size_type i = 0; i < other.size_; ++i)
        try_emplace(other.index_[i]->first, other.index_[i]->second); // ascending: each lands at the end
}

DynamicValue::MemberMap::MemberMap(MemberMap&& other) noexcept
    : index_(other.index_)
    , size_(other.size_)
    , capacity_(other.capacity_)
    , ownIndex_(other.ownIndex_)
    , blocks_(other.blocks_)
    , free_(other.free_)
{
    // The blocks changed hands without moving an entry, so pointers to members stay good; the
    // source is left as an empty map.
    other.index_ = nullptr;
    other.size_ = 0;
    other.capacity_ = 0;
    other.ownIndex_ = 0;
    other.blocks_ = nullptr;
    other.free_ = nullptr;
}

DynamicValue::MemberMap& DynamicValue::MemberMap::operator=(const MemberMap& other)
{
    if (this != &other) {
        MemberMap copy(other);
        swap(copy);
    }
    return *this;
}

DynamicValue::MemberMap& DynamicValue::MemberMap::operator=(MemberMap&& other) noexcept
{
    if (this != &other) {
        MemberMap taken(std::move(other));
        swap(taken);
    }
    return *this;
}

DynamicValue::MemberMap::~MemberMap()
{
    release();
}

void DynamicValue::MemberMap::swap(MemberMap& other) noexcept
{
    std::swap(index_, other.index_);
    std::swap(size_, other.size_);
    const uint32_t capacity = capacity_;
    capacity_ = other.capacity_;
    other.capacity_ = capacity;
    const uint32_t own = ownIndex_;
    ownIndex_ = other.ownIndex_;
    other.ownIndex_ = own;
    std::swap(blocks_, other.blocks_);
    std::swap(free_, other.free_);
}

// Entries are destroyed first, while the index still leads to them. Only an index with its own
// allocation is deleted here; otherwise it lies inside the first block and goes with it.
void DynamicValue::MemberMap::release() noexcept
{
    for (size_type i = 0; i < size_; ++i)
        index_[i]->~value_type();
    if (ownIndex_)
        ::operator delete(index_);
    index_ = nullptr;
    size_ = 0;
    capacity_ = 0;
    ownIndex_ = 0;
    while (blocks_) {
        Block* next = blocks_->next;
        Block::destroy(blocks_);
        blocks_ = next;
    }
    free_ = nullptr;
}

void DynamicValue::MemberMap::clear() noexcept
{
    // Taken out first: a member's destructor must not see a half-cleared map.
    MemberMap gone(std::move(*this));
}

// First allocation of a map: one block with an index of n pointers at its front and n entry slots
// behind. ownIndex_ stays 0 because the index belongs to the block.
void DynamicValue::MemberMap::startWith(size_type n)
{
    blocks_ = Block::create(n, nullptr, n);
    index_ = blocks_->index();
    capacity_ = static_cast<uint32_t>(n);
    ownIndex_ = 0;
}

// Replaces the index by a separately allocated one of at least double the capacity, capped at 2^31
// - 1: from 16, a request for 17 gives 32 and one for 50 gives 50. Entries do not move; only the
// pointers to them are copied.
void DynamicValue::MemberMap::growIndex(size_type n)
{
    if (n <= capacity_)
        return;
    constexpr size_type most = (uint32_t(1) << 31) - 1;
    if (n > most)
        throw std::length_error("DynamicValue::MemberMap: too many members");
    const size_type capacity = std::min(most, std::max(n, size_type(capacity_) * 2));
    auto** grown = static_cast<value_type**>(::operator new(capacity * sizeof(value_type*)));
    // Must precede the reuse below, which writes free-list links over the old index.
    std::copy(index_, index_ + size_, grown);
    if (ownIndex_) {
        ::operator delete(index_);
    } else if (blocks_) {
        // The index leaves the first block (the oldest): the room it took there becomes free slots.
        Block* first = blocks_;
        while (first->next)
            first = first->next;
        auto* room = reinterpret_cast<unsigned char*>(first->index());
        // Only whole slots are handed on: an index room of 128 bytes would give 2 slots if an
        // entry took 48. This happens at the first growth only, as ownIndex_ is 1 afterwards.
        for (std::size_t k = 0; k < first->indexBytes / sizeof(value_type); ++k)
            giveSlot(room + k * sizeof(value_type));
    }
    index_ = grown;
    capacity_ = static_cast<uint32_t>(capacity);
    ownIndex_ = 1;
}

void DynamicValue::MemberMap::makeRoomForOneMore()
{
    if (size_ < capacity_)
        return;
    if (!blocks_)
        startWith(SmallestBlock); // one allocation for the first members and their index
    else
        growIndex(size_ + 1);
}

// Makes room for n members in total, not n more. A map without blocks gets index and slots in one
// allocation; otherwise a further block is added if the newest has too few unused slots. Slots on
// the free list are not counted.
void DynamicValue::MemberMap::reserve(size_type n)
{
    if (n <= size_)
        return;
    if (!blocks_) {
        startWith(n);
        return;
    }
    growIndex(n);
    const std::size_t spare = blocks_->capacity - blocks_->used;
    const std::size_t missing = n - size_;
    if (missing > spare)
        blocks_ = Block::create(missing, blocks_); // the older block's few spare slots go unused
}

// Finds the position for an id in the ascending index: the first entry not below it or, with
// `past`, the first one above it. For ids 2, 5, 9 a search for 5 gives 1, or 2 with `past`; a
// search for 10 gives 3, which is the end.
DynamicValue::MemberMap::size_type DynamicValue::MemberMap::searchIndex(uint32_t id, bool past) const
{
    const auto before = [id, past](const value_type* e) { return past ? e->first <= id : e->first < id; };
    if (size_ <= LinearSearchLimit) {
        size_type i = 0;
        while (i < size_ && before(index_[i]))
            ++i;
        return i;
    }
    return static_cast<size_type>(std::partition_point(index_, index_ + size_, before) - index_);
}

// Returns raw memory in which the caller must construct the entry. Freed slots go first, then the
// newest block's next slot, then a new block: at 400 members it has room for 100 unless
// SmallestBlock is larger.
void* DynamicValue::MemberMap::takeSlot()
{
    if (free_) {
        void* slot = free_;
        free_ = *static_cast<void**>(slot);
        return slot;
    }
    if (!blocks_ || blocks_->used == blocks_->capacity) {
        // A quarter of the present size more: a dictionary that gains a member late wastes little.
        blocks_ = Block::create(std::max(SmallestBlock, size_type(size_) / 4), blocks_);
    }
    return blocks_->slot(blocks_->used++);
}

// The link to the next free slot is kept inside the slot itself, so the entry there must already
// be destroyed.
void DynamicValue::MemberMap::giveSlot(void* slot) noexcept
{
    *static_cast<void**>(slot) = free_;
    free_ = slot;
}

DynamicValue::MemberMap::size_type DynamicValue::MemberMap::erase(uint32_t id)
{
    iterator it = find(id);
    if (it == end())
        return 0;
    erase(it);
    return 1;
}

// Closes the gap by moving index pointers down, so the other members keep their addresses. The
// entry leaves the index before its destructor runs and its slot is reused only after that. The
// result points at the member that followed.
DynamicValue::MemberMap::iterator DynamicValue::MemberMap::erase(const_iterator it)
{
    const std::ptrdiff_t i = it.at_ - index_;
    value_type* entry = index_[i];
    std::move(index_ + i + 1, index_ + size_, index_ + i);
    --size_;
    entry->~value_type();
    giveSlot(entry);
    return iterator(index_ + i);
}

// Both indexes ascend by id, so equal maps match position by position.
bool DynamicValue::MemberMap::operator==(const MemberMap& other) const
{
    if (size() != other.size())
        return false;
    for (size_type i = 0; i < size(); ++i) {
        if (index_[i]->first != other.index_[i]->first || index_[i]->second != other.index_[i]->second)
            return false;
    }
    return true;
}

// ---- construction, copy, exchange ----

void DynamicValue::DictionaryDeleter::operator()(Dictionary* dictionary) const noexcept
{
    dictionary->~Dictionary();
    dictionaryPool().release(dictionary);
}

// The record is built in a pool node, which DictionaryDeleter gives back later. If the constructor
// throws, no DictionaryPtr owns the node yet, so it is returned here.
DynamicValue::DictionaryPtr DynamicValue::newDictionary()
{
    void* node = dictionaryPool().allocate();
    try {
        return DictionaryPtr(new (node) Dictionary());
    } catch (...) {
        dictionaryPool().release(node);
        throw;
    }
}

DynamicValue::DictionaryPtr DynamicValue::copyDictionary(const Dictionary& source)
{
    DictionaryPtr copy = newDictionary();
    copy->members = source.members;
    copy->typeName = source.typeName;
    // The summary fields are taken over as they are, since the copy has the same members and type
    // name as the source.
    copy->summaryEpoch = source.summaryEpoch;
    copy->classesBelow[0] = source.classesBelow[0];
    copy->classesBelow[1] = source.classesBelow[1];
    copy->containerMembers = source.containerMembers;
    copy->plainListMembers = source.plainListMembers;
    return copy;
}

// Starts empty and builds the matching kind, because a dictionary record has to be duplicated
// rather than shared. Nested values are copied by the same route, so the recursion is as deep as
// the nesting.
DynamicValue::DynamicValue(const DynamicValue& other)
{
    switch (other.value_.index()) {
    case Kind_Primitive:
        value_.emplace<Primitive>(std::get<Primitive>(other.value_));
        break;
    case Kind_Array:
        value_.emplace<Array>(std::get<Array>(other.value_));
        break;
    case Kind_Dictionary:
        value_.emplace<DictionaryPtr>(copyDictionary(*std::get<DictionaryPtr>(other.value_)));
        break;
    default:
        break;
    }
}

DynamicValue::DynamicValue(DynamicValue&& other) noexcept
    : value_(std::move(other.value_))
{
    // A moved-from dictionary would hold a null record: leave the source empty instead.
    other.value_.emplace<std::monostate>();
}

DynamicValue::DynamicValue(const Primitive& primitive)
    : value_(primitive)
{
}

DynamicValue::DynamicValue(Primitive&& primitive)
    : value_(std::move(primitive))
{
}

DynamicValue::~DynamicValue() = default;

DynamicValue& DynamicValue::operator=(const DynamicValue& other)
{
    if (this == &other)
        return *this;
    if (isPrimitive() && other.isPrimitive()) {
        // In place: a matrix keeps its pool node. A primitive holds no values, so it cannot contain the source.
        std::get<Primitive>(value_) = std::get<Primitive>(other.value_);
        return *this;
    }
    // The source may lie inside this value: copy it before the old content is destroyed.
    DynamicValue copy(other);
    swap(copy);
    return *this;
}

DynamicValue& DynamicValue::operator=(DynamicValue&& other) noexcept
{
    if (this != &other) {
        // Take the source out first: it may lie inside this value.
        DynamicValue taken(std::move(other));
        swap(taken);
    }
    return *this;
}

void DynamicValue::swap(DynamicValue& other) noexcept
{
    value_.swap(other.value_);
}

DynamicValue DynamicValue::emptyArray()
{
    DynamicValue v;
    v.value_.emplace<Array>();
    return v;
}

DynamicValue DynamicValue::emptyDictionary()
{
    DynamicValue v;
    v.value_.emplace<DictionaryPtr>(newDictionary());
    return v;
}

DynamicValue DynamicValue::fromFloat(float v)
{
    return DynamicValue(Primitive(v));
}
DynamicValue DynamicValue::fromFloat2(float x, float y)
{
    return DynamicValue(Primitive(PaintData::Float2(x, y)));
}
DynamicValue DynamicValue::fromFloat3(float x, float y, float z)
{
    return DynamicValue(Primitive(PaintData::Float3(x, y, z)));
}
DynamicValue DynamicValue::fromFloat4(float x, float y, float z, float w)
{
    return DynamicValue(Primitive(PaintData::Float4(x, y, z, w)));
}
DynamicValue DynamicValue::fromInt(int32_t v)
{
    return DynamicValue(Primitive(v));
}
DynamicValue DynamicValue::fromInt2(int32_t x, int32_t y)
{
    return DynamicValue(Primitive(PaintData::Int2(x, y)));
}
DynamicValue DynamicValue::fromInt3(int32_t x, int32_t y, int32_t z)
{
    return DynamicValue(Primitive(PaintData::Int3(x, y, z)));
}
DynamicValue DynamicValue::fromInt4(int32_t x, int32_t y, int32_t z, int32_t w)
{
    return DynamicValue(Primitive(PaintData::Int4(x, y, z, w)));
}
DynamicValue DynamicValue::fromEnum(int32_t v)
{
    // Wrapped, since a bare int32_t would give the same Primitive as fromInt.
    return DynamicValue(Primitive(PaintData::EnumBase(v)));
}
DynamicValue DynamicValue::fromBool(bool v)
{
    return DynamicValue(Primitive(v));
}
DynamicValue DynamicValue::fromUInt(uint32_t v)
{
    return DynamicValue(Primitive(v));
}
DynamicValue DynamicValue::fromUInt64(uint64_t v)
{
    return DynamicValue(Primitive(v));
}
// Reads nine floats in column-major order: values[3] is row 0, column 1. The pointer needs no more
// than float alignment.
DynamicValue DynamicValue::fromMatrix3(const float* values)
{
    return DynamicValue(Primitive(PaintData::Matrix3(Eigen::Map<const PaintData::Matrix3>(values))));
}
DynamicValue DynamicValue::fromMatrix4(const float* values)
{
    return DynamicValue(Primitive(PaintData::Matrix4(Eigen::Map<const PaintData::Matrix4>(values))));
}
DynamicValue DynamicValue::fromWeakRef(uint64_t uid)
{
    return DynamicValue(Primitive(PaintData::DataWeakRefBase(uid)));
}
DynamicValue DynamicValue::fromByteArray(const std::string& bytes)
{
    return DynamicValue(Primitive(bytes));
}
DynamicValue DynamicValue::fromByteArray(std::string&& bytes)
{
    return DynamicValue(Primitive(std::move(bytes)));
}
// Takes the text up to the first zero byte; bytes that may contain one need the std::string
// overloads. Null counts as empty.
DynamicValue DynamicValue::fromByteArray(const char* bytes)
{
    return DynamicValue(Primitive(std::string(bytes ? bytes : "")));
}

// ---- dictionaries ----

DynamicValue::Dictionary& DynamicValue::editedDictionary()
{
    Dictionary& d = *std::get<DictionaryPtr>(value_);
    // Reset before the caller gets the record to change it, so that a summary of the old members
    // does not pass for current. Asking for mutable access is enough, even if nothing is altered.
    d.summaryEpoch = 0;
    return d;
}

DynamicValue::Dictionary& DynamicValue::dictionary()
{
    if (isDictionary())
        return editedDictionary();
    wrongKind("dictionary", "a dictionary");
}

const DynamicValue::Dictionary& DynamicValue::dictionary() const
{
    if (const Dictionary* d = dictionaryIf())
        return *d;
    wrongKind("dictionary", "a dictionary");
}

void DynamicValue::makeDictionary()
{
    value_.emplace<DictionaryPtr>(newDictionary());
}

void DynamicValue::makeArray()
{
    value_.emplace<Array>();
}

// Adds an empty value when the key is new, so even reading through this can add members;
// findMember looks without adding.
DynamicValue& DynamicValue::member(const DynamicValueKey& key)
{
    if (isEmpty())
        makeDictionary();
    else if (!isDictionary())
        wrongKind("member", "empty or a dictionary");
    return editedDictionary().members[key.id()];
}

const DynamicValue* DynamicValue::findMember(const DynamicValueKey& key) const
{
    const uint32_t id = key.id();
    const Dictionary* d = dictionaryIf();
    if (!d)
        return nullptr;
    auto it = d->members.find(id);
    return it == d->members.end() ? nullptr : &it->second;
}

// Gives write access, so it resets summaryEpoch even when the key turns out to be absent.
DynamicValue* DynamicValue::findMember(const DynamicValueKey& key)
{
    const uint32_t id = key.id();
    if (!isDictionary())
        return nullptr;
    Dictionary& d = editedDictionary();
    auto it = d.members.find(id);
    return it == d.members.end() ? nullptr : &it->second;
}

// Unlike findMember, throws for a missing key as well as for a value that is not a dictionary.
const DynamicValue& DynamicValue::memberAt(const DynamicValueKey& key) const
{
    const Dictionary& d = dictionary();
    auto it = d.members.find(key.id());
    if (it == d.members.end())
        throw std::out_of_range("map::at key not found");
    return it->second;
}

bool DynamicValue::hasMember(const DynamicValueKey& key) const
{
    const uint32_t id = key.id();
    return dictionary().members.count(id) != 0;
}

void DynamicValue::removeMember(const DynamicValueKey& key)
{
    const uint32_t id = key.id();
    dictionary().members.erase(id);
}

void DynamicValue::setTypeName(const std::string& name)
{
    setTypeNameId(DynamicValueNames::idOf(name));
}

// The id is stored unchecked: 0 takes the type name away, and an id unknown to this thread's table
// makes typeName() throw later.
void DynamicValue::setTypeNameId(uint32_t id)
{
    if (isEmpty())
        makeDictionary();
    else if (!isDictionary())
        wrongKind("setTypeName", "empty or a dictionary");
    editedDictionary().typeName = id;
}

std::string DynamicValue::typeName() const
{
    const uint32_t id = dictionary().typeName;
    return id == 0 ? std::string() : DynamicValueNames::nameOf(id);
}

uint32_t DynamicValue::typeNameId() const
{
    return dictionary().typeName;
}

bool DynamicValue::hasTypeName() const
{
    return dictionary().typeName != 0;
}

// Names come in ascending id order, which is the order in which this thread first met them, not
// the alphabetical one.
std::vector<std::string> DynamicValue::memberNames(const Dictionary& dictionary)
{
    std::vector<std::string> names;
    names.reserve(dictionary.members.size());
    for (const auto& entry : dictionary.members)
        names.push_back(DynamicValueNames::nameOf(entry.first));
    return names;
}

// ---- arrays ----

DynamicValue& DynamicValue::elementAt(uint64_t index)
{
    Array* a = array();
    if (!a)
        wrongKind("elementAt", "an array");
    if (index >= a->size())
        throw std::out_of_range("invalid vector<T> subscript");
    return (*a)[index];
}

const DynamicValue& DynamicValue::elementAt(uint64_t index) const
{
    return const_cast<DynamicValue*>(this)->elementAt(index);
}

void DynamicValue::append(const DynamicValue& value)
{
    DynamicValue copy(value); // the argument may be an element of this array
    if (isEmpty())
        makeArray();
    else if (!isArray())
        wrongKind("append", "empty or an array");
    std::get<Array>(value_).push_back(std::move(copy));
}

// Shifts the present elements back by one, so building a long array this way takes quadratic time.
void DynamicValue::prepend(const DynamicValue& value)
{
    DynamicValue copy(value);
    if (isEmpty())
        makeArray();
    else if (!isArray())
        wrongKind("prepend", "empty or an array");
    Array& a = std::get<Array>(value_);
    a.insert(a.begin(), std::move(copy));
}

// ---- both ----

uint64_t DynamicValue::size() const
{
    if (const Array* a = array())
        return a->size();
    if (const DictionaryPtr* d = std::get_if<DictionaryPtr>(&value_))
        return (*d)->members.size();
    return 0;
}

// Keeps the kind: an array or dictionary stays one with nothing in it, and a dictionary loses its
// type name too. A primitive is left as it is.
void DynamicValue::clear()
{
    if (Array* a = array()) {
        a->clear();
    } else if (isDictionary()) {
        Dictionary& d = editedDictionary();
        d.members.clear();
        d.typeName = 0;
    }
}

// Compares kind, then content in depth; a dictionary also by type name, but not by its summary
// fields. As two empty values are unequal, an array holding one differs even from its own copy.
bool DynamicValue::operator==(const DynamicValue& other) const
{
    if (kind() != other.kind())
        return false;
    switch (kind()) {
    case Kind_Primitive:
        return std::get<Primitive>(value_) == std::get<Primitive>(other.value_);
    case Kind_Array:
        return std::get<Array>(value_) == std::get<Array>(other.value_);
    case Kind_Dictionary: {
        const Dictionary& a = *std::get<DictionaryPtr>(value_);
        const Dictionary& b = *std::get<DictionaryPtr>(other.value_);
        return a.typeName == b.typeName && a.members == b.members;
    }
    default:
        return false; // two empty values are unequal
    }
}

const uint32_t& Primitive::memberUint32Value(const DynamicValue& v)
{
    return v.value<uint32_t>();
}

const float& Primitive::memberFloatValue(const DynamicValue& v)
{
    return v.value<float>();
}

} // namespace Qvx
