// Display settings of every stored version open at the current one: the upgrade of the stored tree, step by
// step, and whole documents written as bytes by an independent encoder.

#include "MigrationTrees.h"
#include "data/src/DataContext.h"
#include "data/src/IDataSerializer.h"
#include "data/src/Object.h"
#include "data/src/TranslatedValue.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/ViewerSettingsData.h"
#include "painteditor/src/ViewerSettingsDefaults.h"
#include "painteditor/src/ViewerSettingsSerializer.h"
#include "painteditor/src/ViewerSettingsSerializerContext.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Qvx {
namespace {

using MigrationTest::dump;
using MigrationTest::normalised;
using MigrationTest::tree;

// What a shader's displacement settings become when the upgrade creates or replaces them. It
// stands on the expected side of the rows, and the table compares whole trees, so changing a
// default in the upgrade means changing it here too.
const std::string defaultDispTess = R"({"@type": "DisplacementTessellationData", "enable": ["Bool", true],
    "source_channel": ["Enum", 0], "scale": ["Float", 0], "subdiv_mode": ["Enum", 0],
    "subdiv_count": ["Float", 1], "max_length": ["Float", 64]})";

// Two tweaks of different types, so a lifted material shows that both the order and the kind of
// each entry survive. The same text serves as input and as expected output, which means the list
// has to move without being altered.
const std::string twoTweaks = R"({"@items": [
    {"@type": "DataTweakFloat", "identifier": ["ByteArray", "outline"], "value": ["Float", 0.5]},
    {"@type": "DataTweakBool", "identifier": ["ByteArray", "flat"], "value": ["Bool", true]}]})";

// A material as stored before version 5: the shader URL and its tweaks held directly.
std::string oldMaterial(const std::string& shaderUrl, const std::string& tweaks = R"({"@items": []})")
{
    // A raw string ends at the first parenthesis followed by a quote, so the quote just before
    // that parenthesis still belongs to the JSON and opens the URL. The next literal begins with
    // the quote that closes it.
    return R"({"@type": "SettingsMaterial", "cubemapUrl": ["ByteArray", "resource://viewer/panorama"],
        "shaderUrl": ["ByteArray", ")"
        + shaderUrl + R"("], "tweaks": )" + tweaks + "}";
}

// The same material once lifted: one "Main shader" with the default displacement settings.
std::string liftedMaterial(const std::string& shaderUrl, const std::string& tweaks = R"({"@items": []})",
    const std::string& shadows = R"("shadowopacity": ["Float", 100], "cubemapBlur": ["Float", 35])")
{
    // The shadow values come in as text because they depend on the starting version. Materials
    // stored without them receive 100 and 35 on the way, while the version 4 row passes its own 80
    // and 10 and must get those back.
    return R"({"@type": "SettingsMaterial", "cubemapUrl": ["ByteArray", "resource://viewer/panorama"], )" + shadows
        + R"(, "shaders": {"@items": [{"@type": "ShaderData", "name": ["ByteArray", "Main shader"],
        "shaderUrl": ["ByteArray", ")"
        + shaderUrl + R"("], "tweaks": )" + tweaks + R"(, "dispTess": )" + defaultDispTess + "}]}}";
}

// The channel is passed as a complete tagged value, not as a bare number, so a row can vary the
// tag too: 16777216 is converted as a "UInt" but must stay as it is when tagged "Int".
std::string solo(const std::string& channelType)
{
    // "unlit" is true in input and expected text alike, which shows that the solo step leaves the
    // neighbouring member alone.
    return R"({"@type": "SettingsSolo", "unlit": ["Bool", true], "channelType": )" + channelType + "}";
}

// The symmetry record in its newer shape. Type, mirror axis and offsets are parameters because
// they derive from the old record. The radial values and the colour are fixed, since the old shape
// has no source for them and the upgrade supplies them.
std::string currentSymmetry(const char* type, const char* axis, const char* offsets = "0, 0, 0")
{
    // Axis numbers count x, y, z as 0, 1, 2. The angle span is a full turn in radians, written
    // with the digits of the nearest float.
    return std::string(R"({"@type": "SettingsSymmetry", "type": ["UInt", )") + type + R"(], "mirrorAxis": ["UInt", )"
        + axis + R"(], "mirrorOffsets": ["Float3", )" + offsets
        + R"(], "radialAxis": ["UInt", 2], "radialPoint": ["Float3", 0, 0, 0],
        "radialDuplicationCount": ["UInt", 5], "radialAngleSpan": ["Float", 6.2831855],
        "color": ["Float3", 1, 0, 0]})";
}

