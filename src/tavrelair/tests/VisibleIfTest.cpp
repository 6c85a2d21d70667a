/*
 * Checks how a graph's inputs decide their visibility from the visibleif text in the package
 * description. With an evaluator installed, isVisible passes it the expression and a functor,
 * through which it looks up other inputs and reads their current values; with none installed, the
 * built-in expression language does the work. The installed evaluator is shared static state, so
 * each installation is scoped and must be undone before a test that relies on the built-in
 * language.
 */
#include "tavrelair/src/GraphInstance.h"
#include "tavrelair/src/InputInstanceNumerical.h"
#include "tavrelair/src/PackageDesc.h"
#include "tavrelair/src/VisibleIfFunctor.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace TavrelAir;

namespace {

// Stands for the tool panels' evaluator: an expression is a list of references "name" or "name.c"; it is
// true when every referenced input exists and its component is not 0 (a name the graph lacks counts as
// true), and it fails to compile (true) when a component is out of range.
class FakeEvaluator : public VisibleIf::Evaluator
{
public:
    // Walks the words from left to right. An unknown name is skipped and so leaves the result as
    // it is, while a component out of range returns true at once, even if an earlier word was 0.
    bool compileAndEvaluate(const string& expression, const VisibleIfFunctor& functor) override
    {
        std::istringstream words { std::string(expression) };
        std::string word;
        bool result = true;
        while (words >> word) {
            const auto dot = word.find('.');
            const string name(word.substr(0, dot).c_str());
            // The suffix letter's place in "xyzw" is the component index, so "colour.y" asks for
            // 1; a bare name asks for 0.
            const int component = dot == std::string::npos ? 0 : std::string("xyzw").find(word[dot + 1]);
            if (!functor.exists(name))
                continue;
            bool error = false;
            const ExpressionToken token = functor.resolve(name, component, error);
            if (error)
                return true;
            tokens.push_back(token);
            // The raw data is read as floats, so expressions for this evaluator may refer only to
            // float inputs, as those in graphXml do.
            auto* numerical = static_cast<InputInstanceNumericalBase*>(token.input());
            const float* values = static_cast<const float*>(numerical->getRawData());
            // The code is turned back into an index: y has code 18, and 18 - 17 = 1. Once false,
            // the result stays false.
            result = result && values[token.code - ExpressionToken::firstComponentCode] != 0.f;
        }
        return result;
    }
    std::vector<ExpressionToken> tokens;
};

// Installs an evaluator for the length of a scope and clears it on leaving, also when an assertion
// ends the test early. It does not own the evaluator, which must be declared before it so that it
// is destroyed after it.
class InstalledEvaluator
{
public:
    explicit InstalledEvaluator(VisibleIf::Evaluator* evaluator) { VisibleIf::Evaluator::setInstance(evaluator); }
    ~InstalledEvaluator() { VisibleIf::Evaluator::setInstance(nullptr); }
};

// The default colour 0,1,0 decides the cases: colour.y is 1 and shows its input, colour.x is 0 and
// hides it. The tests take colour as inputs[0], so it must stay first.
const char* const graphXml = R"(<tvsdescription asmuid="1"><graphs><graph>
  <outputs><output uid="1"/></outputs>
  <inputs>
    <input type="2" identifier="colour" uid="1" default="0,1,0"/>
    <input type="0" identifier="amount" uid="2"/>
    <input type="0" identifier="always" uid="3"/>
    <input type="0" identifier="byColour" uid="4"><inputgui visibleif="colour.y"/></input>
    <input type="0" identifier="byRed" uid="5"><inputgui visibleif="colour.x"/></input>
    <input type="0" identifier="byMissing" uid="6"><inputgui visibleif="nothing"/></input>
    <input type="0" identifier="byBadComponent" uid="7"><inputgui visibleif="amount.y"/></input>
    <input type="0" identifier="byCase" uid="8"><inputgui visibleif="Amount"/></input>
  </inputs>
</graph></graphs></tvsdescription>)";

