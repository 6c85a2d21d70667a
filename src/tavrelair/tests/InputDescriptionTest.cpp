/*
 * Parses single XML input elements with parseInputElement and checks the descriptions that come
 * back. A parse has two results: the returned description, and the input's uid recorded on those
 * outputs of the passed graph that its alteroutputs attribute names. Most tests are tables of
 * cases, with the XML or the tested text streamed into the failure message. The loops build a new
 * graph for each case, so that uids recorded by one case cannot show up in the next. The last test
 * clones a parsed description and reads the copy.
 */
#include "ReaderTestSupport.h"
#include "tavrelair/src/InputDescImage.h"
#include "tavrelair/src/InputDescNumerical.h"
#include "tavrelair/src/InputDescString.h"

#include <vector>

using namespace TavrelAir;

namespace {

// Copies the framework's list into standard types, so that the expectations can compare it with
// braced lists and print both sides on failure.
std::vector<std::string> strings(const vector<string>& list)
{
    return std::vector<std::string>(list.begin(), list.end());
}

// T has to be the value type that the element's type attribute selected, such as float for type 0
// or Math::Vector2<float> for type 1. The dynamic_cast gives null for every other instantiation,
// so the expectation also checks which value type the parser chose.
template <class T> const InputDescNumerical<T>& numerical(const FrameworkPtr<InputDescBase>& desc)
{
    auto* typed = dynamic_cast<const InputDescNumerical<T>*>(desc.get());
    EXPECT_NE(typed, nullptr);
    return *typed;
}

// The number is read from the front of the attribute: " 9junk" counts as 9 despite the leading
// blank and the trailing letters. Text without a number must give no description; if "x" were read
// as 0, it would wrongly become a numerical input like the first row.
TEST(InputDescriptionTest, TypeSelectsTheClassAndTypesWithoutOneGiveNone)
{
    const struct
    {
        const char* type; // null: no attribute
        bool described;
        // At most one of the three is true in a row, and none where described is false. The flag
        // text is compared with isString().
        bool numerical, image, text;
    } cases[] = {
        { "0", true, true, false, false },
        { "3", true, true, false, false },
        { "4", true, true, false, false },
        { "5", true, false, true, false },
        { "6", true, false, false, true },
        { "7", false, false, false, false },
        { "8", true, true, false, false },
        { "10", true, true, false, false },
        { "11", false, false, false, false },
        { "-1", false, false, false, false },
        { nullptr, false, false, false, false },
        { "x", false, false, false, false },
        { " 9junk", true, true, false, false },
    };
    for (const auto& c : cases) {
        std::string xml = "<input identifier=\"a\" uid=\"1\"";
        // The attribute is left out altogether for a null type, which is a different case from an
        // attribute whose text is no number.
        if (c.type)
            xml += std::string(" type=\"") + c.type + "\"";
        xml += "/>";
        XmlSnippet snippet(xml);
        GraphDesc graph = graphWithOutputs({});
        auto desc = parseInputElement(snippet.root(), graph);
        // Has to be an ASSERT: a description that is unexpectedly missing or present ends the test
        // here, before the checks below rely on it.
        ASSERT_EQ(desc != nullptr, c.described) << xml;
        if (!desc)
            continue;
        EXPECT_EQ(desc->isNumerical(), c.numerical) << xml;
        EXPECT_EQ(desc->isImage(), c.image) << xml;
        EXPECT_EQ(desc->isString(), c.text) << xml;
        // Numerical descriptions alone offer a raw default; image and string descriptions answer
        // null.
        EXPECT_EQ(desc->getRawDefault() != nullptr, c.numerical) << xml;
    }
}

// The common fields, one row per edge case of the element.
TEST(InputDescriptionTest, CommonFieldsFollowTheElementAndItsGuiChild)
{
    // Rows are filled by position, so a new field needs a value in the same place in every row.
    const struct
    {
        const char* xml;
        const char* label;
        // An explicit showas decides for every type: "pin" makes a float a pin and "slider" stops
        // an image from being one. An empty showas counts as missing, which is why the image with
        // showas="" is still a pin.
        bool pin;
        // 0 stands for no widget or an unrecognised text. In these rows "slider" gives 1 and
        // "image" gives 6, while "Slider" falls back to 0.
        int widget;
        bool system;
        // Runs parallel to usages: entry i of one belongs to entry i of the other. Names are kept
        // as written even when they match no usage, so "basecolor" stays in this list and has 30
        // beside it.
        std::vector<std::string> channels;
        // 30 is the usage of a name that matches nothing, and "UNKNOWN" itself has it too. The
        // last row therefore gives 1 for "baseColor", 30 for the next three and 29 for "panorama".
        std::vector<int> usages;
    } cases[] = {
        // Without inputgui the identifier is the label, no widget, never a pin (images neither).
        { R"(<input type="0" identifier="rough"/>)", "rough", false, 0, false, {}, {} },
        { R"(<input type="5" identifier="img"/>)", "img", false, 0, false, {}, {} },
        // With inputgui but no showas: images are pins, the others not; a missing label stays empty.
        { R"(<input type="5" identifier="img"><inputgui/></input>)", "", true, 0, false, {}, {} },
        { R"(<input type="0" identifier="f"><inputgui label="F"/></input>)", "F", false, 0, false, {}, {} },
        { R"(<input type="6" identifier="s"><inputgui/></input>)", "", false, 0, false, {}, {} },
        { R"(<input type="0" identifier="f"><inputgui showas="pin"/></input>)", "", true, 0, false, {}, {} },
        { R"(<input type="5" identifier="i"><inputgui showas="slider"/></input>)", "", false, 0, false, {}, {} },
        { R"(<input type="5" identifier="i"><inputgui showas=""/></input>)", "", true, 0, false, {}, {} },
        // Widget texts are exact.
        { R"(<input type="0" identifier="f"><inputgui widget="slider"/></input>)", "", false, 1, false, {}, {} },
        { R"(<input type="0" identifier="f"><inputgui widget="Slider"/></input>)", "", false, 0, false, {}, {} },
        { R"(<input type="4" identifier="f"><inputgui widget="image"/></input>)", "", false, 6, false, {}, {} },
        // System inputs begin with "$".
        { R"(<input type="8" identifier="$outputsize"/>)", "$outputsize", false, 0, true, {}, {} },
        { R"(<input type="8" identifier="size$"/>)", "size$", false, 0, false, {}, {} },
        // Channels match whole and case-sensitively; a missing name is "" and UNKNOWN.
        { R"(<input type="0" identifier="c"><inputgui><channels><channel names="baseColor"/><channel names="basecolor"/><channel/><channel names="UNKNOWN"/><channel names="panorama"/></channels></inputgui></input>)",
            "", false, 0, false, { "baseColor", "basecolor", "", "UNKNOWN", "panorama" }, { 1, 30, 30, 30, 29 } },
    };
    for (const auto& c : cases) {
        XmlSnippet snippet(c.xml);
        GraphDesc graph = graphWithOutputs({});
        auto desc = parseInputElement(snippet.root(), graph);
        ASSERT_NE(desc, nullptr) << c.xml;
        EXPECT_EQ(std::string(desc->label), c.label) << c.xml;
        EXPECT_EQ(desc->showAsPin, c.pin) << c.xml;
        EXPECT_EQ(desc->guiWidget, c.widget) << c.xml;
        EXPECT_EQ(desc->isSystem, c.system) << c.xml;
        EXPECT_EQ(strings(desc->channelNames), c.channels) << c.xml;
        EXPECT_EQ(std::vector<int>(desc->channelUsages.begin(), desc->channelUsages.end()), c.usages) << c.xml;
    }
}

// Covers the plain text fields and two conversions on the way: the uid "42" is followed by blanks
// that must not spoil the number, and the XML escape in visibleif must arrive as a plain ">".
TEST(InputDescriptionTest, ReadsIdentityTagsGroupsAndVisibility)
{
    XmlSnippet snippet(R"(<input type="0" identifier="rough" uid="42 	" usertag="t">
        <inputgui label="Roughness" visibleif="input.x &gt; 1" group="Surface" description="How rough"/>
      </input>)");
    GraphDesc graph = graphWithOutputs({});
    auto desc = parseInputElement(snippet.root(), graph);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->type, 0);
    EXPECT_EQ(desc->uid, 42u);
    EXPECT_EQ(desc->identifier, "rough");
    EXPECT_EQ(desc->userTag, "t");
    EXPECT_EQ(desc->label, "Roughness");
    EXPECT_EQ(desc->guiVisibleIf, "input.x > 1");
    EXPECT_EQ(desc->guiGroup, "Surface");
    EXPECT_EQ(desc->guiDescription, "How rough");
    // The element lists no channels, so both answers are the fallback, usage 30 and its name, and
    // not an access to the first entry of an empty list.
    EXPECT_EQ(desc->defaultChannel(), 30);
    EXPECT_EQ(desc->defaultChannelName(), "UNKNOWN");
}

