/*
 * Pins down the Primitive value type: its kinds and typed reads, its transfer to and from plain
 * fields, its equality, and the pool nodes that hold its matrices. The sample list and the read
 * table follow the type codes, so one loop index serves as code, sample position and, less one,
 * read position. Pool tests compare the nodes in use with a count taken at the start, since other
 * live matrices may hold nodes too. The remaining tests cover the pool by itself, visitor
 * dispatch, and the names and sizes of the type codes.
 */
#include "data/src/DataException.h"
#include "data/src/IDataVisitor.h"
#include "data/src/Primitive.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <thread>
#include <vector>

using namespace Qvx;
using namespace Qvx::PaintData;

namespace {

// Every primitive kind with a non-zero sample value.
std::vector<Primitive> samples()
{
    Matrix3 m3;
    m3.setConstant(3.f);
    Matrix4 m4 = Matrix4::Identity();
    // The position of an entry must equal its type code, from 0 for void to 16 for the byte array.
    // The kind test indexes this list by code.
    return {
        Primitive(),
        Primitive(1.5f),
        Primitive(Float2(1, 2)),
        Primitive(Float3(1, 2, 3)),
        Primitive(Float4(1, 2, 3, 4)),
        Primitive(int32_t(-7)),
        Primitive(Int2(1, 2)),
        Primitive(Int3(1, 2, 3)),
        Primitive(Int4(1, 2, 3, 4)),
        Primitive(EnumBase(3)),
        Primitive(true),
        Primitive(uint32_t(7)),
        Primitive(uint64_t(1) << 40),
        Primitive(m3),
        Primitive(m4),
        Primitive(DataWeakRefBase(42)),
        Primitive(std::string("bytes\0here", 10)),
    };
}

// One typed read per kind, in code order from Float.
const std::vector<std::function<void(Primitive&)>> kReads = {
    [](Primitive& p) { p.floatValue(); },
    [](Primitive& p) { p.float2Value(); },
    [](Primitive& p) { p.float3Value(); },
    [](Primitive& p) { p.float4Value(); },
    [](Primitive& p) { p.intValue(); },
    [](Primitive& p) { p.int2Value(); },
    [](Primitive& p) { p.int3Value(); },
    [](Primitive& p) { p.int4Value(); },
    [](Primitive& p) { p.enumValue(); },
    [](Primitive& p) { p.boolValue(); },
    [](Primitive& p) { p.uint32Value(); },
    [](Primitive& p) { p.uint64Value(); },
    [](Primitive& p) { p.matrix3Value(); },
    [](Primitive& p) { p.matrix4Value(); },
    [](Primitive& p) { p.weakRefValue(); },
    [](Primitive& p) { p.stringValue(); },
};

// Turns the outcome of a read into text, so that success and mismatch can be checked by one
// comparison. Only DataException is caught; any other exception leaves this function.
std::string mismatchText(const std::function<void(Primitive&)>& read, Primitive& p)
{
    try {
        read(p);
    } catch (const DataException& e) {
        return e.what();
    }
    return "read";
}

} // namespace

TEST(Primitive, KindIsTheDataTypeCodeAndOnlyTheMatchingReadSucceeds)
{
    auto values = samples();
    ASSERT_EQ(values.size(), 17u);
    for (int kind = 0; kind < 17; ++kind) {
        SCOPED_TRACE(dataTypeName(kind));
        Primitive& p = values[kind];
        EXPECT_EQ(p.type(), kind);
        EXPECT_EQ(p.byteSize(), dataTypeSize(kind));
        // Void has no typed read, so reads start at 1 and sit one lower in the table. With 17
        // kinds and 16 reads, 272 pairs are tried and 16 of them succeed.
        for (int read = 1; read < 17; ++read)
            EXPECT_EQ(mismatchText(kReads[read - 1], p), read == kind ? "read" : "DataPrimitive: type mismatch");
    }
    EXPECT_EQ(values[DataType_Enum].enumValue().value, 3);
    // The sample holds 5 + 1 + 4 = 10 bytes; code that stopped at the zero byte would report 5.
    EXPECT_EQ(values[DataType_ByteArray].stringValue().size(), 10u); // embedded zero bytes kept
}