TEST(VisibleIfTest, ResolvesInputsOfTheGraphByExactIdentifierAndChecksComponents)
{
    PackageDesc package(nullptr, 0, graphXml, FormatOptions());
    auto instance = GraphInstance::create(&package.graphs[0]);
    // Built from one input, yet it resolves names across the whole graph that input belongs to.
    VisibleIf::DefaultFunctor functor(instance->inputs[2]);
    EXPECT_TRUE(functor.exists("colour"));
    EXPECT_FALSE(functor.exists("Colour"));
    // Set to true first, so the check after the call proves that resolve clears it on success.
    bool error = true;
    ExpressionToken token = functor.resolve("colour", 2, error);
    EXPECT_FALSE(error);
    EXPECT_EQ(token.kind, ExpressionToken::InputReference);
    // The code for x is 17, so component 2 is 19.
    EXPECT_EQ(token.code, 19);
    EXPECT_EQ(token.input(), instance->inputs[0]);
    // A three-component input ends at index 2, so 3 is the first index refused; for the scalar
    // amount below it is already 1.
    functor.resolve("colour", 3, error);
    EXPECT_TRUE(error);
    token = functor.resolve("amount", 0, error);
    EXPECT_FALSE(error);
    EXPECT_EQ(token.code, 17);
    functor.resolve("amount", 1, error);
    EXPECT_TRUE(error);
}

TEST(VisibleIfTest, InputsAreVisibleUnlessTheirExpressionSaysOtherwise)
{
    PackageDesc package(nullptr, 0, graphXml, FormatOptions());
    auto instance = GraphInstance::create(&package.graphs[0]);
    FakeEvaluator evaluator;
    InstalledEvaluator installed(&evaluator);
    const struct
    {
        const char* identifier;
        bool visible;
    } cases[] = {
        { "always", true },
        { "byColour", true },
        { "byRed", false },
        { "byMissing", true },
        { "byBadComponent", true },
        { "byCase", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(instance->findInputByIdentifier(c.identifier)->isVisible(), c.visible) << c.identifier;
    // Visibility follows the live value: with colour.x now 1, the next call shows byRed without
    // any further step.
    static_cast<InputInstanceNumerical<Math::Vector3<float>>*>(instance->inputs[0])->setValue({ 1.f, 1.f, 0.f });
    EXPECT_TRUE(instance->findInputByIdentifier("byRed")->isVisible());
}

// Uses integer inputs and a toggle next to the float colour, to check that the language converts
// each kind to a number.
const char* const languageXml = R"(<tvsdescription asmuid="1"><graphs><graph>
  <outputs><output uid="1"/></outputs>
  <inputs>
    <input type="2" identifier="colour" uid="1" default="0,1,0"/>
    <input type="4" identifier="mode" uid="2" default="2"/>
    <input type="4" identifier="flag" uid="3" default="0"><inputgui widget="togglebutton"/></input>
    <input type="9" identifier="counts" uid="4" default="1,2,3"/>
    <input type="0" identifier="byMode" uid="5"><inputgui visibleif="input.mode == 1 || input.mode == 3"/></input>
    <input type="0" identifier="byFlag" uid="6"><inputgui visibleif="input.flag == true"/></input>
    <input type="0" identifier="byCounts" uid="7"><inputgui visibleif="input.counts.z - input.colour.y == 2"/></input>
    <input type="0" identifier="byBadSuffix" uid="8"><inputgui visibleif="input.mode.y == 7"/></input>
  </inputs>
</graph></graphs></tvsdescription>)";

// Without any installation, inputs evaluate their expressions in the language against the live values.
TEST(VisibleIfTest, TheLanguageEvaluatesAgainstTheGraphsValues)
{
    PackageDesc package(nullptr, 0, languageXml, FormatOptions());
    auto instance = GraphInstance::create(&package.graphs[0]);
    const auto visible
        = [&](const char* identifier) { return instance->findInputByIdentifier(identifier)->isVisible(); };
    // The mode starts at 2, which matches neither 1 nor 3, and the flag at 0, which is not true.
    EXPECT_FALSE(visible("byMode"));
    EXPECT_FALSE(visible("byFlag"));
    // counts.z - colour.y is 3 - 1 = 2, mixing an integer and a float vector.
    EXPECT_TRUE(visible("byCounts")) << "integer vector components read as numbers";
    // The scalar mode has no y. Were the suffix just dropped, 2 == 7 would hide the input, so
    // being visible shows that the error decided.
    EXPECT_TRUE(visible("byBadSuffix")) << "an unreadable expression shows the input";
    static_cast<InputInstanceNumerical<int>*>(instance->findInputByIdentifier("mode"))->setValue(3);
    // Compared as a plain number, 5 would not equal true, which is 1; the togglebutton widget
    // makes any non-zero value count as 1.
    static_cast<InputInstanceNumerical<int>*>(instance->findInputByIdentifier("flag"))->setValue(5);
    EXPECT_TRUE(visible("byMode"));
    EXPECT_TRUE(visible("byFlag")) << "a toggle reads as a truth: 5 is true";
}

} // namespace
