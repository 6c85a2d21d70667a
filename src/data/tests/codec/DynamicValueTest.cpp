/*
 * Pins down the behaviour of DynamicValue, a value that is empty, a primitive, an array or a
 * dictionary with an optional type name. The tests go from single values through name ids,
 * dictionaries and arrays to copying, equality and the member map underneath. Name ids come from a
 * table kept per thread, so tests that expect exact ids run their body on a new thread. Errors are
 * checked as part of the contract: typed reads fall back to zero, while structural calls on the
 * wrong kind throw.
 */
#include "data/src/DynamicValue.h"

#include "data/src/DataException.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <thread>

using Qvx::DataException;
using Qvx::DynamicValue;
using Qvx::DynamicValueNames;
namespace PD = Qvx::PaintData;

namespace {

// Runs the body on a thread of its own, so that it starts with an empty name table.
template <typename F> void onFreshThread(F body)
{
    // join returns only after the body has finished, so a lambda may capture locals of the caller
    // by reference. An exception that escapes the body would end the whole process instead of
    // failing one test.
    std::thread t(body);
    t.join();
}

// Builds a typed dictionary with three members: uid, name and an array of three typed dictionaries
// whose index members are 0, 1 and 2. Later tests rely on those counts and indices.
DynamicValue sampleTree()
{
    DynamicValue root;
    root.setTypeName("DataDocument");
    root.member("uid") = DynamicValue::fromUInt64(7);
    root.member("name") = DynamicValue::fromByteArray("doc");
    // member returns a reference into root, so filling list fills the tree in place.
    DynamicValue& list = root.member("materials");
    list.makeArray();
    for (int i = 0; i < 3; ++i) {
        DynamicValue m;
        m.setTypeName("DataMaterial");
        m.member("index") = DynamicValue::fromInt(i);
        list.append(m);
    }
    return root;
}

} // namespace

TEST(DynamicValue, DefaultValueIsEmptyAndUnequalToItself)
{
    DynamicValue v;
    EXPECT_TRUE(v.isEmpty());
    EXPECT_EQ(v.kind(), 0);
    EXPECT_EQ(v.size(), 0u);
    v.clear();
    EXPECT_TRUE(v.isEmpty());
    // An empty value compares unequal even to itself, much as NaN does, so emptiness has to be
    // tested with isEmpty and not with ==.
    EXPECT_FALSE(v == v);
    EXPECT_FALSE(DynamicValue() == DynamicValue());
    EXPECT_TRUE(DynamicValue(v).isEmpty());
}

// Ties each factory to the data type tag it must produce, then checks that a copy equals its
// original. No case holds NaN, which would break that last check.
TEST(DynamicValue, FactoriesHoldTheirDataType)
{
    const float m3[9] = { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    float m4[16];
    for (int i = 0; i < 16; ++i)
        m4[i] = static_cast<float>(i);
    const struct
    {
        DynamicValue value;
        PD::DataType type;
    } cases[] = {
        { DynamicValue::fromFloat(1.5f), PD::DataType_Float },
        { DynamicValue::fromFloat2(1, 2), PD::DataType_Float2 },
        { DynamicValue::fromFloat3(1, 2, 3), PD::DataType_Float3 },
        { DynamicValue::fromFloat4(1, 2, 3, 4), PD::DataType_Float4 },
        { DynamicValue::fromInt(-3), PD::DataType_Int },
        { DynamicValue::fromInt2(1, 2), PD::DataType_Int2 },
        { DynamicValue::fromInt3(1, 2, 3), PD::DataType_Int3 },
        { DynamicValue::fromInt4(1, 2, 3, 4), PD::DataType_Int4 },
        { DynamicValue::fromEnum(4), PD::DataType_Enum },
        { DynamicValue::fromBool(true), PD::DataType_Bool },
        { DynamicValue::fromUInt(7u), PD::DataType_UInt },
        { DynamicValue::fromUInt64(1ull << 40), PD::DataType_UInt64 },
        { DynamicValue::fromMatrix3(m3), PD::DataType_Matrix3 },
        { DynamicValue::fromMatrix4(m4), PD::DataType_Matrix4 },
        { DynamicValue::fromWeakRef(9), PD::DataType_WeakRef },
        { DynamicValue::fromByteArray("abc"), PD::DataType_ByteArray },
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.value.isPrimitive());
        EXPECT_EQ(c.value.primitive()->type(), c.type);
        EXPECT_TRUE(c.value == DynamicValue(c.value));
    }
    // Element (0, 1) is at index 1 * 3 + 0 = 3 of the source array, which holds 4.
    EXPECT_EQ(DynamicValue::fromMatrix3(m3).value<PD::Matrix3>()(0, 1), 4.f); // column-major
    // Element (1, 2) is at index 2 * 4 + 1 = 9, and m4 holds its own indices.
    EXPECT_EQ(DynamicValue::fromMatrix4(m4).value<PD::Matrix4>()(1, 2), 9.f);
    EXPECT_EQ(DynamicValue::fromEnum(4).value<PD::EnumBase>().value, 4);
    EXPECT_EQ(DynamicValue::fromWeakRef(9).value<PD::DataWeakRefBase>().uid, 9u);
}