TEST(Primitive, ZeroValuesAndFieldReads)
{
    // Without a source address the value is all zeros, so a matrix made this way is not the
    // identity.
    EXPECT_TRUE(Primitive::fromMemory(DataType_Matrix4).matrix4Value().isZero());
    // A type code as the argument selects the kind and does not become a number: the result reads
    // as an empty byte array.
    EXPECT_EQ(Primitive(DataType_ByteArray).stringValue(), "");
    EXPECT_EQ(Primitive::fromMemory(DataType_WeakRef).weakRefValue().uid, 0u);
    // Codes 17 to 20 are data types beyond the last primitive one, and 99 is no type at all. Each
    // yields a void primitive and not an error, so callers have to check the type.
    for (int notPrimitive : { 0, 17, 18, 19, 20, 99 })
        EXPECT_EQ(Primitive::fromMemory(notPrimitive, nullptr).type(), DataType_Void);

    struct alignas(16)
    {
        float f = 2.5f;
        Int3 i3 { 4, 5, 6 };
        Matrix3 m3 = Matrix3::Identity();
        std::string s = "label";
    } fields;
    EXPECT_EQ(Primitive::fromField(DataType_Float, &fields.f).floatValue(), 2.5f);
    EXPECT_EQ(Primitive::fromMemory(DataType_Int3, &fields.i3).int3Value(), Int3(4, 5, 6));
    EXPECT_EQ(Primitive::fromMemory(DataType_Matrix3, &fields.m3).matrix3Value(), Matrix3::Identity());
    EXPECT_EQ(Primitive::fromMemory(DataType_ByteArray, &fields.s).stringValue(), "label");
}

TEST(Primitive, WriteToReportsChangesByTheRuleOfEachKind)
{
    // For floats the result follows ==, not the bytes. NaN differs from itself, so writing it over
    // NaN reports a change both times, while -0 equals 0 and reports none.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float f = 1.f;
    EXPECT_FALSE(Primitive(1.f).writeTo(&f));
    EXPECT_TRUE(Primitive(2.f).writeTo(&f));
    EXPECT_EQ(f, 2.f);
    f = nan;
    EXPECT_TRUE(Primitive(nan).writeTo(&f));
    EXPECT_TRUE(Primitive(nan).writeTo(&f));
    f = 0.f;
    EXPECT_FALSE(Primitive(-0.f).writeTo(&f));
    EXPECT_TRUE(std::signbit(f)); // stored although not a change

    Float3 f3(1, 2, 3);
    EXPECT_FALSE(Primitive(Float3(1, 2, 3)).writeTo(&f3));
    EXPECT_TRUE(Primitive(Float3(1, 2, 4)).writeTo(&f3));

    std::string s = "abc";
    EXPECT_FALSE(Primitive("abc").writeTo(&s));
    // "abd" has the length of the old text and differs in its last byte; "abdx" starts with the
    // old text and differs only in length. Both must count as changes.
    EXPECT_TRUE(Primitive("abd").writeTo(&s));
    EXPECT_TRUE(Primitive("abdx").writeTo(&s));
    EXPECT_EQ(s, "abdx");

    // A bare array of 16 floats takes the place of a Matrix4 field, so the 16 * 4 = 64 written
    // bytes can be compared directly. It starts as zeros, which makes the first write a change and
    // the second none.
    alignas(16) float m[16] = {};
    Matrix4 ident = Matrix4::Identity();
    Primitive pm(ident);
    EXPECT_TRUE(pm.writeTo(m));
    EXPECT_EQ(std::memcmp(m, ident.data(), 64), 0);
    EXPECT_FALSE(pm.writeTo(m));
    EXPECT_EQ(pm.data(), pm.matrix4Value().data()); // the pool node, not the primitive
    EXPECT_NE(pm.data(), static_cast<const void*>(&pm));

    int32_t untouched = 9;
    EXPECT_FALSE(Primitive().writeTo(&untouched));
    EXPECT_EQ(untouched, 9);
    EXPECT_EQ(Primitive().data(), nullptr);

    bool flag = false;
    EXPECT_TRUE(Primitive(true).writeTo(&flag));
    // A weak reference is written as its bare 8-byte uid, so a plain integer can receive it; 5
    // over 5 is no change.
    uint64_t uid = 5;
    EXPECT_FALSE(Primitive(DataWeakRefBase(5)).writeTo(&uid));
}