// The symmetry record as version 13 held it, with a flag and a direction vector in place of a type
// and an axis number. The conversion picks the component of largest magnitude: (0, 0, -1) gives
// axis 2 although it is negative, and on a tie the earlier component wins, so (0, 1, 1) gives 1.
// The flag becomes type 1 or 0, and the offsets carry over.
std::string oldSymmetry(const char* enabled, const char* axis, const char* offsets = "0, 0, 0")
{
    return std::string(R"({"@type": "SettingsSymmetry", "symmetryEnabled": ["Bool", )") + enabled
        + R"(], "symmetryAxis": ["Float3", )" + axis + R"(], "axisOffsets": ["Float3", )" + offsets + "]}";
}

// Wraps a symmetry record in a root. The rows using it start at version 13 and expect no camera
// frame or sampling record, because the steps that add those have already been passed by then.
std::string settingsWithSymmetry(const std::string& symmetry)
{
    return R"({"@type": "ViewerSettingsData", "currentMode": ["UInt", 2], "symmetrySettings": )" + symmetry + "}";
}

// Added to a root of version 10, but a version 11 root keeps what it has. The version 11 row
// therefore stores a different flag and opacity, so an overwrite would show.
const std::string cameraFrame = R"({"@type": "SettingsCameraFrame", "enableCameraFrame": ["Bool", true],
    "cameraFrameOpacity": ["Float", 0.25]})";
// Roots of versions 10 and 11 gain this record, and roots of version 13 do not.
const std::string sampling = R"({"@type": "SettingsSampling", "lodBias": ["Int", 0], "anisotropy": ["Int", 2]})";

// The shaders member is passed as text so that a row can put something other than an array there
// and check that the displacement steps leave it alone. The rows using this start at version 15 or
// later, so no shadow settings are expected.
std::string materialWithShaders(const std::string& shaders)
{
    return R"({"@type": "SettingsMaterial", "exposure": ["Float", 1], "shaders": )" + shaders + "}";
}

// Differs from the default record in each setting and carries a uid, so a replaced record cannot
// be mistaken for a kept one. The step from version 15 must discard it, and the step from version
// 16 must keep it, uid included.
const std::string customDispTess = R"({"@type": "DisplacementTessellationData", "enable": ["Bool", false],
    "source_channel": ["Enum", 1], "scale": ["Float", 2], "subdiv_mode": ["Enum", 1],
    "subdiv_count": ["Float", 3], "max_length": ["Float", 8], "uid": ["UInt64", 40]})";

// Builds a shader in one of three states: with a displacement record, with an explicit null when
// "null" is passed, or without the member at all. The step from version 16 has to fill both the
// null and the missing one.
std::string shader(const char* name, const std::string& dispTess = std::string())
{
    std::string text = std::string(R"({"@type": "ShaderData", "name": ["ByteArray", ")") + name
        + R"("], "shaderUrl": ["ByteArray", "resource://viewer/pbr-metal-rough"], "tweaks": {"@items": []})";
    // An empty argument leaves the member out entirely, which is a different input from a stored
    // null.
    if (!dispTess.empty())
        text += R"(, "dispTess": )" + dispTess;
    return text + "}";
}

// The camera values expected in the context after an upgrade. They are compared exactly, so rows
// use numbers such as 2.5 and 0.125 that a float holds without rounding.
struct Camera
{
    float fov;
    float focus;
    float aperture;
};

// One case of the table: the input tree is upgraded from storedVersion and must match the expected
// tree. An empty camera is a check as well, as the context must then report that no old camera was
// found.
struct UpgradeRow
{
    const char* what;
    uint32_t storedVersion;
    std::string input;
    std::string expected;
    std::optional<Camera> camera; // what the load hands over, when it finds the old viewer camera
};

class ViewerSettingsUpgradeTest : public ::testing::Test
{
protected:
    // Runs before each test, so when the tests share a process both registrations are called
    // repeatedly and have to tolerate it.
    void SetUp() override
    {
        PaintData::registerPaintDataClasses();
        registerViewerSettingsClasses();
    }
};

