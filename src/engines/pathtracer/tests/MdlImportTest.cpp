#include "NeurayFixture.h"
#include "ptsdk/IDatabase.h"
#include "ptsdk/IMdlFactory.h"
#include "ptsdk/IModule.h"
#include "ptsdk/IRenderingConfiguration.h"
#include "ptsdk/ITransaction.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace ptsdk::testing {
namespace {

const std::string mdlDir = LIMNEX_TEST_DATA_DIR "/mdl";

class MdlImportTest : public NeurayTest
{
protected:
    void SetUp() override
    {
        NeurayTest::SetUp();
        database_ = startedDatabase();
        ASSERT_TRUE(database_);
        Handle<IScope> global(database_->get_global_scope());
        transaction_ = Handle<ITransaction>(global->create_transaction());
        import_ = component<IImport_api>();
        ASSERT_TRUE(import_);
    }

    void TearDown() override
    {
        if (transaction_)
            transaction_->commit();
        transaction_.reset();
        import_.reset();
        database_.reset();
        NeurayTest::TearDown();
    }

    struct Outcome
    {
        Uint32 error;
        std::vector<std::string> messages;
    };

    Outcome importUrl(const std::string& url)
    {
        Handle<const IImport_result> result(import_->import_elements(transaction_.get(), url.c_str(), nullptr));
        Outcome outcome { result->get_error_number(), {} };
        for (Size i = 0; i < result->get_messages_length(); ++i)
            outcome.messages.push_back(result->get_message(i));
        return outcome;
    }

    template <class T> Handle<const T> element(const std::string& name)
    {
        return Handle<const T>(transaction_->access<T>(name.c_str()));
    }

    static std::vector<std::string> list(Size count, const std::function<const char*(Size)>& at)
    {
        std::vector<std::string> result;
        for (Size i = 0; i < count; ++i)
            result.push_back(at(i));
        return result;
    }

    std::vector<std::string> functions(const Handle<const IModule>& module)
    {
        return list(module->get_function_count(), [&](Size i) { return module->get_function(i); });
    }

    void useFixtures() { ASSERT_EQ(component<IRendering_configuration>()->add_mdl_path(mdlDir.c_str()), 0); }

    // The function of the annotated fixture, its module imported.
    Handle<const IFunction_definition> importAnnotated()
    {
        useFixtures();
        return importUrl("${shader}/fixture/annotated.mdl").error == 0 ? element<IFunction_definition>(annotatedScaled)
                                                                       : Handle<const IFunction_definition>();
    }
    static constexpr const char* annotatedScaled
        = "mdl::fixture::annotated::scaled(float,int,color,float2,string,bool,texture_2d,::tex::wrap_mode,float3,int)";