TEST(DynamicValue, TypedReadsFallBackToZeroWithoutThrowing)
{
    // None of these holds a float, an unsigned integer or any other type read below, so each read
    // must give that type's zero. The signed 7 matters most: reading it as uint32_t gives 0,
    // because reads never convert between types.
    const DynamicValue values[]
        = { DynamicValue(), DynamicValue::fromInt(7), DynamicValue::emptyArray(), DynamicValue::emptyDictionary() };
    for (const DynamicValue& v : values) {
        EXPECT_FALSE(v.holds<float>());
        EXPECT_EQ(v.value<float>(), 0.f);
        EXPECT_EQ(v.value<uint32_t>(), 0u);
        EXPECT_TRUE(v.value<PD::Matrix3>().isZero());
        EXPECT_TRUE(v.value<PD::Float4>().isZero());
        EXPECT_FALSE(v.value<bool>());
        EXPECT_EQ(v.value<PD::DataWeakRefBase>().uid, 0u);
        EXPECT_EQ(v.byteArray(), "");
    }
    EXPECT_TRUE(DynamicValue::fromUInt(7).holds<uint32_t>());
    EXPECT_EQ(DynamicValue::fromUInt(7).value<uint32_t>(), 7u);
    EXPECT_EQ(DynamicValue::fromInt(7).value<int32_t>(), 7);
    // An enum is a type of its own, so a plain integer does not count as one.
    EXPECT_FALSE(DynamicValue::fromInt(7).holds<PD::EnumBase>());
}

TEST(DynamicValue, PrimitiveMemberReadsAreTheTypedReads)
{
    using Qvx::Primitive;
    // One input with the results expected from reading it as an unsigned integer and as a float;
    // name only labels failures.
    struct Case
    {
        const char* name;
        DynamicValue value;
        uint32_t uint;
        float real;
    };
    const Case cases[] = {
        { "empty", DynamicValue(), 0u, 0.f },
        { "dictionary", sampleTree(), 0u, 0.f },
        { "array", DynamicValue::emptyArray(), 0u, 0.f },
        { "int 7", DynamicValue::fromInt(7), 0u, 0.f },
        { "uint 7", DynamicValue::fromUInt(7), 7u, 0.f },
        { "float 2.5", DynamicValue::fromFloat(2.5f), 0u, 2.5f },
    };
    // Only the exact type yields its number: the signed 7 reads as 0 both ways, and the unsigned 7
    // reads as 7 but as 0.f when taken as a float.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Primitive::memberUint32Value(c.value), c.uint);
        EXPECT_EQ(Primitive::memberFloatValue(c.value), c.real);
        // The same reference: the held value itself, or the shared zero.
        EXPECT_EQ(&Primitive::memberUint32Value(c.value), &c.value.value<uint32_t>());
        EXPECT_EQ(&Primitive::memberFloatValue(c.value), &c.value.value<float>());
    }
}