// Many rows give a bare record instead of a whole settings root, so a step has to recognise its
// record at the top of the tree as well as deeper inside. To cover a new step, add a row starting
// at its source version and one starting just after it, where the same input must stay untouched.
TEST_F(ViewerSettingsUpgradeTest, EveryStoredVersionLiftsToTheCurrentOne)
{
    // The tool overlay once it is past version 10: wireframe off, default colour, no camera
    // members. The version 2 row stores wireframe on and blue and still ends here, because the
    // defaults overwrite stored values. The version 10 row keeps its own.
    const std::string preview17 = R"({"@type": "SettingsToolPreview", "stencilOpacity": ["Float", 0.3],
        "enableWireframe": ["Bool", false], "wireframeColor": ["Float3", 0.937, 0.306, 0.208]})";
    // Each row runs through all the steps from its version on, so the expected text includes later
    // changes too: a version 0 toon material is shortened, gains shadow settings, is lifted into a
    // shader and gets displacement defaults. Camera values depend on the start in the same way.
    // Version 2 has none and hands over 50, 2.5 and 0; version 6 keeps its stored 35 and gains the
    // other two; version 9 is past the steps that add defaults, so its missing aperture and its
    // focus of the wrong type both read as 0.
    const std::vector<UpgradeRow> rows = {
        // Built-in shader URLs lose what follows their prefix, before and while tweaks move into "Main shader".
        { "toon material with two tweaks", 0, oldMaterial("resource://shelf/toon?version=4f2a.shader", twoTweaks),
            liftedMaterial("resource://shelf/toon", twoTweaks), std::nullopt },
        { "a prefix test: toonish shortens too", 0, oldMaterial("resource://shelf/toonish"),
            liftedMaterial("resource://shelf/toon"), std::nullopt },
        { "pixelated shader", 0, oldMaterial("resource://shelf/pixelated/v2?version=1"),
            liftedMaterial("resource://shelf/pixelated"), std::nullopt },
        { "the built-in shader at version 1", 1, oldMaterial("resource://viewer/pbr-metal-rough?version=9e1.shader"),
            liftedMaterial("resource://viewer/pbr-metal-rough"), std::nullopt },
        { "another shelf shader stays", 0, oldMaterial("resource://shelf/other?version=2"),
            liftedMaterial("resource://shelf/other?version=2"), std::nullopt },
        { "no shortening from version 2", 2, oldMaterial("resource://shelf/toon?version=3"),
            liftedMaterial("resource://shelf/toon?version=3"), std::nullopt },
        { "version 4 keeps its shadow settings", 4,
            R"({"@type": "SettingsMaterial", "cubemapUrl": ["ByteArray", "resource://viewer/panorama"],
                "shadowopacity": ["Float", 80], "cubemapBlur": ["Float", 10],
                "shaderUrl": ["ByteArray", "resource://shelf/toon"], "tweaks": )"
                + twoTweaks + "}",
            liftedMaterial(
                "resource://shelf/toon", twoTweaks, R"("shadowopacity": ["Float", 80], "cubemapBlur": ["Float", 10])"),
            std::nullopt },
        // The tool overlay: wireframe defaults from version 2, the viewer camera handed over and removed.
        { "tool overlay of version 2", 2,
            R"({"@type": "SettingsToolPreview", "stencilOpacity": ["Float", 0.3],
                "enableWireframe": ["Bool", true], "wireframeColor": ["Float3", 0, 0, 1]})",
            preview17, Camera { 50, 2.5f, 0 } },
        { "field of view of version 6", 6,
            R"({"@type": "SettingsToolPreview", "stencilOpacity": ["Float", 0.3], "cameraFOV": ["Float", 35],
                "enableWireframe": ["Bool", false], "wireframeColor": ["Float3", 0.937, 0.306, 0.208]})",
            preview17, Camera { 35, 2.5f, 0 } },
        { "whole camera of version 8", 8,
            R"({"@type": "SettingsToolPreview", "stencilOpacity": ["Float", 0.3], "cameraFOV": ["Float", 40],
                "cameraFocus": ["Float", 3], "cameraAperture": ["Float", 0.125],
                "enableWireframe": ["Bool", false], "wireframeColor": ["Float3", 0.937, 0.306, 0.208]})",
            preview17, Camera { 40, 3, 0.125f } },
        { "missing camera values read as 0", 9,
            R"({"@type": "SettingsToolPreview", "stencilOpacity": ["Float", 0.3], "cameraFOV": ["Float", 40],
                "cameraFocus": ["Int", 7], "enableWireframe": ["Bool", false],
                "wireframeColor": ["Float3", 0.937, 0.306, 0.208]})",
            preview17, Camera { 40, 0, 0 } },
        { "no camera from version 10", 10,
            R"({"@type": "SettingsToolPreview", "stencilOpacity": ["Float", 0.3],
                "enableWireframe": ["Bool", true], "wireframeColor": ["Float3", 0, 0, 1]})",
            R"({"@type": "SettingsToolPreview", "stencilOpacity": ["Float", 0.3],
                "enableWireframe": ["Bool", true], "wireframeColor": ["Float3", 0, 0, 1]})",
            std::nullopt },
        // Solo channels of removed channel types show the layer mask.
        { "diffuse solo of version 0", 0, solo(R"(["UInt", 16777216])"), solo(R"(["UInt", 2147483648])"),
            std::nullopt },
        { "blending-mask solo of version 6", 6, solo(R"(["UInt", 67108864])"), solo(R"(["UInt", 2147483648])"),
            std::nullopt },
        { "base-colour solo stays", 6, solo(R"(["UInt", 1])"), solo(R"(["UInt", 1])"), std::nullopt },
        { "a solo value of another kind stays", 6, solo(R"(["Int", 16777216])"), solo(R"(["Int", 16777216])"),
            std::nullopt },
        { "diffuse solo of version 7 stays", 7, solo(R"(["UInt", 16777216])"), solo(R"(["UInt", 16777216])"),
            std::nullopt },
        // Camera frame, symmetry and sampling records arrive; the older symmetry shape is converted.
        { "root of version 10", 10, R"({"@type": "ViewerSettingsData", "currentMode": ["UInt", 1]})",
            R"({"@type": "ViewerSettingsData", "currentMode": ["UInt", 1], "cameraFrameSettings": )" + cameraFrame
                + R"(, "symmetrySettings": )" + currentSymmetry("0", "0") + R"(, "samplingSettings": )" + sampling
                + "}",
            std::nullopt },
        { "a camera frame of version 11 stays", 11,
            R"({"@type": "ViewerSettingsData", "currentMode": ["UInt", 1], "cameraFrameSettings":
                {"@type": "SettingsCameraFrame", "enableCameraFrame": ["Bool", false],
                 "cameraFrameOpacity": ["Float", 0.5]}})",
            R"({"@type": "ViewerSettingsData", "currentMode": ["UInt", 1], "cameraFrameSettings":
                {"@type": "SettingsCameraFrame", "enableCameraFrame": ["Bool", false],
                 "cameraFrameOpacity": ["Float", 0.5]}, "symmetrySettings": )"
                + currentSymmetry("0", "0") + R"(, "samplingSettings": )" + sampling + "}",
            std::nullopt },
        { "enabled symmetry on (0, 0, -1)", 13, settingsWithSymmetry(oldSymmetry("true", "0, 0, -1", "0.5, 0, 0")),
            settingsWithSymmetry(currentSymmetry("1", "2", "0.5, 0, 0")), std::nullopt },
        { "disabled symmetry on (0.5, 0.5, 0)", 13, settingsWithSymmetry(oldSymmetry("false", "0.5, 0.5, 0")),
            settingsWithSymmetry(currentSymmetry("0", "0")), std::nullopt },
        { "a tie of x and y goes to x", 13, settingsWithSymmetry(oldSymmetry("true", "1, 1, 0")),
            settingsWithSymmetry(currentSymmetry("1", "0")), std::nullopt },
        { "a tie of y and z goes to y", 13, settingsWithSymmetry(oldSymmetry("true", "0, 1, 1")),
            settingsWithSymmetry(currentSymmetry("1", "1")), std::nullopt },
        { "no symmetry record at version 13", 13, R"({"@type": "ViewerSettingsData", "currentMode": ["UInt", 2]})",
            settingsWithSymmetry(currentSymmetry("0", "0")), std::nullopt },
        { "symmetry colour of version 14", 14,
            R"({"@type": "SettingsSymmetry", "type": ["UInt", 1], "color": ["Float3", 0, 1, 0]})",
            R"({"@type": "SettingsSymmetry", "type": ["UInt", 1], "color": ["Float3", 1, 0, 0]})", std::nullopt },
        // Displacement settings: replaced from version 15, only filled in from version 16.
        { "version 15 replaces every dispTess", 15,
            materialWithShaders(R"({"@items": [)" + shader("A", customDispTess) + ", " + shader("B") + "]}"),
            materialWithShaders(
                R"({"@items": [)" + shader("A", defaultDispTess) + ", " + shader("B", defaultDispTess) + "]}"),
            std::nullopt },
        { "version 16 fills only an empty one", 16,
            materialWithShaders(R"({"@items": [)" + shader("A", customDispTess) + ", " + shader("B", "null") + ", "
                + shader("C") + "]}"),
            materialWithShaders(R"({"@items": [)" + shader("A", customDispTess) + ", " + shader("B", defaultDispTess)
                + ", " + shader("C", defaultDispTess) + "]}"),
            std::nullopt },
        { "shaders that are no array stay", 16, materialWithShaders(R"(["UInt", 3])"),
            materialWithShaders(R"(["UInt", 3])"), std::nullopt },
        { "version 17 runs no step", 17,
            R"({"@type": "ViewerSettingsData", "perModeData": {"@items": [)" + solo(R"(["UInt", 16777216])") + ", "
                + materialWithShaders(R"({"@items": [)" + shader("A") + "]}") + "]}}",
            R"({"@type": "ViewerSettingsData", "perModeData": {"@items": [)" + solo(R"(["UInt", 16777216])") + ", "
                + materialWithShaders(R"({"@items": [)" + shader("A") + "]}") + "]}}",
            std::nullopt },
    };

    for (const UpgradeRow& row : rows) {
        // The rows share the same checks, so a failure could not be traced to its row without this
        // label.
        SCOPED_TRACE(std::string(row.what) + " (version " + std::to_string(row.storedVersion) + ")");
        DynamicValue stored = tree(row.input.c_str());
        // A fresh context for each row, otherwise the camera flag set by one row would still be
        // set in the next and spoil the check that no camera was found.
        ViewerSettingsSerializerContext context;
        // The tree is changed in place, which is why the second run below parses the input again.
        ViewerSettingsSerializer::instance().updateData(stored, row.storedVersion, &context);
        // The expected text goes through normalised() so that the spacing and line breaks of the
        // literals above do not count.
        EXPECT_EQ(dump(stored), normalised(row.expected.c_str()));
        if (row.camera) {
            EXPECT_TRUE(context.hasLegacyCamera);
            EXPECT_EQ(context.cameraFOV, row.camera->fov);
            EXPECT_EQ(context.cameraFocus, row.camera->focus);
            EXPECT_EQ(context.cameraAperture, row.camera->aperture);
        } else {
            EXPECT_FALSE(context.hasLegacyCamera);
        }
        // Without a context the camera values are only removed.
        DynamicValue again = tree(row.input.c_str());
        // Passing no context has to be accepted, and the tree must come out the same as with one:
        // handing over the camera is a side result that may not affect the stored data.
        ViewerSettingsSerializer::instance().updateData(again, row.storedVersion, nullptr);
        EXPECT_EQ(dump(again), dump(stored));
    }
}

