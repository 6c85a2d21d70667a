/*
 * Checks how stack and material entries of shader annotations are read from JSON values, what text
 * annotation errors give, and how annotation tokens start out and copy. The two entry tests are
 * table driven: a row's JSON goes through json() into a QVariant, a definition is built from that,
 * and its fields are compared with the row. Nothing here needs a GL context, and the tests share
 * no state.
 */
#include "oglutils/src/ShaderDefinition.h"

#include "oglutils/src/ShaderAnnotationError.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qvx::OGLHelpers;

namespace {

// Text that doesn't parse yields an empty document, hence an empty list and an invalid QVariant
// from value(0). No error is raised, so the JSON in a row has to be well formed for the row to
// test what it shows.
QVariant json(const char* text)
{
    // Wrapped in an array so that scalars can be given too.
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").toVariant().toList().value(0);
}

struct StackCase
{
    const char* element;
    bool valid;
    const char* id;
    const char* label;
    int channels;
};

TEST(ShaderDefinition, StackEntries)
{
    // An entry is valid only with an id and at least one channel that has an id of its own. In the
    // last row the number 7 becomes the id "7", and the channel holding just "x" is dropped,
    // leaving 2 of 3. Without a label the id is used; without an id even a given label is
    // discarded.
    const StackCase cases[] = {
        { R"([1, 2])", false, "", "", 0 },
        { R"(3)", false, "", "", 0 },
        { R"({"label": "No id", "channels": [{"id": "a"}]})", false, "", "", 0 },
        { R"({"id": "s"})", false, "s", "s", 0 },
        { R"({"id": "s", "channels": [{"label": "x"}, 4]})", false, "s", "s", 0 },
        { R"({"id": 7, "label": "Seven", "channels": [{"id": "a"}, {"x": 1}, {"id": "b", "label": "B"}]})", true, "7",
            "Seven", 2 },
    };
    for (const StackCase& c : cases) {
        SCOPED_TRACE(c.element);
        const QVariant element = json(c.element);
        const ShaderStackDefinition stack(element);
        EXPECT_EQ(stack.valid, c.valid);
        EXPECT_EQ(stack.id, QString(c.id));
        EXPECT_EQ(stack.label, QString(c.label));
        EXPECT_EQ(stack.channels.size(), c.channels);
        // Compared for invalid rows too: the value handed in is kept whatever was rejected.
        EXPECT_EQ(stack.source, element);
    }
    const ShaderStackDefinition kept(json(R"({"id": "s", "channels": [{"id": "a", "format": "RGB8"}]})"));
    ASSERT_EQ(kept.channels.size(), 1);
    EXPECT_EQ(kept.channels[0].value("format").toString(), "RGB8"); // channels are kept whole
}

struct MaterialCase
{
    const char* element;
    bool valid;
    const char* label;
    int size;
    const char* defaultValue;
    std::array<float, 4> color;
};

TEST(ShaderDefinition, MaterialEntries)
{
    // Three colour components get an alpha of 1 and four are taken as they are. Two numbers or a
    // string leave the colour at zero, yet the entry stays valid. A size may come as text: "256"
    // is converted, while "big" gives 0.
    const MaterialCase cases[] = {
        { R"({"label": "m"})", false, "", 0, "", { 0, 0, 0, 0 } },
        { R"({"id": "m"})", true, "m", 0, "", { 0, 0, 0, 0 } },
        { R"({"id": "m", "default_color": [1, 0.5, 0]})", true, "m", 0, "", { 1, 0.5f, 0, 1 } },
        { R"({"id": "m", "default_color": [0.25, 0.5, 0.75, 0.5]})", true, "m", 0, "", { 0.25f, 0.5f, 0.75f, 0.5f } },
        { R"({"id": "m", "default_color": [1, 0.5]})", true, "m", 0, "", { 0, 0, 0, 0 } },
        { R"({"id": "m", "default_color": "red"})", true, "m", 0, "", { 0, 0, 0, 0 } },
        { R"({"id": "m", "label": "Metal", "size": 512, "default": "metal.png"})", true, "Metal", 512, "metal.png",
            { 0, 0, 0, 0 } },
        { R"({"id": "m", "size": "256"})", true, "m", 256, "", { 0, 0, 0, 0 } },
        { R"({"id": "m", "size": "big"})", true, "m", 0, "", { 0, 0, 0, 0 } },
    };
    for (const MaterialCase& c : cases) {
        SCOPED_TRACE(c.element);
        const ShaderMaterialDefinition material(json(c.element));
        EXPECT_EQ(material.valid, c.valid);
        EXPECT_EQ(material.label, QString(c.label));
        EXPECT_EQ(material.size, c.size);
        EXPECT_EQ(material.defaultValue, QString(c.defaultValue));
        for (size_t i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(material.defaultColor[i], c.color[i]) << "component " << i;
    }
}

TEST(ShaderAnnotationError, Messages)
{
    // Codes 10 and -1 share the general parsing message, so a value below the listed range still
    // gives text.
    const std::pair<int, const char*> cases[] = {
        { 0, "Incorrect state definition" },
        { 1, "Incorrect stacks definition" },
        { 2, "No matching uniform was found" },
        { 3, "No matching material nor stack was found" },
        { 4, "Auto param must be named" },
        { 5, "Param type isn't valid" },
        { 6, "Special comment that is not a 'state', a 'param', or a 'stacks' definition" },
        { 7, "Multiple stacks definitions" },
        { 8, "Multiple materials definitions" },
        { 9, "Multiple metadata definitions" },
        { 10, "Special comment parsing error" },
        { -1, "Special comment parsing error" },
    };
    for (const auto& [code, message] : cases) {
        const ShaderAnnotationError error(ShaderSourcePosition(0, 1, 0), ShaderAnnotationErrorCode(code));
        EXPECT_EQ(error.message(), QString(message)) << code;
    }
    // The expected wording is asked from Qt through an object with the same error code, so the
    // test doesn't hard-code it. The last check makes sure that this text isn't empty, or the bare
    // prefix would be enough to pass.
    QJsonParseError reader;
    reader.error = QJsonParseError::UnterminatedObject;
    const ShaderAnnotationError jsonError(ShaderSourcePosition(), QJsonParseError::UnterminatedObject);
    EXPECT_EQ(jsonError.message(), "JSON parsing error: " + reader.errorString());
    EXPECT_FALSE(reader.errorString().isEmpty());
}

TEST(ShaderAnnotationToken, DefaultsAndKinds)
{
    const ShaderAnnotationToken none;
    EXPECT_TRUE(none.isKeyword(ShaderAnnotationKeyword::SpecialComment));
    EXPECT_EQ(none.position, ShaderSourcePosition(-1, -1, -1));
    const ShaderAnnotationToken text(QStringLiteral("param"), 2, 3, 4);
    EXPECT_TRUE(text.isText());
    EXPECT_FALSE(text.isKeyword(ShaderAnnotationKeyword::Param)); // a text never equals a keyword
    const ShaderAnnotationToken copy = text;
    EXPECT_EQ(copy.text(), "param");
    EXPECT_EQ(copy.position, ShaderSourcePosition(2, 3, 4));
}

} // namespace
