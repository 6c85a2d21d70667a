/*
 * Checks two sets of helpers: functions that cut and join MDL names, driven by a table of inputs
 * and results, and functions that read, write and remove attributes of database elements. The
 * attribute tests work on a light that is created in a transaction but not stored. Their steps
 * depend on their order, since later checks use attributes left by earlier ones. Setting a
 * reference reports a status number, which two functions turn into text.
 */
#include "iray/src/AttributeUtils.h"

#include "StandInFixture.h"
#include "iray/src/MdlNames.h"
#include "iray/src/TransactionGuard.h"
#include "ptsdk/IElements.h"
#include "ptsdk/Values.h"

namespace Qvx::IRay::testing {
namespace {

TEST(MdlNames, FormDatabaseNamesOfModulesAndTheirDefinitions)
{
    using Function = std::string (*)(const std::string&);
    struct Row
    {
        const char* function;
        Function apply;
        std::string in;
        std::string out;
    };
    const std::string builtins = std::string("mdl::") + "<builtins>";
    // A lambda without captures converts to the plain function pointer that the rows hold.
    const Function moduleDbName = [](const std::string& name) { return mdlModuleDbName(name); };
    const Function moduleNameOf = [](const std::string& name) { return mdlModuleNameOf(name); };
    // Forming a module's database name is repeatable: base and ::base gain the prefix, while
    // mdl::base stays as it is. mdlModuleNameOf cuts at the last scope before the simple name,
    // ignoring the signature: mdl::base::file_texture(texture_2d,color) gives mdl::base. The < of
    // an operator does not disturb the cut, and float, having no scope, has no module.
    const Row rows[] = {
        { "mdlModuleDbName", moduleDbName, "::base", "mdl::base" },
        { "mdlModuleDbName", moduleDbName, "base", "mdl::base" },
        { "mdlModuleDbName", moduleDbName, "<builtins>", builtins },
        { "mdlModuleDbName", moduleDbName, "::nvidia::core_definitions::", "mdl::nvidia::core_definitions" },
        { "mdlModuleDbName", moduleDbName, "mdl::base", "mdl::base" },
        { "mdlModuleDbName", moduleDbName, "mdl", "mdl" },
        { "mdlModuleDbName", moduleDbName, "", "" },
        { "mdlModuleDbName", moduleDbName, "::", "mdl::" },
        { "mdlModuleNameOf", moduleNameOf, "mdl::base::file_texture(texture_2d,color)", "mdl::base" },
        { "mdlModuleNameOf", moduleNameOf, "mdl::operator<(int,int)", "mdl" },
        { "mdlModuleNameOf", moduleNameOf, builtins + "::x", builtins },
        { "mdlModuleNameOf", moduleNameOf, "mdl::T[](int)", "mdl" },
        { "mdlModuleNameOf", moduleNameOf, "float", "" },
        { "mdlModuleName", mdlModuleName, "mdl::anno::in_group(string)", "mdl::anno" },
        { "mdlModuleDbNameOf", mdlModuleDbNameOf, "::base::file_texture", "mdl::base" },
        { "mdlSimpleName", mdlSimpleName, "mdl::base::file_texture(texture_2d,color)",
            "file_texture(texture_2d,color)" },
        { "mdlSimpleName", mdlSimpleName, "mdl::float", "float" },
        { "mdlSimpleNameWithoutSignature", mdlSimpleNameWithoutSignature, "mdl::base::file_texture(texture_2d,color)",
            "file_texture" },
        { "mdlNameFromDbName", mdlNameFromDbName, "mdl::base", "::base" },
        { "mdlNameFromDbName", mdlNameFromDbName, "::base", "::base" },
        { "mdlNameAfterFirstScope", mdlNameAfterFirstScope, "mdl::qvx::lib::tile", "qvx::lib::tile" },
        { "mdlNameAfterFirstScope", mdlNameAfterFirstScope, "tile", "tile" },
        { "stripMdlSignature", stripMdlSignature, "mdl::base::f(int)", "mdl::base::f" },
        { "stripMdlSignature", stripMdlSignature, "mdl::base::f", "mdl::base::f" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.apply(row.in), row.out) << row.function << "(\"" << row.in << "\")";

    // The separator is written once, whichever part brings one: ::base with file_texture and base
    // with ::file_texture give the same name.
    EXPECT_EQ(mdlQualifiedDbName("::base", "file_texture"), "mdl::base::file_texture");
    EXPECT_EQ(mdlQualifiedDbName("base", "::file_texture"), "mdl::base::file_texture");
    EXPECT_EQ(mdlQualifiedDbName("base", ""), "base") << "an empty simple name leaves the module name alone";
    std::string name = "mdl::base";
    // An empty segment adds no separator either, so the chain ends as mdl::base::x::y without a
    // doubled scope.
    appendMdlSegment(name, "");
    appendMdlSegment(name, "x");
    appendMdlName(name, "y");
    EXPECT_EQ(name, "mdl::base::x::y");
}

class AttributeUtilsTest : public StandInTest
{
protected:
    void SetUp() override
    {
        StandInTest::SetUp();
        start();
    }

    // An element of the transaction, not stored.
    ptsdk::Handle<ptsdk::IElement> element(ptsdk::ITransaction* transaction, const char* type = "Light")
    {
        // The handle takes over the reference that create returns and releases it at the end.
        return ptsdk::Handle<ptsdk::IElement>(transaction->create<ptsdk::IElement>(type));
    }
};

TEST_F(AttributeUtilsTest, ReadWriteAndRemoveTypedAttributes)
{
    // A read transaction is enough here because the light is never stored.
    TransactionGuard guard = TransactionGuard::read(context_);
    const ptsdk::Handle<ptsdk::IElement> light = element(guard.transaction());
    ASSERT_TRUE(light);

    int count = 7;
    EXPECT_FALSE(readAttribute(light.get(), "count", count));
    EXPECT_EQ(count, 7) << "untouched on failure";
    // The value's type picks the type of an attribute that does not exist yet: a Sint32 value
    // makes a Sint32 attribute.
    ASSERT_TRUE(writeAttribute(light.get(), "count", ptsdk::Sint32(3)));
    ASSERT_TRUE(readAttribute(light.get(), "count", count));
    EXPECT_EQ(count, 3);
    EXPECT_STREQ(light->get_attribute_type_name("count"), "Sint32");

    // An attribute of another type is edited, not replaced, and refuses the value.
    EXPECT_FALSE(writeAttribute(light.get(), "count", 2.5f));
    EXPECT_STREQ(light->get_attribute_type_name("count"), "Sint32");
    // A read that converted the number would put 3 here, so -1 surviving shows that types must
    // match.
    float asFloat = -1.0f;
    EXPECT_FALSE(readAttribute(light.get(), "count", asFloat));
    EXPECT_EQ(asFloat, -1.0f);
    // The requested Float32 counts only when the attribute has to be created. An existing one
    // comes back with its own type, so a caller must not assume the type it asked for.
    const ptsdk::Handle<ptsdk::IData> same = editOrCreateAttribute(light.get(), "count", "Float32");
    ASSERT_TRUE(same);
    EXPECT_STREQ(same->get_type_name(), "Sint32");

    bool flag = false;
    ASSERT_TRUE(writeAttribute(light.get(), "flag", true));
    ASSERT_TRUE(readAttribute(light.get(), "flag", flag));
    EXPECT_TRUE(flag);

    struct Vector
    {
        const char* name;
        bool written;
        const char* type;
    };
    // The writes run while the array is being initialised, in row order, and the loop below checks
    // their results. The number of components picks the type: 1, 2, 3 gives Float32<3>.
    const Vector vectors[] = { { "v2", writeVector(light.get(), "v2", 1, 2), "Float32<2>" },
        { "v3", writeVector(light.get(), "v3", 1, 2, 3), "Float32<3>" },
        { "v4", writeVector(light.get(), "v4", 1, 2, 3, 4), "Float32<4>" } };
    for (const Vector& vector : vectors) {
        EXPECT_TRUE(vector.written) << vector.name;
        EXPECT_STREQ(light->get_attribute_type_name(vector.name), vector.type);
    }
    // Starts zeroed, so the 1 and the 4 checked below can come only from the read.
    ptsdk::Float32_vector<4> v4 {};
    // The temporary handle lives to the end of the full expression, which is long enough for
    // get_value to use the attribute.
    ASSERT_EQ(ptsdk::get_value(ptsdk::Handle<const ptsdk::IData>(light->access_attribute("v4")).get(), v4), 0);
    EXPECT_EQ(v4.v[0], 1.0f);
    EXPECT_EQ(v4.v[3], 4.0f);
    EXPECT_FALSE(writeVector(light.get(), "count", 1, 2)) << "a number is no vector";

    // What counts is that the attribute is gone afterwards, so removing a missing one succeeds.
    EXPECT_TRUE(removeAttribute(light.get(), "missing"));
    EXPECT_TRUE(removeAttribute(light.get(), "flag"));
    EXPECT_EQ(light->get_attribute_type_name("flag"), nullptr);

    // Every helper fails at once on no attribute set.
    std::string text;
    EXPECT_FALSE(readAttribute(nullptr, "count", count));
    EXPECT_FALSE(writeAttribute(nullptr, "count", ptsdk::Sint32(1)));
    EXPECT_FALSE(writeVector(nullptr, "v", 1, 2, 3));
    EXPECT_FALSE(removeAttribute(nullptr, "count"));
    EXPECT_FALSE(readString(nullptr, "name", text));
    EXPECT_FALSE(editOrCreateAttribute(nullptr, "x", "Sint32"));
    // Failure is a status here, not a bool: 1 would read as true if it were tested as one, so
    // callers must compare with 0.
    EXPECT_EQ(setReference(nullptr, "material", "m"), 1);
}

TEST_F(AttributeUtilsTest, StringsAndReferences)
{
    {
        // The inner block ends this change before the read transaction opens, so that the later
        // one can find the target by name.
        TransactionGuard guard = TransactionGuard::change(context_);
        const ptsdk::Handle<ptsdk::IElement> target = element(guard.transaction(), "Instance");
        ASSERT_EQ(guard->store(target.get(), "target", 0), 0);
    }
    TransactionGuard guard = TransactionGuard::read(context_);
    const ptsdk::Handle<ptsdk::IElement> light = element(guard.transaction());
    std::string text = "kept";
    EXPECT_FALSE(readString(light.get(), "material", text));
    EXPECT_EQ(text, "kept");

    EXPECT_EQ(setReference(light.get(), "material", "target"), 0);
    ASSERT_TRUE(readString(light.get(), "material", text));
    EXPECT_EQ(text, "target") << "a reference reads as the name of the element it points to";
    // Status 2 is the number that the table below words as a missing element.
    EXPECT_EQ(setRefAttribute(light.get(), "material", "nowhere"), 2);
    ASSERT_TRUE(readStringAttribute(light.get(), "material", text));
    EXPECT_EQ(text, "target") << "a refused reference keeps the old one";
    EXPECT_EQ(setReference(light.get(), "material", ""), 0);
    ASSERT_TRUE(readString(light.get(), "material", text));
    EXPECT_EQ(text, "");

    const ptsdk::Handle<ptsdk::IData> label = editOrCreateAttribute(light.get(), "label", "String");
    ASSERT_EQ(ptsdk::set_value(label.get(), "key light"), 0);
    ASSERT_TRUE(readString(light.get(), "label", text));
    EXPECT_EQ(text, "key light");
    ASSERT_TRUE(writeAttribute(light.get(), "count", ptsdk::Sint32(1)));
    // The attribute exists, so the refusal comes from its type and not from its absence.
    EXPECT_FALSE(readString(light.get(), "count", text)) << "a number is no text";
    EXPECT_EQ(setReference(light.get(), "label", "target"), 1) << "a string attribute takes no reference";

    struct Row
    {
        int status;
        const char* reference;
        const char* refError;
    };
    // The two functions agree except on 3 and 4, which only refErrorText explains;
    // referenceStatusText answers them with the general error. An unlisted number such as -1 gets
    // that general text from both.
    const Row rows[] = {
        { 0, "", "" },
        { 1, "Unknown Error", "Unknown Error" },
        { 2, "There is no element with that name.", "There is no element with that name." },
        { 3, "Unknown Error",
            "The reference can not be set to the element because the element is in a more private scope than the "
            "reference." },
        { 4, "Unknown Error", "The reference is typed and the type of the referenced element does not match." },
        { -1, "Unknown Error", "Unknown Error" },
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(referenceStatusText(row.status), row.reference) << row.status;
        EXPECT_STREQ(refErrorText(row.status), row.refError) << row.status;
    }
}

} // namespace
} // namespace Qvx::IRay::testing