// Ids start at 1 and count up in order of first use, and a repeated name keeps its id. The
// expected numbers depend on every earlier idOf, member and hasMember call in the lambda, so
// adding or moving one shifts those that follow.
TEST(DynamicValue, NameIdsAreIssuedInSequencePerThread)
{
    onFreshThread([] {
        EXPECT_EQ(DynamicValueNames::size(), 0u);
        EXPECT_EQ(DynamicValueNames::idOf("B"), 1u);
        EXPECT_EQ(DynamicValueNames::idOf("A"), 2u);
        EXPECT_EQ(DynamicValueNames::idOf("B"), 1u);
        EXPECT_EQ(DynamicValueNames::idOf(""), 3u); // the empty string is a name like any other
        EXPECT_EQ(DynamicValueNames::nameOf(2), "A");
        // Ids 1 to 3 have been issued at this point, so 0 and 4 are the nearest invalid ids on
        // either side.
        for (uint32_t bad : { 0u, 4u }) {
            try {
                DynamicValueNames::nameOf(bad);
                ADD_FAILURE() << bad;
            } catch (const std::out_of_range& e) {
                EXPECT_STREQ(e.what(), "bimap<>: invalid key");
            }
        }

        // Members are ordered by first registration of their names, not by insertion or alphabet.
        DynamicValue d;
        // A is inserted first, but B has the smaller id from the calls above, so B is listed
        // first.
        d.member("A") = DynamicValue::fromInt(1);
        d.member("B") = DynamicValue::fromInt(2);
        EXPECT_EQ(DynamicValue::memberNames(d.dictionary()), (std::vector<std::string> { "B", "A" }));

        // Asking for a new name enters it: the next new name gets the following id.
        EXPECT_FALSE(d.hasMember("C"));
        // The failed look-up of C took id 4, which leaves 5 for D.
        EXPECT_EQ(DynamicValueNames::idOf("D"), 5u);
        // A name and its id address the same member.
        EXPECT_EQ(d.member(DynamicValueNames::idOf("A")).value<int32_t>(), 1);
        EXPECT_EQ(d.member(DynamicValue::nameId("B")).value<int32_t>(), 2);
    });
    // A second thread begins at 1 again, whatever the first one entered.
    onFreshThread([] { EXPECT_EQ(DynamicValueNames::idOf("zzz"), 1u); });
}

// Names are looked up by view, without a copy: a name given as a pointer and a length, as a literal, as a
// string or as a key is the same name, however long, and names stay right as the table grows past many rehashes.
TEST(DynamicValue, NamesLookedUpByViewAreTheNamesEntered)
{
    onFreshThread([] {
        const std::string longName = "aMemberNameLongerThanAnyShortStringBuffer";
        // The name sits between two padding characters on each side, so a look-up that ignored the
        // given length would run on into "yy" and find another name.
        const std::string buffer = "xx" + longName + "yy";
        const uint32_t id = DynamicValueNames::idOf(buffer.data() + 2, longName.size());
        EXPECT_EQ(DynamicValueNames::idOf(longName), id);
        EXPECT_EQ(DynamicValueNames::idOf(longName.c_str()), id);
        EXPECT_EQ(DynamicValueNames::idOf(std::string_view(longName)), id);
        EXPECT_EQ(Qvx::DynamicValueKey(longName.c_str()).id(), id);
        EXPECT_EQ(Qvx::DynamicValueKey(std::string(longName)).id(), id);
        EXPECT_EQ(DynamicValueNames::nameOf(id), longName);
        // A name with a zero byte inside is its own name, not its prefix.
        const std::string withZero("ab\0cd", 5);
        EXPECT_NE(DynamicValueNames::idOf(withZero), DynamicValueNames::idOf("ab"));
        EXPECT_EQ(DynamicValueNames::nameOf(DynamicValueNames::idOf(withZero)), withZero);

        std::vector<uint32_t> ids;
        for (int i = 0; i < 20000; ++i)
            ids.push_back(DynamicValueNames::idOf("name" + std::to_string(i)));
        // Steps of 997 sample 21 of the names, from 0 to 19940, checking both directions of the
        // table.
        for (int i = 0; i < 20000; i += 997) {
            EXPECT_EQ(DynamicValueNames::nameOf(ids[i]), "name" + std::to_string(i));
            EXPECT_EQ(DynamicValueNames::idOf("name" + std::to_string(i)), ids[i]);
        }
        // An id handed out before the table grew must still belong to the same name.
        EXPECT_EQ(DynamicValueNames::idOf(longName), id);
        DynamicValue d;
        d.member(longName.c_str()) = DynamicValue::fromInt(4);
        EXPECT_EQ(d.memberAt(id).value<int32_t>(), 4);
    });
}

