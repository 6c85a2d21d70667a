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
    bool compileAndEvaluate(const string& expression, const VisibleIfFunctor& functor) override
    {
        std::istringstream words { std::string(expression) };
        std::string word;
        bool result = true;
        while (words >> word) {
            const auto dot = word.find('.');
            const string name(word.substr(0, dot).c_str());
            const int component = dot == std::string::npos ? 0 : std::string("xyzw").find(word[dot + 1]);
            if (!functor.exists(name))
                continue;
            bool error = false;
            const ExpressionToken token = functor.resolve(name, component, error);
            if (error)
                return true;
            tokens.push_back(token);
            auto* numerical = static_cast<InputInstanceNumericalBase*>(token.input());
            const float* values = static_cast<const float*>(numerical->getRawData());
            result = result && values[token.code - ExpressionToken::firstComponentCode] != 0.f;
        }
        return result;
    }
    std::vector<ExpressionToken> tokens;
};

class InstalledEvaluator
{
public:
    explicit InstalledEvaluator(VisibleIf::Evaluator* evaluator) { VisibleIf::Evaluator::setInstance(evaluator); }
    ~InstalledEvaluator() { VisibleIf::Evaluator::setInstance(nullptr); }
};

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
    VisibleIf::DefaultFunctor functor(instance->inputs[2]);
    EXPECT_TRUE(functor.exists("colour"));
    EXPECT_FALSE(functor.exists("Colour"));
    bool error = true;
    ExpressionToken token = functor.resolve("colour", 2, error);
    EXPECT_FALSE(error);
    EXPECT_EQ(token.kind, ExpressionToken::InputReference);
    EXPECT_EQ(token.code, 19);
    EXPECT_EQ(token.input(), instance->inputs[0]);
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
    // Without an evaluator nothing is hidden.
    for (InputInstanceBase* input : instance->inputs)
        EXPECT_TRUE(input->isVisible());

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
    static_cast<InputInstanceNumerical<Math::Vector3<float>>*>(instance->inputs[0])->setValue({ 1.f, 1.f, 0.f });
    EXPECT_TRUE(instance->findInputByIdentifier("byRed")->isVisible());
}

} // namespace
