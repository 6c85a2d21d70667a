// `qvx.mapexport` and its decoders, reached from a plug-in engine over a paint document of two texture sets:
// the export configuration, numbers and lists, data paths, presets, the queries and the wrapper's errors.
#include "archive/src/ArchiveSchemes.h"
#include "archive/src/FileSystemArchive.h"
#include "archive/src/MemoryArchive.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/tests/TextureSetDocument.h"
#include "export/src/MapExporter.h"
#include "export/src/VirtualExportPreset.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/SessionResourceContainer.h"
#include "k7script/src/MapExportDecoding.h"
#include "k7script/src/ScriptEngine.h"
#include "k7script/src/ScriptModules.h"
#include "k7script/tests/ScriptTestSupport.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "resourceexportpreset/src/DataExportPreset.h"
#include "resourceexportpreset/src/ResourceExportPreset.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourcesManager.h"
#include "resources/src/SurfaceExporter.h"
#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qvx;
using namespace Qvx::MapExportDecoding;
using App = K7CoreApplication_;

// The built-in preset of the document's channels, spelled inside script texts.
#define DOC_PRESET "export-preset-generator://doc-channel-normal-no-alpha"

namespace {

// Runs the map-export scripts in process against a core application, a resources manager, a paint
// document and one plug-in engine. The document is published through K7AppState without a core
// project, so a test that skips openProject() has a document and still gets "No project loaded".
// Tests reach the code either through scripts, with run() or value(), or by calling the C++
// decoders on values that a script produced.
class MapExportScriptTest : public ::testing::Test
{
public:
    // The members are already built when this body runs, so the registry is in place before the
    // document is published and the engine gets its modules.
    MapExportScriptTest()
    {
        // Fails when another manager was registered before this fixture's own. It is an EXPECT, so
        // the remaining setup still runs and the destructor finds the state it takes down.
        EXPECT_EQ(ResourcesManager_::instance(), &registry)
            << "a core application left by an earlier test holds the process's resources";
        PaintEngine::initEngineConfiguration(SystemInfo::OpenGlInfo {}, {}, 8 * PaintEngine::kGiB);
        // Gives layer 1 the mask stack that the 'mask' paths of DataPaths resolve to. Layer 0 is
        // left without one, and its mask path is expected to fail.
        doc.layer(1).setObject("maskActions", doc.context.createObject("DataStackActions"));
        K7AppState::instance()->setDocument(doc.document);
        // The id "maps" also names the plug-in's logger, so WrapperOptionsPresetsAndWarnings has
        // to read its log under the same id. The main.qml named here is not created by the
        // fixture; the modules just need a location.
        engine.setupModules(QUrl::fromLocalFile(dir.filePath("main.qml")), QStringLiteral("maps"));
        QJSValue global = engine.qmlEngine()->globalObject();
        global.setProperty("dir", dir.path());
        // Passed as a double because script numbers are doubles, which hold every 32-bit integer
        // exactly. Scripts can then address layer 1 by number.
        global.setProperty("uid1", double(doc.layer(1).uid()));
    }
    // The order matters: the project is closed while its core still exists, the document is
    // withdrawn, and then the core is destroyed. The registry is a member, so it outlives this
    // body and is still there while the core goes down.
    ~MapExportScriptTest() override
    {
        closeProject();
        K7AppState::instance()->setDocument(Object());
        App::destroyInstance();
    }
    // Creates an unnamed project, which lifts the "No project loaded" answer. The queries still
    // see the fixture's document afterwards. A failed ASSERT leaves this helper but not the test
    // that called it.
    void openProject() { ASSERT_TRUE(core->createProject(QString())); }
    void closeProject()
    {
        // Makes the call harmless for tests that opened no project, since the destructor calls it
        // for every test.
        if (!core->project())
            return;
        // A loaded project is locked before it is closed; one in any other state goes straight to
        // the close action.
        if (core->state() == App::PROJECT_LOADED)
            core->doAction(App::LOCK_PROJECT);
        core->doAction(App::CLOSE_PROJECT);
    }
    // Evaluates in the plug-in's global scope. A script that throws doesn't raise a C++ exception:
    // the thrown value comes back as the result, which run() relies on to show errors.
    QJSValue value(const QString& program) { return engine.qmlEngine()->evaluate(program); }
    // The value as JSON, or the thrown "name: message"; $dir stands for the test's folder.
    std::string run(const QString& program)
    {
        // The result is passed to a second script function, because instanceof has to be tested
        // against the Error of the same engine. Returned strings keep their JSON quotes, so "\"No
        // project loaded\"" is a returned string while "ExportError: No project loaded" was
        // thrown.
        const QJSValue result = value(program);
        QString text;
        // The module's errors are plain objects over an Error prototype: no engine error, but instances of Error.
        text = value(QStringLiteral("(function (v) { if (v instanceof Error) return v.name + ': ' + v.message;"
                                    " return v === undefined ? 'undefined' : JSON.stringify(v); })"))
                   .call({ result })
                   .toString();
        // The folder has a random name, so a text that contains it could not be compared with a
        // fixed expectation.
        return text.replace(dir.path(), QStringLiteral("$dir")).toStdString();
    }

