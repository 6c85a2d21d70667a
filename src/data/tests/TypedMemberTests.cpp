// The typed member reads: one kind each, no conversion, and the handle's own failures before the kind's.
#include "ContextFixtures.h"

#include <cstdint>

namespace Fixture {

// One member of each kind next to the two read kinds.
class FixTyped : public DataObjectBase
{
public:
    QVX_DATA_CLASS(FixTyped)
    uint32_t count = 7;
    // Together with wideCount this holds a small value, 3 and 4, that would fit an unsigned 32-bit
    // integer, so a refused read is due to the kind and not to the range.
    int32_t signedCount = 3;
    uint64_t wideCount = 4;
    FixMode mode = FixMode_B;
    Float3 point = Float3(1.f, -2.f, 0.5f);
    Float2 flatPoint = Float2(1.f, 2.f);
    Float4 tint = Float4(1.f, 2.f, 3.f, 4.f);
    Int2 cell = Int2(-1, 2);
    Int3 voxel = Int3(3, -4, 5);
    Int4 rect = Int4(6, 7, -8, 9);
    DataPointer<FixChild> child;
};

// The tests address the members by the names listed here, so a member added to FixTyped needs an
// entry here besides its declaration.
QVX_DATA_DESCRIPTOR(FixTyped, DataObjectBase,
    QVX_DATA_FIELD(count) QVX_DATA_FIELD(signedCount) QVX_DATA_FIELD(wideCount) QVX_DATA_FIELD(mode)
        QVX_DATA_FIELD(point) QVX_DATA_FIELD(flatPoint) QVX_DATA_FIELD(tint) QVX_DATA_FIELD(cell) QVX_DATA_FIELD(voxel)
            QVX_DATA_FIELD(rect) QVX_DATA_FIELD(child))

} // namespace Fixture

namespace {

using namespace Fixture;
using Qvx::Object;
using Qvx::Primitive;

// Every test gets its own typed object with the default values above, so writes made in one test
// do not reach another.
class TypedMemberTest : public ContextTest
{
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        // Registration has to come before createObject, which is given the class by name. SetUp
        // runs for each test, so the same class may be registered repeatedly in one process.
        Qvx::DataTypeRegistry::registerClass<FixTyped>();
        typed = context.createObject("FixTyped");
        // Gives root a filled object member, while typed.child is left unset. The failure table
        // reads both, so a pointer member is refused whether it holds an object or not.
        root.setObject("child", newChild(1));
    }

    Object typed;
};

TEST_F(TypedMemberTest, ReadsTheirOwnKindByValue)
{
    EXPECT_EQ(typed.getIntegerMember("count"), 7u);
    typed.setPrimitive("count", Primitive(uint32_t(0xFFFFFFFFu)));
    // All 32 bits set would read as -1 if the value went through a signed integer on the way.
    EXPECT_EQ(typed.getIntegerMember("count"), 0xFFFFFFFFu);

    const Float3 point = typed.getFloat3Member("point");
    EXPECT_EQ(point, Float3(1.f, -2.f, 0.5f));
    // A copy: writing the member afterwards leaves the value read before.
    typed.setPrimitive("point", Primitive(Float3(9.f, 9.f, 9.f)));
    EXPECT_EQ(point, Float3(1.f, -2.f, 0.5f));
    EXPECT_EQ(typed.getFloat3Member("point"), Float3(9.f, 9.f, 9.f));
}