// Guards the chain of steps itself. Raising the version means adding a step and changing the 17
// here, in the loop below and in the document tests.
TEST_F(ViewerSettingsUpgradeTest, TheSerializerHasOneStepPerVersion)
{
    const ViewerSettingsSerializer& serializer = ViewerSettingsSerializer::instance();
    EXPECT_EQ(serializer.version(), 17u);
    // A multiset keeps duplicates, so two steps starting from the same version fail the
    // comparison, as does a gap. It also sorts, so the order in which the serializer lists its
    // steps is not checked here.
    std::multiset<uint32_t> sources;
    for (const auto& step : serializer.updaters())
        sources.insert(step->sourceVersion());
    std::multiset<uint32_t> expected;
    // Sources run from 0 to 16, because data already at version 17 needs no step.
    for (uint32_t v = 0; v < 17; ++v)
        expected.insert(v);
    EXPECT_EQ(sources, expected);
    EXPECT_EQ(&ViewerSettingsSerializer::instance(), &serializer);
}

// ---- whole documents as bytes, through the independent encoder and reader ----

QString codecScript()
{
    // The directory is a macro that must expand to a plain string literal: the compiler joins it
    // to the file name, and QStringLiteral accepts nothing else.
    return QStringLiteral(LIMNEX_TEST_DATA_DIR "/settings_codec.py");
}

