// Which inputs the output maps of one stack need rendered, with which padding and flags, and what they lack:
// one table of maps x stacks x extensions.

#include "export/src/RequiredExportInputs.h"

#include "TestPrinters.h"
#include "datautils/src/DocumentPresenter.h"
#include "datautils/tests/TextureSetDocument.h"
#include "export/src/ExportChannelMixing.h"
#include "resources/src/SurfaceExporter.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

using namespace Qvx;
using DataUtilsTest::TextureSetDocument;

namespace {

// Each type is a single bit. The expected strings show a type in two bases, so kNormal reads
// 4194304 in a key (decimal) and 400000 in a request (hexadecimal).
constexpr uint32_t kBaseColor = 0x1, kHeight = 0x2, kOpacity = 0x8, kRoughness = 0x80, kMetallic = 0x2000;
constexpr uint32_t kNormal = 0x400000;

struct Chan
{
    MapID id;
    // 0, 1 and 2 take red, green and blue, 3 takes alpha. Reading 3 is what makes a document
    // channel's request keep its alpha when the format can store it.
    int source;
};

MapID doc(uint32_t type)
{
    return MapID(MapIdType::DocumentChannel, type);
}
// Ids of converted maps are text and print as kind 2, document channels as kind 1. An unknown id
// still builds; the table expects neither request nor warning for it.
MapID converted(const char* id)
{
    return MapID(QString::fromLatin1(id));
}

ExportMapEntry entry(uint64_t uid, std::initializer_list<Chan> channels, std::optional<ExportConfig> config = {})
{
    ExportMapEntry e;
    e.map.uid = uid;
    e.map.path = "map" + std::to_string(uid);
    for (const Chan& c : channels) {
        // Red only completes the channel; the next line overwrites it with the row's number, which
        // lets the table write plain integers.
        ExportData::DataExportChannel channel = makeExportChannel(c.id, ChannelSource::Red);
        channel.channelSrc = PaintData::EnumBase(c.source);
        e.map.channels.push_back(channel);
    }
    e.config = config;
    return e;
}

// The dilation of 8 differs from the default width of 16, so an expected width tells whose
// settings were used. Padding 3 gives kind 3 and width 8, 4 gives kind 2 and width -1, 0 gives
// kind 0 and width 0, and 9 gives kind 2 and width 8.
ExportConfig withPadding(uint32_t padding, const char* extension = "png")
{
    ExportConfig c;
    c.extension() = QString::fromLatin1(extension);
    c.padding = padding;
    c.dilationSize() = 8;
    return c;
}

// "uid kind:id #binding -> type option kind width renderFlag normalFlag", in key order.
QStringList describe(const QMap<RenderRequestKey, RenderRequest>& requests)
{
    QStringList out;
    for (auto it = requests.cbegin(); it != requests.cend(); ++it) {
        const RenderRequest& r = it.value();
        // Each arg call fills the lowest marker left, so the calls must stay in the order of the
        // fields.
        out << QStringLiteral("%1 %2:%3 #%4 -> %5 %6 %7 %8 %9 %10")
                   .arg(it.key().mapUid)
                   .arg(it.key().mapId.type())
                   .arg(it.key().mapId.toString())
                   .arg(it.key().bindingIndex)
                   .arg(QString::number(r.channelType, 16))
                   .arg(r.padding.option)
                   .arg(r.padding.kind)
                   .arg(r.padding.width)
                   .arg(r.renderFlag)
                   .arg(r.normalCoordinateFlag);
    }
    return out;
}

// A choice instead of an Object, because the table is built before the loop makes a document, and
// each row gets a new one.
enum StackChoice
{
    ColourAndHeight, // basecolor, height: the fixture's main stack of "Body"
    MaskOnly, // opacity: "Body_Mask"
    ColourRoughNormal, // basecolor, roughness, normal: "Body_Full"
};

struct Case
{
    const char* name;
    ExportMapsDesc maps;
    const char* extension;
    StackChoice stack;
    int normalSyscoord;
    // In describe's format and in key order, since the comparison does not sort them.
    QStringList requests;
    QStringList warnings;
    // Not the same as having requests: the normal map made from the height alone has a request for
    // an optional binding and still expects false, while diffuse without metallic expects true
    // despite its warning.
    bool hasInputs;
};

} // namespace