TEST_F(TypedMemberTest, VectorAndIntReadersTakeOnlyTheirWidth)
{
    EXPECT_EQ(typed.getIntMember("signedCount"), 3);
    EXPECT_EQ(typed.getInt2Member("cell"), Qvx::PaintData::Int2(-1, 2));
    EXPECT_EQ(typed.getInt3Member("voxel"), Qvx::PaintData::Int3(3, -4, 5));
    EXPECT_EQ(typed.getInt4Member("rect"), Qvx::PaintData::Int4(6, 7, -8, 9));
    EXPECT_EQ(typed.getFloat2Member("flatPoint"), Float2(1.f, 2.f));
    EXPECT_EQ(typed.getFloat4Member("tint"), Float4(1.f, 2.f, 3.f, 4.f));

    // The reads are stored as lambdas and run later inside errorOf, so building the table cannot
    // throw. The rows vary one property at a time where they can: Int3 against Int2 differs in
    // width, Float4 against Int4 in the component type.
    const struct
    {
        const char* what;
        std::function<void()> read;
    } mismatches[] = {
        { "UInt as Int", [&] { typed.getIntMember("count"); } },
        { "Enum as Int", [&] { typed.getIntMember("mode"); } },
        { "Int3 as Int2", [&] { typed.getInt2Member("voxel"); } },
        { "Int2 as Int3", [&] { typed.getInt3Member("cell"); } },
        { "Float4 as Int4", [&] { typed.getInt4Member("tint"); } },
        { "Float3 as Float2", [&] { typed.getFloat2Member("point"); } },
        { "Int4 as Float4", [&] { typed.getFloat4Member("rect"); } },
    };
    for (const auto& c : mismatches)
        EXPECT_EQ(errorOf(c.read), "DataPrimitive: type mismatch") << c.what;
    // An Object without an instance fails before the name "rect" can matter, so the message is
    // about the handle and not about the member.
    EXPECT_EQ(errorOf([] { Object().getInt4Member("rect"); }), "Null object access");
}

TEST_F(TypedMemberTest, FailuresNameTheFirstFaultyStep)
{
    // The expected texts show the order of the checks: first the handle, then whether the member
    // exists, then whether it is a primitive, and last its kind. For example, "nothing" is
    // reported as absent even though it is read as a Float3.
    const struct
    {
        const char* what;
        std::function<void()> read;
        const char* expected;
    } cases[] = {
        // No conversion between kinds, even where the value would fit.
        { "Int as UInt", [&] { typed.getIntegerMember("signedCount"); }, "DataPrimitive: type mismatch" },
        { "UInt64 as UInt", [&] { typed.getIntegerMember("wideCount"); }, "DataPrimitive: type mismatch" },
        { "Enum as UInt", [&] { typed.getIntegerMember("mode"); }, "DataPrimitive: type mismatch" },
        { "Float3 as UInt", [&] { typed.getIntegerMember("point"); }, "DataPrimitive: type mismatch" },
        { "Float4 as Float3", [&] { typed.getFloat3Member("tint"); }, "DataPrimitive: type mismatch" },
        { "Float2 as Float3", [&] { typed.getFloat3Member("flatPoint"); }, "DataPrimitive: type mismatch" },
        { "UInt as Float3", [&] { typed.getFloat3Member("count"); }, "DataPrimitive: type mismatch" },
        // The handle's and the member's own checks come first.
        { "null object, UInt", [&] { Object().getIntegerMember("count"); }, "Null object access" },
        { "null object, Float3", [&] { Object().getFloat3Member("point"); }, "Null object access" },
        { "missing member", [&] { typed.getFloat3Member("nothing"); },
            "The member 'nothing' in 'FixTyped' doesn't exist" },
        { "object member", [&] { typed.getFloat3Member("child"); }, "The member is not a Primitive" },
        { "object member, UInt", [&] { root.getIntegerMember("child"); }, "The member is not a Primitive" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.read), c.expected) << c.what;
    // The count is still its initial 7, so the refused reads above left the object as it was.
    EXPECT_EQ(typed.getIntegerMember("count"), 7u);
}

TEST_F(TypedMemberTest, Float3ValueIsAReferenceIntoThePrimitive)
{
    Primitive value(Float3(1.f, 2.f, 3.f));
    const Primitive& constant = value;
    const Float3& held = constant.float3Value();
    // Equal addresses from two calls mean that the accessor hands out the stored vector. Had it
    // returned a temporary, a change to the primitive would not show through held.
    EXPECT_EQ(&held, &constant.float3Value());
    // Writes through the non-const accessor: only y changes, from 2 to 5, and held sees it without
    // a new read.
    value.float3Value().y() = 5.f;
    EXPECT_EQ(held, Float3(1.f, 5.f, 3.f));
    // A Float4 contains enough components for a Float3, yet it is refused, as the accessor checks
    // the kind and not the size.
    EXPECT_EQ(errorOf([] { Primitive(Float4(1.f, 2.f, 3.f, 4.f)).float3Value(); }), "DataPrimitive: type mismatch");
    EXPECT_EQ(errorOf([] { Primitive(uint32_t(3)).float3Value(); }), "DataPrimitive: type mismatch");
}

} // namespace