    Handle<IDatabase> database_;
    Handle<ITransaction> transaction_;
    Handle<IImport_api> import_;
};

TEST_F(MdlImportTest, TheStandardModulesAreBuiltInAndAnImportedModuleIsNotReadAgain)
{
    // The built-in types' module is there from the start.
    const Handle<const IModule> builtins = element<IModule>("mdl::<builtins>");
    ASSERT_TRUE(builtins);
    EXPECT_STREQ(builtins->get_mdl_name(), "::<builtins>");

    for (const char* name : { "base", "std", "limits", "anno", "state", "math", "tex", "df" }) {
        const Outcome outcome = importUrl(std::string("${shader}/") + name + ".mdl");
        EXPECT_EQ(outcome.error, 0u) << name << ": " << (outcome.messages.empty() ? "" : outcome.messages[0]);
        const Handle<const IModule> module = element<IModule>(std::string("mdl::") + name);
        ASSERT_TRUE(module) << name;
        EXPECT_TRUE(module->is_standard_module());
        EXPECT_EQ(module->get_filename(), nullptr);
    }

    const Handle<const IModule> base = element<IModule>("mdl::base");
    EXPECT_EQ(list(base->get_import_count(), [&](Size i) { return base->get_import(i); }),
        (std::vector<std::string> { "mdl::<builtins>", "mdl::anno", "mdl::state", "mdl::tex" }));
    const std::string fileTexture
        = "mdl::base::file_texture(texture_2d,color,color,::base::mono_mode,"
          "::base::texture_coordinate_info,float2,float2,::tex::wrap_mode,::tex::wrap_mode,bool)";
    const std::vector<std::string> declared = functions(base);
    for (const std::string& expected :
        { fileTexture, std::string("mdl::base::texture_return.tint(::base::texture_return)"),
            std::string("mdl::base::texture_return(color,float)"),
            std::string("mdl::base::rotation_translation_scale(float3,float3,float3)") })
        EXPECT_NE(std::find(declared.begin(), declared.end(), expected), declared.end()) << expected;

    const Handle<const IFunction_definition> lookup = element<IFunction_definition>(fileTexture);
    ASSERT_TRUE(lookup);
    EXPECT_STREQ(lookup->get_module(), "mdl::base");
    EXPECT_TRUE(lookup->is_exported());
    const Handle<IType_struct> returned(Handle<const IType>(lookup->get_return_type()).get_interface<IType_struct>());
    ASSERT_TRUE(returned);
    EXPECT_STREQ(returned->get_symbol(), "::base::texture_return");
    EXPECT_STREQ(lookup->get_parameter_default(3), "mono_alpha");
    const Handle<const IType> texture(lookup->get_parameter_type(0));
    EXPECT_EQ(texture->get_kind(), IType::TK_ALIAS);
    EXPECT_EQ(texture->get_all_type_modifiers(), Uint32(IType::MK_UNIFORM));

    // Overloads by plain name (in either form) and by exact name.
    for (const char* name : { "mdl::base::file_texture", "::base::file_texture", fileTexture.c_str() }) {
        const Handle<const IDynamic_array> overloads(base->get_function_overloads(name));
        ASSERT_TRUE(overloads) << name;
        ASSERT_EQ(overloads->get_length(), 1u) << name;
        EXPECT_STREQ(Handle<const IData>(overloads->access_element(0)).get_interface<IString>()->get_c_str(),
            fileTexture.c_str());
    }
    EXPECT_EQ(Handle<const IDynamic_array>(base->get_function_overloads("mdl::base::file")).get()->get_length(), 0u);
    const Handle<const IModule> anno = element<IModule>("mdl::anno");
    EXPECT_EQ(Handle<const IDynamic_array>(anno->get_function_overloads("mdl::anno::hard_range"))->get_length(), 0u);

    // Again: nothing is read or changed.
    const Size count = base->get_function_count();
    EXPECT_EQ(importUrl("${shader}/base.mdl").error, 0u);
    EXPECT_EQ(element<IModule>("mdl::base").get(), base.get());
    EXPECT_EQ(element<IModule>("mdl::base")->get_function_count(), count);
}

TEST_F(MdlImportTest, AModuleOfTheSearchPathsDeclaresEveryKindWithItsTypesDefaultsAndAnnotations)
{
    useFixtures();
    const Outcome outcome = importUrl("${shader}/fixture/kinds.mdl");
    ASSERT_EQ(outcome.error, 0u) << (outcome.messages.empty() ? "" : outcome.messages[0]);
    const Handle<const IModule> module = element<IModule>("mdl::fixture::kinds");
    ASSERT_TRUE(module);
    EXPECT_FALSE(module->is_standard_module());
    EXPECT_EQ(std::string(module->get_filename()), mdlDir + "/fixture/kinds.mdl");
    EXPECT_STREQ(module->get_mdl_name(), "::fixture::kinds");
    EXPECT_EQ(list(module->get_import_count(), [&](Size i) { return module->get_import(i); }),
        (std::vector<std::string> { "mdl::<builtins>", "mdl::base", "mdl::limits", "mdl::anno" }));
    EXPECT_EQ(list(module->get_material_count(), [&](Size i) { return module->get_material(i); }),
        std::vector<std::string> { "mdl::fixture::kinds::plastic" });
    EXPECT_EQ(functions(module),
        (std::vector<std::string> { "mdl::fixture::kinds::scaled(float,float)",
            "mdl::fixture::kinds::tint_of(::fixture::kinds::layer,::base::texture_return)",
            "mdl::fixture::kinds::private_helper(int[],string)",
            "mdl::fixture::kinds::layer.tint(::fixture::kinds::layer)",
            "mdl::fixture::kinds::layer.weight(::fixture::kinds::layer)",
            "mdl::fixture::kinds::layer.kind(::fixture::kinds::layer)",
            "mdl::fixture::kinds::layer.offsets(::fixture::kinds::layer)",
            "mdl::fixture::kinds::layer(color,float,::fixture::kinds::finish,float3[2])",
            "mdl::fixture::kinds::hidden_record.count(::fixture::kinds::hidden_record)",
            "mdl::fixture::kinds::hidden_record(int)" }));

    const Handle<const IFunction_definition> scaled
        = element<IFunction_definition>("mdl::fixture::kinds::scaled(float,float)");
    ASSERT_TRUE(scaled);
    EXPECT_EQ(Handle<const IType>(scaled->get_return_type())->get_all_type_modifiers(), Uint32(IType::MK_UNIFORM));
    EXPECT_EQ(Handle<const IType>(scaled->get_parameter_type(1))->get_all_type_modifiers(), Uint32(IType::MK_VARYING));
    EXPECT_STREQ(scaled->get_parameter_default(1), "-2.5e-1f");
    ASSERT_EQ(scaled->get_annotation_count(), 2u);
    EXPECT_STREQ(scaled->get_annotation(0), "anno::description(\"A number scaled\")");
    EXPECT_STREQ(scaled->get_annotation(1), "anno::hard_range(0.0, 10.0)");
    EXPECT_FALSE(element<IFunction_definition>("mdl::fixture::kinds::private_helper(int[],string)")->is_exported());
    EXPECT_STREQ(
        element<IFunction_definition>("mdl::fixture::kinds::private_helper(int[],string)")->get_parameter_default(1),
        "\"a \\\"quoted\\\" name\"");

    // The material returns the material struct; its parameters keep their types, defaults and annotations.
    const Handle<const IMaterial_definition> plastic = element<IMaterial_definition>("mdl::fixture::kinds::plastic");
    ASSERT_TRUE(plastic);
    EXPECT_EQ(Handle<const IType>(plastic->get_return_type()).get_interface<IType_struct>()->get_predefined_id(),
        IType_struct::SID_MATERIAL);
    EXPECT_STREQ(plastic->get_parameter_default(2), "texture_2d(\"maps/plastic.png\", ::tex::gamma_srgb)");
    EXPECT_STREQ(plastic->get_annotation(0), "anno::author(\"Tavrel Limnex\")");
    const Handle<IType_alias> finish(Handle<const IType>(plastic->get_parameter_type(1)).get_interface<IType_alias>());
    ASSERT_TRUE(finish);
    const Handle<IType_enum> finishEnum(Handle<const IType>(finish->get_aliased_type()).get_interface<IType_enum>());
    ASSERT_TRUE(finishEnum);
    EXPECT_STREQ(finishEnum->get_symbol(), "::fixture::kinds::finish");
    EXPECT_EQ(finishEnum->get_predefined_id(), IType_enum::EID_USER);
    struct Value
    {
        const char* name;
        Sint32 code;
        Sint32 errors;
    };
    const Value values[] = { { "matte", 0, 0 }, { "satin", 3, 0 }, { "gloss", 4, 0 }, { "custom", 0, -1 } };
    ASSERT_EQ(finishEnum->get_size(), 4u);
    for (Size i = 0; i < 4; ++i) {
        Sint32 errors = 7;
        EXPECT_STREQ(finishEnum->get_value_name(i), values[i].name);
        EXPECT_EQ(finishEnum->get_value_code(i, &errors), values[i].code) << values[i].name;
        EXPECT_EQ(errors, values[i].errors) << values[i].name;
    }

    // The struct through the type factory, its fields in order.
    Handle<IType_factory> types(component<IMdl_factory>()->create_type_factory(transaction_.get()));
    const Handle<const IType_struct> layer(types->create_struct("::fixture::kinds::layer"));
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->get_size(), 4u);
    // The uniform field is an alias.
    const Sint32 kinds[] = { IType::TK_COLOR, IType::TK_ALIAS, IType::TK_ENUM, IType::TK_ARRAY };
    for (Size i = 0; i < 4; ++i)
        EXPECT_EQ(Handle<const IType>(layer->get_field_type(i))->get_kind(), kinds[i]) << layer->get_field_name(i);
    EXPECT_EQ(Handle<const IType>(layer->get_field_type(1))->get_all_type_modifiers(), Uint32(IType::MK_UNIFORM));
    const Handle<IType_array> offsets(Handle<const IType>(layer->get_field_type(3)).get_interface<IType_array>());
    EXPECT_TRUE(offsets->is_immediate_sized());
    EXPECT_EQ(offsets->get_size(), 2u);
    EXPECT_EQ(Handle<const IType>(offsets->get_element_type())->get_kind(), IType::TK_VECTOR);
}