    // Declared first and therefore destroyed last, so it is present while every other member is
    // built and torn down.
    GlobalRecorder recorder;
    ResourcesManager_ registry; // before the core application, which would make its own
    // Has to stay below the registry, as members are initialised in declaration order. The
    // fixture's destructor destroys the instance, after which this pointer must not be used.
    App* core = App::instance();
    std::unique_ptr<AbstractArchive> fileScheme = createFileScheme();
    // The XXXXXX is replaced by random characters, and the folder with all that a test wrote into
    // it is removed when the member is destroyed.
    QTemporaryDir dir { testTempDir() + "/mapexport-XXXXXX" };
    DataUtilsTest::TextureSetDocument doc;
    // Declared last so that it is destroyed first, while the document and the folder its scripts
    // refer to still exist.
    ScriptEngine engine;
};

// Flattens a configuration to one comparable line: format, bit depth, padding, dilation,
// dithering, the two resolution exponents and alpha. Enumerated settings appear as numbers, so the
// untouched defaults for png read "png 1 4 16 1 -1x-1 -", where -1x-1 means that no resolution was
// given.
std::string configText(const ExportConfig& c)
{
    // An empty format leaves its place empty, which is why the expected text of the null row
    // begins with a space.
    return QStringLiteral("%1 %2 %3 %4 %5 %6x%7 %8")
        .arg(c.fileFormat)
        .arg(c.bitDepth)
        .arg(c.padding)
        .arg(c.dilation)
        .arg(c.dithering)
        .arg(c.resolutionLog2.width())
        .arg(c.resolutionLog2.height())
        .arg(c.keepAlpha ? "alpha" : "-")
        .toStdString();
}

} // namespace

// Covers how each property is converted. A resolution is stored as exponents, so [1024, 512]
// becomes 10x9, and the range [7,13] admits 128 to 8192: 64 is 2 to the 6th and falls below it.
// [0, 0] gets past the power-of-two check and is refused by the range instead.
TEST_F(MapExportScriptTest, ExportConfigurations)
{
    // Some rows expect this prefix alone: a number given for padding or dithering is refused
    // without any further detail.
    const std::string prefix = "Error while decoding export configuration: ";
    const struct
    {
        // A script expression. Object literals are wrapped in parentheses, since a leading brace
        // would be parsed as a block.
        const char* config;
        const char* format;
        // Either the configText() line or the whole error message, depending on whether the
        // decoding succeeds.
        std::string expected;
    } rows[] = {
        { "undefined", "png", "png 1 4 16 1 -1x-1 -" },
        { "null", "", " 1 4 16 1 -1x-1 -" },
        { "({ other: 1 })", "exr", "exr 1 4 16 1 -1x-1 -" },
        { "({ padding: true })", "png", "png 1 4 16 1 -1x-1 -" },
        { "({ padding: false })", "png", "png 1 0 16 1 -1x-1 -" },
        { "({ padding: 'Color' })", "png", "png 1 1 16 1 -1x-1 -" },
        { "({ padding: 3 })", "png", prefix },
        { "({ padding: 'none' })", "png",
            prefix
                + "Invalid padding 'none': must be a string within "
                  "[color,diffusion,infinite,passthrough,transparent]" },
        { "({ bitDepth: 32 })", "png", "png 3 4 16 1 -1x-1 -" },
        { "({ bitDepth: '32F' })", "png", "png 3 4 16 1 -1x-1 -" },
        { "({ bitDepth: 16 })", "png", "png 2 4 16 1 -1x-1 -" },
        { "({ bitDepth: 12 })", "png", prefix + "Invalid bit depth '12': must be a string within [16,32,32f,8]" },
        { "({ dilation: 3.5 })", "png", "png 1 4 4 1 -1x-1 -" },
        { "({ dilation: '7' })", "png", "png 1 4 7 1 -1x-1 -" },
        { "({ dilation: '3.5' })", "png", prefix + "Invalid dilation: must be an unsigned int" },
        { "({ dilation: -1 })", "png", prefix + "Invalid dilation: must be an unsigned int" },
        { "({ dithering: 'Disbaled' })", "png", "png 1 4 16 0 -1x-1 -" },
        { "({ dithering: false })", "png", "png 1 4 16 0 -1x-1 -" },
        { "({ dithering: 'disabled' })", "png",
            prefix + "Invalid dithering 'disabled': must be a string within [disbaled,enabled]" },
        { "({ dithering: 2 })", "png", prefix },
        { "({ resolution: [1024, 512] })", "png", "png 1 4 16 1 10x9 -" },
        { "({ resolution: [1000, 1024] })", "png", prefix + "Invalid resolution: must be power of two" },
        { "({ resolution: [64, 64] })", "png", prefix + "Invalid resolution: must be a power of two between [7,13]" },
        { "({ resolution: [0, 0] })", "png", prefix + "Invalid resolution: must be a power of two between [7,13]" },
        { "({ resolution: [1024] })", "png", prefix + "Invalid resolution: must be an array [width, height]" },
        { "({ resolution: '1024' })", "png", prefix + "Invalid resolution: must be an array [width, height]" },
        { "({ resolution: [true, 2] })", "png", prefix + "Invalid resolution: must be an array of number" },
        { "({ keepAlpha: true })", "png", "png 1 4 16 1 -1x-1 alpha" },
        { "({ keepAlpha: 'yes' })", "png", prefix + "Invalid keepAlpha value: must be a boolean value" },
        { "5", "png", prefix + "The export config must be an object" },
        { "undefined", "PNG", prefix + "Unsupported image format (PNG)" },
        // The first failing property ends the decoding.
        { "({ bitDepth: 7, dilation: -1 })", "png",
            prefix + "Invalid bit depth '7': must be a string within [16,32,32f,8]" },
    };
    for (const auto& row : rows) {
        // A new configuration for each row keeps the settings of one row from showing up as the
        // defaults of the next.
        ExportConfig config;
        QString error;
        const bool ok = decodeExportConfig(value(row.config), row.format, config, error);
        EXPECT_EQ(ok ? configText(config) : error.toStdString(), row.expected) << row.config << " " << row.format;
        // Holds the decoder to its contract in both directions: success leaves the error empty,
        // and a failure always has a text, if just the prefix.
        EXPECT_EQ(ok, error.isEmpty()) << row.config;
    }
}