// Runs the script to its end and returns what it printed. The checks in here record a failure
// without stopping the caller, which goes on with whatever output there was.
QByteArray runCodec(const QStringList& arguments)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList { codecScript() } + arguments);
    // The limit is in milliseconds. The result is false when the process did not start as well as
    // when it ran out of time.
    EXPECT_TRUE(python.waitForFinished(20000));
    // Standard error is read only if the check fails, to explain the exit code. It is kept apart
    // from standard output, so script messages cannot mix into the returned data.
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return python.readAllStandardOutput();
}

// Produces a stored document without using the serializer under test, so an error made alike in
// its writing and reading cannot hide. It can also write version numbers the serializer itself
// would not, such as 0 or 18.
std::string encodeWithPython(const QTemporaryDir& dir, uint32_t version, const std::string& root)
{
    const QString jsonPath = dir.filePath(QStringLiteral("stored.json"));
    const QString binPath = dir.filePath(QStringLiteral("stored.bin"));
    {
        // The inner block closes the file, and so flushes it, before the script is started to read
        // it.
        std::ofstream json(jsonPath.toStdString());
        json << R"({"version": )" << version << R"(, "root": )" << root << "}";
    }
    runCodec({ QStringLiteral("encode"), jsonPath, binPath });
    // Binary mode keeps the bytes as they are. If the script wrote no file, the result is an empty
    // string, which a caller can test for.
    std::ifstream in(binPath.toStdString(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A whole project's settings as version 0 stored them.
std::string versionZeroDocument()
{
    // Unlike the rows of the table, these records carry uids, so the test can tell a record that
    // was moved from one that was made anew. The order inside perModeData matters, as the test
    // reaches the entries by the indices Solo, AdditionalMap and Material.
    return R"({"@type": "ViewerSettingsData", "uid": ["UInt64", 1], "currentMode": ["UInt", 0],
        "perModeData": {"@items": [
            {"@type": "SettingsSolo", "uid": ["UInt64", 2], "unlit": ["Bool", false],
             "channelType": ["UInt", 16777216], "enableScale": ["Bool", true], "scale": ["UInt", 4],
             "enableColors": ["Bool", false], "positiveColor": ["Float3", 0, 1, 0],
             "negativeColor": ["Float3", 1, 0, 0]},
            {"@type": "SettingsAdditionalMap", "uid": ["UInt64", 3], "meshMapUsage": ["Int", -1],
             "resourceImageUrl": ["ByteArray", "resource://shelf/grid.png"]},
            {"@type": "SettingsMaterial", "uid": ["UInt64", 4],
             "shaderUrl": ["ByteArray", "resource://shelf/toon?version=4f2a.shader"],
             "tweaks": {"@items": [
                {"@type": "DataTweakFloat", "uid": ["UInt64", 5], "identifier": ["ByteArray", "outline"],
                 "value": ["Float", 0.5]},
                {"@type": "DataTweakBool", "uid": ["UInt64", 6], "identifier": ["ByteArray", "flat"],
                 "value": ["Bool", true]}]},
             "cubemapUrl": ["ByteArray", "resource://viewer/panorama"], "cubemapRotation": ["Float", 90],
             "cubemapOpacity": ["Float", 0.5], "exposure": ["Float", 0], "shadows": ["Bool", true],
             "shadowmode": ["UInt", 1]}]},
        "toolPreview": {"@type": "SettingsToolPreview", "uid": ["UInt64", 7], "stencilOpacity": ["Float", 0.25],
            "particleSizeCoef": ["Float", 0.25], "particleOpacity": ["Float", 0.5],
            "hideStencilWhenPainting": ["Bool", true], "wireframeOpacity": ["Float", 0.4]}})";
}

// Takes the whole path a stored project takes: version check, decoding, upgrade and conversion
// into objects. The table above stops at the tree, so this is where the results of the steps are
// shown to fit the registered classes.
TEST_F(ViewerSettingsUpgradeTest, AVersionZeroProjectOpensAsRecords)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string bytes = encodeWithPython(dir, 0, versionZeroDocument());
    ASSERT_FALSE(bytes.empty());

    std::istringstream in(bytes);
    // Both variables start at a wrong value on purpose. The right answer for the stored version is
    // 0, so starting from 0 would pass even if the call never wrote it.
    uint32_t stored = 99;
    uint32_t current = 0;
    // The same stream goes to binaryDecode right afterwards with no rewind here, so the version
    // check must leave it readable from the start.
    EXPECT_TRUE(ViewerSettingsSerializer::instance().isOutdated(in, &stored, &current));
    EXPECT_EQ(stored, 0u);
    EXPECT_EQ(current, 17u);
    ViewerSettingsSerializerContext context;
    std::optional<IDataSerializer::ReadData> read = ViewerSettingsSerializer::instance().binaryDecode(in, &context);
    // Stops the test here, because the lines below dereference the result.
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->updated);
    const Object root = read->context->root();
    ASSERT_EQ(root.typeName(), "ViewerSettingsData");
    EXPECT_EQ(root.uid(), 1u);

    // The stored 16777216 is a removed channel. Here the solo step has to find the record inside
    // the mode array, not at the top of the tree.
    EXPECT_EQ(root.getObjectAt("perModeData", Solo).getIntegerMember("channelType"), MaskChannel);
    // No step concerns this record, so it shows that untouched data comes through the upgrade
    // whole.
    EXPECT_EQ(
        root.getObjectAt("perModeData", AdditionalMap).getByteArray("resourceImageUrl"), "resource://shelf/grid.png");
    const Object material = root.getObjectAt("perModeData", Material);
    // The document has neither of these two members, so they are the defaults added on the way.
    // The rotation below was stored and must keep its 90.
    EXPECT_EQ(material.getPrimitive("shadowopacity"), Primitive(100.f));
    EXPECT_EQ(material.getPrimitive("cubemapBlur"), Primitive(35.f));
    EXPECT_EQ(material.getPrimitive("cubemapRotation"), Primitive(90.f));
    ASSERT_EQ(material.arraySize("shaders"), 1u);
    const Object shader = material.getObjectAt("shaders", 0);
    EXPECT_EQ(shader.getByteArray("name"), "Main shader");
    EXPECT_EQ(shader.getByteArray("shaderUrl"), "resource://shelf/toon");
    ASSERT_EQ(shader.arraySize("tweaks"), 2u);
    // The tweak still has the uid it was stored with, so lifting it into the shader moved the
    // record and did not rebuild it.
    EXPECT_EQ(shader.getObjectAt("tweaks", 0).uid(), 5u);
    EXPECT_EQ(shader.getObjectAt("tweaks", 1).typeName(), "DataTweakBool");
    const Object dispTess = shader.getObject("dispTess");
    ASSERT_TRUE(dispTess.isValid());
    // The stored material had no displacement settings, and the value is the default one the steps
    // put into the new shader.
    EXPECT_EQ(dispTess.getPrimitive("max_length"), Primitive(64.f));
    // Records the upgrade made get uids of their own once they are objects.
    EXPECT_NE(shader.uid(), 0u);
    EXPECT_NE(dispTess.uid(), shader.uid());

    // Nothing below is in the stored document: the steps add the wireframe flag and the three
    // records to the old root.
    EXPECT_FALSE(root.getObject("toolPreview").getBool("enableWireframe"));
    EXPECT_TRUE(root.getObject("cameraFrameSettings").getBool("enableCameraFrame"));
    EXPECT_EQ(root.getObject("symmetrySettings").getPrimitive("color"), Primitive(PaintData::Float3(1, 0, 0)));
    EXPECT_EQ(root.getObject("samplingSettings").getPrimitive("anisotropy"), Primitive(int32_t(2)));

    // The document stores no camera either, yet one is reported. Earlier steps give the tool
    // overlay default camera values, and a later one finds those and hands them over.
    EXPECT_TRUE(context.hasLegacyCamera);
    EXPECT_EQ(context.cameraFOV, 50.f);
    EXPECT_EQ(context.cameraFocus, 2.5f);
    EXPECT_EQ(context.cameraAperture, 0.f);
}

