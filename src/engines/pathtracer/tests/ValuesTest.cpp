/*
 * Checks typed values, database storage and render context creation through the interfaces that a
 * client uses. The first test needs only the factory: it makes values by type name and passes them
 * through the generic get and set accessors, a structure, an array and a map. The other tests
 * share a fixture that loads the iray plugin, starts the database and hands out transactions on
 * its global scope or on a given one. Elements are made by a transaction, stored under a name and
 * then reached by that name, and each refusal is told apart by its code.
 */
#include "ptsdk/Values.h"

#include "NeurayFixture.h"
#include "ptsdk/IDatabase.h"
#include "ptsdk/IElements.h"
#include "ptsdk/IFactory.h"
#include "ptsdk/IPluginConfiguration.h"

#include <string>

namespace ptsdk::testing {
namespace {

TEST_F(NeurayTest, TheFactoryMakesEveryValueTypeAndTheGenericAccessorsCheckTypes)
{
    Handle<IFactory> factory = component<IFactory>();
    ASSERT_TRUE(factory) << "offered before the start";
    const char* const types[] = { "Sint32", "Uint32", "Float32", "Boolean", "String", "Color", "Float32<2>",
        "Float32<3>", "Float32<4>", "Ref", "Section_plane", "Section_plane[]", "Map<Interface>" };
    for (const char* type : types) {
        Handle<IData> value(factory->create(type));
        ASSERT_TRUE(value) << type;
        EXPECT_STREQ(value->get_type_name(), type);
    }
    // Vector names are made for lengths 2 to 4; an unlisted length gives null, not a nearby type.
    EXPECT_FALSE(Handle<IData>(factory->create("Float32<5>")));

    Handle<IData> number(factory->create("Uint32"));
    EXPECT_EQ(set_value(number.get(), Uint32(16)), 0);
    Uint32 read = 0;
    EXPECT_EQ(get_value(number.get(), read), 0);
    EXPECT_EQ(read, 16u);
    // The value holds 16, which a float could represent exactly, so the refusal is about the type
    // and not about lost precision.
    float asFloat = 0;
    EXPECT_EQ(get_value(number.get(), asFloat), -1) << "numbers are not converted";
    EXPECT_EQ(set_value(number.get(), "16"), -1);
    // The cast gives the null pointer a type by which the accessor can be chosen.
    EXPECT_EQ(get_value(static_cast<const IData*>(nullptr), read), -1);

    Handle<IData> colour(factory->create("Color"));
    // The components are exact in binary floating point, so the checks can compare with equality.
    ASSERT_EQ(set_value(colour.get(), Color { 1, 0.5f, 0.25f, 1 }), 0);
    Color c {};
    ASSERT_EQ(get_value(colour.get(), c), 0);
    EXPECT_EQ(c.g, 0.5f);

    // The section plane's four members, and an array that takes only section planes.
    Handle<IStructure> plane(interface_cast<IStructure>(factory->create("Section_plane")));
    ASSERT_TRUE(plane);
    ASSERT_EQ(plane->get_length(), 4u);
    const char* const members[] = { "origin", "normal", "clip_light", "disabled" };
    for (Size i = 0; i < 4; ++i)
        EXPECT_STREQ(plane->get_key(i), members[i]);
    // The edited member must write through to the plane, because the normal read back from the
    // array element below has to show this change.
    ASSERT_EQ(set_value(Handle<IData>(plane->edit_value("normal")).get(), Float32_vector<3> { { 0, 0, 1 } }), 0);
    Handle<IDynamic_array> planes(interface_cast<IDynamic_array>(factory->create("Section_plane[]")));
    ASSERT_EQ(planes->push_back(plane.get()), 0);
    // A value of the wrong type (-1) and a null (-2) have separate codes, and neither refusal may
    // add an element: the length is still 1 afterwards.
    EXPECT_EQ(planes->push_back(colour.get()), -1);
    EXPECT_EQ(planes->push_back(nullptr), -2);
    ASSERT_EQ(planes->get_length(), 1u);
    Handle<const IStructure> copy(interface_cast<const IStructure>(planes->access_element(0)));
    Float32_vector<3> normal {};
    ASSERT_EQ(get_value(Handle<const IData>(copy->access_value("normal")).get(), normal), 0);
    EXPECT_EQ(normal.v[2], 1.0f);

    Handle<IMap> map(interface_cast<IMap>(factory->create("Map<Interface>")));
    ASSERT_EQ(map->insert("plane", plane.get()), 0);
    EXPECT_TRUE(map->has_key("plane"));
    // Compares addresses: the map must return the inserted object itself, not an equal copy.
    EXPECT_EQ(Handle<IInterface>(map->get_value("plane")).get(), static_cast<IInterface*>(plane.get()));
}

// Fixture for tests that need a running database. It loads the renderer plugin before the database
// starts and keeps the database and its global scope in members, so that a test body only has to
// open transactions.
class StoreTest : public NeurayTest
{
protected:
    void SetUp() override
    {
        NeurayTest::SetUp();
        Handle<IPlugin_configuration> plugins = component<IPlugin_configuration>();
        ASSERT_EQ(plugins->load_plugin_library(LIMNEX_IRAY_PLUGIN), 0);
        database_ = startedDatabase();
        // A failed assertion ends SetUp here, before the null handle is used, and googletest then
        // skips the test body but still runs TearDown.
        ASSERT_TRUE(database_);
        global_ = database_->get_global_scope();
    }