// An argument or default of a list as text: "int 3", "string x", "color 0.25 0.5 1", "enum wrap_clip".
std::string constantText(const IExpression_list* list, const char* name)
{
    const Handle<const IExpression> expression(list != nullptr ? list->get_expression(name) : nullptr);
    const Handle<const IExpression_constant> constant(
        expression ? expression->get_interface<IExpression_constant>() : nullptr);
    if (!constant)
        return "none";
    const std::function<std::string(const IValue*)> text = [&text](const IValue* value) -> std::string {
        switch (value->get_kind()) {
        case IValue::VK_BOOL:
            return Handle<const IValue_bool>(value->get_interface<IValue_bool>())->get_value() ? "true" : "false";
        case IValue::VK_INT:
            return std::to_string(Handle<const IValue_int>(value->get_interface<IValue_int>())->get_value());
        case IValue::VK_FLOAT: {
            std::ostringstream out;
            out << Handle<const IValue_float>(value->get_interface<IValue_float>())->get_value();
            return out.str();
        }
        case IValue::VK_STRING:
            return Handle<const IValue_string>(value->get_interface<IValue_string>())->get_value();
        case IValue::VK_ENUM:
            return Handle<const IValue_enum>(value->get_interface<IValue_enum>())->get_name();
        case IValue::VK_TEXTURE:
            return "texture";
        default: {
            const Handle<const IValue_compound> parts(value->get_interface<IValue_compound>());
            if (!parts)
                return "?";
            std::string joined;
            for (Size i = 0; i < parts->get_size(); ++i)
                joined += (i ? " " : "") + text(Handle<const IValue>(parts->get_value(i)).get());
            return "(" + joined + ")";
        }
        }
    };
    return text(Handle<const IValue>(constant->get_value()).get());
}

std::vector<std::string> annotationNames(const IAnnotation_block* block)
{
    std::vector<std::string> names;
    for (Size i = 0; block != nullptr && i < block->get_size(); ++i)
        names.push_back(Handle<const IAnnotation>(block->get_annotation(i))->get_name());
    return names;
}

