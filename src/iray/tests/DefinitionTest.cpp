#include "StandInFixture.h"
#include "iray/src/AnnotationsController.h"
#include "iray/src/FunctionDefinition.h"
#include "iray/src/FunctionDefinitionMgr.h"
#include "iray/src/MDLModuleMgr.h"
#include "iray/src/MDLTypeAtomic.h"
#include "iray/src/MDLTypeStruct.h"
#include "iray/src/MaterialDefinition.h"
#include "iray/src/ParametersController.h"
#include "iray/src/TransactionGuard.h"
#include "ptsdk/IModule.h"

#include <QSignalSpy>

namespace Qvx::IRay::testing {
namespace {

class DefinitionTest : public StandInModulesTest
{
protected:
    void SetUp() override
    {
        // The base has to run first, because modules_ is used right after it.
        StandInModulesTest::SetUp();
        gallery_ = modules_->module("mdl::gallery");
        ASSERT_TRUE(gallery_);
    }

    void TearDown() override
    {
        // The module is released while the base fixture is still set up, in the reverse order of
        // SetUp, so that no definition outlives what the base tears down.
        gallery_.reset();
        StandInModulesTest::TearDown();
    }

    bool inDatabase(const std::string& name) const
    {
        // A fresh read guard for each call lets a test ask again after a change. The guard is
        // declared before the handle, so the handle is released first and the transaction ends
        // last.
        const TransactionGuard guard = TransactionGuard::read(context_);
        const ptsdk::Handle<const ptsdk::IDefinition> element(guard->access<ptsdk::IDefinition>(name.c_str()));
        return bool(element);
    }

    MDLModule::SPtr gallery_;
};

// An ASSERT that fails in here returns only from this helper: the failure is recorded, but the
// calling test goes on.
void expectControllers(const Definition& definition)
{
    ASSERT_TRUE(definition.parameters());
    EXPECT_EQ(definition.parametersController(), definition.parameters());
    ASSERT_TRUE(definition.annotations());
    EXPECT_EQ(definition.annotations()->kind(), AnnotationsController::DefinitionBlock);
    EXPECT_EQ(definition.annotations()->elementName(), definition.name());
    ASSERT_TRUE(definition.returnValue().annotations);
    EXPECT_EQ(definition.returnValue().annotations->kind(), AnnotationsController::ReturnBlock);
    EXPECT_EQ(definition.returnValue().annotations->elementName(), definition.name());
    // Both blocks carry the definition's name, so only their kind and this check of identity tell
    // them apart.
    EXPECT_NE(definition.returnValue().annotations, definition.annotations());
}

TEST_F(DefinitionTest, MaterialsReturnTheMaterialStructAndAskTheirModuleWhetherTheyAreExported)
{
    const std::shared_ptr<MaterialDefinition> shown = gallery_->getMaterial("mdl::gallery::shown");
    const std::shared_ptr<MaterialDefinition> kept = gallery_->getMaterial("mdl::gallery::kept");
    ASSERT_TRUE(shown);
    ASSERT_TRUE(kept);
    EXPECT_EQ(shown->name(), "mdl::gallery::shown");
    EXPECT_EQ(shown->moduleName(), "mdl::gallery");
    EXPECT_EQ(shown->moduleDbName(), "mdl::gallery");
    EXPECT_TRUE(shown->isExported());
    EXPECT_FALSE(kept->isExported());
    expectControllers(*shown);
    const auto result = std::dynamic_pointer_cast<MDLTypeStruct>(shown->returnValue().type);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->predefinedKind(), 5);
    EXPECT_EQ(result->modifiers(), 0);
    // Compares pointers: the definition must hand out the very struct type that the context keeps
    // for kind 5 and modifiers 0, not an equal copy.
    EXPECT_EQ(result, MDLTypeStruct::predefined(context_, 5, 0));
}

TEST_F(DefinitionTest, FunctionsReadTheirReturnTypeAndExportOnceAndAMissingElementGivesNeither)
{
    const std::shared_ptr<FunctionDefinition> scaled = gallery_->getFunction("mdl::gallery::scaled(float)");
    const std::shared_ptr<FunctionDefinition> counted = gallery_->getFunction("mdl::gallery::counted(int)");
    ASSERT_TRUE(scaled);
    ASSERT_TRUE(counted);
    EXPECT_TRUE(scaled->isExported());
    EXPECT_FALSE(counted->isExported());
    ASSERT_TRUE(scaled->returnValue().type);
    EXPECT_EQ(scaled->returnValue().type->name(), "mdl::float");
    EXPECT_TRUE(std::dynamic_pointer_cast<MDLTypeFloat>(scaled->returnValue().type));
    ASSERT_TRUE(counted->returnValue().type);
    EXPECT_EQ(counted->returnValue().type->name(), "mdl::int");
    expectControllers(*scaled);

    // Making a definition succeeds even when no element has the name. The absence shows only in
    // the empty return type and the export flag, while the controllers exist as usual.
    const std::shared_ptr<FunctionDefinition> missing = gallery_->makeFunctionDefinition("mdl::gallery::gone(int)");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->returnValue().type);
    EXPECT_FALSE(missing->isExported());
    expectControllers(*missing);
}

