/*
 * Tests the type registry: lookup by class name, base sets, merged member tables, factories and
 * lists of derived classes, and last the Qt meta types that carry values in a QVariant. All tests
 * work on the one registry of the process, so a class registered by one test remains there for
 * those that follow. Listings under the broad bases are therefore checked for certain names and
 * not as complete sets.
 */
#include "Fixtures.h"
#include "data/src/DataValueMetaTypes.h"
#include "data/src/Object.h"

#include <QVariant>
#include <gtest/gtest.h>

using namespace Fixture;
using Qvx::DataClassType;
using Qvx::DataTypeRegistry;

namespace {

class Registry : public ::testing::Test
{
protected:
    // Runs before each test on the same registry, so registering a class again has to be harmless.
    void SetUp() override { registerFixtures(); }
    DataTypeRegistry& registry = DataTypeRegistry::instance();
};

} // namespace

TEST_F(Registry, ClassTypesKnowTheirBasesKindAndMembers)
{
    const DataClassType* derived = registry.findClass("FixChildDerived");
    ASSERT_NE(derived, nullptr);
    // The set holds the class itself and also DataContentBase, which does not appear in the
    // descriptor chain.
    EXPECT_EQ(derived->bases(),
        (std::set<std::string> { "FixChildDerived", "FixChild", "DataObjectBase", "DataContentBase" }));
    EXPECT_EQ(derived->kind(), DataClassType::ObjectClass);
    EXPECT_TRUE(derived->inherits("FixChild"));
    EXPECT_FALSE(derived->inherits("FixStruct"));

    const DataClassType* plain = registry.findClass("FixStruct");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->bases(), (std::set<std::string> { "FixStruct", "DataContentBase" }));
    EXPECT_EQ(plain->kind(), DataClassType::StructClass);

    // Members iterate by name; the global index keeps declaration order along the chain.
    std::vector<std::string> names;
    // Counting starts at the root: uid 0, count 1, name 2, flag 3. The local index starts again in
    // each class, so name is 2/1 as the second field of FixChild and flag is 3/0.
    for (const auto& [name, member] : derived->members())
        names.push_back(name + "@" + std::to_string(member.globalIndex) + "/" + std::to_string(member.localIndex));
    EXPECT_EQ(names, (std::vector<std::string> { "count@1/0", "flag@3/0", "name@2/1", "uid@0/0" }));
    EXPECT_EQ(derived->member("uid")->declaringClass, DataObjectBase::staticDescriptor());
    EXPECT_EQ(derived->member("opacity"), nullptr);
}

TEST_F(Registry, MemberKindsAndTypeNames)
{
    const DataClassType* object = registry.findClass("FixObject");
    ASSERT_NE(object, nullptr);
    struct Case
    {
        const char* member;
        Qvx::MemberKind kind;
        const char* typeName;
    };
    // The type name is the name of the type code for primitives and the name of the nested class
    // for objects and structs, with arrays giving the class of their elements.
    const Case cases[] = {
        { "opacity", Qvx::MemberKind_Primitive, "DataType_Float" },
        { "link", Qvx::MemberKind_Primitive, "DataType_WeakRef" },
        { "child", Qvx::MemberKind_Object, "FixChild" },
        { "children", Qvx::MemberKind_ObjectArray, "FixChild" },
        { "embedded", Qvx::MemberKind_Struct, "FixStruct" },
        { "items", Qvx::MemberKind_StructArray, "FixStruct" },
    };
    for (const Case& c : cases) {
        const Qvx::DataMemberType* m = object->member(c.member);
        ASSERT_NE(m, nullptr) << c.member;
        EXPECT_EQ(m->kind, c.kind) << c.member;
        EXPECT_EQ(m->typeName, c.typeName) << c.member;
        // A weak reference counts as a primitive and does not report its target class as its type
        // name, so this call is the way to pick it out.
        EXPECT_EQ(m->isWeakRef(), std::string(c.member) == "link") << c.member;
    }
    EXPECT_TRUE(object->member("url")->hasFlag(FieldFlag_ResourceUrl));
    EXPECT_FALSE(object->member("opacity")->hasFlag(FieldFlag_ResourceUrl));
    EXPECT_TRUE(object->hasWeakRefs());
}

TEST_F(Registry, RedeclaredMemberComesFromTheDerivedClass)
{
    const DataClassType* type = registry.findClass("FixRedeclare");
    ASSERT_NE(type, nullptr);
    // Both FixChild and FixRedeclare declare count, but members are keyed by name. The table has
    // three entries and not four, and the derived declaration takes the place.
    EXPECT_EQ(type->members().size(), 3u); // uid, count, name
    const Qvx::DataMemberType* count = type->member("count");
    EXPECT_EQ(count->declaringClass, FixRedeclare::staticDescriptor());
    EXPECT_EQ(count->typeName, "DataType_UInt");
}

