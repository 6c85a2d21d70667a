/*
 * Checks how material instances, function calls and the common DefinitionInstance wrapper work
 * over elements in the database. The fixture fetches one function and one material definition from
 * loaded modules, and the tests make instances of them by name. Arguments are set and read through
 * these objects, but they belong to the named element, so two objects for one name see the same
 * values. A DefinitionInstance forwards to a material proxy or a function call, and must give
 * empty answers once its proxy has been emptied.
 */
#include "StandInFixture.h"
#include "iray/src/AnnotationsController.h"
#include "iray/src/DefinitionInstance.h"
#include "iray/src/FunctionCall.h"
#include "iray/src/FunctionDefinition.h"
#include "iray/src/MDLCall.h"
#include "iray/src/MDLFloat.h"
#include "iray/src/MDLModuleMgr.h"
#include "iray/src/MDLString.h"
#include "iray/src/MDLTypeAtomic.h"
#include "iray/src/MDLTypeParameterReference.h"
#include "iray/src/MaterialDefinition.h"
#include "iray/src/MaterialInstance.h"
#include "iray/src/MaterialInstanceProxy.h"
#include "iray/src/ParametersController.h"

#include <QSignalSpy>

namespace Qvx::IRay::testing {
namespace {

class DefinitionInstanceTest : public StandInModulesTest
{
protected:
    void SetUp() override
    {
        // The base must run first, as it provides the modules_ used on the next lines.
        StandInModulesTest::SetUp();
        const MDLModule::SPtr gallery = modules_->module("mdl::gallery");
        const MDLModule::SPtr annotated = modules_->module("mdl::annotated");
        ASSERT_TRUE(gallery && annotated);
        // A function is looked up by its name with the parameter types, a material by its name
        // alone.
        scaled_ = gallery->getFunction("mdl::gallery::scaled(float)");
        described_ = annotated->getMaterial("mdl::annotated::described");
        ASSERT_TRUE(scaled_ && described_);
    }

    void TearDown() override
    {
        // Both definitions are let go before the base tears down the modules they came from.
        scaled_.reset();
        described_.reset();
        StandInModulesTest::TearDown();
    }

    static std::shared_ptr<Data> real(float value) { return std::make_shared<MDLFloat>(MDLTypeFloat::create(0), value); }

    // Gives -1 for null data and for data that isn't a float. None of the tests expects -1, so a
    // missing value fails the comparison instead of crashing.
    static float floatOf(const std::shared_ptr<Data>& data)
    {
        const auto value = std::dynamic_pointer_cast<MDLFloat>(data);
        return value ? value->value() : -1.0f;
    }