// Numbers are rounded before the range is checked, so -0.4 becomes 0 and passes while -1 fails.
// The upper limit is 4294967295, the largest 32-bit value. A string has to spell a whole number:
// '42' passes, but '3.5' fails although the number 3.5 gives 4.
TEST_F(MapExportScriptTest, NumbersAndLists)
{
    const struct
    {
        const char* script;
        const char* expected; // the number, or "fails"
    } numbers[] = {
        { "3.5", "4" },
        { "2.49", "2" },
        { "-0.4", "0" },
        { "'42'", "42" },
        { "4294967295", "4294967295" },
        { "4294967296", "fails" },
        { "'3.5'", "fails" },
        { "-1", "fails" },
        { "NaN", "fails" },
        { "true", "fails" },
        { "null", "fails" },
        { "'-1'", "fails" },
    };
    for (const auto& row : numbers) {
        quint32 out = 0;
        const bool ok = decodeUnsigned(value(row.script), out);
        EXPECT_EQ(ok ? std::to_string(out) : std::string("fails"), row.expected) << row.script;
    }
    // A string is split at its slashes and empty parts are dropped, so '/M1//base color/' has two
    // parts. An array keeps its positions, and undefined becomes an empty part. That makes the
    // array form the one that can name a stack whose name is empty, as in ['Body', '', 'layer 1',
    // 'mask'].
    const struct
    {
        const char* script;
        const char* expected; // joined by "|", or "fails"
    } lists[] = {
        { "'M1/Layer 1/mask'", "M1|Layer 1|mask" },
        { "'/M1//base color/'", "M1|base color" },
        { "['M1', undefined, 3, true]", "M1||3|true" },
        { "['M1', {}]", "fails" },
        { "['M1', null]", "fails" },
        { "12", "fails" },
    };
    for (const auto& row : lists) {
        QStringList out;
        const bool ok = decodeStringList(value(row.script), out);
        // Joining with a bar keeps empty parts visible: "M1||3|true" has four parts, the second of
        // them empty.
        EXPECT_EQ(ok ? out.join('|').toStdString() : std::string("fails"), row.expected) << row.script;
    }
    // The lookup is case-sensitive. The known options run from 0 to 4, and a name that matches
    // none of them gives 5, one past the last index.
    EXPECT_EQ(exportOptionIndex("fileFormat"), 0);
    EXPECT_EQ(exportOptionIndex("exportShaderParams"), 4);
    EXPECT_EQ(exportOptionIndex("FileFormat"), 5);
}

