// The visibility expression language on its own: a table of good and bad expressions with their result and
// reason, numbers read the same under a comma-decimal locale, and agreement with an independent evaluator
// (tests/data/visible_if.py) on generated expressions, malformed ones included.

#include "tavrelair/src/VisibleIf.h"

#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace TavrelAir;

namespace {

// Inputs as tweaks hold them: a = 2, b = 0, c = -0.5, v = (0.25, 0.5, 0.75), f = 1.
class Values : public VisibleIfFunctor
{
public:
    bool exists(const string& name) const override { return values.count(std::string(name.c_str())) != 0; }
    // Precondition: exists(name) holds, since at() throws for an unknown name. The token code
    // carries the component as an offset from firstComponentCode; a component past the end sets
    // error and yields 0.
    ExpressionToken resolve(const string& name, int component, bool& error) const override
    {
        const std::vector<float>& all = values.at(std::string(name.c_str()));
        error = component >= static_cast<int>(all.size());
        return ExpressionToken::floating(error ? 0.f : all[component], ExpressionToken::firstComponentCode + component);
    }

    std::map<std::string, std::vector<float>> values { { "a", { 2.f } }, { "b", { 0.f } }, { "c", { -0.5f } },
        { "v", { 0.25f, 0.5f, 0.75f } }, { "f", { 1.f } } };
};

// One row of the table. An expression that fails to read or evaluate shows its input, so every row
// with a reason also expects visible.
struct Case
{
    const char* expression;
    bool visible;
    const char* reason; // empty when the expression reads and evaluates cleanly
};

TEST(VisibleIfLanguage, GoodAndBadExpressionsGiveTheirResultAndReason)
{
    // A name may have at most 127 characters. "input." takes positions 0 to 5, so the 128th 'n'
    // sits at 6 + 127 = 133, the position the error reports.
    const std::string longName(128, 'n');
    const std::string longReference = "input." + longName + " == 0";
    const std::string longestReference = "input." + std::string(127, 'n') + " == 0";
    // The rows hold raw pointers, so the two long strings above must outlive this table. Several
    // malformed rows are built around "0 == 1": if the bad part were merely ignored, the result
    // would be hidden, so visible shows that the error decided. An unknown input reads as 1, which
    // makes "input.other" true but "input.other == 3" false. Reading errors name a character
    // position, evaluation errors a token position.
    const std::vector<Case> cases = {
        { "", true, "" },
        { "   ", true, "" },
        { "input.a > 0.5 && !input.b", true, "" },
        { "input.a > 0.5 && !input.f", false, "" },
        { "input[\"v\"].z == 0.75", true, "" },
        { "input[\"v\"].z == 1", false, "" },
        { "input.v.y == 0.5 && input.v.x < input.v.z", true, "" },
        { "input.a.y", true, "no such component of input 'a' at character 0" },
        { "input.v.w > 0", true, "no such component of input 'v' at character 0" },
        { "input.other == 3", false, "" },
        { "input.other", true, "" },
        { "2 + 3 * 4 == 14", true, "" },
        { "(2 + 3) * 4 == 20", true, "" },
        { "[2 + 3) * 4 == 20", true, "" },
        { "[2 + 3] * 4 == 21", false, "" },
        { "-input.a < 0", true, "" },
        { "1 - -input.a == 3", true, "" },
        { "1 == 1)", true, "unmatched closing bracket at character 6" },
        { "0 == 1 @", true, "unreadable text at character 7" },
        { "0 == 1 maybe", true, "unreadable text at character 7" },
        { "(0 == 1", true, "unmatched opening bracket at character 0" },
        { "((0 == 1)", true, "unmatched opening bracket at character 0" },
        { "!!input.a", true, "operator '!' lacks an operand at token 0" },
        { "- -1", true, "operator '-' lacks an operand at token 0" },
        { "1 2", true, "leftover operands at token 2" },
        { "0 ==", true, "operator '==' lacks an operand at token 1" },
        { "input.b || input.c == -0.5", true, "" },
        { "input.b || false", false, "" },
        { "truex", true, "unreadable text at character 4" },
        { "true && false", false, "" },
        { "1 / 0 > 1e30", true, "" },
        { "0 / 0 != 0 / 0", true, "" },
        { "0 / 0 == 0 / 0", false, "" },
        { "0 / 0", true, "" }, // NaN counts as true
        { "1e40 > 3e38", true, "" },
        { "1e-50 == 0", true, "" },
        { "-false", false, "" },
        { "0.1 + 0.2 == 0.3", true, "" }, // 32-bit arithmetic
        { "0x10 == 16", true, "unreadable text at character 1" },
        { longReference.c_str(), true, "unreadable text at character 133" },
        { longestReference.c_str(), false, "" }, // a name of 127 characters reads: unknown, so true, and 1 != 0
        { "input[\"a\"] == 2 && input . a", true, "unreadable text at character 19" },
        { "input[\"a\" == 2", true, "unreadable text at character 0" },
    };
    const Values values;
    for (const Case& c : cases) {
        // Fresh for each row, so a reason left by one expression cannot pass for that of the next.
        VisibleIf::ExpressionError error;
        EXPECT_EQ(VisibleIf::isVisible(c.expression, values, &error), c.visible) << c.expression;
        // Checked in both directions: a clean row must leave the error unset.
        EXPECT_EQ(error.isSet() ? error.describe() : std::string(), std::string(c.reason)) << c.expression;
    }
    // A null expression counts as no condition, and the error argument may be left out.
    EXPECT_TRUE(VisibleIf::isVisible(nullptr, values));
}

TEST(VisibleIfLanguage, TheScannerReadsOneTokenAtATime)
{
    const Values values;
    VisibleIf::Token token;
    int consumed = 0;
    // Starts as true so that the check for a clean end below fails unless the scanner clears it.
    bool error = true;
    ASSERT_TRUE(VisibleIf::nextToken("  -1.5", &token, &consumed, &error, values));
    EXPECT_EQ(token.kind, VisibleIf::Token::Operator);
    EXPECT_EQ(token.code, VisibleIf::Subtract) << "a sign is never part of a number";
    // The count includes leading blanks: two of them plus the minus sign. A caller can therefore
    // advance by it directly.
    EXPECT_EQ(consumed, 3);
    // The number ends where it stops being readable: "1.5e1" is 15 in five characters, and the 'x'
    // is left for the next call.
    ASSERT_TRUE(VisibleIf::nextToken("1.5e1x", &token, &consumed, &error, values));
    EXPECT_EQ(token.kind, VisibleIf::Token::NumberConstant);
    EXPECT_EQ(token.number(), 15.f);
    EXPECT_EQ(consumed, 5);
    ASSERT_TRUE(VisibleIf::nextToken(" input[\"v\"].y", &token, &consumed, &error, values));
    // Component codes start at 17 for x, so y is 18; the value comes from the functor, v.y = 0.5.
    EXPECT_EQ(token.code, 18);
    EXPECT_EQ(token.number(), 0.5f);
    EXPECT_EQ(consumed, 13);
    ASSERT_TRUE(VisibleIf::nextToken("input.v .y", &token, &consumed, &error, values));
    EXPECT_EQ(consumed, 7) << "no blank before a component suffix";
    // A false return has two meanings, and only the error flag tells them apart: clear at the end
    // of the text, set on something unreadable.
    EXPECT_FALSE(VisibleIf::nextToken("   ", &token, &consumed, &error, values));
    EXPECT_FALSE(error) << "the end";
    EXPECT_FALSE(VisibleIf::nextToken(" ?", &token, &consumed, &error, values));
    EXPECT_TRUE(error);

    // Expected order: 1 2 - 3 - 4 negate ==. Grouped from the left this is (1 - 2) - 3 = -4, which
    // equals -4; grouped from the right it would be 1 - (2 - 3) = 2 and the evaluation below would
    // be false.
    const std::deque<VisibleIf::Token> postfix = VisibleIf::toPostfix("1 - 2 - 3 == -4", values);
    std::vector<int> codes;
    // Operands appear as -1, so the comparison looks at the order of operators only and not at the
    // constants.
    for (const VisibleIf::Token& t : postfix)
        codes.push_back(t.kind == VisibleIf::Token::Operator ? t.code : -1);
    EXPECT_EQ(codes,
        (std::vector<int> {
            -1, -1, VisibleIf::Subtract, -1, VisibleIf::Subtract, -1, VisibleIf::Negate, VisibleIf::Equal }))
        << "left to right, prefix minus binding tightest";
    EXPECT_TRUE(VisibleIf::evaluate(postfix));
    // No tokens means no condition, hence true.
    EXPECT_TRUE(VisibleIf::evaluate({}));
}

// Reading "0.5" must not follow the locale the numbers are shown in.
TEST(VisibleIfLanguage, NumbersReadTheSameUnderACommaDecimalLocale)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The locale is compiled into a temporary directory and found through LOCPATH, so the machine
    // needs no German locale installed. The result of localedef is not looked at here; whether
    // setlocale succeeds decides.
    const QString compiled = dir.filePath(QStringLiteral("de_DE.UTF-8"));
    QProcess::execute(QStringLiteral("localedef"),
        { QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"), compiled });
    const QByteArray previousPath = qgetenv("LOCPATH");
    qputenv("LOCPATH", dir.path().toLocal8Bit());
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    // Copied, because a later setlocale may overwrite the storage behind localeconv.
    const std::string point = std::localeconv()->decimal_point;
    const Values values;
    // The results are only stored here and checked after the locale and LOCPATH are restored, so
    // no early return from the test can leave the process in the German locale.
    const bool half = VisibleIf::isVisible("input.c == -0.5 && 0.25e1 == 2.5", values);
    // This row tells the two behaviours apart: read with a decimal comma it would be 0.5 == 0,
    // hence hidden, while unreadable text is visible.
    const bool comma = VisibleIf::isVisible("0,5 == 0", values);
    std::setlocale(LC_NUMERIC, "C");
    // A null array means the variable was not set at all, as opposed to set but empty, and it is
    // then removed again.
    if (previousPath.isNull())
        qunsetenv("LOCPATH");
    else
        qputenv("LOCPATH", previousPath);
    if (!german)
        GTEST_SKIP() << "no comma-decimal locale could be made (localedef)";
    EXPECT_EQ(point, ",");
    EXPECT_TRUE(half);
    EXPECT_TRUE(comma) << "a comma is no decimal point: the text is unreadable";
}

TEST(VisibleIfLanguage, AgreesWithAnIndependentEvaluatorOnGeneratedExpressions)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/visible_if.py"), QStringLiteral("12000"), QStringLiteral("149") });
    // Also fails when python3 cannot be started.
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QList<QByteArray> lines = python.readAllStandardOutput().split('\n');
    const Values values;
    int compared = 0, hidden = 0, disagreements = 0;
    for (const QByteArray& line : lines) {
        // Each line is the expression, a tab and 1 or 0. Splitting at the last tab keeps an
        // expression that itself contains tabs whole; lines without one, such as the empty piece
        // after the final newline, are skipped.
        const int tab = line.lastIndexOf('\t');
        if (tab < 0)
            continue;
        const std::string expression = line.left(tab).toStdString();
        const bool expected = line.mid(tab + 1) == "1";
        ++compared;
        hidden += expected ? 0 : 1;
        // Each disagreement is counted, but only the first ten are printed, so a broad breakage
        // does not flood the log.
        if (VisibleIf::isVisible(expression.c_str(), values) != expected && ++disagreements <= 10)
            ADD_FAILURE() << expression << " should be " << (expected ? "visible" : "hidden");
    }
    // Catches output that was cut short, which would otherwise pass with fewer comparisons.
    EXPECT_EQ(compared, 12000);
    EXPECT_EQ(disagreements, 0);
    // Malformed expressions are visible, so an implementation that showed everything could agree
    // on many lines; this makes sure enough of them demand hidden.
    EXPECT_GT(hidden, 1000) << "the expressions exercise both results";
}

} // namespace