TEST(DynamicValue, DictionaryOperations)
{
    DynamicValue v;
    // Asking an empty value for a member turns it into a dictionary and adds that member, itself
    // still empty. The reference is kept to show below that later inserts and removals leave it
    // valid.
    DynamicValue& x = v.member("x");
    EXPECT_TRUE(x.isEmpty());
    ASSERT_TRUE(v.isDictionary());
    EXPECT_FALSE(v.hasTypeName());
    EXPECT_EQ(v.typeName(), "");

    v.setTypeName("");
    EXPECT_TRUE(v.hasTypeName());
    EXPECT_EQ(v.typeName(), "");
    v.setTypeName("DataLayer");
    EXPECT_EQ(v.typeName(), "DataLayer");

    // Member nodes stay put while others come and go.
    x = DynamicValue::fromFloat(2.f);
    for (int i = 0; i < 100; ++i)
        v.member("m" + std::to_string(i)) = DynamicValue::fromInt(i);
    v.removeMember("m50");
    // Removing a member that does not exist does nothing and does not throw.
    v.removeMember("absent");
    EXPECT_EQ(x.value<float>(), 2.f);
    // x and the 100 numbered members make 101, less the removed m50.
    EXPECT_EQ(v.size(), 100u);
    // Unlike member, memberAt never creates what it does not find. ADD_FAILURE runs only if
    // nothing was thrown.
    try {
        v.memberAt("m50");
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "map::at key not found");
    }

    DynamicValue other = DynamicValue::emptyDictionary();
    // Clearing drops the members and the type name but keeps the kind, so the result equals a new
    // empty dictionary.
    v.clear();
    EXPECT_TRUE(v.isDictionary());
    EXPECT_FALSE(v.hasTypeName());
    EXPECT_TRUE(v == other);
    // The type name takes part in equality even when neither side has members.
    other.setTypeName("DataLayer");
    EXPECT_FALSE(v == other);
}