// The opposite direction: the serializer writes and the independent script reads, so the byte
// layout is checked by something that shares no code with it.
TEST_F(ViewerSettingsUpgradeTest, SavedSettingsAreReadByTheIndependentReader)
{
    const std::unique_ptr<DataContext> settings(createDefaultViewerSettings());
    // The shader is created in the context that will own the tree, then appended to its material.
    // Its displacement settings are left unset on purpose, for the null check further down.
    Object shader = settings->createObject("ShaderData");
    shader.setPrimitive("name", Primitive("Main shader"));
    settings->root().getObjectAt("perModeData", Material).appendObject("shaders", shader);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("viewersettings.ini"));
    {
        // Closed at the end of the block, so the bytes are on disk before the script opens the
        // file.
        std::ofstream out(path.toStdString(), std::ios::binary);
        ViewerSettingsSerializer::instance().binaryEncode(out, settings->root());
    }
    const nlohmann::json document = nlohmann::json::parse(runCodec({ QStringLiteral("decode"), path }).toStdString());
    EXPECT_EQ(document["magic"], 0x1B7C2FDDu);
    EXPECT_EQ(document["format"], 0);
    EXPECT_EQ(document["version"], 17);
    EXPECT_EQ(document["size"], document["bytes"]);
    EXPECT_TRUE(document["nameOrder"].get<bool>());
    const nlohmann::json& root = document["root"];
    EXPECT_EQ(root["class"], "ViewerSettingsData");
    EXPECT_EQ(root["members"]["currentMode"], 2);
    EXPECT_EQ(root["members"]["uid"], settings->root().uid());
    const nlohmann::json& modes = root["members"]["perModeData"];
    // Must hold before the entries are indexed. Their order is checked next, since the mode
    // indices used elsewhere depend on it.
    ASSERT_EQ(modes.size(), 3u);
    EXPECT_EQ(modes[0]["class"], "SettingsSolo");
    EXPECT_EQ(modes[1]["class"], "SettingsAdditionalMap");
    EXPECT_EQ(modes[2]["class"], "SettingsMaterial");
    const nlohmann::json& stored = modes[2]["members"]["shaders"][0]["members"];
    EXPECT_EQ(stored["name"], "Main shader");
    // An unset record is written as null and not filled with defaults. Only the upgrade fills it,
    // and that does not run on data of the current version.
    EXPECT_TRUE(stored["dispTess"].is_null());
    // JSON numbers are parsed as doubles, so the value is narrowed to float before comparing. As a
    // double it need not equal the float constant.
    EXPECT_EQ(root["members"]["symmetrySettings"]["members"]["radialAngleSpan"].get<float>(), 6.2831855f);

    // And it reads back unchanged, without a step.
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::optional<IDataSerializer::ReadData> read = ViewerSettingsSerializer::instance().binaryDecode(in, nullptr);
    ASSERT_TRUE(read.has_value());
    // The data was stored at version 17, so no step may run and the result must not be marked as
    // updated.
    EXPECT_FALSE(read->updated);
    // Uids are left out of both hashes, so the comparison is about content and does not require
    // reading to reproduce them. Both calls need the same list and the same second argument to be
    // comparable.
    const QStringList skipUids { QStringLiteral("*/uid") };
    EXPECT_EQ(read->context->root().hash(skipUids, 1), settings->root().hash(skipUids, 1));
}

// Data from a later version has no steps leading back, so it has to be rejected with an exception
// and not returned as an empty result. The 18 must stay above the serializer's version and has to
// rise with it.
TEST_F(ViewerSettingsUpgradeTest, DataOfANewerVersionIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string bytes
        = encodeWithPython(dir, 18, R"({"@type": "ViewerSettingsData", "currentMode": ["UInt", 2]})");
    std::istringstream in(bytes);
    EXPECT_THROW(ViewerSettingsSerializer::instance().binaryDecode(in, nullptr), DataException);
}

} // namespace
} // namespace Qvx