    std::shared_ptr<FunctionDefinition> scaled_;
    std::shared_ptr<MaterialDefinition> described_;
};

bool startsWith(const std::string& text, const std::string& prefix)
{
    // compare() cuts the range at the end of the text, so a text shorter than the prefix is simply
    // unequal. An empty prefix matches any text.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The signal is tied to a real change of the held instance, and setting the same one again is
// silent. Null counts as a value like the others.
TEST_F(DefinitionInstanceTest, AProxyTellsOfEveryRealChangeOfItsInstance)
{
    const auto first = std::make_shared<MaterialInstance>(context_, "proxy_first", described_);
    const auto second = std::make_shared<MaterialInstance>(context_, "proxy_second", described_);
    MaterialInstanceProxy proxy(first);
    // Attached after the proxy got its first instance, so the count starts from that state.
    QSignalSpy changes(&proxy, &MaterialInstanceProxy::signalMaterialInstanceChanged);
    struct Step
    {
        std::shared_ptr<MaterialInstance> instance;
        // The running total, not the count for this step. Setting second twice leaves it at 1,
        // null twice leaves it at 2, and going back to first makes it 3.
        int emitted;
    };
    const Step steps[] = { { first, 0 }, { second, 1 }, { second, 1 }, { nullptr, 2 }, { nullptr, 2 }, { first, 3 } };
    for (const Step& step : steps) {
        proxy.setMaterialInstance(step.instance);
        EXPECT_EQ(proxy.materialInstance(), step.instance);
        EXPECT_EQ(changes.count(), step.emitted);
    }
    EXPECT_FALSE(MaterialInstanceProxy().materialInstance());
}

// Two calls of one definition get names of their own, and with them elements of their own. The
// prefix is "material_instance_" for functions too, since a call is held through a material
// instance.
TEST_F(DefinitionInstanceTest, CallsOfOneDefinitionAreDistinctElementsAndGiveTheirReturnType)
{
    const FunctionCall::SPtr first = FunctionCall::create(context_, scaled_);
    const FunctionCall::SPtr second = FunctionCall::create(context_, scaled_);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->name(), second->name());
    EXPECT_TRUE(startsWith(first->name(), "material_instance_")) << first->name();
    EXPECT_TRUE(startsWith(second->name(), "material_instance_")) << second->name();
    EXPECT_EQ(first->definition(), scaled_);
    ASSERT_TRUE(first->materialInstance());
    EXPECT_EQ(first->materialInstance()->name(), first->name());
    // Compares the pointers: the call hands out its instance's parameters controller and doesn't
    // make a second one.
    EXPECT_EQ(first->parameters(), first->materialInstance()->parameters());
    ASSERT_TRUE(first->returnType());
    EXPECT_EQ(first->returnType()->name(), "mdl::float");
    const ReturnValue result = first->returnValue();
    ASSERT_TRUE(result.type);
    EXPECT_EQ(result.type->name(), "mdl::float");
    ASSERT_TRUE(result.annotations);
    EXPECT_EQ(result.annotations->elementName(), first->name());

    // Arguments go through the instance's parameters; an attached call reuses the element.
    std::shared_ptr<Data> value;
    ASSERT_TRUE(first->parameters()->argument("v", value));
    EXPECT_EQ(floatOf(value), 1.0f);
    ASSERT_TRUE(first->parameters()->setArgument("v", real(4.0f)));
    // Attaching makes a new object for an existing name. It reads 4 and not the default 1, which
    // shows that the argument is kept with the element and not in the first call object.
    const FunctionCall::SPtr attached = FunctionCall::attach(context_, first->name(), scaled_);
    ASSERT_TRUE(attached);
    EXPECT_EQ(attached->name(), first->name());
    ASSERT_TRUE(attached->parameters()->argument("v", value));
    EXPECT_EQ(floatOf(value), 4.0f);

    // A value naming the call finds its definition and a call object for it.
    const MDLCall call(MDLTypeCall::create(0), first->name());
    EXPECT_EQ(call.definition(context_), scaled_);
    const FunctionCall::SPtr named = call.functionCall(context_);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->name(), first->name());
    EXPECT_EQ(named->definition(), scaled_);
    EXPECT_FALSE(MDLCall(MDLTypeCall::create(0), "").definition(context_));
    EXPECT_FALSE(MDLCall(MDLTypeCall::create(0), "no_such_call").functionCall(context_));