// The list is split at commas; empty entries, entries that are no number and uids the graph has no
// output for are dropped. What remains is sorted but keeps duplicates. For "7,3,99" the 99 goes
// and {3, 7} is left; for "3,,3" both 3s stay, and output 3 records the input twice.
TEST(InputDescriptionTest, AlteredOutputsKeepDuplicatesSortAndRecordTheInputOnEachOutput)
{
    const struct
    {
        const char* list;
        std::vector<std::uint32_t> altered;
        // Expected uids of altering inputs on output 3. The input's own uid is 9, so each mention
        // of 3 in the list adds one 9 here.
        std::vector<std::uint32_t> onOutput3;
        std::vector<std::uint32_t> onOutput7;
    } cases[] = {
        { "3,,3", { 3, 3 }, { 9, 9 }, {} },
        { "7,3,99", { 3, 7 }, { 9 }, { 9 } },
        { "x,7", { 7 }, {}, { 9 } },
        { "", {}, {}, {} },
    };
    for (const auto& c : cases) {
        XmlSnippet snippet(std::string(R"(<input type="0" identifier="a" uid="9" alteroutputs=")") + c.list + "\"/>");
        // Both outputs exist in every case, also when the list names neither, because findOutput's
        // result is dereferenced below.
        GraphDesc graph = graphWithOutputs({ 7, 3 });
        auto desc = parseInputElement(snippet.root(), graph);
        ASSERT_NE(desc, nullptr);
        EXPECT_EQ(std::vector<std::uint32_t>(desc->alteredOutputUids.begin(), desc->alteredOutputUids.end()), c.altered)
            << c.list;
        // Read after the parse, since it is the parse that adds to these lists in the graph.
        const auto& three = graph.findOutput(3)->alteringInputUids;
        const auto& seven = graph.findOutput(7)->alteringInputUids;
        EXPECT_EQ(std::vector<std::uint32_t>(three.begin(), three.end()), c.onOutput3) << c.list;
        EXPECT_EQ(std::vector<std::uint32_t>(seven.begin(), seven.end()), c.onOutput7) << c.list;
    }
}