// The last part of a path names a channel or the mask, and the parts before it select the object.
// Two parts mean the set's unnamed stack, three name a stack and four name a layer too, which is
// why ['Body', 'layer 1', 'mask'] looks for a stack called 'layer 1'. A leading number is a
// layer's uid and leaves room for one more part.
TEST_F(MapExportScriptTest, DataPaths)
{
    const std::string search = "Error while searching object: ";
    // An unknown layer name with a channel falls back to the layers of the whole stack, so 'no
    // such layer' gives DataStackLayers rather than an error. A mask is reported with channel type
    // 0.
    const struct
    {
        const char* path;
        std::string expected; // class of the object to render and channel type, or the error
    } rows[] = {
        { "'Body/base color'", "DataStackLayers 1" },
        { "['Body', 'Base Color']", "DataStackLayers 1" },
        { "'Body/Mask/opacity'", "DataStackLayers 8" },
        { "['Body', '', 'layer 1', 'mask']", "DataStackActions 0" },
        { "['Body', '', 'layer 2', 'height']", "DataStackActions 2" },
        { "['Body', '', 'no such layer', 'height']", "DataStackLayers 2" },
        { "[uid1, 'mask']", "DataStackActions 0" },
        { "['Body', 'layer 1', 'mask']",
            search + "Invalid data path, the stack 'Body/layer 1' can't be found in the document" },
        { "['Body', '', 'layer 0', 'mask']",
            search + "Invalid data path, there is no renderable element at this path" },
        { "'Body/mask'", search + "Invalid data path, no mask on stacks" },
        { "[uid1, 'mask', 'x']", search + "Invalid data path" },
        { "[99999, 'mask']", search + "The given Uid doesn't reference any layer" },
        { "'Body'", search + "Invalid data path, should at least contains a texture set name and a map name" },
        { "'Nobody/base color'",
            search + "Invalid data path, the texture set 'Nobody' can't be found in the document" },
        { "['Body', {}]", search + "Invalid data path, can't decode array of strings" },
        { "42", search + "Invalid data path" },
        { "'Body/nochannel'", "Unknown 'nochannel' channel type" },
    };
    for (const auto& row : rows) {
        Object object;
        // Starts at a value that no row expects, so a decoder that succeeds without setting the
        // type is noticed.
        int type = -1;
        QString error;
        const bool ok = decodeDataPath(value(row.path), object, type, error);
        // Names are matched without regard to case, as 'Base Color' and 'base color' give the same
        // object and type. An unknown channel is reported without the search prefix that the other
        // errors carry.
        EXPECT_EQ(ok ? object.typeName() + " " + std::to_string(type) : error.toStdString(), row.expected) << row.path;
    }
}

// Checks both layers of the interface: the underlying exporter object returns its refusal as a
// plain string, and the script wrapper in most cases turns that string into a thrown ExportError.
TEST_F(MapExportScriptTest, WithoutAProjectOnlyTheExportPathAndConvertedMapsAnswer)
{
    // The arguments are plausible but need not be valid: preset 'p' doesn't exist, and the
    // expected answer is still the missing project, so that check comes before the preset lookup.
    const char* const calls[] = {
        "showExportDialog('', '', '')",
        "textureSetResolution('Body')",
        "saveSync('Body/base color', dir + '/a.png', undefined)",
        "saveSyncChannelMap(['Body'], 'basecolor', dir + '/a.png', undefined)",
        "saveSyncVirtualMap(['Body'], 'f0', dir + '/a.png', undefined)",
        "saveSyncMeshMap('Body', 'id', dir + '/a.png', undefined)",
        "dryRunExportDocumentMaps('p', dir, 'png', [])",
        "exportDocumentMaps('p', dir, 'png', undefined, [], false)",
        "documentStructure()",
        "layerBlendingModes('Body')",
        "channelFormat(['Body'], 'height')",
        "channelIdentifiers([])",
        "meshMapIdentifiers('')",
        "setProjectExportPreset('p')",
        "getProjectExportPreset()",
        "setProjectExportOptions({})",
        "getProjectExportOptions()",
    };
    for (const char* call : calls)
        EXPECT_EQ(run(QStringLiteral("qvx_.mapExporter.") + call), "\"No project loaded\"") << call;
    // The exporter's answer without a check: empty while it holds no export configuration (the process-wide
    // exporter may keep one from a project an earlier test announced).
    EXPECT_EQ(run("qvx.mapexport.exportPath()"), "\"" + MapExporter::instance()->exportPath().toStdString() + "\"");
    // Ties the two states together whichever one the exporter is in: no configuration means an
    // empty path, and a configuration means a path that is not empty.
    EXPECT_EQ(MapExporter::instance()->configuration() == nullptr, MapExporter::instance()->exportPath().isEmpty());
    // The wrapper hands this one answer through as a string, whereas textureSetResolution throws
    // the same text. Callers of documentStructure() therefore have to check what kind of value
    // they got.
    EXPECT_EQ(run("qvx.mapexport.documentStructure()"), "\"No project loaded\"");
    EXPECT_EQ(run("qvx.mapexport.textureSetResolution('Body')"), "ExportError: No project loaded");
    const std::string converted = run("qvx.mapexport.convertedMapIdentifiers()");
    // Compares the ends of the list instead of all of it: the first 9 characters hold the opening
    // bracket with the first name, and the last 10 hold the final name with the closing bracket.
    EXPECT_EQ(converted.substr(0, 9), "[\"1/ior\",") << converted;
    EXPECT_EQ(converted.substr(converted.size() - 10), "\"view_2d\"]") << converted;
    EXPECT_EQ(run("qvx.mapexport.convertedMapIdentifiers().length"), "13");
    // The three emptiness checks come before the project check.
    EXPECT_EQ(run("qvx.mapexport.exportDocumentMaps('', dir, 'png')"), "ExportError: Empty preset");
    EXPECT_EQ(run("qvx.mapexport.exportDocumentMaps('p', '', 'png')"), "ExportError: Empty path");
    EXPECT_EQ(run("qvx.mapexport.getPathsExportDocumentMaps('p', dir, '')"), "ExportError: Empty format");
}

