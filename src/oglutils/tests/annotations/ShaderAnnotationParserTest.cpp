/*
 * Pins what the annotation parser makes of "//:" comments in shader source: parameters, states,
 * the materials, stacks and metadata blocks, and errors with their places. Most sources go through
 * parse(), and describe() turns the errors into short strings that can be compared as a list, so
 * an extra, missing or misplaced error fails a test. Lines count from 1 and columns from 0, and a
 * directive's column is that of its keyword after "//:". The last test looks one step lower, at
 * the tokens that tokenizeShaderAnnotations() returns.
 */
#include "oglutils/src/ShaderAnnotationParser.h"

#include <QVector4D>
#include <gtest/gtest.h>
#include <sstream>

using namespace Qvx::OGLHelpers;

namespace {

using Code = ShaderAnnotationErrorCode;

// An error as "code@file:line:column"; JSON reader codes as "json<N>".
std::string describe(const ShaderAnnotationError& error)
{
    std::ostringstream out;
    if (const auto* code = std::get_if<Code>(&error.code))
        out << int(*code);
    else
        out << "json" << int(std::get<QJsonParseError::ParseError>(error.code));
    out << "@" << error.position.fileIndex << ":" << error.position.line << ":" << error.position.column;
    return out.str();
}

std::vector<std::string> describe(const QList<ShaderAnnotationError>& errors)
{
    std::vector<std::string> out;
    for (const ShaderAnnotationError& error : errors)
        out.push_back(describe(error));
    return out;
}

// Decoding as UTF-8 makes columns count characters, so "é" takes one column and not two.
ShaderAnnotations parse(const char* source)
{
    return parseShaderAnnotations(QString::fromUtf8(source));
}

TEST(ShaderAnnotationParser, SourcesWithoutAnnotations)
{
    // A uniform needs a param directive before it to become a parameter, so the two in the last
    // source give nothing.
    for (const char* source : { "", "\n\n", "void main() { gl_FragColor = vec4(1.0); }\n// a comment\n",
             "uniform float lonely;\nuniform sampler2D t;\n" }) {
        SCOPED_TRACE(source);
        const ShaderAnnotations result = parse(source);
        EXPECT_TRUE(result.params().isEmpty());
        EXPECT_TRUE(result.states().isEmpty());
        EXPECT_TRUE(result.errors().isEmpty());
        EXPECT_FALSE(result.hasStacks() || result.hasMaterials() || result.hasMetadata());
        EXPECT_TRUE(result.metadata().values.isEmpty());
        // An absent block still has a directive token with a default position, so its presence has
        // to be asked with hasStacks().
        EXPECT_TRUE(result.stacks().directiveToken.isKeyword(ShaderAnnotationKeyword::SpecialComment));
        EXPECT_EQ(result.stacks().directiveToken.position, ShaderSourcePosition());
    }
}

TEST(ShaderAnnotationParser, AutomaticParameters)
{
    const ShaderAnnotations result = parse("//: param auto\n"
                                           "//: channel_basecolor\n"
                                           "uniform SamplerSparse basecolor_tex;\n"
                                           "  //: param auto a b\tc  d\n"
                                           "vec3 notAUniform;\n"
                                           "uniform highp float x;\n"
                                           "//: param auto layout_skipped\n"
                                           "layout(binding = 0) uniform sampler2D t;\n"
                                           "uniform bool material_lod_check_needed = false;\n");
    EXPECT_TRUE(result.errors().isEmpty()) << ::testing::PrintToString(describe(result.errors()));
    const QList<ShaderParam> params = result.params();
    // The vec3 line does not use up the directive before it, because it is not a uniform; the
    // parameter waits for the next uniform line.
    ASSERT_EQ(params.size(), 3);

    EXPECT_EQ(params[0].kind, ShaderParam::Auto);
    // The word comes from the comment line below the directive, as an auto parameter goes on
    // gathering words until its uniform.
    EXPECT_EQ(params[0].value.toStringList(), QStringList { "channel_basecolor" });
    EXPECT_EQ(params[0].type, "SamplerSparse");
    EXPECT_EQ(params[0].name, "basecolor_tex");
    EXPECT_EQ(params[0].directiveToken.position, ShaderSourcePosition(0, 1, 4));
    EXPECT_EQ(params[0].kindToken.position, ShaderSourcePosition(0, 1, 10));
    EXPECT_EQ(params[0].typeToken.position, ShaderSourcePosition(0, 3, 8));
    EXPECT_EQ(params[0].nameToken.position, ShaderSourcePosition(0, 3, 22));
    ASSERT_EQ(params[0].textTokens.size(), 1);
    EXPECT_EQ(params[0].textTokens[0].position, ShaderSourcePosition(0, 2, 4));

    // Words split at spaces only; a qualifier takes the place of the type.
    EXPECT_EQ(params[1].value.toStringList(), (QStringList { "a", "b\tc", "d" }));
    EXPECT_EQ(params[1].type, "highp");
    EXPECT_EQ(params[1].name, "float");

    // A layout-qualified uniform is not a declaration line: the parameter takes the next one.
    EXPECT_EQ(params[2].value.toStringList(), QStringList { "layout_skipped" });
    EXPECT_EQ(params[2].type, "bool");
    EXPECT_EQ(params[2].name, "material_lod_check_needed");
}

TEST(ShaderAnnotationParser, CustomParametersAndStates)
{
    const ShaderAnnotations result
        = parse("//: param custom { \"label\": \"Enable\", \"default\": false, \"group\": \"POM\" }\n"
                "uniform bool usePOM;\n"
                "//: param custom {\n"
                "//:   \"default\": 1.0,\n"
                "float code_between_comment_lines;\n"
                "//: \"range\": [0, 2] }\n"
                "uniform float strength;\n"
                "//: param customer{}\n"
                "//: param custom{\"min\": 1}\n"
                "uniform int samples;\n"
                "//: state Blend None\n"
                "//: state cull_face back trailing words\n"
                "//: state blend\n"
                "//: state\n"
                "//: state 12 ab\n");
    EXPECT_EQ(
        describe(result.errors()), (std::vector<std::string> { "5@0:8:10", "0@0:13:10", "0@0:14:9", "0@0:15:10" }));
    const QList<ShaderParam> params = result.params();
    ASSERT_EQ(params.size(), 3);
    EXPECT_EQ(params[0].kind, ShaderParam::Custom);
    EXPECT_EQ(params[0].value.toMap().value("label").toString(), "Enable");
    EXPECT_EQ(params[0].value.toMap().value("default"), QVariant(false));
    EXPECT_EQ(params[1].name, "strength");
    EXPECT_EQ(params[1].value.toMap().value("default").toDouble(), 1.0);
    EXPECT_EQ(params[1].value.toMap().value("range").toList().size(), 2);
    EXPECT_EQ(params[1].textTokens.size(), 3);
    EXPECT_EQ(params[2].name, "samples"); // "custom{" needs no blank
    EXPECT_EQ(params[2].value.toMap().value("min").toInt(), 1);

    const QList<ShaderState> states = result.states();
    ASSERT_EQ(states.size(), 2);
    // Name and value are lower-cased, while the tokens keep their places in the source. Words
    // after the value, as in the cull_face line, are ignored.
    EXPECT_EQ(states[0].name, "blend");
    EXPECT_EQ(states[0].value, "none");
    EXPECT_EQ(states[0].nameToken.position, ShaderSourcePosition(0, 11, 10));
    EXPECT_EQ(states[0].valueToken.position, ShaderSourcePosition(0, 11, 16));
    EXPECT_EQ(states[1].name, "cull_face");
    EXPECT_EQ(states[1].value, "back");
}

// One row of the error table: errors holds describe() strings in the order in which they are
// reported, and params counts the parameters that are still returned.
struct ErrorCase
{
    const char* name;
    const char* source;
    std::vector<std::string> errors;
    int params;
};

TEST(ShaderAnnotationParser, ReportsErrorsAtTheirPlace)
{
    const ErrorCase cases[] = {
        { "comment that declares nothing", "//: hello\n//:\nuniform float x;\n", { "6@0:1:4", "6@0:2:3" }, 0 },
        { "comment after code", "float y; //: nonsense\n", { "6@0:1:13" }, 0 },
        { "param without kind", "//: param\nuniform float x;\n", { "5@0:1:9" }, 0 },
        { "kind must be lower-case", "//: param Auto x\nuniform float x;\n", { "5@0:1:10" }, 0 },
        { "kind not recognised", "//: param {}\nuniform float x;\n", { "5@0:1:10" }, 0 },
        { "auto without a word", "//: param auto\nuniform float x;\n", { "4@0:1:14" }, 0 },
        { "directive before the uniform", "//: param auto a\n//: state blend over\nuniform float x;\n", { "2@0:1:4" },
            0 },
        { "no uniform at all", "//: param auto a\n", { "2@0:1:4" }, 0 },
        { "state inside a custom json", "//: param custom {\n//: state blend over\n//: }\nuniform float x;\n",
            { "2@0:1:4", "6@0:3:4" }, 0 },
        { "unknown owner of a dotted name",
            "//: param auto x.basecolor\nuniform sampler2D a;\n//: param auto plain\nuniform float b;\n", { "3@0:1:4" },
            1 },
        { "line directive renames the file", "#line 10 2\n//: oops\n#line 5\n//: again\n", { "6@2:10:4", "6@2:12:4" },
            0 },
        { "second stacks block",
            "//: stacks [{\"id\": \"s\", \"channels\": [{\"id\": \"c\"}]}]\n"
            "//: stacks [\n//:   {\"id\": \"t\"}\n//: ]\n",
            { "7@0:2:4", "6@0:3:6", "6@0:4:4" }, 0 },
        { "second materials and metadata blocks",
            "//: materials [{\"id\": \"m\"}]\n//: materials []\n//: metadata {}\n//: metadata {}\n",
            { "8@0:2:4", "9@0:4:4" }, 1 },
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ShaderAnnotations result = parse(c.source);
        EXPECT_EQ(describe(result.errors()), c.errors);
        EXPECT_EQ(result.params().size(), c.params);
    }
}

TEST(ShaderAnnotationParser, JsonErrorPositions)
{
    // In the rows with a bad member the column lies one past the character the reader stopped at:
    // in the first row the 1 is at column 10 and the error at 11. The non-ASCII row expects 24;
    // counted in UTF-8 bytes, é and ü would each add one and give 26.
    const int missingSeparator = int(QJsonParseError::MissingNameSeparator);
    const struct
    {
        const char* name;
        const char* source;
        std::string error;
    } cases[] = {
        // The bad member sits on the second of three comment lines.
        { "error on the middle line", "//: param custom {\n//:   \"a\" 1,\n//: }\nuniform float x;\n",
            "json" + std::to_string(missingSeparator) + "@0:2:11" },
        // Code lines between the comment lines do not shift the reported line.
        { "code between lines", "//: param custom {\nint k;\n\n//:  \"a\" 2}\nuniform float x;\n",
            "json" + std::to_string(missingSeparator) + "@0:4:10" },
        // Non-ASCII text before the error counts as characters, not bytes.
        { "non-ascii text", "//: metadata {\"é\": \"ü\" \"x\"}\n",
            "json" + std::to_string(int(QJsonParseError::UnterminatedObject)) + "@0:1:24" },
        // A reader error at the very end lies past the last piece: the column stays on that piece.
        { "unterminated", "//: materials [{\"id\": \"ñññ\"\nuniform float x;\n",
            "json" + std::to_string(int(QJsonParseError::UnterminatedString)) + "@0:1:27" },
        // No text at all: the directive is the place.
        { "empty custom", "//: param custom\nuniform float x;\n",
            "json" + std::to_string(int(QJsonParseError::IllegalValue)) + "@0:1:4" },
        { "empty block at the end", "\n   //: stacks",
            "json" + std::to_string(int(QJsonParseError::IllegalValue)) + "@0:2:7" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ShaderAnnotations result = parse(c.source);
        // The failed JSON is the one thing reported; the dropped parameter does not bring a second
        // error about its uniform.
        EXPECT_EQ(describe(result.errors()), std::vector<std::string> { c.error });
        EXPECT_TRUE(result.params().isEmpty());
        EXPECT_FALSE(result.hasStacks() || result.hasMaterials() || result.hasMetadata());
    }
}

TEST(ShaderAnnotationParser, MaterialsStacksAndMetadata)
{
    const ShaderAnnotations result
        = parse("//: param auto first\n"
                "uniform float before;\n"
                "//: materials [\n"
                "//:   {\"id\": \"m\", \"default_color\": [1, 0, 0], \"usage\": \"ignored\", \"size\": 64},\n"
                "//:   {\"label\": \"no id\"}, 5\n"
                "//: ]\n"
                "//: stacks [{\"id\": \"layers\", \"label\": \"Layers\", \"channels\": [{\"id\": \"basecolor\"}]},\n"
                "//:   {\"id\": \"empty\", \"channels\": []}]\n"
                "//: metadata {\"author\": \"me\", \"version\": 2}\n"
                "//: param auto m.basecolor\n"
                "uniform SamplerSparse m_basecolor;\n"
                "//: param auto layers.basecolor\n"
                "uniform SamplerSparse stacked;\n"
                "//: param auto x.basecolor\n"
                "uniform SamplerSparse orphan;\n");
    EXPECT_EQ(describe(result.errors()), std::vector<std::string> { "3@0:14:4" });
    ASSERT_TRUE(result.hasMaterials());
    ASSERT_TRUE(result.hasStacks());
    ASSERT_TRUE(result.hasMetadata());
    // The entry without an id and the bare 5 are left out without an error, and so is the stack
    // whose channel list is empty.
    ASSERT_EQ(result.materials().items.size(), 1);
    ASSERT_EQ(result.stacks().items.size(), 1);
    EXPECT_EQ(result.stacks().items[0].label, "Layers");
    EXPECT_EQ(result.stacks().textTokens.size(), 2);
    EXPECT_EQ(result.metadata().values.value("author").toString(), "me");
    EXPECT_EQ(result.metadata().directiveToken.position, ShaderSourcePosition(0, 9, 4));

    const QList<ShaderParam> params = result.params();
    ASSERT_EQ(params.size(), 4);
    EXPECT_EQ(params[0].name, "before");
    // The material's sampler comes where the materials block stands.
    const ShaderParam& sampler = params[1];
    EXPECT_EQ(sampler.kind, ShaderParam::Custom);
    EXPECT_EQ(sampler.name, "m");
    EXPECT_EQ(sampler.type, "sampler2D");
    const QVariantMap value = sampler.value.toMap();
    // The usage given in the source is overwritten, a missing label falls back to the id, and a
    // three-part colour gets 1 as its fourth component. The size passes through unchanged.
    EXPECT_EQ(value.value("usage").toString(), "MATERIAL");
    EXPECT_EQ(value.value("label").toString(), "m");
    EXPECT_EQ(value.value("default").toString(), "");
    EXPECT_EQ(value.value("default_color").value<QVector4D>(), QVector4D(1, 0, 0, 1));
    EXPECT_EQ(value.value("size").toInt(), 64);
    EXPECT_EQ(value.value("id").toString(), "m");
    EXPECT_EQ(sampler.directiveToken.position, ShaderSourcePosition(0, 3, 4));
    EXPECT_EQ(sampler.textTokens.size(), 1);
    EXPECT_EQ(params[2].name, "m_basecolor");
    EXPECT_EQ(params[3].name, "stacked");
}

TEST(ShaderAnnotationParser, FailedBlockLeavesRoomForTheNextOne)
{
    const ShaderAnnotations result = parse("//: stacks [{\"id\": }]\n"
                                           "//: stacks [{\"id\": \"s\", \"channels\": [{\"id\": \"c\"}]}]\n");
    // A block whose JSON fails does not count as the first one, so the second is accepted without
    // the error for a duplicate (code 7).
    ASSERT_EQ(result.errors().size(), 1);
    EXPECT_TRUE(std::holds_alternative<QJsonParseError::ParseError>(result.errors()[0].code));
    EXPECT_TRUE(result.hasStacks());
    EXPECT_EQ(result.stacks().items.size(), 1);
    EXPECT_EQ(result.stacks().directiveToken.position.line, 2);
    EXPECT_EQ(result.stacks().textTokens.size(), 1);
}

TEST(ShaderAnnotationParser, WindowsLineEnds)
{
    const ShaderAnnotations result = parse("//: param auto channel_roughness\r\nuniform SamplerSparse r;\r\n"
                                           "//: state blend over\r\n");
    EXPECT_TRUE(result.errors().isEmpty());
    ASSERT_EQ(result.params().size(), 1);
    // The carriage return is not part of the last word on a line.
    EXPECT_EQ(result.params()[0].value.toStringList(), QStringList { "channel_roughness" });
    ASSERT_EQ(result.states().size(), 1);
    EXPECT_EQ(result.states()[0].value, "over");
}

TEST(ShaderAnnotationParser, TokenStream)
{
    using K = ShaderAnnotationKeyword;
    const ShaderAnnotationTokens tokens = tokenizeShaderAnnotations("x; //: param custom{}\n"
                                                                    "#line 7 3\n"
                                                                    "  uniform vec3 color; // tail\n");
    // "x;", the #line directive, the semicolon after color and the tail comment give no tokens of
    // their own.
    ASSERT_EQ(tokens.size(), 7u);
    EXPECT_TRUE(tokens[0].isKeyword(K::SpecialComment));
    EXPECT_EQ(tokens[0].position, ShaderSourcePosition(0, 1, 3));
    EXPECT_TRUE(tokens[1].isKeyword(K::Param));
    EXPECT_EQ(tokens[1].position.column, 7);
    EXPECT_TRUE(tokens[2].isKeyword(K::Custom));
    EXPECT_EQ(tokens[2].position.column, 13);
    EXPECT_EQ(tokens[3].text(), "{}");
    // "custom" takes columns 13 to 18, so the JSON after it starts at 19 without a blank.
    EXPECT_EQ(tokens[3].position.column, 19);
    EXPECT_TRUE(tokens[4].isKeyword(K::Uniform));
    // The directive makes the following line number 7 of file 3; the column still counts the two
    // leading blanks.
    EXPECT_EQ(tokens[4].position, ShaderSourcePosition(3, 7, 2));
    EXPECT_EQ(tokens[5].text(), "vec3");
    EXPECT_EQ(tokens[6].text(), "color");
    EXPECT_EQ(tokens[6].position, ShaderSourcePosition(3, 7, 15));
}

} // namespace