// A widget element switches the source of the range. Without one the description keeps its
// defaults: minimum 0, maximum 1, step 0.01, no clamp. Once one is present its attributes are
// read, and a missing one reads as 0 instead of keeping its default.
TEST(InputDescriptionTest, NumericalRangeStepAndLabelsDependOnTheWidgetElement)
{
    {
        // No GUI child at all: the defaults of a bare description.
        XmlSnippet snippet(R"(<input type="1" identifier="v" default="0.5, 1e-2 ,3"/>)");
        GraphDesc graph = graphWithOutputs({});
        auto desc = parseInputElement(snippet.root(), graph);
        // Type 1 has two components, so the third number of the default is ignored, and the blanks
        // around "1e-2" do no harm.
        const auto& v = numerical<Math::Vector2<float>>(desc);
        EXPECT_FLOAT_EQ(v.defaultValue.x, 0.5f);
        EXPECT_FLOAT_EQ(v.defaultValue.y, 0.01f);
        EXPECT_EQ(v.minValue.x, 0.f);
        EXPECT_EQ(v.maxValue.y, 1.f);
        EXPECT_FLOAT_EQ(v.sliderStep, 0.01f);
        EXPECT_FALSE(v.clamp);
        EXPECT_TRUE(v.sliderLabels.empty());
    }
    {
        // inputgui without a child element: still the defaults.
        XmlSnippet snippet(R"(<input type="0" identifier="f"><inputgui/></input>)");
        GraphDesc graph = graphWithOutputs({});
        const auto& f = numerical<float>(parseInputElement(snippet.root(), graph));
        EXPECT_EQ(f.maxValue, 1.f);
        EXPECT_FLOAT_EQ(f.sliderStep, 0.01f);
    }
    {
        // A widget element with only "min": max reads 0, step 0; "On" is not "on".
        XmlSnippet snippet(
            R"(<input type="0" identifier="f"><inputgui><guislider min="-2" clamp="On"/></inputgui></input>)");
        GraphDesc graph = graphWithOutputs({});
        const auto& f = numerical<float>(parseInputElement(snippet.root(), graph));
        EXPECT_EQ(f.minValue, -2.f);
        EXPECT_EQ(f.maxValue, 0.f);
        EXPECT_EQ(f.sliderStep, 0.f);
        EXPECT_FALSE(f.clamp);
    }
    {
        XmlSnippet snippet(R"(<input type="9" identifier="i" default="5"><inputgui>
            <guislider min="1,2,3" max="4,5" step="0.5" clamp="on" label2="Z">
              <guicomboboxitem text="one" value="1"/><guicomboboxitem value="2,3"/>
            </guislider></inputgui></input>)");
        GraphDesc graph = graphWithOutputs({});
        auto desc = parseInputElement(snippet.root(), graph);
        // Type 9 has three integer components. A list that is too short fills from the front and
        // leaves 0 in the rest: default "5" gives 5,0,0 and max "4,5" gives 4,5,0.
        const auto& v = numerical<Math::Vector3<int>>(desc);
        EXPECT_EQ(v.defaultValue.x, 5);
        EXPECT_EQ(v.defaultValue.y, 0);
        EXPECT_EQ(v.minValue.z, 3);
        EXPECT_EQ(v.maxValue.y, 5);
        EXPECT_EQ(v.maxValue.z, 0);
        // The step remains a float for integer inputs too; converted to the value type, 0.5 would
        // become 0.
        EXPECT_FLOAT_EQ(v.sliderStep, 0.5f);
        EXPECT_TRUE(v.clamp);
        // The list reaches up to the highest label given, with empty texts for the gaps before it.
        // Here label2 alone makes three entries; label0 alone makes one, as the clone test shows,
        // even with three components.
        EXPECT_EQ(strings(v.sliderLabels), (std::vector<std::string> { "", "", "Z" }));
        ASSERT_EQ(v.comboItems.size(), 2u);
        EXPECT_EQ(v.comboItems[0].text, "one");
        EXPECT_EQ(v.comboItems[0].value.x, 1);
        // A combo item without text is kept with an empty one, so the number of items follows the
        // elements. Its value "2,3" is read like the other lists, which puts 3 in y.
        EXPECT_EQ(v.comboItems[1].text, "");
        EXPECT_EQ(v.comboItems[1].value.y, 3);
    }
}

