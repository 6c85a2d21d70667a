// Reading annotation values as the parameter's type, and the error report of one declaration.
#include "shadertweaks/src/ParameterAnnotations.h"

#include "ShaderTweaksFixture.h"
#include "shadertweaks/src/ShaderTweaksConstants.h"

#include <functional>

namespace Qvx::ShaderTweaksTest {
namespace {

using namespace PaintData;

// Annotation maps are parsed from JSON and read into typed variables, and both the resulting value
// and the error text are compared. The read helper runs readDefaultValue and, when that succeeds,
// constrainValue, with a ParameterErrorLog that lives only inside the helper. The other tests call
// readMinMax or the log directly, then compare the lines that reach the parser log once the
// ParameterErrorLog has gone out of scope.
class ParameterAnnotationsTest : public ShaderTweaksFixture
{
};

// Reads "default", then constrains it as tweak creation does; the message logged for the declaration, or "".
template <typename T> std::pair<bool, QString> read(const char* annotations, T& value)
{
    // Declared outside the inner block so that the text outlives the log, which must still exist
    // when message() is called.
    QString message;
    bool ok = false;
    {
        ParameterErrorLog log(QStringLiteral("p"));
        const QVariantMap map = json(annotations);
        ok = readDefaultValue(map, value, log);
        // A failed read skips the constraining, so value keeps what the caller put there; the
        // short-list row depends on this to find its -1 vector unchanged.
        if (ok)
            constrainValue(value, map);
        message = log.message();
    }
    return { ok, message };
}

TEST_F(ParameterAnnotationsTest, DefaultsAreReadAndConstrainedAsTheirType)
{
    // These variables are shared by the rows through reference captures. The -1 starting values
    // lie outside the expected results, so a read that stores nothing shows up.
    Float3 f3 = Float3::Constant(-1.f);
    float f = -1.f;
    int32_t i = -1;
    Int2 i2 = Int2::Constant(-1);
    bool b = false;
    std::string s;
    const auto expectF3 = [&](Float3 e) { EXPECT_EQ(f3, e); };
    // Each row pairs a read with a check of the variable it wrote. With min 2 and max 1, 0.5
    // passes the max test and is then raised to 2; testing min first would end at 1. The combobox
    // default 2 is not among the values, so the first key counts: QVariantMap sorts keys, which
    // puts "High" before "Low" and gives 1. Values given as a list offer no keys, and the result
    // is 0.
    const std::vector<
        std::tuple<const char*, std::function<std::pair<bool, QString>()>, bool, const char*, std::function<void()>>>
        rows = {
            { "vec3 from a short list", [&] { return read(R"({"default": [1, 2]})", f3); }, false,
                "'default' value has an invalid type", [&] { expectF3(Float3::Constant(-1.f)); } },
            { "vec3 from one number", [&] { return read(R"({"default": 0.5})", f3); }, true, "",
                [&] { expectF3(Float3::Constant(0.5f)); } },
            { "float clamped by max", [&] { return read(R"({"default": 5, "min": 0, "max": 1})", f); }, true, "",
                [&] { EXPECT_EQ(f, 1.f); } },
            { "float without max", [&] { return read(R"({"default": 5, "min": 0})", f); }, true, "",
                [&] { EXPECT_EQ(f, 5.f); } },
            { "min above max: the max test first", [&] { return read(R"({"default": 0.5, "min": 2, "max": 1})", f); },
                true, "", [&] { EXPECT_EQ(f, 2.f); } },
            { "int clamped by min", [&] { return read(R"({"default": -4, "min": 0, "max": 9})", i); }, true, "",
                [&] { EXPECT_EQ(i, 0); } },
            { "combobox: the first key's value",
                [&] { return read(R"({"default": 2, "widget": "ComboBox", "values": {"Low": 0, "High": 1}})", i); },
                true, "", [&] { EXPECT_EQ(i, 1); } },
            { "combobox: a listed value stays",
                [&] { return read(R"({"default": 2, "widget": "combobox", "values": {"A": 2}})", i); }, true, "",
                [&] { EXPECT_EQ(i, 2); } },
            { "combobox: values as a list",
                [&] { return read(R"({"default": 2, "widget": "combobox", "values": [1, 2]})", i); }, true, "",
                [&] { EXPECT_EQ(i, 0); } },
            { "ivec2 clamped per component",
                [&] { return read(R"({"default": [5, -5], "min": 0, "max": [3, 3]})", i2); }, true, "",
                [&] { EXPECT_EQ(i2, Int2(3, 0)); } },
            { "bool from a string", [&] { return read(R"({"default": "true"})", b); }, true, "",
                [&] { EXPECT_TRUE(b); } },
            { "bool without default", [&] { return read(R"({})", b); }, false, "'default' is required", [] {} },
            { "string default", [&] { return read(R"({"default": "maps/wood.png"})", s); }, true, "",
                [&] { EXPECT_EQ(s, "maps/wood.png"); } },
            { "float from a word", [&] { return read(R"({"default": "big"})", f); }, false,
                "'default' value has an invalid type", [] {} },
        };
    for (const auto& [name, run, ok, message, check] : rows) {
        SCOPED_TRACE(name);
        // The read must run before check(), since the check looks at the variable this row has
        // just written, and later rows reuse it.
        const auto [gotOk, gotMessage] = run();
        EXPECT_EQ(gotOk, ok);
        EXPECT_EQ(gotMessage, QString::fromUtf8(message));
        check();
    }
}

TEST_F(ParameterAnnotationsTest, MinMaxNeedsBoth)
{
    QVariant min, max;
    {
        ParameterErrorLog log(QStringLiteral("p"));
        EXPECT_FALSE(readMinMax(json(R"({"min": 0})"), min, max, &log));
        EXPECT_EQ(log.message(), "'min' and 'max' are required");
    }
    // Without a log argument the missing bound is reported only by the return value. The final
    // comparison confirms it, expecting just the one line from the call that had a log.
    EXPECT_FALSE(readMinMax(json(R"({"max": 0})"), min, max));
    EXPECT_FALSE(readMinMax(json(R"({})"), min, max));
    // The two bounds come back as raw variants and need not have the same shape: here one is a
    // number and the other a two-element list.
    EXPECT_TRUE(readMinMax(json(R"({"min": 0, "max": [1, 2]})"), min, max));
    EXPECT_EQ(min.toInt(), 0);
    EXPECT_EQ(max.toList().size(), 2);
    EXPECT_EQ(
        lines(kParametersParserLog), QStringList { QStringLiteral("2 @uniform 'p' : 'min' and 'max' are required") });
}

TEST_F(ParameterAnnotationsTest, ErrorLogFormatsOnceAndSurvivesMissingOrSurplusReports)
{
    {
        ParameterErrorLog silent(QStringLiteral("quiet"));
    }
    {
        ParameterErrorLog log(QStringLiteral("c"));
        // The second report fills the %1% left open by the first, giving "Unhandled type 'mat4'"
        // as one message.
        log.report("Unhandled type '%1%'").report(QStringLiteral("mat4"));
    }
    {
        // Two independent problems: the second has no placeholder to fill and is joined.
        ParameterErrorLog log(QStringLiteral("d"));
        log.report("'min' value has an invalid type").report("'step' value has an invalid type");
    }
    {
        // A placeholder left without argument is formatted empty instead of throwing from the destructor.
        ParameterErrorLog log(QStringLiteral("e"));
        log.report("Unknown widget '%1%'");
    }
    // Three lines for four logs: the one without a report writes nothing, and the lines follow the
    // order in which the blocks end.
    EXPECT_EQ(lines(kParametersParserLog),
        (QStringList { QStringLiteral("2 @uniform 'c' : Unhandled type 'mat4'"),
            QStringLiteral("2 @uniform 'd' : 'min' value has an invalid type; 'step' value has an invalid type"),
            QStringLiteral("2 @uniform 'e' : Unknown widget ''") }));
}

} // namespace
} // namespace Qvx::ShaderTweaksTest
