/*
 * Checks how annotation blocks are read for a test module's material, function and parameters, and
 * for an instance and a call made from them. A test builds a controller from the context, an
 * element name and a block kind, then asks it for typed values, single arguments or names.
 * hasAnnotation keeps its first answer for a name, while the argument readers consult the block as
 * it is when asked. Annotations added through a controller count as present but stay out of the
 * argument readers' sight. Outputs are often preset with marker values, which show whether a
 * reader replaced, extended or left them.
 */
#include "StandInFixture.h"
#include "iray/src/AnnotationsController.h"
#include "iray/src/MDLFloat.h"
#include "iray/src/MDLInteger.h"
#include "iray/src/MDLModuleMgr.h"
#include "iray/src/MDLString.h"
#include "iray/src/TransactionGuard.h"
#include "ptsdk/IModule.h"

namespace Qvx::IRay::testing {
namespace {

const std::string material = "mdl::annotated::described";
const std::string function = "mdl::annotated::weighed(float)";

class AnnotationsControllerTest : public StandInModulesTest
{
protected:
    // The base set-up runs before modules_ is used. A fatal failure here makes the test framework
    // skip the test body, so the tests may rely on module_.
    void SetUp() override
    {
        StandInModulesTest::SetUp();
        module_ = modules_->module("mdl::annotated");
        ASSERT_TRUE(module_);
    }

    // Drops the module while the base fixture is still up; left to the destructor, it would be
    // released only after the base had torn down.
    void TearDown() override
    {
        module_.reset();
        StandInModulesTest::TearDown();
    }

    // Stores an instance of the material and a call of the function under those names.
    void storeUses(const std::string& instanceName, const std::string& callName)
    {
        // The change spans the whole helper and is over on return, which lets later reads find the
        // new elements.
        TransactionGuard guard = TransactionGuard::change(context_);
        const ptsdk::Handle<const ptsdk::IMaterial_definition> described(
            guard->access<ptsdk::IMaterial_definition>(material.c_str()));
        const ptsdk::Handle<const ptsdk::IFunction_definition> weighed(
            guard->access<ptsdk::IFunction_definition>(function.c_str()));
        // A fatal assertion leaves only this helper; the test that called it goes on without the
        // elements.
        ASSERT_TRUE(described && weighed);
        const ptsdk::Handle<ptsdk::IMaterial_instance> instance(described->create_material_instance(nullptr));
        const ptsdk::Handle<ptsdk::IFunction_call> call(weighed->create_function_call(nullptr));
        ASSERT_EQ(guard->store(instance.get(), instanceName.c_str()), 0);
        ASSERT_EQ(guard->store(call.get(), callName.c_str()), 0);
    }

    AnnotationsController::SPtr parameter(const std::string& name) const
    {
        return AnnotationsController::createForParameter(context_, material, name);
    }

