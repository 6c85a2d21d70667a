/*
 * Checks the class descriptors made by the QVX_DATA macros and the functions that read them. A
 * descriptor holds a name, a link to its base, and a table of the fields its own class declares;
 * object and struct fields link on to further descriptors, so classes may form cycles. Descriptors
 * are compared by address, because a class has a single record. The first test compares whole
 * tables with live instances, and the later ones follow the links, race the first build, and try
 * the hash, containment and walking functions.
 */
#include "Fixtures.h"

#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace Fixture;

namespace {

struct ExpectedField
{
    const char* name;
    DataType type;
    const ClassDescriptor* nested;
    uint32_t flags;
    const void* address; // the member in a real instance
};

// Compares one descriptor with the expected rows in declaration order. The expected offset is the
// member's address minus the start of the instance, so it follows the real layout and needs no
// hand-written number. Both pointers must therefore belong to the same object.
void expectTable(const ClassDescriptor* d, const char* name, const ClassDescriptor* base, const void* instance,
    const std::vector<ExpectedField>& expected)
{
    SCOPED_TRACE(name);
    EXPECT_STREQ(d->name, name);
    EXPECT_EQ(d->base, base);
    // This stops the function on a mismatch, since the loop below would otherwise index past the
    // shorter table.
    ASSERT_EQ(d->fieldCount, expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const FieldDescriptor& f = d->fields[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(f.name, expected[i].name);
        EXPECT_EQ(f.type, expected[i].type);
        EXPECT_EQ(f.nested, expected[i].nested);
        EXPECT_EQ(f.flags, expected[i].flags);
        EXPECT_EQ(
            f.offset, uint64_t(static_cast<const char*>(expected[i].address) - static_cast<const char*>(instance)));
    }
    // Reading at fieldCount is valid because the table carries one blank entry after the last
    // field, so a walker can also stop at a null name. For a class with no fields, it is the only
    // entry.
    const FieldDescriptor& end = d->fields[d->fieldCount];
    EXPECT_EQ(end.name, nullptr);
    EXPECT_EQ(end.type, DataType_Void);
    EXPECT_EQ(end.offset, 0u);
    EXPECT_EQ(end.nested, nullptr);
    EXPECT_EQ(end.flags, 0u);
}

// A class that adds no member: its table is empty and compiles without warnings.
class FixNoFields : public FixChild
{
public:
    QVX_DATA_CLASS(FixNoFields)
};
// The trailing comma passes an empty field list as the third macro argument.
QVX_DATA_DESCRIPTOR(FixNoFields, FixChild, )

} // namespace

TEST(Reflection, TablesFollowTheDeclaredMemberTypesAndRealOffsets)
{
    FixObject o;
    // The inherited uid is absent here, as a table lists only what its own class declares.
    expectTable(FixObject::staticDescriptor(), "FixObject", DataObjectBase::staticDescriptor(), &o,
        {
            { "opacity", DataType_Float, nullptr, 0, &o.opacity },
            { "color", DataType_Float4, nullptr, 0, &o.color },
            { "transform", DataType_Matrix4, nullptr, 0, &o.transform },
            { "mode", DataType_Enum, nullptr, 0, &o.mode },
            { "link", DataType_WeakRef, FixObject::staticDescriptor(), 0, &o.link },
            { "url", DataType_ByteArray, nullptr, FieldFlag_ResourceUrl, &o.url },
            { "child", DataType_Pointer, FixChild::staticDescriptor(), 0, &o.child },
            { "children", DataType_PointerArray, FixChild::staticDescriptor(), 0, &o.children },
            { "embedded", DataType_Struct, FixStruct::staticDescriptor(), 0, &o.embedded },
            { "items", DataType_Array, FixStruct::staticDescriptor(), 0, &o.items },
            { "owningItems", DataType_Array, FixOwningStruct::staticDescriptor(), 0, &o.owningItems },
        });
    // The derived object can supply the address because its base part starts at the same place, so
    // base offsets hold for derived instances too. The null base shows that the chain of
    // descriptors ends at this class.
    expectTable(DataObjectBase::staticDescriptor(), "DataObjectBase", nullptr, &o,
        { { "uid", DataType_UInt64, nullptr, 0, &o.uid } });
    FixStruct s;
    expectTable(FixStruct::staticDescriptor(), "FixStruct", nullptr, &s,
        {
            { "value", DataType_Float, nullptr, 0, &s.value },
            { "cell", DataType_Int2, nullptr, 0, &s.cell },
            { "label", DataType_ByteArray, nullptr, 0, &s.label },
        });
    FixChildDerived c;
    expectTable(FixChildDerived::staticDescriptor(), "FixChildDerived", FixChild::staticDescriptor(), &c,
        { { "flag", DataType_Bool, nullptr, 0, &c.flag } });
    FixNoFields empty;
    expectTable(FixNoFields::staticDescriptor(), "FixNoFields", FixChild::staticDescriptor(), &empty, {});

    // The virtual accessor answers the most derived record through a base reference.
    const DataContentBase& asBase = c;
    EXPECT_EQ(asBase.descriptor(), FixChildDerived::staticDescriptor());
}

TEST(Reflection, CyclicClassGraphCompletesFromAnyEntry)
{
    const ClassDescriptor* loop = FixLoop::staticDescriptor();
    const ClassDescriptor* node = FixNode::staticDescriptor();
    // Each of the two classes nests the other, and FixNode nests itself as well. A descriptor's
    // address must thus be available before its table is filled, or building one would never
    // finish.
    EXPECT_EQ(node->fields[0].nested, node); // "nodes" nests the class itself
    EXPECT_EQ(node->fields[1].nested, loop);
    EXPECT_EQ(loop->fields[0].nested, node);
    EXPECT_EQ(loop->fields[1].nested, node);
    EXPECT_EQ(loop->base, DataObjectBase::staticDescriptor());
    EXPECT_EQ(node->fieldCount, 2u);
}

namespace {

// Classes touched by no other test, so that the threads below race on their very first build.
class RaceB;
class RaceA : public DataObjectBase
{
public:
    QVX_DATA_CLASS(RaceA)
    DataPointer<RaceB> b;
};
class RaceB : public DataObjectBase
{
public:
    QVX_DATA_CLASS(RaceB)
    DataPointerArray<RaceA> as;
    // This second field gives RaceB a count of 2 against 1 for RaceA, so the threads can tell the
    // two records apart.
    float x;
};
QVX_DATA_DESCRIPTOR(RaceA, DataObjectBase, QVX_DATA_FIELD(b))
QVX_DATA_DESCRIPTOR(RaceB, DataObjectBase, QVX_DATA_FIELD(as) QVX_DATA_FIELD(x))

} // namespace

TEST(Reflection, ConcurrentFirstCallsSeeOnlyCompleteRecords)
{
    std::vector<std::thread> threads;
    // Each thread writes only its own element and the vector is not resized while they run, so no
    // lock is needed. With vector<bool>, neighbouring flags would share memory and the writes
    // would race.
    std::vector<int> bad(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &bad] {
            // Odd threads enter the cycle at RaceA, even ones at RaceB and reach RaceA over its
            // first field. Both entry points are thus in play during the first build.
            const ClassDescriptor* a
                = (t % 2) ? RaceA::staticDescriptor() : RaceB::staticDescriptor()->fields[0].nested;
            const ClassDescriptor* b = a->fields[0].nested;
            // A half-built record would lack a count, a nested link or a base. The null check on
            // `b` has to come before its fields are read.
            if (a->fieldCount != 1 || !b || b->fieldCount != 2 || b->fields[0].nested != a || !b->base)
                bad[t] = 1;
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(bad, std::vector<int>(8, 0));
}

TEST(Reflection, ClassNameHashIsCrc32OfTheName)
{
    // This is the standard check value of CRC-32, which fixes the polynomial as well as the start
    // and final values.
    EXPECT_EQ(classNameHash("123456789"), 0xCBF43926u);
    EXPECT_EQ(classNameHash("DataMaterial"), 0x8DBA7BB7u);
    EXPECT_EQ(classNameHash(""), 0u);

    const ClassDescriptor* derived = FixChildDerived::staticDescriptor();
    for (const char* kind : { "FixChildDerived", "FixChild", "DataObjectBase" })
        EXPECT_TRUE(derived->isKindOfHash(classNameHash(kind))) << kind;
    // DataContentBase is refused although it is the C++ root, because the descriptor chain stops
    // at DataObjectBase. FixRedeclare is a sibling that shares only the base FixChild.
    for (const char* other : { "DataContentBase", "FixRedeclare", "FixStruct" })
        EXPECT_FALSE(derived->isKindOfHash(classNameHash(other))) << other;
}

TEST(Reflection, ContainsObjectsLooksAtOwnFieldsAndNestedValues)
{
    struct Case
    {
        const ClassDescriptor* descriptor;
        bool expected;
    };
    const Case cases[] = {
        { FixObject::staticDescriptor(), true }, // Pointer and PointerArray of its own
        { FixOwningStruct::staticDescriptor(), true }, // a struct owning an object
        { FixStruct::staticDescriptor(), false },
        { FixChild::staticDescriptor(), false },
        { FixChildDerived::staticDescriptor(), false }, // the base is not consulted
        { FixLoop::staticDescriptor(), true },
        { nullptr, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(containsObjects(c.descriptor), c.expected) << (c.descriptor ? c.descriptor->name : "null");
        // The free function accepts null, whereas the member function needs a descriptor to be
        // called on.
        if (c.descriptor) {
            EXPECT_EQ(c.descriptor->hasObjectFields(), c.expected);
        }
    }
}

TEST(Reflection, VisitReflectionWalksRootFirst)
{
    // Both callbacks append to one list, so the position of each class among the fields is checked
    // along with the names.
    struct Recorder : Qvx::IReflVisitor
    {
        std::vector<std::string> seen;
        void beginClass(const ClassDescriptor* d) override { seen.push_back(std::string("class ") + d->name); }
        void visitField(const FieldDescriptor* f) override { seen.push_back(f->name); }
    } recorder;
    Qvx::visitReflection(FixChildDerived::staticDescriptor(), recorder);
    EXPECT_EQ(recorder.seen,
        (std::vector<std::string> {
            "class DataObjectBase", "uid", "class FixChild", "count", "name", "class FixChildDerived", "flag" }));
    Recorder none;
    Qvx::visitReflection(nullptr, none);
    EXPECT_TRUE(none.seen.empty());
}