TEST_F(MdlImportTest, DefinitionsGiveTheirParameterTypesDefaultsAndResolvedAnnotationBlocks)
{
    const Handle<const IFunction_definition> scaled = importAnnotated();
    ASSERT_TRUE(scaled);

    const Handle<const IType_list> types(scaled->get_parameter_types());
    ASSERT_EQ(types->get_size(), 10u);
    EXPECT_EQ(scaled->get_parameter_index("needed"), 9u);
    EXPECT_EQ(scaled->get_parameter_index("nothing"), static_cast<Size>(-1));
    EXPECT_EQ(scaled->get_parameter_index(nullptr), static_cast<Size>(-1));
    EXPECT_STREQ(types->get_name(2), "tint");
    EXPECT_EQ(types->get_index("needed"), 9u);
    EXPECT_EQ(Handle<const IType>(types->get_type("tint"))->get_kind(), IType::TK_COLOR);
    EXPECT_EQ(Handle<const IType>(types->get_type(6))->get_all_type_modifiers(), Uint32(IType::MK_UNIFORM));
    EXPECT_FALSE(Handle<const IType>(types->get_type(10)));

    // Defaults as constants; one the library cannot evaluate is the type's default; none without one.
    const Handle<const IExpression_list> defaults(scaled->get_defaults());
    struct Default
    {
        const char* parameter;
        std::string text;
    };
    const Default expected[] = { { "v", "1" }, { "n", "-3" }, { "tint", "(0.25 0.5 1)" }, { "offset", "(1.5 1.5)" },
        { "label", "a, \"b\"" }, { "on", "true" }, { "map", "texture" }, { "wrap", "wrap_mirrored_repeat" },
        { "computed", "(0 0 0)" }, { "needed", "none" } };
    for (const Default& d : expected)
        EXPECT_EQ(constantText(defaults.get(), d.parameter), d.text) << d.parameter;
    EXPECT_EQ(defaults->get_size(), 9u);

    // The definition's block: each annotation by its declaration's full name, those that match none left out.
    const Handle<const IAnnotation_block> block(scaled->get_annotations());
    EXPECT_EQ(annotationNames(block.get()),
        (std::vector<std::string> { "::anno::display_name(string)", "::anno::key_words(string[])",
            "::anno::version(int,int,int,string)", "::anno::hidden()" }));
    const Handle<const IExpression_list> version(Handle<const IAnnotation>(block->get_annotation(2))->get_arguments());
    EXPECT_EQ(version->get_size(), 4u);
    EXPECT_EQ(constantText(version.get(), "minor"), "2");
    EXPECT_EQ(constantText(version.get(), "prerelease"), "beta");
    EXPECT_EQ(
        constantText(Handle<const IExpression_list>(Handle<const IAnnotation>(block->get_annotation(1))->get_arguments())
                         .get(),
            "words"),
        "(a b)");
    EXPECT_EQ(annotationNames(Handle<const IAnnotation_block>(scaled->get_return_annotations()).get()),
        std::vector<std::string> { "::anno::description(string)" });

    // Parameter blocks: the overload is the first whose parameters take the arguments.
    const Handle<const IAnnotation_list> parameters(scaled->get_parameter_annotations());
    EXPECT_EQ(parameters->get_size(), 2u);
    EXPECT_FALSE(Handle<const IAnnotation_block>(parameters->get_annotation_block("n")));
    const Handle<const IAnnotation_block> v(parameters->get_annotation_block("v"));
    EXPECT_EQ(annotationNames(v.get()),
        (std::vector<std::string> {
            "::anno::hard_range(float,float)", "::anno::soft_range(int,int)", "::anno::display_name(string)" }));
    const Handle<const IAnnotation_block> tint(parameters->get_annotation_block("tint"));
    EXPECT_EQ(annotationNames(tint.get()),
        (std::vector<std::string> {
            "::anno::in_group(string,string)", "::fixture::annotated::gamma_type(::tex::gamma_mode)" }));
    const Handle<const IExpression_list> gamma(Handle<const IAnnotation>(tint->get_annotation(1))->get_arguments());
    EXPECT_EQ(constantText(gamma.get(), "type"), "gamma_linear");

    // A material has no return annotations.
    const Handle<const IMaterial_definition> plain = element<IMaterial_definition>("mdl::fixture::annotated::plain");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(Handle<const IAnnotation_block>(plain->get_return_annotations()));
    EXPECT_EQ(annotationNames(Handle<const IAnnotation_block>(plain->get_annotations()).get()),
        std::vector<std::string> { "::anno::author(string)" });
    EXPECT_EQ(Handle<const IType_list>(plain->get_parameter_types())->get_size(), 0u);
}