    MDLModule::SPtr module_;
};

// Gives -1 for null and for another kind of value. It differs from the bounds expected in these
// tests (0, 1, 0.1 and 0.9), so a failed cast cannot pass for one of them.
float floatOf(const std::shared_ptr<Data>& data)
{
    const auto value = std::dynamic_pointer_cast<MDLFloat>(data);
    return value ? value->value() : -1.0f;
}

TEST_F(AnnotationsControllerTest, TheTypedReadersReadEveryStandardAnnotationOfADefinitionsBlock)
{
    const AnnotationsController::SPtr own = AnnotationsController::createForDefinition(context_, material);
    // A pointer to member lets one loop drive the text readers, which share a signature.
    struct Text
    {
        bool (AnnotationsController::*read)(std::string&) const;
        std::string expected;
    };
    const Text texts[] = { { &AnnotationsController::displayName, "Described" },
        { &AnnotationsController::description, "A material of every annotation" },
        { &AnnotationsController::author, "Tavrel Limnex" },
        { &AnnotationsController::contributor, "The materials team" },
        { &AnnotationsController::copyrightNotice, "Free to use" } };
    for (const Text& text : texts) {
        // A reader that returned true without writing would leave this marker and fail the
        // comparison.
        std::string read = "unchanged";
        EXPECT_TRUE(((*own).*text.read)(read)) << text.expected;
        EXPECT_EQ(read, text.expected);
    }
    AnnotationsController::Stamp created;
    AnnotationsController::Stamp modified;
    AnnotationsController::Stamp version;
    ASSERT_TRUE(own->created(created));
    ASSERT_TRUE(own->modified(modified));
    ASSERT_TRUE(own->version(version));
    EXPECT_EQ(std::make_tuple(created.first, created.second, created.third, created.text),
        std::make_tuple(2026, 12, 30, std::string("first")));
    EXPECT_EQ(modified.third, 31);
    // The same Stamp type carries a version: 1, 2 and 3 are its numbers and rc1 its text.
    EXPECT_EQ(std::make_tuple(version.first, version.second, version.third, version.text),
        std::make_tuple(1, 2, 3, std::string("rc1")));
    // The list is replaced, not extended, so "old" must be gone afterwards.
    std::vector<std::string> words { "old" };
    ASSERT_TRUE(own->keyWords(words));
    EXPECT_EQ(words, (std::vector<std::string> { "rough", "plastic" }));
    // The return value says whether the annotation was found; the flag is a separate output. The
    // material is not hidden, so the reader returns false.
    bool flag = false;
    EXPECT_FALSE(own->hidden(flag));

    // A parameter's block: ranges keep the overload's kind, groups come in argument order.
    const AnnotationsController::SPtr roughness = parameter("roughness");
    std::string name;
    EXPECT_TRUE(roughness->displayName(name));
    EXPECT_EQ(name, "Roughness");
    // One pair of pointers serves three range reads. Each successful read overwrites both, so the
    // hard range 0 to 1 gives way to the soft range 0.1 to 0.9.
    std::shared_ptr<Data> minimum;
    std::shared_ptr<Data> maximum;
    ASSERT_TRUE(roughness->hardRange(minimum, maximum));
    EXPECT_EQ(floatOf(minimum), 0.0f);
    EXPECT_EQ(floatOf(maximum), 1.0f);
    ASSERT_TRUE(roughness->softRange(minimum, maximum));
    // 0.1 and 0.9 have no exact binary form, so they are compared with a small tolerance, while 0
    // and 1 above are compared exactly.
    EXPECT_FLOAT_EQ(floatOf(minimum), 0.1f);
    EXPECT_FLOAT_EQ(floatOf(maximum), 0.9f);
    std::vector<std::string> groups;
    ASSERT_TRUE(roughness->inGroup(groups));
    EXPECT_EQ(groups, (std::vector<std::string> { "Surface", "Gloss" }));

    const AnnotationsController::SPtr count = parameter("count");
    ASSERT_TRUE(count->hardRange(minimum, maximum));
    // A float left over from roughness would fail here, as the int overload must yield an
    // MDLInteger. The assertion also protects the dereference below.
    ASSERT_TRUE(std::dynamic_pointer_cast<MDLInteger>(maximum));
    EXPECT_EQ(std::dynamic_pointer_cast<MDLInteger>(maximum)->value(), 8);
    EXPECT_TRUE(count->hidden(flag));
    EXPECT_TRUE(flag);
    std::string message;
    // Cleared because hidden has just set it; otherwise an unused that never wrote the flag would
    // pass.
    flag = false;
    EXPECT_TRUE(count->unused(flag, message));
    EXPECT_TRUE(flag);
    EXPECT_EQ(message, "Kept for old scenes");
    // An unused annotation that brings no message still overwrites the text of the previous read.
    message = "earlier";
    flag = false;
    EXPECT_TRUE(parameter("lonely")->unused(flag, message));
    EXPECT_TRUE(flag);
    EXPECT_EQ(message, "");
}

// Two outcomes are kept apart: an annotation that is present but empty returns true and overwrites
// the output, while an absent one returns false and does not touch it.
TEST_F(AnnotationsControllerTest, ReadersOfMissingOrMalformedAnnotationsLeaveTheirOutputs)
{
    // The function's block: an empty display name is still a name; an empty array is a list of no words.
    const AnnotationsController::SPtr weighed = AnnotationsController::createForDefinition(context_, function);
    std::string name = "unchanged";
    EXPECT_TRUE(weighed->displayName(name));
    EXPECT_EQ(name, "");
    std::vector<std::string> words { "old" };
    EXPECT_TRUE(weighed->keyWords(words));
    EXPECT_TRUE(words.empty());
    AnnotationsController::Stamp stamp;
    // One stamp goes through both failing reads, so a write to its text by either would show.
    stamp.text = "unchanged";
    EXPECT_FALSE(weighed->created(stamp));
    EXPECT_FALSE(weighed->version(stamp));
    EXPECT_EQ(stamp.text, "unchanged");
    std::string author = "unchanged";
    EXPECT_FALSE(weighed->author(author));
    EXPECT_EQ(author, "unchanged");

    // A group of one; no range, no hidden flag, nothing unused.
    const AnnotationsController::SPtr w = AnnotationsController::createForParameter(context_, function, "w");
    std::vector<std::string> groups { "old" };
    EXPECT_TRUE(w->inGroup(groups));
    EXPECT_EQ(groups, std::vector<std::string> { "Only" });
    std::shared_ptr<Data> minimum = std::make_shared<MDLInteger>(MDLTypeInteger::create(0), 7);
    std::shared_ptr<Data> maximum = minimum;
    EXPECT_FALSE(w->hardRange(minimum, maximum));
    EXPECT_EQ(minimum, maximum) << "both left as they were";
    // Preset to true, because a false flag would look the same whether hidden had cleared it or
    // left it alone.
    bool flag = true;
    EXPECT_FALSE(w->hidden(flag));
    EXPECT_TRUE(flag) << "a flag that was set stays set";
    std::string message = "unchanged";
    flag = false;
    EXPECT_FALSE(w->unused(flag, message));
    EXPECT_FALSE(flag);
    EXPECT_EQ(message, "unchanged");
    // tint has no annotation block at all, which ends the same way as a block without a group.
    groups = { "old" };
    EXPECT_FALSE(parameter("tint")->inGroup(groups));
    EXPECT_EQ(groups, std::vector<std::string> { "old" });
}

TEST_F(AnnotationsControllerTest, FindAnnotationsMatchesWholeOverloadsAndTheArgumentReadersReadTheBlock)
{
    const AnnotationsController::SPtr roughness = parameter("roughness");
    struct Case
    {
        std::string prefix;
        std::vector<std::string> found;
    };
    // A prefix has to cover the annotation's whole plain name, with or without the opening
    // parenthesis. So ::anno::hard finds nothing although hard_range begins with it. The last row
    // lists the block in its own order.
    const Case cases[] = {
        { "::anno::hard_range", { "::anno::hard_range(float,float)" } },
        { "::anno::in_group(", { "::anno::in_group(string,string)" } },
        { "::annotated::odd", { "::annotated::odd(int)" } },
        { "::anno::hard", {} },
        { "", { "::anno::display_name(string)", "::anno::hard_range(float,float)", "::anno::soft_range(float,float)",
                  "::annotated::odd(int)", "::anno::in_group(string,string)" } },
    };
    for (const Case& c : cases) {
        // Seeded because findAnnotations appends to the list, unlike keyWords and inGroup, which
        // start it afresh.
        std::vector<std::string> found { "kept" };
        // True means that there is a block to search, not that something matched: ::anno::hard
        // returns true and adds no name.
        EXPECT_TRUE(roughness->findAnnotations(found, c.prefix)) << c.prefix;
        std::vector<std::string> expected { "kept" };
        expected.insert(expected.end(), c.found.begin(), c.found.end());
        EXPECT_EQ(found, expected) << c.prefix;
    }

    // This overload has min at index 0 and max at index 1, so 2 is the first index past the end.
    // Argument names must match in full: maximum gives -1, the answer for an unknown name.
    const std::string range = "::anno::hard_range(float,float)";
    EXPECT_EQ(roughness->argumentCount(range), 2);
    EXPECT_EQ(roughness->argumentIndex(range, "max"), 1);
    EXPECT_EQ(roughness->argumentIndex(range, "maximum"), -1);
    EXPECT_EQ(roughness->argumentName(range, 0), "min");
    EXPECT_EQ(roughness->argumentName(range, 2), "");
    EXPECT_EQ(floatOf(roughness->argumentValue(range, "max")), 1.0f);
    EXPECT_EQ(floatOf(roughness->annotationArgument(range, "max")), 1.0f);
    EXPECT_FALSE(roughness->argumentValue(range, 2));
    // The -1 of an unknown name may be passed straight on from argumentIndex, so it must give an
    // empty value too.
    EXPECT_FALSE(roughness->argumentValue(range, -1));
    // Argument 0 of the range is a float, which the int reader does not convert. The number
    // therefore stays 5 until the int argument of odd supplies 1.
    std::int32_t number = 5;
    EXPECT_FALSE(roughness->intArgument(number, range, 0));
    EXPECT_EQ(number, 5);
    EXPECT_TRUE(roughness->intArgument(number, "::annotated::odd(int)", 0));
    EXPECT_EQ(number, 1);
    std::string text = "unchanged";
    EXPECT_FALSE(roughness->stringArgument(text, range, 0));
    std::vector<std::string> texts { "unchanged" };
    EXPECT_FALSE(roughness->stringArrayArgument(texts, range, 0));
    EXPECT_EQ(texts, std::vector<std::string> { "unchanged" });

    // A caller's own transaction reads the same block.
    const TransactionGuard guard = TransactionGuard::read(context_);
    const ptsdk::Handle<const ptsdk::IAnnotation_block> block = roughness->annotationBlock(guard.transaction());
    ASSERT_TRUE(block);
    // Five is the number of names in the last row of the cases above.
    EXPECT_EQ(block->get_size(), 5u);
    EXPECT_FALSE(roughness->annotationBlock(nullptr));
}

TEST_F(AnnotationsControllerTest, AddedAnnotationsAnswerPresenceButNeverTheArgumentReaders)
{
    const std::string usage = "::qvx::base::annotations::sampler_usage(string,string)";
    const AnnotationsController::SPtr tint = parameter("tint");
    EXPECT_FALSE(tint->hasAnnotation(usage));
    EXPECT_FALSE(tint->setArgument(usage, "name", std::make_shared<MDLString>(MDLTypeString::create(0), "tint")))
        << "not added yet";
    EXPECT_TRUE(tint->addAnnotation(usage));
    // A name is accepted once per controller; the repeat is refused and the annotation stays
    // present.
    EXPECT_FALSE(tint->addAnnotation(usage));
    EXPECT_FALSE(tint->addAnnotation(""));
    EXPECT_TRUE(tint->hasAnnotation(usage));
    const auto label = std::make_shared<MDLString>(MDLTypeString::create(0), "tint");
    EXPECT_TRUE(tint->setArgument(usage, "name", label));
    EXPECT_TRUE(tint->setAnnotationArgument(usage, "label", label));
    EXPECT_TRUE(tint->setArgument(usage, "label", label)) << "replacing an argument";
    // Two arguments have been set by now, yet the readers report none: they look only in the
    // block, and tint has no block.
    EXPECT_FALSE(tint->argumentValue(usage, "name"));
    EXPECT_EQ(tint->argumentCount(usage), 0);

    // An annotation of the block cannot be added again, nor given arguments.
    const AnnotationsController::SPtr roughness = parameter("roughness");
    EXPECT_FALSE(roughness->addAnnotation("::anno::display_name(string)"));
    EXPECT_FALSE(roughness->setArgument("::anno::display_name(string)", "name", label));
    // The block of roughness has no hidden annotation, so this name can be added beside the
    // block's own.
    EXPECT_TRUE(roughness->addAnnotation("::anno::hidden()"));
    std::vector<std::string> names;
    // Added names are listed ahead of the block's names, which keep their order.
    roughness->annotationNames(names);
    EXPECT_EQ(names,
        (std::vector<std::string> { "::anno::hidden()", "::anno::display_name(string)",
            "::anno::hard_range(float,float)", "::anno::soft_range(float,float)", "::annotated::odd(int)",
            "::anno::in_group(string,string)" }));
    // For hidden, presence alone sets the flag, which is why an added annotation is enough for
    // this typed reader.
    bool hidden = false;
    EXPECT_TRUE(roughness->hidden(hidden));
    EXPECT_TRUE(hidden);
}

TEST_F(AnnotationsControllerTest, HasAnnotationRemembersTheBlocksAnswerWhileTheOtherReadersLookAgain)
{
    // No element of this name exists yet. The controller can be made all the same, because the
    // element is looked up only when a question is asked.
    const AnnotationsController::SPtr later
        = AnnotationsController::createForParameter(context_, "later_instance", "count");
    EXPECT_FALSE(later->hasAnnotation("::anno::hidden()"));
    storeUses("later_instance", "later_call");
    EXPECT_FALSE(later->hasAnnotation("::anno::hidden()")) << "the first answer is kept";
    bool flag = false;
    // hidden follows the remembered answer, so it reports false although findAnnotations sees the
    // annotation right after.
    EXPECT_FALSE(later->hidden(flag));
    std::vector<std::string> found;
    EXPECT_TRUE(later->findAnnotations(found, "::anno::hidden"));
    EXPECT_EQ(found, std::vector<std::string> { "::anno::hidden()" });
    EXPECT_EQ(later->argumentCount("::anno::unused(string)"), 1);
    // The memory works per name, so this lookup is made afresh and reaches the block that exists
    // by now.
    EXPECT_TRUE(later->hasAnnotation("::anno::unused(string)")) << "a name not asked before";
}

TEST_F(AnnotationsControllerTest, WhichBlockEachKindReads)
{
    // An instance and a call read their definition's blocks.
    storeUses("described_instance", "weighed_call");
    // block is the expected result of findAnnotations and first the annotation that heads the
    // block. In this table the first name is enough to tell definition, return and parameter
    // blocks apart.
    struct Case
    {
        AnnotationsController::SPtr controller;
        bool block;
        std::string first;
    };
    const Case cases[] = {
        { AnnotationsController::createForDefinition(context_, material), true, "::anno::display_name(string)" },
        // Materials carry no annotations of their return value; functions do.
        { AnnotationsController::createForReturn(context_, material), false, "" },
        { AnnotationsController::createForReturn(context_, function), true, "::anno::description(string)" },
        { AnnotationsController::create(context_, AnnotationsController::ParameterBlock, function, "w"), true,
            "::anno::in_group(string)" },
        { AnnotationsController::createForDefinition(context_, "described_instance"), true,
            "::anno::display_name(string)" },
        { AnnotationsController::createForReturn(context_, "described_instance"), false, "" },
        { AnnotationsController::createForParameter(context_, "described_instance", "count"), true,
            "::anno::hard_range(int,int)" },
        { AnnotationsController::createForReturn(context_, "weighed_call"), true, "::anno::description(string)" },
        // A parameter without annotations, a missing parameter, a missing element, an unknown kind.
        { parameter("tint"), false, "" },
        { parameter("nothing"), false, "" },
        { AnnotationsController::createForDefinition(context_, "mdl::annotated::nothing"), false, "" },
        { AnnotationsController::createForParameter(context_, "mdl::annotated", "w"), false, "" },
        { std::make_shared<AnnotationsController>(
              context_, static_cast<AnnotationsController::Kind>(7), material, std::string()),
            false, "" },
    };
    for (const Case& c : cases) {
        // Element, kind and parameter name together identify the failing row.
        const std::string label = c.controller->elementName() + " " + std::to_string(c.controller->kind()) + " "
            + c.controller->parameterName();
        std::vector<std::string> found;
        EXPECT_EQ(c.controller->findAnnotations(found, ""), c.block) << label;
        // Calling front on an empty vector is undefined, and rows without a block leave the list
        // empty, hence the check before it.
        EXPECT_EQ(found.empty() ? "" : found.front(), c.first) << label;
        // Without a block the other readers must settle for neutral answers, such as a count of 0
        // and an index of -1, rather than fail.
        if (!c.block) {
            EXPECT_FALSE(c.controller->hasAnnotation("::anno::hidden()")) << label;
            EXPECT_EQ(c.controller->argumentCount("::anno::display_name(string)"), 0) << label;
            EXPECT_EQ(c.controller->argumentIndex("::anno::display_name(string)", "name"), -1) << label;
            EXPECT_EQ(c.controller->argumentName("::anno::display_name(string)", 0), "") << label;
            std::vector<std::string> names;
            c.controller->annotationNames(names);
            EXPECT_TRUE(names.empty()) << label;
        }
    }
    EXPECT_EQ(AnnotationsController::createForDefinition(context_, material)->parameterName(), "");
    // A return block has no use for a parameter name, so the w passed here is dropped.
    EXPECT_EQ(AnnotationsController::create(context_, AnnotationsController::ReturnBlock, material, "w")
                  ->parameterName(),
        "");
}

} // namespace
} // namespace Qvx::IRay::testing
