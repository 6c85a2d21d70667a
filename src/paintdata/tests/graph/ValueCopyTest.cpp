// Member copy by value kind, and the uid-matched reconciliation of pointer arrays.

#include "data/src/DataObjectModel.h"
#include "paintdata/src/DataValueCopy.h"

#include <algorithm>
#include <boost/ptr_container/exception.hpp>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace ValueCopyTest {

using namespace Qvx::PaintData;

// Every live child, so that tests see exactly which children were deleted or made.
std::set<const void*>& liveChildren()
{
    // The set is built on the first call, so it exists before the first child registers. Its
    // entries are plain addresses used as keys, so a test may look up a deleted child without
    // touching its memory.
    static std::set<const void*> live;
    return live;
}

// Each constructor adds the object's address and the destructor removes it, so the size of the set
// is the number of children alive. The address is that of the CopyChild part, so look children up
// through a CopyChild pointer.
class CopyChild : public DataObjectBase
{
    // Code outside the class uses the constructors and value without an access label here, so the
    // macro has to leave the access public.
    QVX_DATA_CLASS(CopyChild)
    int32_t value = 0;

    CopyChild() { liveChildren().insert(this); }
    CopyChild(const CopyChild& other)
        : DataObjectBase(other)
        , value(other.value)
    {
        // A defaulted copy constructor would copy value but not register the new object, and the
        // live counts would miss each child copied this way.
        liveChildren().insert(this);
    }
    // Assignment neither makes nor destroys a child, so the set stays as it is.
    CopyChild& operator=(const CopyChild&) = default;
    ~CopyChild() override { liveChildren().erase(this); }
};

// Children whose clone fails, the two ways a clone can.
class NullCloneChild : public CopyChild
{
public:
    // The null goes back to the code that asked for the clone. The failing-clone test expects it
    // to surface as boost::bad_pointer when it is pushed into a pointer container.
    DataContentBase* clone() const override { return nullptr; }
};
class FailingCloneChild : public CopyChild
{
public:
    // Raises the exception of a failed allocation without using up any memory.
    DataContentBase* clone() const override { throw std::bad_alloc(); }
};

// Serves as the base of CopyStruct, so that copying a struct field has to walk a base class as
// well: weight and tag are in this table, cell in the derived one.
class CopyInner : public DataContentBase
{
    QVX_DATA_CLASS(CopyInner)
    float weight = 0;
    ByteArray tag;
};

class CopyStruct : public CopyInner
{
    QVX_DATA_CLASS(CopyStruct)
    Int3 cell = Int3::Zero();
    // A field-by-field copy leaves this member alone, while plain assignment of the struct would
    // overwrite it. The struct test tells the two apart by it.
    int32_t unreflected = 0; // not in the table
};

// Holds members of many value kinds, from plain numbers to owned children, so one object can drive
// the copy tests. A new member must also be listed in the descriptor below, and a new fixed-size
// one raises the expected count of 15.
class CopyAll : public DataObjectBase
{
    QVX_DATA_CLASS(CopyAll)
    float f = 0;
    // The explicit zeros here and below give two default-built objects the same bytes in these
    // members, which the comparison with a pristine object depends on.
    Float2 f2 = Float2::Zero();
    Float3 f3 = Float3::Zero();
    Float4 f4 = Float4::Zero();
    int32_t i = 0;
    Int2 i2 = Int2::Zero();
    Int3 i3 = Int3::Zero();
    Int4 i4 = Int4::Zero();
    EnumBase e;
    bool b = false;
    uint32_t u = 0;
    uint64_t u64 = 0;
    Matrix3 m3 = Matrix3::Zero();
    Matrix4 m4 = Matrix4::Zero();
    DataWeakRef<CopyChild> ref;
    ByteArray bytes;
    DataArray<CopyStruct> array;
    DataPointer<CopyChild> child;
    DataPointerArray<CopyChild> children;
    CopyStruct value;
    uint32_t notReflected = 0; // not in the table
};