TEST(DynamicValue, ArrayOperations)
{
    DynamicValue a;
    // The first prepend turns the empty value into an array; 2, then 3 at the back, then 1 at the
    // front gives 1, 2, 3.
    a.prepend(DynamicValue::fromInt(2));
    ASSERT_TRUE(a.isArray());
    a.append(DynamicValue::fromInt(3));
    a.prepend(DynamicValue::fromInt(1));
    ASSERT_EQ(a.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a.elementAt(i).value<int32_t>(), i + 1);
    try {
        a.elementAt(3);
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
    // The argument lives in the storage that append may have to enlarge, so its content must be
    // taken before that storage goes away.
    a.append(a.elementAt(0)); // an element of the array itself
    EXPECT_EQ(a.elementAt(3).value<int32_t>(), 1);

    // a is now 1, 2, 3, 1 and its reverse 1, 3, 2, 1: same size and same elements, so only their
    // order makes them unequal.
    DynamicValue reversed = DynamicValue::emptyArray();
    for (int i = 3; i >= 0; --i)
        reversed.append(a.elementAt(i));
    EXPECT_FALSE(a == reversed);
    EXPECT_FALSE(a == DynamicValue::emptyDictionary());
    a.clear();
    EXPECT_TRUE(a.isArray());
    EXPECT_EQ(a.size(), 0u);
}

// Each call below needs another kind than the one it is given. The checks after the throws make
// sure that no value was converted or altered on the way out.
TEST(DynamicValue, OperationsOnTheWrongKindThrowAndChangeNothing)
{
    DynamicValue prim = DynamicValue::fromInt(5);
    DynamicValue arr = DynamicValue::emptyArray();
    DynamicValue dict = DynamicValue::emptyDictionary();
    DynamicValue empty;

    EXPECT_THROW(prim.member("a"), DataException);
    EXPECT_THROW(arr.setTypeName("X"), DataException);
    EXPECT_THROW(prim.dictionary(), DataException);
    // Only member and the array inserts turn an empty value into a container; a query such as
    // hasMember throws on it.
    EXPECT_THROW(empty.hasMember("a"), DataException);
    EXPECT_THROW(arr.removeMember("a"), DataException);
    EXPECT_THROW(prim.typeName(), DataException);
    EXPECT_THROW(dict.elementAt(0), DataException);
    EXPECT_THROW(dict.append(prim), DataException);
    EXPECT_THROW(prim.prepend(prim), DataException);
    EXPECT_EQ(prim.value<int32_t>(), 5);
    EXPECT_TRUE(arr.isArray() && arr.size() == 0);
    EXPECT_TRUE(dict.isDictionary() && dict.size() == 0);
    // findMember is the look-up that does not throw: a value that is no dictionary gives a null
    // pointer.
    EXPECT_EQ(prim.findMember("a"), nullptr);
}

TEST(DynamicValue, CopiesAreDeepAndAssignmentReplacesContent)
{
    const DynamicValue source = sampleTree();
    DynamicValue copy = source;
    EXPECT_TRUE(copy == source);
    // Changes a value three levels down in the copy; the source must still read 1 there, which it
    // would not if nodes were shared.
    copy.member("materials").elementAt(1).member("index") = DynamicValue::fromInt(99);
    copy.removeMember("name");
    EXPECT_EQ(source.memberAt("materials").elementAt(1).memberAt("index").value<int32_t>(), 1);
    EXPECT_TRUE(source.hasMember("name"));

    // Five members replaced by three: the target ends up equal to the source.
    DynamicValue five;
    five.setTypeName("Other");
    for (const char* n : { "a", "b", "c", "d", "e" })
        five.member(n) = DynamicValue::fromBool(true);
    five = source;
    EXPECT_TRUE(five == source);
    EXPECT_EQ(five.size(), 3u);

    // A matrix replaced by an array (its pool node goes back), and a value replaced by one of its own members.
    const float m[16] = {};
    // The count is taken first and compared relatively, because other live values may already hold
    // nodes of the shared pool.
    const std::size_t nodes = Qvx::matrix4Pool().nodesInUse();
    DynamicValue v = DynamicValue::fromMatrix4(m);
    EXPECT_EQ(Qvx::matrix4Pool().nodesInUse(), nodes + 1);
    v = source.memberAt("materials");
    EXPECT_EQ(Qvx::matrix4Pool().nodesInUse(), nodes);
    EXPECT_TRUE(v.isArray());
    EXPECT_EQ(v.size(), 3u);
    // The source is part of the value being overwritten, so assignment has to secure the element
    // before it releases the old array. Element 2 is the material whose index is 2, as the next
    // step reads.
    v = v.elementAt(2);
    EXPECT_EQ(v.typeName(), "DataMaterial");
    v = v.member("index");
    EXPECT_EQ(v.value<int32_t>(), 2);

    DynamicValue moved = std::move(copy);
    EXPECT_TRUE(moved.isDictionary());
    EXPECT_TRUE(copy.isEmpty()); // a moved-from value stays usable
    // Being empty again, copy becomes a dictionary on its first member call like any new value.
    copy.member("again") = DynamicValue::fromInt(1);

    // Swapping works across kinds: a primitive and an array trade places.
    DynamicValue s1 = DynamicValue::fromInt(1), s2 = DynamicValue::emptyArray();
    s1.swap(s2);
    EXPECT_TRUE(s1.isArray());
    EXPECT_EQ(s2.value<int32_t>(), 1);
}

// Floats compare by value and not by their bits: NaN differs from an identical NaN, while 0 and -0
// are equal. The type must match too, so 1.f is not equal to the integer 1.
TEST(DynamicValue, EqualityFollowsPrimitiveRules)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(DynamicValue::fromFloat(nan) == DynamicValue::fromFloat(nan));
    EXPECT_TRUE(DynamicValue::fromFloat(0.f) == DynamicValue::fromFloat(-0.f));
    EXPECT_FALSE(DynamicValue::fromFloat(1.f) == DynamicValue::fromInt(1));
    EXPECT_TRUE(DynamicValue::fromByteArray("ab") == DynamicValue::fromByteArray(std::string("ab")));
    const DynamicValue a = sampleTree();
    DynamicValue b = a;
    // A changed type name deep inside the tree must make the whole trees unequal.
    b.member("materials").elementAt(0).setTypeName("DataMaterialX");
    EXPECT_FALSE(a == b);
}