TEST(Primitive, EqualityComparesKindAndValue)
{
    EXPECT_EQ(Primitive(), Primitive());
    // Kind counts before value: a float, an int and an enum that all hold 1 are unequal to one
    // another.
    EXPECT_NE(Primitive(1.f), Primitive(int32_t(1)));
    EXPECT_NE(Primitive(EnumBase(1)), Primitive(int32_t(1)));
    EXPECT_EQ(Primitive("same"), Primitive(std::string("same")));
    EXPECT_EQ(Primitive(0.f), Primitive(-0.f));
    EXPECT_NE(Primitive(std::nanf("")), Primitive(std::nanf("")));
    EXPECT_EQ(Primitive(Matrix3(Matrix3::Identity())), Primitive(Matrix3(Matrix3::Identity())));
}

TEST(Primitive, MatrixValuesOwnTheirPoolNodes)
{
    FixedNodePool& pool3 = matrix3Pool();
    FixedNodePool& pool4 = matrix4Pool();
    const auto base3 = pool3.nodesInUse();
    const auto base4 = pool4.nodesInUse();
    {
        Primitive a(Matrix4(Matrix4::Identity()));
        Primitive b(a);
        b.matrix4Value()(0, 0) = 5.f;
        EXPECT_EQ(a.matrix4Value()(0, 0), 1.f);
        // Moving a matrix gives the new primitive a node of its own and leaves the source's node
        // in place. With `a`, `b` and `moved` alive, that makes three nodes above the base count.
        Primitive moved(std::move(a));
        EXPECT_EQ(a.matrix4Value()(0, 0), 1.f); // a moved-from matrix stays readable
        EXPECT_EQ(pool4.nodesInUse(), base4 + 3);

        Primitive m3(Matrix3(Matrix3::Identity()));
        const void* node = m3.data();
        // The temporary on the right has its own node, which is back in the pool once the
        // statement ends, so the count below is one and not two.
        m3 = Primitive(Matrix3(Matrix3::Zero()));
        EXPECT_EQ(m3.data(), node); // same kind: assigned in place
        EXPECT_EQ(pool3.nodesInUse(), base3 + 1);

        Primitive f(1.f);
        // Changing from float to matrix takes a second node. Assigning a float to `m3` afterwards
        // must give its node back, which brings the count down to one again.
        f = m3;
        EXPECT_EQ(pool3.nodesInUse(), base3 + 2);
        m3 = Primitive(2.f);
        EXPECT_EQ(pool3.nodesInUse(), base3 + 1);
        EXPECT_EQ(m3.floatValue(), 2.f);
    }
    EXPECT_EQ(pool3.nodesInUse(), base3);
    EXPECT_EQ(pool4.nodesInUse(), base4);
}

TEST(Primitive, ByteArrayAssignmentsAcrossKinds)
{
    Primitive p(3.f);
    // The held string has to be created where a float was, replaced by a moved one and at last
    // destroyed for an int. Three zero bytes also check that the length is kept, since as a C
    // string they would be empty.
    p = Primitive(std::string(3, '\0'));
    EXPECT_EQ(p.stringValue(), std::string(3, '\0'));
    Primitive q("abc");
    p = std::move(q);
    EXPECT_EQ(p.stringValue(), "abc");
    p = Primitive(int32_t(4));
    EXPECT_EQ(p.intValue(), 4);
}