// An image without a guiimage element is a colour image. With one, colortype decides, and leaving
// it out gives false, as in the second and fourth rows. Channels may stand under inputgui or under
// guiimage.
TEST(InputDescriptionTest, ImageAndStringInputs)
{
    const struct
    {
        const char* xml;
        bool color, isFloat;
        std::vector<std::string> channels;
    } images[] = {
        { R"(<input type="5" identifier="i"/>)", true, false, {} },
        { R"(<input type="5" identifier="i"><inputgui><guiimage format="float"/></inputgui></input>)", false, true,
            {} },
        { R"(<input type="5" identifier="i"><inputgui><guiimage colortype="color"><channels><channel names="mask"/></channels></guiimage></inputgui></input>)",
            true, false, { "mask" } },
        // Channels of inputgui win over those of guiimage.
        { R"(<input type="5" identifier="i"><inputgui><channels><channel names="normal"/></channels><guiimage><channels><channel names="mask"/></channels></guiimage></inputgui></input>)",
            false, false, { "normal" } },
    };
    for (const auto& c : images) {
        XmlSnippet snippet(c.xml);
        GraphDesc graph = graphWithOutputs({});
        auto desc = parseInputElement(snippet.root(), graph);
        auto* image = dynamic_cast<const InputDescImage*>(desc.get());
        ASSERT_NE(image, nullptr) << c.xml;
        EXPECT_EQ(image->isColor, c.color) << c.xml;
        EXPECT_EQ(image->isFloat, c.isFloat) << c.xml;
        EXPECT_EQ(strings(image->channelNames), c.channels) << c.xml;
    }

    XmlSnippet withDefault(R"(<input type="6" identifier="s" default="hello"/>)");
    XmlSnippet without(R"(<input type="6" identifier="s"/>)");
    GraphDesc graph = graphWithOutputs({});
    auto a = parseInputElement(withDefault.root(), graph);
    auto b = parseInputElement(without.root(), graph);
    // The cast to a reference throws std::bad_cast for a description of another class, so the
    // class is checked along with the value. A missing default reads as the empty text.
    EXPECT_EQ(dynamic_cast<const InputDescString&>(*a).defaultValue, "hello");
    EXPECT_EQ(dynamic_cast<const InputDescString&>(*b).defaultValue, "");
}