// Members kept in blocks behind a sorted index: the order, the look-ups and the reuse of removed slots must
// match an ordered map through inserts in any order, removals and copies, on both sides of the size at which
// look-ups stop scanning and start halving.
TEST(DynamicValue, MemberMapBehavesAsAnOrderedMap)
{
    for (const uint32_t count : { 3u, 16u, 17u, 200u }) {
        SCOPED_TRACE(count);
        DynamicValue::MemberMap members;
        std::map<uint32_t, int> expected;
        // A fixed shuffle: ids 1..count inserted by a stride prime to the count.
        for (uint32_t i = 0; i < count; ++i) {
            // 7919 is prime and divides none of the counts, so each id from 1 to count comes up
            // exactly once, out of order. For a count of 3 the order is 1, 3, 2.
            const uint32_t id = 1 + (i * 7919u) % count;
            members[id] = DynamicValue::fromInt(static_cast<int32_t>(id) * 10);
            expected[id] = static_cast<int32_t>(id) * 10;
        }
        // Id 1 is odd and so outlives the removal of the even ids, which makes its address a fixed
        // point for the checks that members never move.
        const DynamicValue* kept = &members.find(1)->second;
        for (uint32_t id = 2; id <= count; id += 2) {
            EXPECT_EQ(members.erase(id), 1u);
            expected.erase(id);
        }
        EXPECT_EQ(members.erase(count + 5), 0u);
        // Refilled slots of removed members, and new ids past the end.
        for (uint32_t id = count + 1; id <= count + 4; ++id) {
            EXPECT_TRUE(members.try_emplace(id, DynamicValue::fromInt(static_cast<int32_t>(id) * 10)).second);
            expected[id] = static_cast<int32_t>(id) * 10;
        }
        // The id is taken, so the map reports false and keeps the old value; the comparison with
        // expected below would notice a -1.
        EXPECT_FALSE(members.try_emplace(1, DynamicValue::fromInt(-1)).second);
        EXPECT_EQ(&members.find(1)->second, kept); // members never move
        const DynamicValue::MemberMap copy = members;
        for (const DynamicValue::MemberMap* map : { static_cast<const DynamicValue::MemberMap*>(&members), &copy }) {
            ASSERT_EQ(map->size(), expected.size());
            auto want = expected.begin();
            for (const auto& [id, value] : *map) {
                EXPECT_EQ(id, want->first);
                EXPECT_EQ(value.value<int32_t>(), want->second);
                ++want;
            }
            // The probes cover 0 below the smallest id, the removed even ids and two ids past the
            // largest, count + 4.
            for (uint32_t id = 0; id <= count + 6; ++id) {
                EXPECT_EQ(map->count(id), expected.count(id)) << id;
                const auto lower = map->lower_bound(id);
                const auto wantLower = expected.lower_bound(id);
                // No member has id 0, so 0 can stand for the end iterator in both maps.
                EXPECT_EQ(lower == map->end() ? 0u : lower->first, wantLower == expected.end() ? 0u : wantLower->first);
                const auto upper = map->upper_bound(id);
                const auto wantUpper = expected.upper_bound(id);
                EXPECT_EQ(upper == map->end() ? 0u : upper->first, wantUpper == expected.end() ? 0u : wantUpper->first);
            }
        }
        EXPECT_TRUE(copy == members);
        // A copy is made at its exact size, its index beside its members; growing moves the index out and
        // reuses the room it took for members, while the members already there stay put.
        DynamicValue::MemberMap grown = copy;
        const DynamicValue* first = &grown.find(1)->second;
        std::map<uint32_t, int> grownExpected = expected;
        // Adds 3 * count ids, all above the present maximum of count + 4, so none replaces a
        // member. For a count of 3 these are 16 to 24.
        for (uint32_t id = 2 * count + 10; id < 5 * count + 10; ++id) {
            grown[id] = DynamicValue::fromInt(static_cast<int32_t>(id));
            grownExpected[id] = static_cast<int32_t>(id);
        }
        EXPECT_EQ(&grown.find(1)->second, first);
        EXPECT_EQ(first->value<int32_t>(), 10);
        ASSERT_EQ(grown.size(), grownExpected.size());
        std::size_t at = 0;
        for (const auto& [id, value] : grownExpected) {
            // nth addresses members by their rank in id order; at is advanced only in the second
            // check, so both look at the same member.
            EXPECT_EQ(grown.nth(at).first, id);
            EXPECT_EQ(grown.nth(at++).second.value<int32_t>(), value);
        }
        DynamicValue::MemberMap swapped;
        swapped.swap(grown);
        // Swapping hands over the storage itself, so the member keeps its address under the new
        // owner.
        EXPECT_EQ(&swapped.find(1)->second, first);
        EXPECT_TRUE(grown.empty());
        members.clear();
        EXPECT_TRUE(members.empty());
        // The copy must have stayed full when the map it was taken from was cleared.
        EXPECT_FALSE(copy == members);
    }
}