// Both answers come from the text of the name, so the cases need no elements behind them. The
// module is what stands before the last "::" ahead of the parenthesis:
// "mdl::gallery::scaled(::axf::x.y)" gives "mdl::gallery", untouched by the "::" among the
// arguments. The full stop counts wherever it is, in an argument type or in a module such as
// "mdl::axf::v1.2". A bare or empty name has an empty module.
TEST_F(DefinitionTest, NamesGiveTheirModuleAndWhetherTheyHoldAFullStop)
{
    struct Case
    {
        std::string name;
        std::string module;
        bool dot;
    };
    const Case cases[] = {
        { "mdl::base::file_texture(texture_2d,color,color,::base::mono_mode,::base::texture_coordinate_info,"
          "float2,float2,::tex::wrap_mode,::tex::wrap_mode,bool)",
            "mdl::base", false },
        { "mdl::gallery::scaled(float)", "mdl::gallery", false },
        { "mdl::gallery::scaled(::axf::x.y)", "mdl::gallery", true },
        { "mdl::axf::v1.2::f()", "mdl::axf::v1.2", true },
        { "scaled", "", false },
        { "", "", false },
    };
    for (const Case& c : cases) {
        const std::shared_ptr<FunctionDefinition> definition = gallery_->makeFunctionDefinition(c.name);
        ASSERT_TRUE(definition);
        EXPECT_EQ(definition->name(), c.name);
        EXPECT_EQ(definition->moduleName(), c.module) << c.name;
        EXPECT_EQ(definition->hasDotInName(), c.dot) << c.name;
    }
}

TEST_F(DefinitionTest, ADefinitionObjectGoingNeverPullsTheElementFromUnderItsModule)
{
    const std::string name = "mdl::gallery::scaled(float)";
    QSignalSpy changes(context_, &Context::signalTransactionTimeStampChanged);
    // Taken before either object exists, so the difference checked below covers making them as
    // well as destroying them.
    const quint32 before = context_->timeStamp();
    {
        // Two objects for one name share nothing; each asks for the removal when it goes.
        const std::shared_ptr<FunctionDefinition> first = gallery_->makeFunctionDefinition(name);
        const std::shared_ptr<FunctionDefinition> second = gallery_->makeFunctionDefinition(name);
        EXPECT_NE(first->parameters(), second->parameters());
        EXPECT_NE(first->annotations(), second->annotations());
    }
    // One step for each object destroyed: the removal request counts as a change even though the
    // element stays.
    EXPECT_EQ(context_->timeStamp(), before + 2);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_TRUE(inDatabase(name)) << "the module still lists the definition";
    EXPECT_TRUE(gallery_->getFunction(name));

    // Once the module and its definition objects are gone, so are the elements.
    ASSERT_EQ(modules_->takeModule("mdl::gallery"), gallery_);
    // The pointer returned by takeModule lasts only for that statement, which leaves gallery_ as
    // the test's own last hold on the module. The two lookups below must therefore follow this
    // reset.
    gallery_.reset();
    EXPECT_FALSE(inDatabase(name));
    EXPECT_FALSE(inDatabase("mdl::gallery::shown"));
}

TEST_F(DefinitionTest, FunctionDefinitionsAreFoundByExactNameOrByTheirOverloads)
{
    const std::shared_ptr<FunctionDefinitionMgr> functions = context_->functionDefinitionMgr().lock();
    ASSERT_TRUE(functions);
    for (const char* name :
        { "mdl::base::file_texture", "mdl::base::tangent_space_normal_texture", "mdl::base::transform_coordinate",
            "mdl::base::rotation_translation_scale", "mdl::base::environment_spherical", "mdl::base::sun_and_sky" }) {
        const std::shared_ptr<FunctionDefinition> first = functions->getFirstOverload(name);
        ASSERT_TRUE(first) << name;
        // rfind from position 0 is a test for a prefix. The added "(" keeps a longer function name
        // with the same beginning from passing.
        EXPECT_EQ(first->name().rfind(std::string(name) + "(", 0), 0u) << first->name();
        // findDefinition accepts a bare name and settles on the first overload, whereas
        // getDefinition below refuses it.
        EXPECT_EQ(functions->findDefinition(name), first);
        // Only the full signature is an exact name.
        EXPECT_FALSE(functions->getDefinition(name)) << name;
        EXPECT_EQ(functions->getDefinition(first->name()), first);
        EXPECT_EQ(functions->definition(first->name()), first);
    }

    // Overloads are appended to what the list holds.
    const std::shared_ptr<FunctionDefinition> scaled = functions->getDefinition("mdl::gallery::scaled(float)");
    ASSERT_TRUE(scaled);
    // Starting with one entry is what shows appending: a list that was replaced would hold one
    // definition after the next call, not two.
    FunctionDefinitionMgr::Definitions found { scaled };
    EXPECT_TRUE(functions->getOverloads("mdl::gallery::counted", found));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], scaled);
    EXPECT_EQ(found[1]->name(), "mdl::gallery::counted(int)");
    // scaled is already at index 0, yet the size goes from 2 to 3, so duplicates are not filtered
    // out.
    EXPECT_TRUE(functions->findDefinitions("mdl::gallery::scaled(float)", found));
    EXPECT_EQ(found.size(), 3u);

    // A module that cannot be loaded, and a name its module does not declare.
    EXPECT_FALSE(functions->getOverloads("mdl::nowhere::f", found));
    // A failed lookup leaves the caller's list as it was.
    EXPECT_EQ(found.size(), 3u);
    EXPECT_FALSE(functions->getFirstOverload("mdl::nowhere::f"));
    EXPECT_FALSE(functions->getDefinition("mdl::gallery::absent(int)"));
    EXPECT_FALSE(functions->getFirstOverload("mdl::gallery::absent"));
}

} // namespace
} // namespace Qvx::IRay::testing