TEST(RequiredExportInputs, RequestsAndWarningsPerMapStackAndFormat)
{
    const MapID aoMeshMap(MapIdType::MeshMap, 1u);
    const QString bc = doc(kBaseColor).toString();
    // To read a request: "11 1:1 #0 -> 1 2 0 0 0 0" is map 11, document channel 1, binding 0, then
    // type 1, padding option 2, kind 0, width 0 and both flags 0. For a document channel the
    // option is 0 when its own alpha goes to a format that stores it, else 2; the 2D view has 1. A
    // binding keeps its number when another is missing, as in the diffuse row, whose only request
    // is #1.
    const Case cases[] = {
        { "constants only", { entry(11, { { MapID(MapIdType::Constant, 1u), 0 } }) }, "png", ColourAndHeight, 0, {}, {},
            false },
        { "R, G and B of one channel give one request",
            { entry(11, { { doc(kBaseColor), 0 }, { doc(kBaseColor), 1 }, { doc(kBaseColor), 2 } }) }, "png",
            ColourAndHeight, 0, { "11 1:1 #0 -> 1 2 2 16 0 0" }, {}, true },
        { "one input used by two maps",
            { entry(11, { { doc(kBaseColor), 0 } }), entry(12, { { doc(kBaseColor), 0 } }) }, "png", ColourAndHeight, 0,
            { "11 1:1 #0 -> 1 2 2 16 0 0", "12 1:1 #0 -> 1 2 2 16 0 0" }, {}, true },
        { "RGBA of one input with its alpha, to a format with alpha",
            { entry(11,
                { { doc(kBaseColor), 0 }, { doc(kBaseColor), 1 }, { doc(kBaseColor), 2 }, { doc(kBaseColor), 3 } }) },
            "png", ColourAndHeight, 0, { "11 1:1 #0 -> 1 0 2 16 0 0" }, {}, true },
        { "the same RGBA map to a format without alpha loses it",
            { entry(11,
                { { doc(kBaseColor), 0 }, { doc(kBaseColor), 1 }, { doc(kBaseColor), 2 }, { doc(kBaseColor), 3 } }) },
            "ppm", ColourAndHeight, 0, { "11 1:1 #0 -> 1 2 2 16 0 0" }, {}, true },
        { "RGBA with alpha of another input",
            { entry(
                11, { { doc(kBaseColor), 0 }, { doc(kBaseColor), 1 }, { doc(kBaseColor), 2 }, { doc(kHeight), 0 } }) },
            "png", ColourAndHeight, 0, { "11 1:1 #0 -> 1 2 2 16 0 0", "11 1:2 #0 -> 2 2 2 16 0 0" }, {}, true },
        { "a format without alpha needs no input of the dropped fourth channel",
            { entry(
                11, { { doc(kBaseColor), 0 }, { doc(kBaseColor), 1 }, { doc(kBaseColor), 2 }, { doc(kHeight), 0 } }) },
            "ppm", ColourAndHeight, 0, { "11 1:1 #0 -> 1 2 2 16 0 0" }, {}, true },
        { "a channel the stack lacks", { entry(11, { { doc(kRoughness), 0 } }) }, "png", ColourAndHeight, 0, {},
            { "The channel Roughness is not available in the Body stack." }, false },
        { "normal maps on a stack with neither height nor normal", { entry(11, { { converted("Normal_OpenGL"), 0 } }) },
            "png", MaskOnly, 0, {}, {}, false },
        { "normal map from the height alone: optional bindings",
            { entry(11, { { converted("Normal_DirectX"), 0 }, { converted("Normal_DirectX"), 1 } }) }, "png",
            ColourAndHeight, 1, { "11 2:Normal_DirectX #0 -> 2 0 2 16 1 0" }, {}, false },
        { "diffuse without metallic", { entry(11, { { converted("diffuse"), 0 } }) }, "png", ColourAndHeight, 0,
            { "11 2:diffuse #1 -> 1 0 2 16 0 0" },
            { "The channel Metallic mandatory by Diffuse is not available in the Body stack." }, true },
        { "2D view takes every channel of the stack", { entry(11, { { converted("View_2D"), 0 } }) }, "png",
            ColourRoughNormal, 0,
            { "11 2:View_2D #0 -> 1 1 2 16 0 0", "11 2:View_2D #1 -> 80 1 2 16 0 0",
                "11 2:View_2D #2 -> 400000 1 2 16 0 0" },
            {}, true },
        { "unknown converted map", { entry(11, { { converted("Nope"), 0 } }) }, "png", ColourAndHeight, 0, {}, {},
            false },
        { "a missing mesh map", { entry(11, { { aoMeshMap, 0 } }) }, "png", ColourAndHeight, 0, {},
            { QStringLiteral("The mesh map %1 is not available in the Body material").arg(aoMeshMap.label()) }, false },
        { "normal channel of a DirectX project", { entry(11, { { doc(kNormal), 0 } }) }, "png", ColourRoughNormal, 1,
            { "11 1:4194304 #0 -> 400000 2 2 16 0 1" }, {}, true },
        { "normal channel of an OpenGL project", { entry(11, { { doc(kNormal), 0 } }) }, "png", ColourRoughNormal, 0,
            { "11 1:4194304 #0 -> 400000 2 2 16 0 0" }, {}, true },
        { "a map's own padding and format replace the job's",
            { entry(11, { { doc(kBaseColor), 0 }, { doc(kBaseColor), 3 } }, withPadding(0, "ppm")),
                entry(12, { { doc(kBaseColor), 0 }, { doc(kBaseColor), 3 } }, withPadding(4)),
                entry(13, { { doc(kBaseColor), 0 }, { doc(kBaseColor), 3 } }, withPadding(3)),
                entry(14, { { doc(kBaseColor), 0 } }, withPadding(9)) },
            "png", ColourAndHeight, 0,
            { "11 1:1 #0 -> 1 2 0 0 0 0", "12 1:1 #0 -> 1 0 2 -1 0 0", "13 1:1 #0 -> 1 0 3 8 0 0",
                "14 1:1 #0 -> 1 2 2 8 0 0" },
            {}, true },
        { "missing mesh map and channel next to a present one",
            { entry(11, { { aoMeshMap, 0 }, { doc(kOpacity), 0 }, { doc(kMetallic), 0 } }) }, "png", MaskOnly, 0,
            { "11 1:8 #0 -> 8 2 2 16 0 0" },
            { QStringLiteral("The mesh map %1 is not available in the Body material").arg(aoMeshMap.label()),
                "The channel Metallic is not available in the Body_Mask stack." },
            true },
    };
    // A new document for each row keeps the added stack and the project's normal orientation from
    // leaking into the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextureSetDocument document;
        // Neither fixture stack used here has a normal channel, so this one is added for every
        // row, even when the row picks another stack.
        const Object full = document.addStack(
            document.material, "Full", { { int(kBaseColor), 0 }, { int(kRoughness), 1 }, { int(kNormal), 2 } });
        // Set before the collection, which turns it into the last flag of a normal channel's
        // request: 1 for DirectX, 0 for OpenGL.
        DocumentPresenter(document.document).setNormalMapSyscoord(c.normalSyscoord);
        const Object stack = c.stack == ColourAndHeight ? document.stack : c.stack == MaskOnly ? document.second : full;
        // Only the format is set, so the kind 2 and width 16 expected for maps without their own
        // config are ExportConfig's defaults.
        ExportConfig job;
        job.extension() = QString::fromLatin1(c.extension);
        const RequiredExportInputs inputs = collectRequiredInputs(c.maps, job, stack);
        EXPECT_EQ(describe(inputs.requests), c.requests);
        // The order of the warnings does not matter, so both lists are sorted; a missing or extra
        // one still fails.
        QStringList warnings = inputs.warnings.values();
        warnings.sort();
        QStringList expected = c.warnings;
        expected.sort();
        EXPECT_EQ(warnings, expected);
        EXPECT_EQ(inputs.hasInputs, c.hasInputs);
    }
}