TEST(FixedNodePool, ChunksAreMadeOnDemandAndSurplusFreeChunksReleased)
{
    FixedNodePool pool(64, 4, 1);
    EXPECT_EQ(pool.chunkCount(), 0u);
    std::vector<void*> nodes;
    // No chunk exists until the first allocation. Twelve nodes at four to a chunk then need
    // exactly three chunks.
    for (int i = 0; i < 12; ++i) {
        nodes.push_back(pool.allocate());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(nodes.back()) % 16, 0u);
    }
    EXPECT_EQ(pool.chunkCount(), 3u);
    for (void* n : nodes)
        pool.release(n);
    EXPECT_EQ(pool.nodesInUse(), 0u);
    EXPECT_EQ(pool.chunkCount(), 1u); // one wholly free chunk kept
    pool.release(nullptr);
}

TEST(FixedNodePool, MatrixValuesOnManyThreads)
{
    // Each thread writes its own number, so a node given to two threads at once would show up as a
    // wrong value at (3, 3). Two primitives per round make 8 * 2000 * 2 = 32000 values passing
    // through the pool. The final count is meaningful only after the joins, when no thread holds a
    // node.
    const auto base = matrix4Pool().nodesInUse();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 2000; ++i) {
                Matrix4 m = Matrix4::Constant(float(t));
                Primitive a(m);
                Primitive b(a);
                if (b.matrix4Value()(3, 3) != float(t))
                    std::abort();
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(matrix4Pool().nodesInUse(), base);
}

namespace {

// Records the visits in order, and for Int3 and Matrix3 also where the value lies, so a test can
// tell a reference from a copy. That address is valid only while the visited primitive lives.
// Kinds without an override here fall back to the base class and leave no record.
struct RecordingVisitor : IDataVisitor
{
    std::vector<std::string> calls;
    const void* address = nullptr;
    void visitInt3(const Int3& v) override
    {
        calls.push_back("Int3");
        address = &v;
    }
    void visitUInt64(uint64_t v) override { calls.push_back("UInt64 " + std::to_string(v)); }
    void visitMatrix3(const Matrix3& v) override
    {
        calls.push_back("Matrix3");
        address = v.data();
    }
    void visitByteArray(const ByteArray& v) override { calls.push_back("ByteArray " + v); }
    void visitFloat(float) override { calls.push_back("Float"); }
};

} // namespace

TEST(Primitive, AcceptCallsTheVisitOfTheHeldKind)
{
    RecordingVisitor visitor;
    Primitive().accept(visitor);
    EXPECT_TRUE(visitor.calls.empty());

    Primitive i3(Int3(1, 2, 3));
    i3.accept(visitor);
    EXPECT_EQ(visitor.address, i3.data()); // by reference
    Primitive(uint64_t(77)).accept(visitor);
    Primitive m3(Matrix3(Matrix3::Identity()));
    m3.accept(visitor);
    EXPECT_EQ(visitor.address, m3.data());
    Primitive("x").accept(visitor);
    EXPECT_EQ(visitor.calls, (std::vector<std::string> { "Int3", "UInt64 77", "Matrix3", "ByteArray x" }));
}

TEST(DataType, NamesAndSizes)
{
    EXPECT_STREQ(dataTypeName(DataType_Void), "DataType_Void");
    EXPECT_STREQ(dataTypeName(DataType_WeakRef), "DataType_WeakRef");
    EXPECT_STREQ(dataTypeName(DataType_Struct), "DataType_Struct");
    // Code 21 is the first one past the end; its name is an empty string, not a null pointer.
    EXPECT_STREQ(dataTypeName(21), "");
    // Listed in type code order. The 32 for the byte array does not depend on the text, as the
    // 10-byte sample reports the same size, and the last four types have no primitive size.
    const uint64_t sizes[] = { 0, 4, 8, 12, 16, 4, 8, 12, 16, 4, 1, 4, 8, 36, 64, 8, 32, 0, 0, 0, 0 };
    for (int code = 0; code < DataTypeCount; ++code)
        EXPECT_EQ(dataTypeSize(code), sizes[code]) << dataTypeName(code);
}