// Reads the fixture's document once a project is open, including the wording of the errors for
// stacks, channels and maps that are not there.
TEST_F(MapExportScriptTest, QueriesOfTheOpenDocument)
{
    openProject();
    // The channel is listed under its label, "Dirt", and not under a built-in identifier.
    // channelFormat finds it by that label in any case, and its format 1 reads back as L8.
    doc.addChannel(doc.stack, 0x4000, 1, "Dirt");
    // The sizes are stored as exponents. 10 gives 1024, while 33 goes past the width of a 32-bit
    // integer and the expected answer is 2, which is 2 to the power of 33 - 32. The row pins down
    // that the exponent wraps.
    doc.material.setPrimitive("resolutionLog2", Primitive(PaintData::Int2(10, 33)));
    const struct
    {
        // For the save calls that take a file name, the format comes from its extension with the
        // case kept, so 'c.PNG' is refused. An empty stack path or texture-set name asks for the
        // full list of known identifiers instead of those of one element.
        const char* call;
        std::string expected;
    } rows[] = {
        { "textureSetResolution('Body')", "[1024,2]" },
        { "textureSetResolution('Nobody')",
            "ExportError: Invalid data path, the texture set 'Nobody' can't be found in the document" },
        { "channelIdentifiers(['Body'])", "[\"basecolor\",\"height\",\"Dirt\"]" },
        { "channelIdentifiers(['Body', 'Mask'])", "[\"opacity\"]" },
        { "channelIdentifiers(['Body', 'Nope'])",
            "ExportError: Invalid data path, the stack 'Body/Nope' can't be found in the document" },
        { "channelIdentifiers([]).length", "28" },
        { "channelIdentifiers([]).slice(13, 23).join()",
            "\"metallic,user0,user1,user2,user3,user4,user5,user6,user7,normal\"" },
        { "channelIdentifiers([])[27]", "\"scattering\"" },
        { "channelFormat(['Body'], 'height')",
            "{\"bitDepth\":16,\"color\":false,\"floating\":true,\"label\":\"L16F\"}" },
        { "channelFormat(['Body'], 'dirt')", "{\"bitDepth\":8,\"color\":false,\"floating\":false,\"label\":\"L8\"}" },
        { "channelFormat(['Body', 'Mask'], 'Opacity').label", "\"L8\"" },
        { "channelFormat(['Body'], 'opacity')",
            "ExportError: The channel opacity is not available in the Body stack." },
        { "channelFormat(['Body', 'Mask'], 'height')",
            "ExportError: The channel height is not available in the Body_Mask stack." },
        { "channelFormat(['Body'], 'sheen')", "ExportError: Unknown 'sheen' channel type" },
        { "meshMapIdentifiers('')",
            "[\"normal_base\",\"world_space_normals\",\"id\",\"ambient_occlusion\",\"curvature\",\"position\","
            "\"thickness\"]" },
        { "meshMapIdentifiers('Body')", "[]" },
        { "saveMeshMap('Body', 'Curvature', dir + '/c.png')",
            "ExportError: The 'Curvature' mesh map in not available in the texture set 'Body'" },
        { "saveMeshMap('Body', 'bent', dir + '/c.png')", "ExportError: Unknown 'bent' mesh map usage" },
        { "saveConvertedMap(['Body'], 'F0', dir + '/c.png')", "ExportError: Unknown 'F0' converted map" },
        { "save('Body/mask', dir + '/c.png')",
            "ExportError: Error while searching object: Invalid data path, no mask on stacks" },
        { "save('Body/base color', dir + '/c.PNG')",
            "ExportError: Error while decoding export configuration: Unsupported image format (PNG)" },
        { "saveChannelMap(['Body'], 'ior', dir + '/c.png', 3)",
            "ExportError: Error while decoding export configuration: The export config must be an object" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(run(QStringLiteral("qvx.mapexport.") + row.call), row.expected) << row.call;
    // The keys are sorted in the script, so the check doesn't depend on the order in which the
    // options object was filled.
    EXPECT_EQ(run("Object.keys(qvx.mapexport.getProjectExportOptions()).sort().join()"),
        "\"bitDepth,dilation,exportShaderParams,fileFormat,padding\"");
    // The option is handed out as a name, while ExportConfig holds it as an enumerated value that
    // configText() prints as a number.
    EXPECT_EQ(run("typeof qvx.mapexport.getProjectExportOptions().padding"), "\"string\"");
}

// Every row of the table expects a refusal, and the calls after it cover the deprecated names and
// the dry run.
TEST_F(MapExportScriptTest, WrapperOptionsPresetsAndWarnings)
{
    openProject();
    // The project options are checked as a whole, and the messages of all bad attributes follow
    // this prefix: the row with x, padding and bitDepth lists three. That differs from
    // decodeExportConfig, which stops at the first. The values are stricter too, as padding: true
    // is refused here but accepted there.
    const std::string unchanged = "ExportError: Settings are left unchanged. The object contains invalid attributes. ";
    const struct
    {
        const char* call;
        std::string expected;
    } rows[] = {
        { "showExportDialog({ preset: '', size: 2 })", "ExportError: invalid option 'size'" },
        { "showExportDialog({ path: 'relative' })",
            "ExportError: Error while decoding export options: Export path must be a valid absolute local directory "
            "path (relative)" },
        { "showExportDialog({ format: 'PNG' })", "ExportError: Unsupported image format (PNG)" },
        { "showExportDialog({ preset: 'nothing of that name' })",
            "ExportError: Error while decoding export options: Export preset 'nothing of that name' not found" },
        { "setProjectExportOptions({ x: 1, padding: 'none', bitDepth: true })",
            unchanged
                + "Attribute 'x' is not recognized. Invalid padding 'none': must be a string within "
                  "[color,diffusion,infinite,passthrough,transparent]Invalid bit depth 'true': must be a string "
                  "within [16,32,32f,8]" },
        { "setProjectExportOptions({ padding: true })",
            unchanged
                + "Invalid padding 'true': must be a string within "
                  "[color,diffusion,infinite,passthrough,transparent]" },
        { "setProjectExportOptions({ fileFormat: 'doc' })",
            unchanged + "File format 'doc' is not supported. The supported formats are "
                + SurfaceExporter::writableExtensions().join(',').toStdString() },
        { "setProjectExportOptions(7)",
            "ExportError: The argument #1 'options' must be an object. See the documentation to find out what "
            "attributes are used" },
        { "setProjectExportPreset('nope')", "ExportError: Preset 'nope' not found" },
        { "getPathsExportDocumentMaps('" DOC_PRESET "', dir, 'png', [[]])",
            "ExportError: Invalid data path, should be a string array" },
        { "getPathsExportDocumentMaps('" DOC_PRESET "', dir, 'png', [['Body', 'Gone']])",
            "ExportError: Invalid data path, the stack 'Body/Gone' can't be found in the document" },
        { "getPathsExportDocumentMaps('" DOC_PRESET "', 'rel', 'png', [])",
            "ExportError: Error while decoding export options: Export path must be a valid absolute local directory "
            "path (rel)" },
        { "exportDocumentMaps('" DOC_PRESET "', dir, 'png', { dilation: 'x' }, [])",
            "ExportError: Error while decoding export configuration: Invalid dilation: must be an unsigned int" },
        { "layerBlendingModes(true)", "ExportError: Invalid data path" },
        { "layerBlendingModes([{}])", "ExportError: Invalid data path, can't decode array of strings" },
        { "layerBlendingModes(-3)", "ExportError: Invalid uid" },
        { "layerBlendingModes([])", "ExportError: Invalid data path, should at least contains a texture set name" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(run(QStringLiteral("qvx.mapexport.") + row.call), row.expected) << row.call;

    // Deprecated names warn through the plug-in's log, then answer as the new ones.
    test::takeLogged(*recorder.recorder, pluginLoggerName("maps"));
    // The log was emptied just before, so messages left by the rows above can't mix with the two
    // warnings expected below.
    EXPECT_EQ(run("qvx.mapexport.additionalMapIdentifiers('Body')"), "[]");
    EXPECT_EQ(
        run("qvx.mapexport.saveAdditionalMap('Body', 'x', dir + '/c.png')"), "ExportError: Unknown 'x' mesh map usage");
    // Compares the complete list, so a missing warning, an extra one or a different order fails
    // the test.
    EXPECT_EQ(test::takeLogged(*recorder.recorder, pluginLoggerName("maps")),
        QStringList({ "Use deprecated function additionalMapIdentifiers, use meshMapIdentifiers instead.",
            "Use deprecated function saveAdditionalMap, use saveMeshMap instead." }));

    // A dry run writes nothing but makes the export folder.
    EXPECT_EQ(run("typeof qvx.mapexport.getPathsExportDocumentMaps('" DOC_PRESET "', dir + '/made/here', 'png')"),
        "\"object\"");
    // Neither 'made' nor 'here' existed before the call, so the missing parent folders are created
    // as well.
    EXPECT_TRUE(QFileInfo(dir.filePath("made/here")).isDir());
    EXPECT_TRUE(QDir(dir.filePath("made/here")).isEmpty());
}

// resolveExportPreset turns a file, a URL or a name into the preset's URL, and answers with an
// empty string when nothing matches.
TEST_F(MapExportScriptTest, PresetsByFileUrlAndName)
{
    EXPECT_EQ(resolveExportPreset(""), "");
    EXPECT_EQ(resolveExportPreset(DOC_PRESET), DOC_PRESET);
    // The name is read from the exporter itself, so renaming the built-in preset doesn't break the
    // test.
    const QString builtInName = MapExporter::instance()->virtualPresets().value(QUrl(DOC_PRESET))->name();
    EXPECT_EQ(resolveExportPreset(builtInName), DOC_PRESET);
    EXPECT_EQ(resolveExportPreset("nothing"), "");
    // A file that is no preset is not searched for by name, even when its name is a preset's.
    QDir().mkpath(dir.filePath("p"));
    // The file carries the built-in preset's exact name. If the lookup went on to names after
    // failing to read it, the answer would be DOC_PRESET instead of an empty string.
    QFile file(dir.filePath("p/" + builtInName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a preset");
    file.close();
    EXPECT_EQ(resolveExportPreset(file.fileName()), "");

    // A shelf's preset, by its resource URL and by its name.
    ExportData::registerExportDataClasses();
    FileSystemArchive shelfFolder(
        QUrl::fromLocalFile(QStringLiteral(LIMNEX_SOURCE_DIR "/src/export/tests/data")), AbstractArchive::ReadOnly);
    // The archive is mounted before the context that reads from it is created. It is a local of
    // the test and so outlives the context, which is removed at the end.
    ASSERT_TRUE(shelfFolder.mount());
    ResourceContext* shelf = registry.createContext(QStringLiteral("testdata"), &shelfFolder);
    {
        // The enclosing block releases this owner before removeContext() is called, so the
        // resource doesn't outlast the context it belongs to.
        const Owner<ResourceExportPreset> stored = ResourceExportPreset::create(
            QStringLiteral("packing.tlexp"), QUrl(QStringLiteral("/packing.tlexp")), shelf, QByteArray());
        ASSERT_TRUE(stored);
        const QString url = stored->resourceUrl().absolute().toString();
        // Compared by its beginning because the absolute URL may carry more than the path. The
        // lookup below takes the short form and has to return the complete one.
        EXPECT_TRUE(url.startsWith("resource://testdata/packing.tlexp")) << url.toStdString();
        EXPECT_EQ(resolveExportPreset("resource://testdata/packing.tlexp"), url);
        EXPECT_EQ(resolveExportPreset("packing.tlexp"), url);
        EXPECT_EQ(resolveExportPreset("resource://elsewhere/nothing.tlexp"), "");
    }
    registry.removeContext(shelf);
}

// The application's session container as far as presets need it: it keeps what it is given, in its context.
struct KeepingContainer : SessionResourceContainer
{
    explicit KeepingContainer(ResourceContext* context)
        : context(context)
    {
    }
    // Takes over the resource and returns a weak reference to it, which stays valid for as long as
    // the container holds the owner.
    WeakRef<AbstractResource> importResource(Owner<AbstractResource> owner) override
    {
        owner->setContext(context);
        // Has to be taken before the move below, since a moved-from owner no longer refers to the
        // resource.
        WeakRef<AbstractResource> kept = owner.weakRef();
        held.push_back(std::move(owner));
        return kept;
    }
    // Borrowed: the test creates the context and removes it.
    ResourceContext* context;
    // These owners keep the imported presets alive. Without them the weak reference returned by
    // importResource() would expire at once.
    std::vector<Owner<AbstractResource>> held;
};

// Resolves a preset file from outside any shelf, which is expected to be imported into the session
// container. No project is opened, so the import has to work without one.
TEST_F(MapExportScriptTest, APresetFileJoinsTheSessionResources)
{
    ExportData::registerExportDataClasses();
    MemoryArchive storage(QStringLiteral("session"));
    ASSERT_TRUE(storage.mount());
    ResourceContext* session = registry.createContext(QStringLiteral("session"), &storage);
    // An observer of the container that the factory hands over to the application. It stays null
    // if the factory is not called, which the first ASSERT after the lookup detects.
    KeepingContainer* container = nullptr;
    App::setSessionContainerFactory([session, &container](const QString&) {
        auto made = std::make_unique<KeepingContainer>(session);
        container = made.get();
        return made;
    });
    // The dot inside the name shows that just the last suffix is removed: the preset has to be
    // called "My Preset.v2", not "My Preset".
    const QString file = dir.filePath("My Preset.v2.tlexp");
    ASSERT_TRUE(QFile::copy(QStringLiteral(LIMNEX_SOURCE_DIR "/src/export/tests/data/packing.tlexp"), file));
    const QString url = resolveExportPreset(file);
    // The factory holds a reference to a local variable and is stored in the application, so it is
    // taken out before the first ASSERT that could end the test early.
    App::setSessionContainerFactory({});
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->held.size(), 1u);
    AbstractResource* preset = container->held.front().get();
    EXPECT_EQ(preset->name(), "My Preset.v2");
    // Remembers where the file came from, since the resource's own URL now points into the
    // session.
    EXPECT_EQ(preset->property("originUrl").toString(), QUrl::fromLocalFile(file).toString());
    EXPECT_EQ(url, preset->resourceUrl().absolute().toString());
    EXPECT_TRUE(url.startsWith("resource://session/")) << url.toStdString();
    // The container belongs to the application and outlives this test, so its presets would
    // otherwise still refer to a context and an archive that are gone. The preset pointer above is
    // invalid from here on.
    container->held.clear(); // before the context goes
    registry.removeContext(session);
}

// The module hands over the document's trees as the walkers build them: the structure of the two texture sets
// with their stacks and layers, and the blending of a layer named by its path or its uid.
TEST_F(MapExportScriptTest, DocumentTreesAreTheDocumentsStructureAndALayersBlending)
{
    openProject();
    // One blending entry for the channel with bit 0x2, which the answer names height. Mode 4 is
    // reported as "Multiply", and an opacity of 0.375 is 37.5 percent, rounded to 38.
    Struct blending = doc.context.createStruct("DataBlending");
    blending.setPrimitive("channelTypes", Primitive(uint32_t(0x2)));
    blending.setPrimitive("blendingMode", Primitive(PaintData::EnumBase(4)));
    blending.setPrimitive("opacity", Primitive(0.375f));
    doc.layer(1).appendStruct("perChannelBlending", blending);
    // Switches on one layer, so the expected structure holds both values of the enabled flag.
    doc.layer(2).setPrimitive("enabled", Primitive(true));
    // Builds the JSON text of one layer with its keys in alphabetical order, matching the output
    // character for character. hasMask is false for layer 1 too, although the fixture gave it a
    // maskActions object, so that object alone doesn't count as a mask.
    const auto layer = [&](int i, const char* enabled) {
        return QStringLiteral(R"({"enabled":%1,"hasMask":false,"maskSelected":false,"name":"layer %2",)"
                              R"("selected":false,"uid":%3})")
            .arg(QLatin1String(enabled))
            .arg(i)
            .arg(static_cast<uint>(doc.layer(i).uid()));
    };
    // The two stacks shown without layers have no "layers" key at all, rather than an empty list.
    // Scripts that walk the tree have to allow for that.
    const QString structure = QStringLiteral(
        R"({"materials":[{"name":"Body","selected":false,"stacks":[)"
        R"({"channels":["basecolor","height"],"layers":[%1,%2,%3],"name":"","selected":false},)"
        R"({"channels":["opacity"],"name":"Mask","selected":false}]},)"
        R"({"name":"Arm","selected":false,"stacks":[{"channels":["basecolor"],"name":"","selected":false}]}]})")
                                  .arg(layer(0, "false"), layer(1, "false"), layer(2, "true"));
    EXPECT_EQ(run("qvx.mapexport.documentStructure()"), structure.toStdString());
    const std::string blended = R"({"height":{"mode":"Multiply","opacity":38}})";
    EXPECT_EQ(run("qvx.mapexport.layerBlendingModes(['Body', '', 'layer 1'])"), blended);
    EXPECT_EQ(run("qvx.mapexport.layerBlendingModes(uid1)"), blended);
    // Layer 0 has no blending entry, so the answer is an empty object, which differs from the
    // undefined that a path without a layer gives.
    EXPECT_EQ(run("qvx.mapexport.layerBlendingModes(['Body', '', 'layer 0'])"), "{}");
    // A stack's layer list is no layer: nothing remains.
    EXPECT_EQ(run("qvx.mapexport.layerBlendingModes('Body')"), "undefined");
}