TEST_F(Registry, LookupsOfUnknownNames)
{
    EXPECT_EQ(registry.findClass("NoSuchClass"), nullptr);
    EXPECT_EQ(registry.createInstance("NoSuchClass"), nullptr);
    EXPECT_TRUE(registry.derivedClasses("NoSuchClass").empty());
    EXPECT_EQ(registry.findClass("DataContentBase"), nullptr); // the implicit root is never registered
    // The root type has to be reached through this accessor, as a lookup by its name gives null.
    EXPECT_TRUE(DataClassType::contentBase().builtIn());
    EXPECT_TRUE(DataClassType::contentBase().members().empty());
}

TEST_F(Registry, FactoriesMakeZeroedDefaultInstances)
{
    auto instance = registry.createInstance("FixObject");
    ASSERT_NE(instance, nullptr);
    auto* object = dynamic_cast<FixObject*>(instance.get());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->uid, 0u);
    EXPECT_EQ(object->opacity, 0.f);
    // A default transform is all zeros and not the identity, so code that needs the identity has
    // to set it.
    EXPECT_TRUE(object->transform.isZero());
    EXPECT_EQ(object->mode, FixMode_A);
    EXPECT_EQ(object->child.get(), nullptr);
    EXPECT_TRUE(object->children.empty());
    EXPECT_TRUE(object->items.empty());
    EXPECT_EQ(object->embedded.label, "");
}

TEST_F(Registry, DerivedClassListings)
{
    const auto objects = registry.derivedClasses("DataObjectBase");
    for (const char* name : { "FixChild", "FixChildDerived", "FixRedeclare", "FixObject", "FixNode", "FixLoop" })
        EXPECT_EQ(objects.count(name), 1u) << name;
    EXPECT_EQ(objects.count("DataObjectBase"), 0u);
    EXPECT_EQ(objects.count("FixStruct"), 0u);
    EXPECT_EQ(registry.derivedClasses("FixChild"), (std::set<std::string> { "FixChildDerived", "FixRedeclare" }));
    // The implicit root can be asked for its derived classes although it is not registered itself.
    // Its listing takes in structs as well as objects.
    const auto all = registry.derivedClasses("DataContentBase");
    EXPECT_EQ(all.count("FixStruct"), 1u);
    EXPECT_EQ(all.count("DataObjectBase"), 1u);
    EXPECT_EQ(all.count("DataContentBase"), 0u);
}

namespace first {
// Two distinct C++ classes share the unqualified name Twin, which is the registry's key. Their
// fields `a` and `b` differ, so a test can see which one was registered.
class Twin : public DataObjectBase
{
public:
    QVX_DATA_CLASS(Twin)
    int32_t a;
};
QVX_DATA_DESCRIPTOR(Twin, DataObjectBase, QVX_DATA_FIELD(a))
} // namespace first
namespace second {
class Twin : public DataObjectBase
{
public:
    QVX_DATA_CLASS(Twin)
    float b;
};
QVX_DATA_DESCRIPTOR(Twin, DataObjectBase, QVX_DATA_FIELD(b))
} // namespace second

TEST_F(Registry, FirstRegistrationOfANameWins)
{
    // The entry's address is taken between the registrations. That it stays the same shows that
    // later calls neither replace nor rebuild the entry, so type pointers held elsewhere remain
    // usable. The factory must belong to the first class as well, which the cast at the end
    // checks.
    DataTypeRegistry::registerClass<first::Twin>();
    const DataClassType* type = registry.findClass("Twin");
    DataTypeRegistry::registerClass<second::Twin>();
    DataTypeRegistry::registerClass<first::Twin>();
    EXPECT_EQ(registry.findClass("Twin"), type);
    EXPECT_NE(type->member("a"), nullptr);
    auto instance = registry.createInstance("Twin");
    EXPECT_NE(dynamic_cast<first::Twin*>(instance.get()), nullptr);
}

TEST_F(Registry, ValueTypesAndHandlesTravelInVariants)
{
    // Types are looked up here by exact string: the handle is registered as plain "Object", the
    // value types with their full namespace.
    for (const char* name : { "Object", "Qvx::PaintData::Float3", "Qvx::PaintData::Matrix4",
             "Qvx::PaintData::ByteArray", "Qvx::PaintData::EnumBase", "Qvx::PaintData::DataWeakRefBase" })
        EXPECT_NE(QMetaType::type(name), int(QMetaType::UnknownType)) << name;
    // QVariant returns a default-made value when it cannot convert, so the samples are chosen to
    // differ from a default.
    const QVariant colour = QVariant::fromValue(Float3(1, 2, 3));
    EXPECT_EQ(colour.value<Float3>(), Float3(1, 2, 3));
    const QVariant weak = QVariant::fromValue(DataWeakRefBase(9));
    EXPECT_EQ(weak.value<DataWeakRefBase>().uid, 9u);
}