    // An element that is no call has no return type.
    const auto material = std::make_shared<MaterialInstance>(context_, "not_a_call", described_);
    // Attaching doesn't check the kind of element: the object is made even for a material, and the
    // mismatch shows only in the empty return type. Callers that attach by name should test
    // returnType().
    const FunctionCall::SPtr wrong = FunctionCall::attach(context_, "not_a_call", scaled_);
    EXPECT_FALSE(wrong->returnType());
    EXPECT_FALSE(wrong->returnValue().type);
    EXPECT_FALSE(MDLCall(MDLTypeCall::create(0), "not_a_call").definition(context_));
}

// The same calls have to work whether the wrapper holds a material or a function. The two differ
// in the return value, which has a type only for the function.
TEST_F(DefinitionInstanceTest, InstancesOfMaterialsAndFunctionsForwardToWhatTheyHold)
{
    const DefinitionInstance::SPtr material = DefinitionInstance::create(context_, described_);
    const DefinitionInstance::SPtr other = DefinitionInstance::create(context_, described_);
    const DefinitionInstance::SPtr function = DefinitionInstance::create(context_, scaled_);
    ASSERT_TRUE(material && other && function);
    EXPECT_NE(material->name(), other->name());
    EXPECT_TRUE(startsWith(material->name(), "material_instance_")) << material->name();
    EXPECT_EQ(material->definition(), described_);
    EXPECT_EQ(function->definition(), scaled_);
    ASSERT_TRUE(material->materialInstance() && function->materialInstance());
    EXPECT_EQ(material->materialInstance()->name(), material->name());
    EXPECT_EQ(function->materialInstance()->name(), function->name());
    EXPECT_EQ(material->parameters(), material->materialInstance()->parameters());

    // A material's return value has no type; a function's carries the call's.
    EXPECT_FALSE(material->returnValue().type);
    // Annotations are there even though the type is empty, so a missing type doesn't mean an empty
    // return value.
    ASSERT_TRUE(material->returnValue().annotations);
    ASSERT_TRUE(function->returnValue().type);
    EXPECT_EQ(function->returnValue().type->name(), "mdl::float");

    struct Case
    {
        DefinitionInstance::SPtr instance;
        std::string parameter;
        // The default from the definition, which is also what a new instance answers before any
        // argument is set.
        float initial;
    };
    const Case cases[] = { { material, "roughness", 0.5f }, { function, "v", 1.0f } };
    for (const Case& c : cases) {
        std::shared_ptr<Data> value;
        // Read before anything is set, so this must give the default: 0.5 for roughness and 1 for
        // v.
        ASSERT_TRUE(c.instance->argumentValue(c.parameter, value)) << c.parameter;
        EXPECT_EQ(floatOf(value), c.initial);
        EXPECT_TRUE(c.instance->setArgument(c.parameter, real(0.25f))) << c.parameter;
        ASSERT_TRUE(c.instance->argument(c.parameter, value));
        EXPECT_EQ(floatOf(value), 0.25f);
        // Setting 0.25 changes the argument only; the default still comes back as 0.5 or 1 and can
        // be used to restore it.
        ASSERT_TRUE(c.instance->defaultValue(c.parameter, value));
        EXPECT_EQ(floatOf(value), c.initial) << "the default stays";
        // A string for a float parameter is refused by the return value, as is an unknown
        // parameter name; neither throws.
        EXPECT_FALSE(c.instance->setArgument(c.parameter, std::make_shared<MDLString>(MDLTypeString::create(0), "x")));
        EXPECT_FALSE(c.instance->setArgument("nothing", real(1.0f)));
        EXPECT_FALSE(c.instance->defaultValue("nothing", value));
    }
    std::shared_ptr<Data> other_value;
    // This instance shares the definition with the one set to 0.25 above and must still answer
    // 0.5.
    ASSERT_TRUE(other->argumentValue("roughness", other_value));
    EXPECT_EQ(floatOf(other_value), 0.5f) << "each instance has its own element";
}

// Factories given null return null. A wrapper made from a valid proxy stays usable after the proxy
// is emptied, but answers with an empty name, null pointers and false.
TEST_F(DefinitionInstanceTest, NullsGiveNullAndAnEmptiedProxyAnswersNothing)
{
    EXPECT_FALSE(DefinitionInstance::create(context_, nullptr));
    EXPECT_FALSE(DefinitionInstance::fromMaterialInstance(context_, nullptr));
    EXPECT_FALSE(DefinitionInstance::fromFunctionCall(context_, nullptr));
    // No definition, no instance: the manager hands out no proxy, so there is no call.
    EXPECT_FALSE(FunctionCall::create(context_, nullptr));

    const auto proxy
        = std::make_shared<MaterialInstanceProxy>(std::make_shared<MaterialInstance>(context_, "wrapped", described_));
    // The wrapper shares the proxy and takes no copy of the instance, so the change made through
    // proxy below reaches it.
    const DefinitionInstance::SPtr wrapped = DefinitionInstance::fromMaterialInstance(context_, proxy);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->name(), "wrapped");
    EXPECT_EQ(wrapped->definition(), described_);
    proxy->setMaterialInstance(nullptr);
    EXPECT_EQ(wrapped->name(), "");
    EXPECT_FALSE(wrapped->definition());
    EXPECT_FALSE(wrapped->materialInstance());
    EXPECT_FALSE(wrapped->parameters());
    EXPECT_FALSE(wrapped->returnValue().type);
    EXPECT_FALSE(wrapped->returnValue().annotations);
    std::shared_ptr<Data> value;
    // With no instance behind the proxy, reading and setting fail by returning false, so callers
    // needn't test materialInstance() first.
    EXPECT_FALSE(wrapped->argumentValue("roughness", value));
    EXPECT_FALSE(wrapped->setArgument("roughness", real(0.1f)));

    const FunctionCall::SPtr call = FunctionCall::create(context_, scaled_);
    const DefinitionInstance::SPtr fromCall = DefinitionInstance::fromFunctionCall(context_, call);
    ASSERT_TRUE(fromCall);
    EXPECT_EQ(fromCall->name(), call->name());
}

} // namespace
} // namespace Qvx::IRay::testing