// The position of an entry in its table is the index that copyField takes, and the second argument
// names the base class. The uid is not listed for CopyAll; copyFields has to reach it through
// DataObjectBase.
QVX_DATA_DESCRIPTOR(CopyChild, DataObjectBase, QVX_DATA_FIELD(value))
QVX_DATA_DESCRIPTOR(CopyInner, DataContentBase, QVX_DATA_FIELD(weight) QVX_DATA_FIELD(tag))
QVX_DATA_DESCRIPTOR(CopyStruct, CopyInner, QVX_DATA_FIELD(cell))
QVX_DATA_DESCRIPTOR(CopyAll, DataObjectBase,
    QVX_DATA_FIELD(f) QVX_DATA_FIELD(f2) QVX_DATA_FIELD(f3) QVX_DATA_FIELD(f4) QVX_DATA_FIELD(i) QVX_DATA_FIELD(i2)
        QVX_DATA_FIELD(i3) QVX_DATA_FIELD(i4) QVX_DATA_FIELD(e) QVX_DATA_FIELD(b) QVX_DATA_FIELD(u) QVX_DATA_FIELD(u64)
            QVX_DATA_FIELD(m3) QVX_DATA_FIELD(m4) QVX_DATA_FIELD(ref) QVX_DATA_FIELD(bytes) QVX_DATA_FIELD(array)
                QVX_DATA_FIELD(child) QVX_DATA_FIELD(children) QVX_DATA_FIELD(value))

float floatFromBits(uint32_t bits)
{
    float f;
    // Copying the bytes keeps the pattern as given. Converting the number instead would turn
    // 0x80000000 into 2147483648.0, not negative zero.
    std::memcpy(&f, &bits, 4);
    return f;
}