// The stack has base colour but no roughness, so one object channel gives a request and the other
// a warning. The request's key keeps the object's MapID while its channel type is the plain
// document type.
TEST(RequiredExportInputs, AnObjectChannelIsRequestedLikeADocumentChannel)
{
    TextureSetDocument document;
    const MapID objectBaseColor(MapID::ObjectChannel { 77, int32_t(kBaseColor) });
    const MapID objectRoughness(MapID::ObjectChannel { 77, int32_t(kRoughness) });
    ExportConfig job;
    job.extension() = QStringLiteral("png");
    const RequiredExportInputs inputs
        = collectRequiredInputs({ entry(11, { { objectBaseColor, 0 }, { objectRoughness, 0 } }) }, job, document.stack);
    // Stops here when the count is wrong, since firstKey and first must not be called on an empty
    // map.
    ASSERT_EQ(inputs.requests.size(), 1);
    EXPECT_EQ(inputs.requests.firstKey().mapId, objectBaseColor);
    EXPECT_EQ(inputs.requests.first().channelType, kBaseColor);
    EXPECT_EQ(inputs.warnings.size(), 1);
    EXPECT_TRUE(inputs.hasInputs);
}

// The image writer's answers this module relies on, pinned so that a change of writer shows here first. JPEG
// stores no alpha, although its writer accepts 32 bits per pixel (as CMYK).
TEST(RequiredExportInputs, FormatsThatStoreAlpha)
{
    const std::pair<const char*, bool> formats[] = { { "png", true }, { "tga", true }, { "exr", true }, { "tif", true },
        { "jpg", false }, { "ppm", false }, { "xyz", false } };
    for (const auto& [extension, alpha] : formats)
        EXPECT_EQ(SurfaceExporter::formatSupportsAlpha(QString::fromLatin1(extension)), alpha) << extension;
}

TEST(RequiredExportInputs, KeysAndRequestsOrderFieldByField)
{
    // The keys are chosen so that a later field would give the opposite answer: a has binding 3
    // against b's 0, yet comes first by kind, and c has kind 1 against b's 2, yet comes last by
    // map uid.
    const RenderRequestKey a { 1, doc(kHeight), 3 };
    const RenderRequestKey b { 1, converted("Diffuse"), 0 };
    const RenderRequestKey c { 2, doc(kBaseColor), 0 };
    EXPECT_TRUE(a < b); // kind 1 before kind 2
    EXPECT_TRUE(b < c); // map uid first
    EXPECT_TRUE((RenderRequestKey { 1, doc(kHeight), 0 } < a));
    RenderRequest x, y;
    x.channelType = y.channelType = 1;
    y.padding.width = 1;
    EXPECT_TRUE(x < y);
    y = x;
    y.renderFlag = 1;
    EXPECT_TRUE(x < y);
    // The render flag of 1 is still set and would put y last, so this result must come from the
    // option.
    y.padding.option = -1;
    EXPECT_TRUE(y < x); // option ranks before the flags
}