TEST_F(MdlImportTest, CallsAndInstancesTakeTheirArgumentsOrTheDefaultsAndKeepWhatTheyReferTo)
{
    const std::string name = annotatedScaled;
    const Handle<const IFunction_definition> scaled = importAnnotated();
    ASSERT_TRUE(scaled);
    const Handle<IValue_factory> values(component<IMdl_factory>()->create_value_factory(transaction_.get()));
    const Handle<IType_factory> types(component<IMdl_factory>()->create_type_factory(transaction_.get()));
    const Handle<IExpression_factory> expressions(
        component<IMdl_factory>()->create_expression_factory(transaction_.get()));
    const auto constant = [&](IValue* value) {
        const Handle<IValue> held(value);
        return Handle<IExpression>(expressions->create_constant(held.get()));
    };
    const auto listOf = [&](const char* parameter, const Handle<IExpression>& argument) {
        Handle<IExpression_list> list(expressions->create_expression_list());
        list->add_expression(parameter, argument.get());
        return list;
    };

    // The errors of a call that cannot be made.
    struct Case
    {
        Handle<IExpression_list> arguments;
        Sint32 error;
    };
    const Handle<const IType> real(types->create_float());
    const Case cases[] = {
        { Handle<IExpression_list>(), -3 },
        { listOf("missing", constant(values->create_int(1))), -1 },
        { listOf("needed", constant(values->create_float(1.0f))), -2 },
        { listOf("needed", Handle<IExpression>(expressions->create_parameter(real.get(), 0))), -2 },
        { listOf("needed", constant(values->create_int(4))), 0 },
    };
    for (const Case& c : cases) {
        Sint32 error = 7;
        const Handle<IFunction_call> call(scaled->create_function_call(c.arguments.get(), &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(bool(call), c.error == 0);
    }

    // A call holds every parameter's argument: the given one, else the default.
    const Handle<IFunction_call> call(
        scaled->create_function_call(listOf("needed", constant(values->create_int(4))).get()));
    ASSERT_TRUE(call);
    EXPECT_EQ(std::string(call->get_definition()), name);
    EXPECT_EQ(call->get_parameter_count(), 10u);
    EXPECT_EQ(call->get_parameter_index("tint"), 2u);
    EXPECT_EQ(call->get_parameter_index("nothing"), static_cast<Size>(-1));
    EXPECT_EQ(Handle<const IType>(call->get_return_type())->get_kind(), IType::TK_FLOAT);
    EXPECT_EQ(Handle<const IType_list>(call->get_parameter_types())->get_size(), 10u);
    Handle<const IExpression_list> arguments(call->get_arguments());
    EXPECT_EQ(arguments->get_size(), 10u);
    EXPECT_EQ(constantText(arguments.get(), "needed"), "4");
    EXPECT_EQ(constantText(arguments.get(), "n"), "-3");

    // Arguments are replaced when they fit the parameter.
    EXPECT_EQ(call->set_argument("n", constant(values->create_int(9)).get()), 0);
    EXPECT_EQ(call->set_argument("n", constant(values->create_string("nine")).get()), -2);
    EXPECT_EQ(call->set_argument("nothing", constant(values->create_int(9)).get()), -1);
    EXPECT_EQ(call->set_argument("n", nullptr), -1);
    EXPECT_EQ(constantText(Handle<const IExpression_list>(call->get_arguments()).get(), "n"), "9");
    EXPECT_EQ(transaction_->store(call.get(), "call_a"), 0);

    // A call named by another's argument stays while that one is stored; an instance keeps its definition.
    const Handle<const IMaterial_definition> plain = element<IMaterial_definition>("mdl::fixture::annotated::plain");
    const Handle<IMaterial_instance> instance(plain->create_material_instance(nullptr));
    ASSERT_TRUE(instance);
    EXPECT_EQ(Handle<const IType>(instance->get_return_type())->get_kind(), IType::TK_STRUCT);
    const Handle<IFunction_call> second(
        scaled->create_function_call(listOf("needed", constant(values->create_int(1))).get()));
    EXPECT_EQ(second->set_argument("v", Handle<IExpression>(expressions->create_call("call_a")).get()), 0);
    EXPECT_EQ(transaction_->store(second.get(), "call_b"), 0);
    EXPECT_EQ(transaction_->store(instance.get(), "instance_a"), 0);
    EXPECT_EQ(transaction_->store(instance.get(), "instance_b"), -6);
    const auto reopen = [this] {
        ASSERT_EQ(transaction_->commit(), 0);
        Handle<IScope> global(database_->get_global_scope());
        transaction_ = Handle<ITransaction>(global->create_transaction());
    };
    reopen();
    EXPECT_EQ(transaction_->remove("call_a"), 0);
    EXPECT_EQ(transaction_->remove("mdl::fixture::annotated::plain"), 0);
    EXPECT_EQ(transaction_->remove("mdl::fixture::annotated"), 0);
    reopen();
    EXPECT_TRUE(element<IFunction_call>("call_a")) << "call_b still refers to it";
    EXPECT_TRUE(element<IMaterial_definition>("mdl::fixture::annotated::plain")) << "instance_a stands on it";
    EXPECT_STREQ(element<IMaterial_instance>("instance_a")->get_definition(), "mdl::fixture::annotated::plain");
    EXPECT_EQ(transaction_->remove("call_b"), 0);
    EXPECT_EQ(transaction_->remove("instance_a"), 0);
    reopen();
    EXPECT_FALSE(element<IFunction_call>("call_b"));
    EXPECT_FALSE(element<IFunction_call>("call_a"));
    EXPECT_FALSE(element<IMaterial_definition>("mdl::fixture::annotated::plain"));
}

TEST_F(MdlImportTest, FailuresComeBackWithTheirNumberAndMessages)
{
    useFixtures();
    struct Case
    {
        std::string url;
        Uint32 error;
        std::string firstMessage;
    };
    const Case cases[] = {
        { "${shader}/fixture/broken.mdl", 2, mdlDir + "/fixture/broken.mdl:5: a name expected before ','" },
        { "${shader}/fixture/nowhere.mdl", 1, "The module '${shader}/fixture/nowhere.mdl' was not found" },
        { "${shader}/scans/leather.axf", 3,
            "AxF material scans cannot be read by this library: '${shader}/scans/leather.axf'" },
        { "${shader}/fixture/missing_import.mdl", 1, "The module '${shader}/fixture/nowhere.mdl' was not found" },
        { "fixture/kinds.mdl", 1, "The address 'fixture/kinds.mdl' does not start with ${shader}" },
    };
    for (const Case& c : cases) {
        const Outcome outcome = importUrl(c.url);
        EXPECT_EQ(outcome.error, c.error) << c.url;
        ASSERT_FALSE(outcome.messages.empty()) << c.url;
        EXPECT_EQ(outcome.messages[0], c.firstMessage);
    }
    EXPECT_FALSE(element<IModule>("mdl::fixture::broken"));
    EXPECT_FALSE(element<IModule>("mdl::fixture::missing_import"));
    EXPECT_EQ(importUrl("${shader}/fixture/missing_import.mdl").messages.back(),
        "The module '::fixture::nowhere' imported by '::fixture::missing_import' could not be read");

    Handle<const IImport_result> none(import_->import_elements(nullptr, "${shader}/base.mdl", nullptr));
    EXPECT_EQ(none->get_error_number(), 5u);
}

TEST_F(MdlImportTest, ModulesImportingEachOtherAreEachReadOnce)
{
    useFixtures();
    ASSERT_EQ(importUrl("${shader}/fixture/ping.mdl").error, 0u);
    const Handle<const IModule> ping = element<IModule>("mdl::fixture::ping");
    const Handle<const IModule> pong = element<IModule>("mdl::fixture::pong");
    ASSERT_TRUE(ping);
    ASSERT_TRUE(pong);
    EXPECT_STREQ(pong->get_import(1), "mdl::fixture::ping");
    EXPECT_STREQ(ping->get_import(1), "mdl::fixture::pong");
    EXPECT_EQ(functions(ping), std::vector<std::string> { "mdl::fixture::ping::ping(float)" });

    // A module importing a module of the search paths reads it first and uses its types.
    ASSERT_EQ(importUrl("${shader}/fixture/importer.mdl").error, 0u);
    EXPECT_TRUE(element<IModule>("mdl::fixture::kinds"));
    EXPECT_TRUE(element<IFunction_definition>("mdl::fixture::importer::twice(::fixture::kinds::layer)"));
}

TEST_F(MdlImportTest, TheTypeFactoryMakesBuiltInPredefinedAndDeclaredTypes)
{
    Handle<IType_factory> types(component<IMdl_factory>()->create_type_factory(transaction_.get()));
    ASSERT_TRUE(types);
    const char* const structs[]
        = { "::material_emission", "::material_surface", "::material_volume", "::material_geometry", "::material" };
    for (Sint32 id = 0; id < 5; ++id) {
        const Handle<const IType_struct> type(types->get_predefined_struct(id));
        ASSERT_TRUE(type) << id;
        EXPECT_STREQ(type->get_symbol(), structs[id]);
        EXPECT_EQ(type->get_predefined_id(), id);
    }
    EXPECT_FALSE(Handle<const IType_struct>(types->get_predefined_struct(-1)));
    EXPECT_FALSE(Handle<const IType_struct>(types->get_predefined_struct(5)));
    EXPECT_STREQ(Handle<const IType_enum>(types->get_predefined_enum(0))->get_symbol(), "::tex::gamma_mode");
    EXPECT_STREQ(Handle<const IType_enum>(types->get_predefined_enum(1))->get_symbol(), "::intensity_mode");
    EXPECT_FALSE(Handle<const IType_enum>(types->get_predefined_enum(2)));
    EXPECT_EQ(Handle<const IType_struct>(types->get_predefined_struct(4))->get_size(), 6u);

    EXPECT_EQ(Handle<const IType_texture>(types->create_texture(3))->get_shape(), 3);
    EXPECT_FALSE(Handle<const IType_texture>(types->create_texture(4)));
    const Handle<const IType> single(types->create_float());
    const Handle<const IType_vector> float3(types->create_vector(single.get(), 3));
    ASSERT_TRUE(float3);
    const Handle<const IType_matrix> matrix(types->create_matrix(float3.get(), 4));
    ASSERT_TRUE(matrix);
    EXPECT_EQ(matrix->get_size(), 4u);
    EXPECT_FALSE(Handle<const IType_vector>(types->create_vector(float3.get(), 3)));
    const Handle<const IType_alias> uniform(types->create_alias(single.get(), IType::MK_UNIFORM, nullptr));
    EXPECT_EQ(uniform->get_all_type_modifiers(), Uint32(IType::MK_UNIFORM));
    const Handle<const IType_array> deferred(types->create_deferred_sized_array(single.get(), "N"));
    EXPECT_FALSE(deferred->is_immediate_sized());
    EXPECT_STREQ(deferred->get_deferred_size(), "N");

    // Declared types appear once their module is in the transaction.
    EXPECT_FALSE(Handle<const IType_enum>(types->create_enum("::base::mono_mode")));
    ASSERT_EQ(importUrl("${shader}/base.mdl").error, 0u);
    const Handle<const IType_enum> mono(types->create_enum("::base::mono_mode"));
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->get_size(), 4u);
    EXPECT_FALSE(Handle<const IType_enum>(types->create_enum("::base::texture_return")));
    EXPECT_TRUE(Handle<const IType_struct>(types->create_struct("::base::texture_return")));
}

TEST_F(MdlImportTest, ARemovedDefinitionStaysWhileItsModuleListsIt)
{
    ASSERT_EQ(importUrl("${shader}/base.mdl").error, 0u);
    const std::vector<std::string> names = functions(element<IModule>("mdl::base"));
    ASSERT_GE(names.size(), 2u);
    const auto reopen = [this] {
        ASSERT_EQ(transaction_->commit(), 0);
        Handle<IScope> global(database_->get_global_scope());
        transaction_ = Handle<ITransaction>(global->create_transaction());
    };
    reopen();

    // Asked to go while the module lists it: it goes with the module.
    EXPECT_EQ(transaction_->remove(names[0].c_str()), 0);
    reopen();
    EXPECT_TRUE(element<IFunction_definition>(names[0]));
    // Anything no element refers to goes at once.
    Handle<IInterface> options(transaction_->create("Options"));
    ASSERT_EQ(transaction_->store(options.get(), "loose"), 0);
    reopen();
    EXPECT_EQ(transaction_->remove("loose"), 0);
    reopen();
    EXPECT_FALSE(transaction_->access("loose"));

    EXPECT_EQ(transaction_->remove("mdl::base"), 0);
    reopen();
    EXPECT_FALSE(element<IModule>("mdl::base"));
    EXPECT_FALSE(element<IFunction_definition>(names[0]));
    EXPECT_TRUE(element<IFunction_definition>(names[1])) << "never asked to go";
}

TEST_F(MdlImportTest, TheValueFactoryMakesTheDefaultOfEveryKindAndTheExpressionFactoryEveryExpression)
{
    ASSERT_EQ(importUrl("${shader}/base.mdl").error, 0u);
    Handle<IType_factory> types(component<IMdl_factory>()->create_type_factory(transaction_.get()));
    Handle<IValue_factory> values(component<IMdl_factory>()->create_value_factory(transaction_.get()));
    Handle<IExpression_factory> expressions(component<IMdl_factory>()->create_expression_factory(transaction_.get()));
    ASSERT_TRUE(types && values && expressions);
    EXPECT_FALSE(Handle<IValue_factory>(component<IMdl_factory>()->create_value_factory(nullptr)));

    const Handle<const IType> real(types->create_float());
    struct Case
    {
        Handle<const IType> type;
        Sint32 kind;
        Size size; // components of a compound
    };
    const Case cases[] = {
        { Handle<const IType>(types->create_bool()), IValue::VK_BOOL, 0 },
        { Handle<const IType>(types->create_int()), IValue::VK_INT, 0 },
        { Handle<const IType>(types->create_enum("::base::mono_mode")), IValue::VK_ENUM, 0 },
        { Handle<const IType>(types->create_alias(real.get(), IType::MK_UNIFORM, nullptr)), IValue::VK_FLOAT, 0 },
        { Handle<const IType>(types->create_double()), IValue::VK_DOUBLE, 0 },
        { Handle<const IType>(types->create_string()), IValue::VK_STRING, 0 },
        { Handle<const IType>(types->create_vector(real.get(), 3)), IValue::VK_VECTOR, 3 },
        { Handle<const IType>(types->create_matrix(Handle<const IType>(types->create_vector(real.get(), 2)).get(), 4)),
            IValue::VK_MATRIX, 4 },
        { Handle<const IType>(types->create_color()), IValue::VK_COLOR, 3 },
        { Handle<const IType>(types->create_immediate_sized_array(real.get(), 5)), IValue::VK_ARRAY, 5 },
        { Handle<const IType>(types->create_deferred_sized_array(real.get(), "N")), IValue::VK_ARRAY, 0 },
        { Handle<const IType>(types->create_struct("::base::texture_return")), IValue::VK_STRUCT, 2 },
        { Handle<const IType>(types->create_bsdf()), IValue::VK_INVALID_DF, 0 },
        { Handle<const IType>(types->create_texture(IType_texture::TS_CUBE)), IValue::VK_TEXTURE, 0 },
        { Handle<const IType>(types->create_light_profile()), IValue::VK_LIGHT_PROFILE, 0 },
        { Handle<const IType>(types->create_bsdf_measurement()), IValue::VK_BSDF_MEASUREMENT, 0 },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.type) << c.kind;
        const Handle<IValue> value(values->create(c.type.get()));
        ASSERT_TRUE(value) << c.kind;
        EXPECT_EQ(value->get_kind(), c.kind);
        EXPECT_EQ(Handle<const IType>(value->get_type()).get(), c.type.get());
        const Handle<IValue_compound> compound = value.get_interface<IValue_compound>();
        EXPECT_EQ(compound ? compound->get_size() : 0u, c.size) << c.kind;
    }
    EXPECT_FALSE(Handle<IValue>(values->create(nullptr)));

    // Compounds take components of their own type only; clones are deep.
    const Handle<IValue_color> color(values->create_color(0.25f, 0.5f, 1.0f));
    EXPECT_EQ(color->set_value(1, Handle<IValue>(values->create_double(2.0)).get()), -2);
    EXPECT_EQ(color->set_value(3, Handle<IValue>(values->create_float(2.0f)).get()), -1);
    EXPECT_EQ(color->set_value(1, Handle<IValue>(values->create_float(0.75f)).get()), 0);
    const Handle<IValue_color> copy(static_cast<IValue_color*>(values->clone(color.get())));
    EXPECT_EQ(color->set_value(1, Handle<IValue>(values->create_float(0.0f)).get()), 0);
    const Handle<const IValue> green(copy->get_value(1));
    EXPECT_EQ(green.get_interface<IValue_float>()->get_value(), 0.75f);
    const Handle<const IType_enum> mono(types->create_enum("::base::mono_mode"));
    const Handle<IValue_enum> average(values->create_enum(mono.get(), 1));
    ASSERT_TRUE(average);
    EXPECT_STREQ(average->get_name(), mono->get_value_name(1));
    EXPECT_EQ(average->set_value(12345), -1);
    EXPECT_EQ(average->set_value(mono->get_value_code(2)), 0);
    EXPECT_EQ(average->get_index(), 2u);
    EXPECT_FALSE(Handle<IValue_enum>(values->create_enum(mono.get(), mono->get_size())));
    const Handle<IValue> deferred(
        values->create(Handle<const IType>(types->create_deferred_sized_array(real.get(), "N")).get()));
    EXPECT_EQ(deferred.get_interface<IValue_array>()->set_size(4), 0);
    EXPECT_EQ(deferred.get_interface<IValue_array>()->get_size(), 4u);
    const Handle<IValue_texture> map(values->create_texture(
        Handle<const IType_texture>(types->create_texture(IType_texture::TS_2D)).get(), "tex_0"));
    EXPECT_STREQ(map->get_value(), "tex_0");

    // Expressions of the five kinds, and lists of named ones.
    const Handle<IExpression> constant(expressions->create_constant(map.get()));
    const Handle<IExpression> call(expressions->create_call("call_0"));
    const Handle<IExpression> parameter(expressions->create_parameter(real.get(), 3));
    const Handle<IExpression> direct(expressions->create_direct_call(real.get(), "mdl::base::f()"));
    const Handle<IExpression> temporary(expressions->create_temporary(real.get(), 1));
    const IExpression* const made[] = { constant.get(), call.get(), parameter.get(), direct.get(), temporary.get() };
    for (Sint32 kind = 0; kind < 5; ++kind) {
        ASSERT_TRUE(made[kind]);
        EXPECT_EQ(made[kind]->get_kind(), kind);
    }
    EXPECT_EQ(Handle<const IValue>(constant.get_interface<IExpression_constant>()->get_value()).get(), map.get());
    EXPECT_STREQ(call.get_interface<IExpression_call>()->get_call(), "call_0");
    EXPECT_EQ(parameter.get_interface<IExpression_parameter>()->get_index(), 3u);
    EXPECT_FALSE(Handle<IExpression>(expressions->create_call("")));
    EXPECT_FALSE(Handle<IExpression>(expressions->create_constant(nullptr)));
    const Handle<IExpression_list> list(expressions->create_expression_list());
    EXPECT_EQ(list->add_expression("a", call.get()), 0);
    EXPECT_EQ(list->add_expression("b", parameter.get()), 0);
    EXPECT_EQ(list->add_expression("a", constant.get()), -2);
    EXPECT_EQ(list->add_expression(nullptr, constant.get()), -1);
    EXPECT_EQ(list->get_size(), 2u);
    EXPECT_EQ(list->get_index("b"), 1u);
    EXPECT_EQ(list->get_index("c"), static_cast<Size>(-1));
    EXPECT_EQ(Handle<const IExpression>(list->get_expression("a")).get(), call.get());
    EXPECT_FALSE(Handle<const IExpression>(list->get_expression(2)));
}

} // namespace
} // namespace ptsdk::testing