// The copy is compared with constants taken from the XML and not with the original, so a field
// that the parser lost cannot pass by being equally empty on both sides.
TEST(InputDescriptionTest, CloneCopiesEveryFieldIntoItsOwnDescription)
{
    XmlSnippet snippet(
        R"(<input type="2" identifier="c" uid="4" alteroutputs="1" default="1,2,3"><inputgui label="C" group="G"><guicolor label0="R"><guicomboboxitem text="t" value="3"/></guicolor></inputgui></input>)");
    GraphDesc graph = graphWithOutputs({ 1 });
    auto desc = parseInputElement(snippet.root(), graph);
    // The pointer takes over the object that clone() returns.
    FrameworkPtr<InputDescBase> copy(desc->clone());
    const auto& a = numerical<Math::Vector3<float>>(desc);
    const auto& b = numerical<Math::Vector3<float>>(copy);
    // Different addresses show that a second object exists; equal values alone would also hold if
    // clone() returned the original.
    EXPECT_NE(&a, &b);
    EXPECT_EQ(b.identifier, "c");
    EXPECT_EQ(b.uid, 4u);
    EXPECT_EQ(b.label, "C");
    EXPECT_EQ(b.guiGroup, "G");
    EXPECT_EQ(std::vector<std::uint32_t>(b.alteredOutputUids.begin(), b.alteredOutputUids.end()),
        std::vector<std::uint32_t> { 1 });
    EXPECT_EQ(b.defaultValue.z, 3.f);
    EXPECT_EQ(strings(b.sliderLabels), std::vector<std::string> { "R" });
    ASSERT_EQ(b.comboItems.size(), 1u);
    EXPECT_EQ(b.comboItems[0].value.x, 3.f);
}

} // namespace
