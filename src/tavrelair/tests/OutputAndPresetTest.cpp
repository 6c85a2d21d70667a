/*
 * Small XML snippets are read into OutputDesc, GraphDesc and Preset records, and the resulting
 * fields are checked. Outputs are parsed one element at a time and need nothing else. Presets
 * depend on a graph whose inputs were parsed before them, because a preset input carries only a
 * uid and takes its type and identifier from the graph input with that uid.
 */
#include "ReaderTestSupport.h"

using namespace TavrelAir;

namespace {

TEST(OutputDescriptionTest, ImageAndValueOutputs)
{
    const struct
    {
        const char* xml;
        // Rows whose type is not 5 expect format -1 whatever the element says: the type 0 row sets
        // format, width, mipmaps and dynamicSize, yet expects -1, a log2 width of 1, and 0 for the
        // other two.
        int type, format;
        unsigned mipmaps, dynamic;
        // Sizes are base-2 logarithms rounded down, so 2048 gives 11 and 1000 gives 9. With
        // dynamicSize exactly "yes" they are relative to 256: 64 by 256 gives 6 - 8 = -2 and 8 - 8
        // = 0. "Yes" does not count, so that row keeps 11 and 10.
        int log2Width, log2Height, valueKind;
    } cases[] = {
        { R"(<output uid="1"/>)", 5, 0, 0, 0, 0, 0, 0 },
        { R"(<output uid="1" width="2048" height="1024" format="3" mipmaps="4"/>)", 5, 3, 4, 0, 11, 10, 0 },
        { R"(<output uid="1" width="2048" height="1024" dynamicSize="yes"/>)", 5, 0, 0, 1, 3, 2, 0 },
        { R"(<output uid="1" width="2048" height="1024" dynamicSize="Yes"/>)", 5, 0, 0, 0, 11, 10, 0 },
        { R"(<output uid="1" width="64" height="256" dynamicSize="yes"/>)", 5, 0, 0, 1, -2, 0, 0 },
        { R"(<output uid="1" width="1000" height="1"/>)", 5, 0, 0, 0, 9, 0, 0 },
        { R"(<output uid="1" type="0" format="2" width="512" mipmaps="3" dynamicSize="yes"/>)", 0, -1, 0, 0, 1, 1, 2 },
        { R"(<output uid="1" type="4"><outputgui typegui="boolean"/></output>)", 4, -1, 0, 0, 1, 1, 3 },
        { R"(<output uid="1" type="8"><outputgui typegui="boolean"/></output>)", 8, -1, 0, 0, 1, 1, 1 },
        { R"(<output uid="1" type="10"/>)", 10, -1, 0, 0, 1, 1, 1 },
        { R"(<output uid="1" type="3"/>)", 3, -1, 0, 0, 1, 1, 2 },
    };
    for (const auto& c : cases) {
        XmlSnippet snippet(c.xml);
        OutputDesc out;
        ASSERT_TRUE(parseOutputElement(snippet.root(), out)) << c.xml;
        EXPECT_EQ(out.type, c.type) << c.xml;
        EXPECT_EQ(out.defaultFormat, c.format) << c.xml;
        EXPECT_EQ(out.mipmaps, c.mipmaps) << c.xml;
        EXPECT_EQ(out.dynamicSize, c.dynamic) << c.xml;
        EXPECT_EQ(out.log2Width, c.log2Width) << c.xml;
        EXPECT_EQ(out.log2Height, c.log2Height) << c.xml;
        EXPECT_EQ(out.valueKind, c.valueKind) << c.xml;
    }
}

TEST(OutputDescriptionTest, TextsAndChannels)
{
    XmlSnippet snippet(R"(<output uid="12" identifier="basecolor" usertag="u">
        <outputgui label="Base" group="G" visibleif="v"><channels><channel names="baseColor"/></channels></outputgui>
      </output>)");
    OutputDesc out;
    parseOutputElement(snippet.root(), out);
    EXPECT_EQ(out.uid, 12u);
    EXPECT_EQ(out.identifier, "basecolor");
    EXPECT_EQ(out.userTag, "u");
    EXPECT_EQ(out.label, "Base");
    EXPECT_EQ(out.guiGroup, "G");
    EXPECT_EQ(out.guiVisibleIf, "v");
    EXPECT_EQ(out.defaultChannel(), 1);
    EXPECT_EQ(out.defaultChannelName(), "baseColor");

    XmlSnippet bare(R"(<output uid="2"/>)");
    OutputDesc plain;
    parseOutputElement(bare.root(), plain);
    EXPECT_TRUE(plain.label.empty() && plain.guiGroup.empty() && plain.guiVisibleIf.empty());
    EXPECT_TRUE(plain.channelUsages.empty());
    // With no channel listed the name falls back to this fixed word, not to an empty string.
    EXPECT_EQ(plain.defaultChannelName(), "UNKNOWN");
}

TEST(PresetTest, PresetsTakeTheGraphsUrlAndTypesOfItsInputs)
{
    XmlSnippet inputs(R"(<inputs>
        <input type="5" identifier="img" uid="1"/>
        <input type="1" identifier="v" uid="2"/>
      </inputs>)");
    GraphDesc graph = graphWithOutputs({});
    for (const TiXmlElement* e = inputs.root()->FirstChildElement("input"); e; e = e->NextSiblingElement("input"))
        graph.inputs.push_back(parseInputElement(e, graph));
    // Indexed only after the last input is in the list, so that both uids are covered.
    graph.buildInputIndex();

    // Input 1 has type 5 and takes its text from filepath, while input 2 has type 1 and takes it
    // from value; the other attribute is ignored. The second entry for uid 1 has no filepath, so
    // its text stays empty.
    XmlSnippet presets(R"(<tvspresets>
        <tvspreset pkgurl="pkg://elsewhere" label="Rusty" description="d">
          <presetinput uid="1" filepath="a.png" value="ignored"/>
          <presetinput uid="2" value="0.5,1" filepath="ignored"/>
          <presetinput uid="77" value="3"/>
          <presetinput uid="1" value="only value"/>
        </tvspreset>
        <other/>
        <tvspreset/>
      </tvspresets>)");
    vector<Preset> list;
    parsePresetsElement(list, presets.root(), graph);
    // The unrelated element is skipped, but a preset without attributes or inputs still counts.
    ASSERT_EQ(list.size(), 2u);
    const Preset& p = list[0];
    EXPECT_EQ(p.packageUrl, "pkg://graph");
    EXPECT_EQ(p.label, "Rusty");
    EXPECT_EQ(p.description, "d");
    ASSERT_EQ(p.inputValues.size(), 4u);
    EXPECT_EQ(p.inputValues[0].type, 5);
    EXPECT_EQ(p.inputValues[0].identifier, "img");
    EXPECT_EQ(p.inputValues[0].value, "a.png");
    EXPECT_EQ(p.inputValues[1].type, 1);
    EXPECT_EQ(p.inputValues[1].value, "0.5,1");
    // No graph input has uid 77. The entry is kept with this marker type and an empty identifier,
    // and its text comes from value.
    EXPECT_EQ(p.inputValues[2].type, 0xFFFF);
    EXPECT_EQ(p.inputValues[2].identifier, "");
    EXPECT_EQ(p.inputValues[2].value, "3");
    EXPECT_EQ(p.inputValues[3].value, "");
    EXPECT_EQ(list[1].packageUrl, "pkg://graph");
    EXPECT_TRUE(list[1].inputValues.empty());
}

} // namespace