// Tests compare these integers because float comparison hides the cases of interest: a NaN differs
// from itself, and -0.0f equals 0.0f.
uint32_t bitsOf(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Tests give each child a uid for matching and a value that tells where it came from.
std::unique_ptr<CopyChild> makeChild(uint64_t uid, int32_t value)
{
    auto c = std::make_unique<CopyChild>();
    c->uid = uid;
    c->value = value;
    return c;
}

// A source object in which every reflected member differs from the default, floats with awkward bit patterns.
std::unique_ptr<CopyAll> filledObject()
{
    auto o = std::make_unique<CopyAll>();
    // Differs from the default 0, so a test can see whether the base class was copied too.
    o->uid = 900;
    o->f = floatFromBits(0x7fa12345u); // quiet NaN with a payload
    o->f2 = Float2(-0.0f, floatFromBits(0x7f800001u)); // negative zero, signalling NaN
    o->f3 = Float3(1.5f, floatFromBits(0xffc00abcu), -0.0f);
    // 0x00000001 is the smallest positive subnormal float, which arithmetic that flushes
    // subnormals would turn into zero, and 0x80000000 is negative zero.
    o->f4 = Float4(floatFromBits(0x00000001u), 2, 3, floatFromBits(0x80000000u));
    o->i = -7;
    o->i2 = Int2(1, -2);
    o->i3 = Int3(3, 4, 5);
    o->i4 = Int4(6, 7, 8, -9);
    o->e = EnumBase(12);
    o->b = true;
    o->u = 0xdeadbeefu;
    // All eight bytes differ, so a copy that is cut to 32 bits or changes the byte order shows up.
    o->u64 = 0x0123456789abcdefull;
    o->m3.setConstant(floatFromBits(0x7fc00001u));
    o->m4 = Matrix4::Identity();
    // Negative zero among the ordinary zeros of an identity matrix is visible to a byte comparison
    // but not to a float one.
    o->m4(3, 0) = -0.0f;
    o->ref.uid = 4242; // names no object at all
    // The length 3 is needed: built from the literal alone, the string would end at the zero byte
    // and hold just "a".
    o->bytes = std::string("a\0b", 3);
    CopyStruct element;
    element.weight = 0.25f;
    element.tag = "elem";
    element.cell = Int3(9, 8, 7);
    o->array.push_back(element);
    o->array.push_back(element);
    o->child.reset(makeChild(11, 110));
    o->children.pushBack(makeChild(21, 210));
    // This pattern is negative infinity.
    o->value.weight = floatFromBits(0xff800000u);
    o->value.tag = "inner";
    o->value.cell = Int3(-1, -2, -3);
    // This 77 and the 55 below must not turn up in a destination that is filled field by field.
    o->value.unreflected = 77;
    o->notReflected = 55;
    return o;
}

// Searches CopyAll's own table by text. The result refers to the entry in the table itself, not to
// a copy, and indexOf needs that.
const FieldDescriptor& fieldNamed(const char* name)
{
    const ClassDescriptor* d = CopyAll::staticDescriptor();
    for (uint32_t k = 0; k < d->fieldCount; ++k)
        if (std::string(d->fields[k].name) == name)
            return d->fields[k];
    // There is no entry to return a reference to, so a misspelt name ends the test here with the
    // name as the message.
    throw std::logic_error(name);
}

uint32_t indexOf(const char* name)
{
    // Subtracting the start of the table gives the position because both pointers lie in the same
    // array. For "f", the first entry, the result is 0.
    return static_cast<uint32_t>(&fieldNamed(name) - CopyAll::staticDescriptor()->fields);
}

const char* at(const void* object, const FieldDescriptor& field)
{
    // The offset counts bytes from the start of the object, hence the char pointer. The object
    // passed must be a CopyAll, because the offsets belong to its table.
    return static_cast<const char*>(object) + field.offset;
}

// Bytes that hold a fixed-size value of the kind (a WeakRef is its uid).
std::size_t valueBytes(DataType kind)
{
    // A bool is compared as its single byte, since a wider comparison could take in padding after
    // it, whose content is unspecified.
    return kind == DataType_Bool ? 1 : static_cast<std::size_t>(dataTypeSize(kind));
}

bool isFixedSize(DataType kind)
{
    // A ByteArray varies in length, and comparing the raw bytes of the member would compare its
    // internals instead of its content.
    return isPrimitiveKind(kind) && kind != DataType_ByteArray;
}

// Each fixed-size field copied alone arrives bit for bit and leaves every other fixed-size field alone.
TEST(ValueCopy, FixedSizeKindsCopyEveryBitOfOneFieldOnly)
{
    const ClassDescriptor* d = CopyAll::staticDescriptor();
    const auto source = filledObject();
    int checked = 0;
    for (uint32_t k = 0; k < d->fieldCount; ++k) {
        const FieldDescriptor& field = d->fields[k];
        if (!isFixedSize(field.type))
            continue;
        SCOPED_TRACE(field.name);
        // A new destination for each field keeps earlier copies from hiding a field that was
        // written by mistake.
        CopyAll destination;
        const CopyAll pristine;
        copyField(&destination, source.get(), *d, k);
        EXPECT_EQ(0, std::memcmp(at(&destination, field), at(source.get(), field), valueBytes(field.type)));
        for (uint32_t other = 0; other < d->fieldCount; ++other) {
            const FieldDescriptor& o = d->fields[other];
            if (other != k && isFixedSize(o.type)) {
                EXPECT_EQ(0, std::memcmp(at(&destination, o), at(&pristine, o), valueBytes(o.type))) << o.name;
            }
        }
        // The source has uid 900, so a single-field copy that also ran the base class would show
        // here.
        EXPECT_EQ(destination.uid, 0u);
        ++checked;
    }
    // Guards against a loop that skips fields and passes without checking them. The 15 are the
    // four floats, four ints, e, b, u, u64, two matrices and ref.
    EXPECT_EQ(checked, 15);
}

// The expected patterns are written out instead of being read from the source, so this also fails
// if a pattern was already lost while the source was filled.
TEST(ValueCopy, FloatPatternsSurviveTheCopy)
{
    const auto source = filledObject();
    CopyAll destination;
    copyField(&destination, source.get(), *CopyAll::staticDescriptor(), indexOf("f"));
    copyField(&destination, source.get(), *CopyAll::staticDescriptor(), indexOf("f2"));
    EXPECT_EQ(bitsOf(destination.f), 0x7fa12345u);
    EXPECT_EQ(bitsOf(destination.f2.x()), 0x80000000u);
    EXPECT_EQ(bitsOf(destination.f2.y()), 0x7f800001u);
}

TEST(ValueCopy, ByteArrayTakesBytesAndLengthAndSurvivesCopyOntoItself)
{
    const auto source = filledObject();
    CopyAll destination;
    // The old value has 28 characters and the new one 3, so a copy that did not shorten the array
    // would leave a tail.
    destination.bytes = "a much longer previous value";
    copyField(&destination, source.get(), *CopyAll::staticDescriptor(), indexOf("bytes"));
    EXPECT_EQ(destination.bytes, std::string("a\0b", 3));

    // Source and destination are one object here; a copy that cleared the destination before
    // reading would end up empty.
    copyField(&destination, &destination, *CopyAll::staticDescriptor(), indexOf("bytes"));
    EXPECT_EQ(destination.bytes, std::string("a\0b", 3));
}

TEST(ValueCopy, PointerClonesTheChildAndAnEmptySourceEmptiesTheDestination)
{
    const auto source = filledObject();
    CopyAll destination;
    destination.child.reset(makeChild(5, 50));
    const CopyChild* previous = destination.child.get();

    copyField(&destination, source.get(), *CopyAll::staticDescriptor(), indexOf("child"));
    ASSERT_TRUE(destination.child);
    EXPECT_NE(destination.child.get(), source->child.get());
    EXPECT_EQ(destination.child->uid, 11u);
    EXPECT_EQ(destination.child->value, 110);
    // The old child has to be deleted. Had it been freed before the clone was made, the clone
    // could get the same address and the count would be 1.
    EXPECT_EQ(liveChildren().count(previous), 0u);

    const CopyChild* clone = destination.child.get();
    const CopyAll empty;
    // The child of a default-built object is null, and copying that must delete the clone held so
    // far, not merely drop the pointer.
    copyField(&destination, &empty, *CopyAll::staticDescriptor(), indexOf("child"));
    EXPECT_FALSE(destination.child);
    EXPECT_EQ(liveChildren().count(clone), 0u);
}

TEST(ValueCopy, ArrayElementsAreReplacedByCopies)
{
    const auto source = filledObject();
    CopyAll destination;
    CopyStruct stale;
    stale.tag = "stale";
    // Five old elements against two in the source show that surplus ones are removed, not just
    // overwritten.
    for (int k = 0; k < 5; ++k)
        destination.array.push_back(stale);
    copyField(&destination, source.get(), *CopyAll::staticDescriptor(), indexOf("array"));
    ASSERT_EQ(destination.array.size(), 2u);
    EXPECT_EQ(destination.array[1].tag, "elem");
    EXPECT_EQ(destination.array[1].cell, Int3(9, 8, 7));
    EXPECT_NE(&destination.array[0], &source->array[0]);
}

TEST(ValueCopy, StructFieldCopiesItsReflectedFieldsBasesFirstAndNothingElse)
{
    const auto source = filledObject();
    CopyAll destination;
    // The 3 differs from both the default 0 and the source's 77, so resetting the member and
    // assigning it would each be noticed.
    destination.value.unreflected = 3;
    copyField(&destination, source.get(), *CopyAll::staticDescriptor(), indexOf("value"));
    EXPECT_EQ(bitsOf(destination.value.weight), 0xff800000u);
    EXPECT_EQ(destination.value.tag, "inner");
    EXPECT_EQ(destination.value.cell, Int3(-1, -2, -3));
    EXPECT_EQ(destination.value.unreflected, 3);
    // The neighbours of the struct must keep their defaults although the source has other values
    // for them.
    EXPECT_EQ(destination.uid, 0u);
    EXPECT_EQ(destination.i, 0);
    EXPECT_TRUE(destination.bytes.empty());
}

TEST(ValueCopy, CopyFieldsCopiesTheWholeBaseChainWithTheUid)
{
    const auto source = filledObject();
    CopyAll destination;
    destination.notReflected = 1;
    copyFields(&destination, source.get(), *CopyAll::staticDescriptor());
    EXPECT_EQ(destination.uid, 900u);
    EXPECT_EQ(bitsOf(destination.f3.y()), 0xffc00abcu);
    // No object has this uid, so the reference is copied as a number and does not need its target
    // to exist.
    EXPECT_EQ(destination.ref.uid, 4242u);
    EXPECT_EQ(destination.bytes, source->bytes);
    ASSERT_EQ(destination.children.size(), 1u);
    // The elements are pointers, so differing addresses mean that the child was cloned and is not
    // shared by two owners.
    EXPECT_NE(destination.children[0], source->children[0]);
    EXPECT_EQ(destination.children[0]->value, 210);
    EXPECT_EQ(destination.value.tag, "inner");
    EXPECT_EQ(destination.notReflected, 1u);
}

TEST(ValueCopy, UnknownKindsAndVoidChangeNothing)
{
    const auto source = filledObject();
    CopyAll destination;
    const FieldDescriptor& field = fieldNamed("u64");
    // The addresses and the descriptor are valid ones for u64, so the kind alone has to stop the
    // copy. A fallback that copied bytes anyway would bring over the source's nonzero value.
    for (int32_t kind : { 0, 21, -1, 1000 }) {
        copyValue(static_cast<DataType>(kind), &destination.u64, &source->u64, field);
        EXPECT_EQ(destination.u64, 0u) << kind;
    }
}

// Each list gives the uids of the children in their order; the test builds both arrays from them.
struct AssignCase
{
    const char* name;
    std::vector<uint64_t> source;
    std::vector<uint64_t> target;
};

// Target children are made with value 1000 + uid, source children with value uid: a kept child still carrying
// 1000 + uid proves that nothing was copied into it.
TEST(AssignByUid, KeepsMatchingChildrenDeletesTheRestAndClonesTheNew)
{
    // In "mixed", 3 and 1 are cloned, 2 is kept and moves to the end, and 4 is deleted, giving
    // values 3, 1, 1002. With sources 5, 6, 5, 5 and targets 5, 7, the first 5 is kept, the other
    // three are cloned and 7 is deleted.
    const std::vector<AssignCase> cases = {
        { "mixed", { 3, 1, 2 }, { 2, 4 } },
        { "empty source", {}, { 1, 2, 3 } },
        { "empty target", { 1, 2, 3 }, {} },
        { "same uids reversed", { 1, 2, 3 }, { 3, 2, 1 } },
        { "duplicate uid in the source", { 5, 6, 5, 5 }, { 5, 7 } },
        { "duplicate uid in the target", { 5, 8 }, { 5, 5, 5 } },
        { "duplicates on both sides", { 5, 5 }, { 5, 5, 9 } },
        { "uid zero", { 0, 1 }, { 0 } },
    };
    for (const AssignCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t liveBefore = liveChildren().size();
        DataPointerArray<CopyChild> source;
        for (uint64_t uid : c.source)
            source.pushBack(makeChild(uid, static_cast<int32_t>(uid)));
        DataPointerArray<CopyChild> target;
        for (uint64_t uid : c.target)
            target.pushBack(makeChild(uid, static_cast<int32_t>(1000 + uid)));
        // Remembers which objects were there. Some are deleted by the call, so these pointers may
        // be compared afterwards but not followed.
        const std::vector<CopyChild*> before(target.begin(), target.end());

        assignByUid(target, source);

        ASSERT_EQ(target.size(), c.source.size());
        std::set<const CopyChild*> seen;
        // Indexed by uid, so the uids in the cases must stay below 2000.
        std::vector<int> usesLeft(2000, 0);
        for (uint64_t uid : c.target)
            ++usesLeft[uid];
        for (std::size_t j = 0; j < target.size(); ++j) {
            const CopyChild* child = target[j];
            EXPECT_EQ(child->uid, c.source[j]) << j;
            // A child placed twice would have two owners and be deleted twice.
            EXPECT_TRUE(seen.insert(child).second) << "placed twice at " << j;
            EXPECT_NE(child, source[j]) << j;
            const bool kept = std::find(before.begin(), before.end(), child) != before.end();
            // A uid with target children left reuses one; once they are used up the source is cloned.
            EXPECT_EQ(kept, usesLeft[c.source[j]] > 0) << j;
            if (kept) {
                --usesLeft[c.source[j]];
                EXPECT_EQ(child->value, static_cast<int32_t>(1000 + c.source[j])) << j;
            } else {
                EXPECT_EQ(child->value, static_cast<int32_t>(c.source[j])) << j;
            }
        }
        // An old child must be alive exactly when it was placed again: a reused one may not be
        // deleted, and an unused one may not be left over.
        for (const CopyChild* old : before)
            EXPECT_EQ(liveChildren().count(old) == 1, seen.count(old) == 1);
        // Catches clones that were made but not placed. For "mixed" the set must have grown by 3
        // source and 3 target children.
        EXPECT_EQ(liveChildren().size(), liveBefore + source.size() + target.size());
    }
}

TEST(AssignByUid, OntoItselfKeepsEveryChild)
{
    DataPointerArray<CopyChild> array;
    for (uint64_t uid : { 4, 2, 9 })
        array.pushBack(makeChild(uid, 1));
    const std::vector<CopyChild*> before(array.begin(), array.end());
    // Both arguments are the same array, so emptying the target before reading the source would
    // lose the children. The result must hold the same objects in the same order, not clones.
    assignByUid(array, array);
    EXPECT_EQ(std::vector<CopyChild*>(array.begin(), array.end()), before);
}

TEST(AssignByUid, AFailingCloneLeavesTheTargetAsItWasAndLeaksNothing)
{
    for (bool nullClone : { true, false }) {
        SCOPED_TRACE(nullClone ? "null clone" : "throwing clone");
        const std::size_t liveBefore = liveChildren().size();
        {
            // The order matters: one clone has been made and one target child matched before the
            // third child fails, so both must be undone. The inner block destroys the arrays
            // before the last count.
            DataPointerArray<CopyChild> source;
            source.pushBack(makeChild(1, 1)); // cloned before the failure
            source.pushBack(makeChild(3, 3)); // kept
            std::unique_ptr<CopyChild> failing;
            if (nullClone)
                failing = std::make_unique<NullCloneChild>();
            else
                failing = std::make_unique<FailingCloneChild>();
            failing->uid = 2;
            // The array takes ownership, so the failing child is freed along with the source.
            source.pushBack(std::move(failing));
            DataPointerArray<CopyChild> target;
            target.pushBack(makeChild(3, 1003));
            target.pushBack(makeChild(4, 1004));
            const std::vector<CopyChild*> before(target.begin(), target.end());

            if (nullClone) {
                // Caught by hand because the message is checked as well; it shows that the null
                // was refused on being pushed into a container.
                try {
                    assignByUid(target, source);
                    ADD_FAILURE() << "no exception";
                } catch (const boost::bad_pointer& error) {
                    EXPECT_STREQ(error.what(), "Null pointer in 'push_back()'");
                }
            } else {
                EXPECT_THROW(assignByUid(target, source), std::bad_alloc);
            }
            EXPECT_EQ(std::vector<CopyChild*>(target.begin(), target.end()), before);
            // Three source children and two target children are alive. A leaked clone of child 1
            // would make it six.
            EXPECT_EQ(liveChildren().size(), liveBefore + 5);
        }
        EXPECT_EQ(liveChildren().size(), liveBefore);
    }
}

} // namespace ValueCopyTest
