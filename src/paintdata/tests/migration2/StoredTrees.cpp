/*
 * Builds stored-data trees by hand, runs single migration steps on them, and compares or prints
 * the results for tests. The typed readers go through at(), which records a test failure and
 * yields a shared empty value instead of inserting a member. sameTree() walks two trees with
 * compare() and adds a dump() of both to its message when they differ. step() looks the updaters
 * up in the serializer singleton, so the tests run the registered steps and not copies of them.
 */
#include "StoredTrees.h"

#include "paintdata/src/PaintDataSerializer.h"

#include <map>
#include <sstream>

namespace StoredTrees {

using Qvx::PaintData::DataType;

DynamicValue dict(const char* typeName, Members members)
{
    DynamicValue value = DynamicValue::emptyDictionary();
    // A null typeName sets no type name, and dump() then prints "(no type)" for the dictionary.
    if (typeName)
        value.setTypeName(typeName);
    for (const auto& [name, member] : members)
        value.member(name) = member;
    return value;
}

DynamicValue list(std::initializer_list<DynamicValue> elements)
{
    DynamicValue value = DynamicValue::emptyArray();
    for (const DynamicValue& element : elements)
        value.append(element);
    return value;
}

namespace {

void dumpPrimitive(std::ostream& out, const Qvx::Primitive& p)
{
    switch (p.type()) {
    case Qvx::PaintData::DataType_Float:
        out << "Float " << p.floatValue();
        break;
    case Qvx::PaintData::DataType_Float2:
        out << "Float2 (" << p.float2Value().x() << ", " << p.float2Value().y() << ")";
        break;
    case Qvx::PaintData::DataType_Float3:
        out << "Float3 (" << p.float3Value().transpose() << ")";
        break;
    case Qvx::PaintData::DataType_Enum:
        out << "Enum " << p.enumValue().value;
        break;
    case Qvx::PaintData::DataType_Bool:
        out << "Bool " << p.boolValue();
        break;
    case Qvx::PaintData::DataType_UInt:
        // The stream is shared with the values that follow, so the base has to go back to decimal.
        // Here u(18) prints as 0x12; without std::dec a later e(18) would print as 12 as well.
        out << "UInt 0x" << std::hex << p.uint32Value() << std::dec;
        break;
    case Qvx::PaintData::DataType_UInt64:
        out << "UInt64 " << p.uint64Value();
        break;
    case Qvx::PaintData::DataType_WeakRef:
        out << "WeakRef " << p.weakRefValue().uid;
        break;
    case Qvx::PaintData::DataType_ByteArray:
        out << "ByteArray \"" << p.stringValue() << "\"";
        break;
    default:
        // A type without a case of its own shows only its type number, so two different values of
        // such a type look the same in a dump.
        out << "kind " << static_cast<int>(p.type());
    }
}

void dumpInto(std::ostream& out, const DynamicValue& value, int depth)
{
    // The caller has already written the "name: " or "index: " prefix, so the indent applies only
    // to the lines of children, two spaces per level.
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    if (value.isEmpty()) {
        out << "empty\n";
    } else if (const Qvx::Primitive* p = value.primitive()) {
        dumpPrimitive(out, *p);
        out << "\n";
    } else if (const DynamicValue::Array* a = value.array()) {
        out << "[" << a->size() << "]\n";
        for (std::size_t i = 0; i < a->size(); ++i) {
            out << indent << "  " << i << ": ";
            dumpInto(out, (*a)[i], depth + 1);
        }
    } else {
        out << (value.hasTypeName() ? value.typeName() : std::string("(no type)")) << "\n";
        // By name, so that dumps made on different threads compare equal.
        std::map<std::string, const DynamicValue*> byName;
        // The map holds pointers to the members in place. They stay valid because the tree is not
        // changed during the walk.
        for (const auto& [id, member] : value.dictionary().members)
            byName.emplace(Qvx::DynamicValueNames::nameOf(id), &member);
        for (const auto& [name, member] : byName) {
            out << indent << "  " << name << ": ";
            dumpInto(out, *member, depth + 1);
        }
    }
}

// Returns an empty string for equal trees, otherwise the path and kind of the first difference,
// with a as the actual tree and b as the expected one. If the second element of a root member
// "sourceColor" lacks "mode", the result is "root.sourceColor[1].mode: missing".
std::string compare(const DynamicValue& a, const DynamicValue& b, const std::string& path)
{
    // Has to come first: the branches below test only the kind of a and then read b as the same
    // kind.
    if (a.kind() != b.kind())
        return path + ": kinds differ";
    if (a.isEmpty())
        return {};
    if (a.isPrimitive())
        return *a.primitive() == *b.primitive() ? std::string() : path + ": values differ";
    if (a.isArray()) {
        if (a.size() != b.size())
            return path + ": " + std::to_string(a.size()) + " elements, expected " + std::to_string(b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            const std::string d = compare(a.elementAt(i), b.elementAt(i), path + "[" + std::to_string(i) + "]");
            if (!d.empty())
                return d;
        }
        return {};
    }
    if (a.typeNameId() != b.typeNameId())
        return path + ": type " + a.typeName() + ", expected " + b.typeName();
    const auto& am = a.dictionary().members;
    const auto& bm = b.dictionary().members;
    // Goes through the expected members first, which finds missing and differing ones. Members
    // that only the actual tree has are left to the second loop.
    for (const auto& [id, member] : bm) {
        const auto it = am.find(id);
        if (it == am.end())
            return path + "." + Qvx::DynamicValueNames::nameOf(id) + ": missing";
        const std::string d = compare(it->second, member, path + "." + Qvx::DynamicValueNames::nameOf(id));
        if (!d.empty())
            return d;
    }
    // Without this loop a step that leaves an old member behind would still compare equal.
    for (const auto& entry : am) {
        if (!bm.count(entry.first))
            return path + "." + Qvx::DynamicValueNames::nameOf(entry.first) + ": unexpected";
    }
    return {};
}

} // namespace

std::string dump(const DynamicValue& value)
{
    std::ostringstream out;
    dumpInto(out, value, 0);
    return out.str();
}

::testing::AssertionResult sameTree(const DynamicValue& actual, const DynamicValue& expected)
{
    const std::string difference = compare(actual, expected, "root");
    if (difference.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << difference << "\nactual:\n"
                                         << dump(actual) << "expected:\n"
                                         << dump(expected);
}

// An unknown version throws std::out_of_range, because the returned reference has no way to stand
// for "none".
Qvx::IDataUpdater& step(std::uint32_t sourceVersion)
{
    for (const auto& registered : Qvx::PaintDataSerializer::instance().updaters()) {
        if (registered->sourceVersion() == sourceVersion)
            return *registered;
    }
    throw std::out_of_range("no registered step from version " + std::to_string(sourceVersion));
}

void runStep(std::uint32_t sourceVersion, DynamicValue& root)
{
    step(sourceVersion).update(root, nullptr);
}

std::vector<std::pair<std::uint32_t, std::int32_t>> blendings(const DynamicValue& entries)
{
    std::vector<std::pair<std::uint32_t, std::int32_t>> result;
    // The array check guards the dereference in the loop below. The failure is recorded and an
    // empty list returned, so the calling test goes on.
    if (!entries.isArray()) {
        ADD_FAILURE() << "perChannelBlending is not an array";
        return result;
    }
    for (const DynamicValue& entry : *entries.array()) {
        // These are EXPECT checks, so an entry with the wrong type or opacity fails the test but
        // still adds its pair, and the result keeps one pair per entry.
        EXPECT_EQ(entry.typeName(), "DataBlending");
        EXPECT_EQ(at(entry, "opacity").value<float>(), 1.0f);
        result.emplace_back(uintAt(entry, "channelTypes"), enumAt(entry, "blendingMode"));
    }
    return result;
}

const DynamicValue& at(const DynamicValue& dictionary, const char* name)
{
    // Static, so that the reference returned for a missing member outlives the call. A reference
    // to a found member points into the dictionary and is valid only as long as that member is.
    static const DynamicValue none;
    const DynamicValue* member = dictionary.findMember(name);
    if (!member) {
        ADD_FAILURE() << "no member " << name << " in\n" << dump(dictionary);
        return none;
    }
    return *member;
}

std::uint32_t uintAt(const DynamicValue& dictionary, const char* name)
{
    const DynamicValue& member = at(dictionary, name);
    EXPECT_TRUE(member.holds<std::uint32_t>()) << name;
    return member.value<std::uint32_t>();
}

std::int32_t enumAt(const DynamicValue& dictionary, const char* name)
{
    const DynamicValue& member = at(dictionary, name);
    EXPECT_TRUE(member.holds<Qvx::PaintData::EnumBase>()) << name;
    return member.value<Qvx::PaintData::EnumBase>().value;
}

std::uint64_t uidAt(const DynamicValue& dictionary, const char* name)
{
    const DynamicValue& member = at(dictionary, name);
    // A uid may be stored as a weak reference or as a plain 64-bit number. Both ref(7) and u64(7)
    // read as 7, and only another type fails the check below.
    if (member.holds<Qvx::PaintData::DataWeakRefBase>())
        return member.value<Qvx::PaintData::DataWeakRefBase>().uid;
    EXPECT_TRUE(member.holds<std::uint64_t>()) << name;
    return member.value<std::uint64_t>();
}

std::string bytesAt(const DynamicValue& dictionary, const char* name)
{
    const DynamicValue& member = at(dictionary, name);
    EXPECT_TRUE(member.holds<Qvx::PaintData::ByteArray>()) << name;
    return member.byteArray();
}

} // namespace StoredTrees
