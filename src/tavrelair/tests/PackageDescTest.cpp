/*
 * A description text is read straight into PackageDesc, without an archive around it, and the
 * graphs, inputs, outputs and presets that result are checked. The shared fixture is first
 * compared with the summary of an independent Python reader, then field by field. Further tests
 * apply format options to the same text and feed in broken descriptions. Where no assembly
 * matters, the constructor gets a null pointer and length 0.
 */
#include "tavrelair/src/PackageDesc.h"

#include "tavrelair/src/InputDescImage.h"
#include "tavrelair/src/InputDescNumerical.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace TavrelAir;

namespace {

std::string fixtureText(const char* name)
{
    QFile file(QStringLiteral(LIMNEX_TEST_DATA_DIR "/") + QString::fromUtf8(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll().toStdString();
}

// Runs a tool for at most 60 seconds and returns its standard output. Failures are recorded but do
// not stop the caller, which then compares whatever text came back.
QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The same summary as summarize_description.py prints, from what we read.
QString summary(const PackageDesc& package)
{
    // One line for each graph: its URL, the output uids, then each input with the uids it alters.
    // A graph "g" with outputs 1 and 2 and an input "a" that alters 2 gives "g|1,2|a:2". The order
    // is that of the lists, so a change of order shows as a difference.
    QStringList lines;
    for (const GraphDesc& graph : package.graphs) {
        QStringList fields { QString::fromUtf8(graph.packageUrl.c_str()) };
        QStringList uids;
        for (const OutputDesc& output : graph.outputs)
            uids << QString::number(output.uid);
        fields << uids.join(',');
        for (const auto& input : graph.inputs) {
            QStringList altered;
            for (std::uint32_t uid : input->alteredOutputUids)
                altered << QString::number(uid);
            fields << QString::fromUtf8(input->identifier.c_str()) + ':' + altered.join(',');
        }
        lines << fields.join('|');
    }
    // The last line ends in a newline too, as printed text does.
    return lines.join('\n') + '\n';
}

TEST(PackageDescTest, FixturesAreWellFormedAndReadAsAnIndependentReaderReadsThem)
{
    const QString path = QStringLiteral(LIMNEX_TEST_DATA_DIR "/description.xml");
    // Checked first, so that a malformed fixture is reported as such and not only as a difference
    // between two readers.
    runTool(QStringLiteral("xmllint"), { QStringLiteral("--noout"), path });
    const QString expected = runTool(
        QStringLiteral("/usr/bin/python3"), { QStringLiteral(LIMNEX_TEST_DATA_DIR "/summarize_description.py"), path });
    const std::string text = fixtureText("description.xml");
    PackageDesc package(nullptr, 0, text.c_str(), FormatOptions());
    EXPECT_EQ(summary(package).toStdString(), expected.toStdString());
}

TEST(PackageDescTest, ReadsGraphsInputsGroupsAndPresets)
{
    const std::string text = fixtureText("description.xml");
    // The assembly is only stored here, not interpreted, so any bytes will do.
    const std::string assembly = "compiled graphs";
    PackageDesc package(assembly.data(), assembly.size(), text.c_str(), FormatOptions());
    EXPECT_EQ(package.assetUid, 77u);
    ASSERT_EQ(package.graphs.size(), 2u);
    ASSERT_NE(package.linkData, nullptr);
    EXPECT_EQ(*package.linkData->assemblyData(), "compiled graphs");
    EXPECT_EQ(package.xmlDescription, text.c_str());

    const GraphDesc& wood = package.graphs[0];
    // Graphs point back to the package that holds them, so the address must be that of this very
    // object.
    EXPECT_EQ(wood.parent, &package);
    EXPECT_EQ(wood.label, "Wood");
    EXPECT_EQ(wood.authorUrl, "https://example.org");
    EXPECT_FLOAT_EQ(wood.physicalSize[0], 1.5f);
    EXPECT_FLOAT_EQ(wood.physicalSize[1], 2.f);
    EXPECT_EQ(wood.physicalSize[2], 0.f);
    // No icon files came with the text.
    EXPECT_TRUE(wood.iconData.empty());

    // Global "$time" comes first and keeps its own group text; graph inputs get the label of their group.
    ASSERT_EQ(wood.inputs.size(), 5u);
    EXPECT_EQ(wood.inputs[0]->identifier, "$time");
    EXPECT_EQ(wood.inputs[0]->guiGroup, "globalgroup");
    EXPECT_EQ(wood.inputs[1]->guiGroup, "Colours");
    EXPECT_EQ(wood.inputs[2]->guiGroup, "");
    EXPECT_EQ(wood.inputs[3]->guiGroup, "Shape");
    EXPECT_EQ(wood.inputs[3]->guiWidget, 0);
    EXPECT_FALSE(static_cast<const InputDescImage&>(*wood.inputs[3]).isColor);

    // Indexes and the inputs that alter each output, ascending.
    EXPECT_EQ(wood.outputPosition(1), 1u);
    EXPECT_EQ(wood.outputPosition(3), 3u);
    EXPECT_EQ(wood.inputPosition(8), 4u);
    EXPECT_EQ(
        std::vector<std::uint32_t>(wood.outputs[0].alteringInputUids.begin(), wood.outputs[0].alteringInputUids.end()),
        (std::vector<std::uint32_t> { 10, 13, 900 }));
    EXPECT_EQ(wood.outputs[1].log2Width, 0);
    EXPECT_EQ(wood.outputs[1].log2Height, 1);
    // An output without an image format has -1 here, since 0 is a valid format.
    EXPECT_EQ(wood.outputs[2].defaultFormat, -1);

    ASSERT_EQ(wood.presets.size(), 1u);
    EXPECT_EQ(wood.presets[0].packageUrl, "pkg:///wood");
    EXPECT_EQ(wood.presets[0].inputValues[1].value, "dark.png");

    const GraphDesc& metal = package.graphs[1];
    // The global inputs of the package come before the graph's own, so this graph starts with both
    // of them.
    EXPECT_EQ(metal.inputs[0]->identifier, "$time");
    EXPECT_EQ(metal.inputs[1]->identifier, "$normalformat");
    EXPECT_EQ(metal.physicalSize[0], 0.f);
}

TEST(PackageDescTest, FormatOptionsMoveFormatsToAllowedClassesAndForceMipmaps)
{
    const std::string text = fixtureText("description.xml");
    const struct
    {
        // A bit mask in which bit n allows format class n. The value 0 restricts nothing: its row
        // expects the same formats as 0x7FF.
        std::uint32_t classes;
        // Mode 0 keeps the authored 3 mipmaps, mode 1 expects 0 and mode 2 expects 1.
        int mipmapMode;
        std::int32_t basecolor, height, normal;
        std::uint32_t mipmaps;
        // Refers to the basecolor output alone. It is true when the format or the mipmaps changed:
        // 0x7FF with mode 1 keeps format 12 but drops the mipmaps from 3 to 0. In the 0x78F rows
        // only the normal output moves, so it stays false.
        bool overridden;
    } cases[] = {
        { 0x7FF, 0, 12, 0, 80, 3, false },
        { 0x1, 0, 0, 0, 0, 3, true },
        { 0x1, 2, 0, 0, 0, 1, true },
        { 0x7FF, 1, 12, 0, 80, 0, true },
        // Class 7 (80) not allowed: its first allowed alternative is class 9 (canonical 64); without class 9
        // either, class 2 (canonical 16).
        { 0x78F & ~(1u << 7), 0, 12, 0, 64, 3, false },
        { 0x78F & ~(1u << 7) & ~(1u << 9), 0, 12, 0, 16, 3, false },
        { 0x0, 0, 12, 0, 80, 3, false },
    };
    for (const auto& c : cases) {
        PackageDesc package(nullptr, 0, text.c_str(), FormatOptions { c.classes, c.mipmapMode });
        ASSERT_EQ(package.graphs.size(), 2u);
        const OutputDesc& basecolor = package.graphs[0].outputs[0];
        // The mask is printed in hex, so the failing row can be found in the table.
        EXPECT_EQ(basecolor.defaultFormat, c.basecolor) << std::hex << c.classes;
        EXPECT_EQ(basecolor.mipmaps, c.mipmaps) << std::hex << c.classes;
        EXPECT_EQ(basecolor.formatOverridden, c.overridden) << std::hex << c.classes;
        EXPECT_EQ(package.graphs[1].outputs[0].defaultFormat, c.height);
        EXPECT_EQ(package.graphs[1].outputs[1].defaultFormat, c.normal) << std::hex << c.classes;
        // This output has no image format, so no option can override it.
        EXPECT_FALSE(package.graphs[0].outputs[2].formatOverridden);
    }

    PackageDesc authored(nullptr, 0, text.c_str(), FormatOptions());
    // Copying with other options starts from the authored formats and shares the linked data. The
    // source must keep its own format, 12, while the copy moves to 0.
    PackageDesc cpu(authored, FormatOptions { 0x1, 2 });
    EXPECT_EQ(cpu.linkData, authored.linkData);
    EXPECT_EQ(cpu.graphs[0].outputs[0].defaultFormat, 0);
    EXPECT_EQ(authored.graphs[0].outputs[0].defaultFormat, 12);
}

TEST(PackageDescTest, ABrokenDescriptionLeavesNoGraphs)
{
    // In order: no text, unclosed elements, a wrong root, a root without asmuid around an
    // otherwise complete graph, and a root without a graphs element.
    const char* const cases[] = {
        "",
        "<tvsdescription asmuid=\"1\"><graphs>",
        "<other asmuid=\"1\"><graphs/></other>",
        "<tvsdescription><graphs><graph><outputs><output uid=\"1\"/></outputs></graph></graphs></tvsdescription>",
        "<tvsdescription asmuid=\"1\"><global/></tvsdescription>",
    };
    for (const char* text : cases) {
        PackageDesc package(nullptr, 0, text, FormatOptions());
        EXPECT_TRUE(package.graphs.empty()) << text;
        // The text is kept even when nothing could be read from it.
        EXPECT_EQ(package.xmlDescription, text);
    }
    // An empty graphs element is not an error: the uid is read as usual and the list is simply
    // empty.
    PackageDesc noGraphs(nullptr, 0, "<tvsdescription asmuid=\"5\"><graphs/></tvsdescription>", FormatOptions());
    EXPECT_EQ(noGraphs.assetUid, 5u);
    EXPECT_TRUE(noGraphs.graphs.empty());
}

} // namespace