    void TearDown() override
    {
        // The scope and the database are let go before the base class tears down, so the fixture
        // holds no database interface past that point.
        global_.reset();
        database_.reset();
        NeurayTest::TearDown();
    }

    // Opens a transaction on the given scope, or on the global one when none is passed.
    Handle<ITransaction> transaction(IScope* scope = nullptr)
    {
        return Handle<ITransaction>((scope != nullptr ? scope : global_.get())->create_transaction());
    }

    Handle<IDatabase> database_;
    Handle<IScope> global_;
};

TEST_F(StoreTest, StoreRemoveAndCopyAnswerTheirCodes)
{
    Handle<ITransaction> t = transaction();
    Handle<ITransaction> other = transaction();
    Handle<IElement> light(t->create<IElement>("Light"));
    Handle<IElement> module(t->create<IElement>("Module"));
    // Made by the second transaction, so that storing it through the first one can be refused with
    // -7.
    Handle<IElement> foreign(other->create<IElement>("Light"));
    Handle<IData> value(t->create<IData>("Sint32"));
    ASSERT_TRUE(value) << "the transaction makes values too";
    ASSERT_EQ(t->store(module.get(), "mdl::base"), 0);

    struct Row
    {
        const char* what;
        Sint32 code;
        Sint32 expected;
    };
    // The calls run while the array is initialised, and a braced list is evaluated from top to
    // bottom, so later rows build on earlier ones. For example, "light" is stored by the seventh
    // row, which lets the eighth fail as a second store and the later copy succeed. The loop below
    // only compares the recorded codes.
    const Row rows[] = {
        { "null element", t->store(nullptr, "x"), -2 },
        { "null name", t->store(light.get(), nullptr), -2 },
        { "empty name", t->store(light.get(), ""), -1 },
        { "a value", t->store(value.get(), "x"), -4 },
        { "another transaction's element", t->store(foreign.get(), "x"), -7 },
        { "a module's name", t->store(light.get(), "mdl::base"), -9 },
        { "first store", t->store(light.get(), "light"), 0 },
        { "second store", t->store(light.get(), "light_2"), -6 },
        { "copy of a module", t->copy("mdl::base", "mdl::copy"), -6 },
        { "copy onto a module", t->copy("light", "mdl::base"), -9 },
        { "copy", t->copy("light", "light_copy"), 0 },
        { "copy of nothing", t->copy("missing", "y"), -1 },
        { "remove of nothing", t->remove("missing"), -1 },
        { "remove of null", t->remove(nullptr), -2 },
        { "remove", t->remove("light_copy"), 0 },
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.code, row.expected) << row.what;
    ASSERT_EQ(t->commit(), 0);
    // In the open transaction this element gave -7; now -3 wins, so a closed transaction is
    // reported before the element's owner.
    EXPECT_EQ(t->store(foreign.get(), "late"), -3);
    EXPECT_EQ(t->remove("light"), -3);
    EXPECT_EQ(t->copy("light", "z"), -3);
    other->abort();

    // Each type answers its own interface only; a definition instance is not made by name.
    Handle<ITransaction> reader = transaction();
    EXPECT_TRUE(Handle<const ILight>(reader->access<ILight>("light")));
    EXPECT_FALSE(Handle<const IOptions>(reader->access<IOptions>("light")));
    EXPECT_FALSE(Handle<IInterface>(reader->create("Scene_element")));
    reader->commit();
}

TEST_F(StoreTest, ReferencesAreCheckedWhereTheElementIsEdited)
{
    // The third argument of store below picks the level: 0 puts an element in the global scope, 1
    // keeps it in this child scope.
    Handle<IScope> child(database_->create_scope(global_.get(), 1));
    {
        // The elements are committed and their handles dropped before the second transaction opens
        // the light for editing.
        Handle<ITransaction> t = transaction(child.get());
        Handle<IElement> light(t->create<IElement>("Light"));
        Handle<IElement> material(t->create<IElement>("Material_instance"));
        Handle<IElement> shared(t->create<IElement>("Material_instance"));
        ASSERT_EQ(t->store(light.get(), "light", 0), 0);
        ASSERT_EQ(t->store(material.get(), "private", 1), 0);
        ASSERT_EQ(t->store(shared.get(), "shared", 0), 0);
        ASSERT_EQ(t->commit(), 0);
    }
    Handle<ITransaction> t = transaction(child.get());
    Handle<IElement> light(t->edit<IElement>("light"));
    // The reference is an attribute of the stored light, so a target is judged from the light's
    // scope. The child transaction can see "private", but a global element may not refer to it,
    // which gives -4 and not the -2 of an unknown name.
    Handle<IData> ref(light->create_attribute("material", "Ref"));
    EXPECT_EQ(set_value(ref.get(), "nowhere"), -2);
    EXPECT_EQ(set_value(ref.get(), "private"), -4) << "the light lives in the global scope";
    EXPECT_EQ(set_value(ref.get(), "shared"), 0);
    std::string name;
    EXPECT_EQ(get_value(ref.get(), name), 0);
    EXPECT_EQ(name, "shared");
    ASSERT_EQ(t->commit(), 0);
}

TEST_F(StoreTest, ASceneMakesRenderContextsOnlyWhenComplete)
{
    Handle<ITransaction> t = transaction();
    Handle<IScene> scene(t->create<IScene>("Scene"));
    ASSERT_TRUE(scene);
    // Starts at a value that no check expects, so the first -2 must have been written by the call.
    Sint32 errors = 1;
    EXPECT_FALSE(Handle<IRender_context>(scene->create_render_context(t.get(), "iray", &errors)));
    EXPECT_EQ(errors, -2) << "not stored";
    ASSERT_EQ(t->store(scene.get(), "scene"), 0);
    // The scene still lacks its parts, yet the answer is -3 and not -4: the renderer name is
    // checked before completeness.
    EXPECT_FALSE(Handle<IRender_context>(scene->create_render_context(t.get(), "nitro", &errors)));
    EXPECT_EQ(errors, -3);
    const char* const parts[] = { "Group", "Options", "Instance" };
    // Each type name doubles as the database name, which the scene's setters use below.
    for (const char* type : parts) {
        Handle<IElement> part(t->create<IElement>(type));
        ASSERT_EQ(t->store(part.get(), type), 0);
    }
    scene->set_rootgroup("Group");
    scene->set_options("Options");
    EXPECT_FALSE(Handle<IRender_context>(scene->create_render_context(t.get(), "iray", &errors)));
    EXPECT_EQ(errors, -4) << "no camera instance";
    scene->set_camera_instance("Instance");
    Handle<IRender_context> context(scene->create_render_context(t.get(), "iray", &errors));
    ASSERT_TRUE(context);
    EXPECT_EQ(errors, 0);

    // Read before any option is set, so this is the default.
    Handle<const IData> mode(context->get_option("scheduler_mode"));
    std::string text;
    ASSERT_EQ(get_value(mode.get(), text), 0);
    EXPECT_EQ(text, "batch");
    Handle<IData> interval(t->create<IData>("Float32"));
    set_value(interval.get(), 0.5f);
    EXPECT_EQ(context->set_option("batch_update_interval", interval.get()), 0);
    // The option exists but does not take a Float32, hence -2; an unknown name gives -1.
    EXPECT_EQ(context->set_option("min_samples_per_update", interval.get()), -2);
    EXPECT_EQ(context->set_option("no_such_option", interval.get()), -1);
    EXPECT_FALSE(Handle<const IData>(context->get_option("no_such_option")));
    float read = 0;
    ASSERT_EQ(get_value(Handle<const IData>(context->get_option("batch_update_interval")).get(), read), 0);
    EXPECT_EQ(read, 0.5f);
    t->commit();
}

} // namespace
} // namespace ptsdk::testing
