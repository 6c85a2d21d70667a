/*
 * Checks the modules that a plug-in's scripts see, from the table that lists them to the objects
 * they leave in the engine. Plain tests cover the module table, the shared names and the version
 * comparison without any engine. The others first set up an engine for a plug-in URL and name, and
 * then read the results by evaluating JavaScript as a plug-in would. The URL decides the root
 * folder and whether settings exist, the name decides the log channel, so tests vary these two.
 */
#include "k7script/src/ScriptModules.h"

#include "k7script/src/ScriptConstants.h"
#include "k7script/src/ScriptEngine.h"
#include "k7script/src/VersionNumber.h"
#include "k7script/tests/ScriptTestSupport.h"
#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qvx;
using Qvx::test::takeLogged;

namespace {

// A plug-in engine with the modules of a plug-in in a local folder.
class ScriptModulesTest : public ::testing::Test
{
public:
    // Called by each test itself, not by the test framework, because the URL and name differ from
    // test to test. Without a URL the plug-in counts as main.qml in the temporary folder; that
    // file is never written, only its address is passed on.
    void setUp(const QString& name, const QUrl& url = QUrl())
    {
        pluginUrl = url.isEmpty() ? QUrl::fromLocalFile(dir.filePath(QStringLiteral("main.qml"))) : url;
        engine.setupModules(pluginUrl, name);
    }
    // A script error comes back as "error: " plus its message, so tests can compare failures as
    // plain text.
    QString run(const QString& program)
    {
        const QJSValue value = engine.qmlEngine()->evaluate(program);
        return value.isError() ? QStringLiteral("error: ") + value.property("message").toString() : value.toString();
    }

    // Declared before the engine, so it is there before the engine is built and still there while
    // it is destroyed.
    GlobalRecorder recorder;
    QTemporaryDir dir { testTempDir() + "/modules-XXXXXX" };
    QUrl pluginUrl;
    ScriptEngine engine;
};

} // namespace

TEST(ScriptModuleTable, SixteenModulesInOrderTheUnbuiltSkipped)
{
    // Lists compare element by element, so these hold the order too. The second must keep the
    // first one's order while leaving out the entries not marked as built: 8 of the 16.
    const QStringList keys = { "Qvx::Base64Module", "Qvx::FileIOModule", "Qvx::QvxModule", "Qvx::ResourcesModule",
        "Qvx::BakingModule", "Qvx::LogModule", "Qvx::ProjectModule", "Qvx::UiModule", "Qvx::MapExportModule",
        "Qvx::ShadersModule", "Qvx::SubprocessModule", "Qvx::SettingsModule", "Qvx::SceneModule",
        "Qvx::TextureSetsModule", "Qvx::InstrumentationModule", "Qvx::DisplayModule" };
    const QStringList built = { "Qvx::Base64Module", "Qvx::FileIOModule", "Qvx::QvxModule", "Qvx::LogModule",
        "Qvx::ProjectModule", "Qvx::MapExportModule", "Qvx::SettingsModule", "Qvx::InstrumentationModule" };
    QStringList seenKeys;
    QStringList seenBuilt;
    for (const ModuleInfo& module : scriptModules()) {
        seenKeys << module.key;
        if (module.built)
            seenBuilt << module.key;
    }
    EXPECT_EQ(seenKeys, keys);
    EXPECT_EQ(seenBuilt, built);
}

TEST(ScriptConstants, TheSharedNames)
{
    // The lists are joined by commas, so one comparison covers their entries and order. The
    // metadata row joins three pieces to show that exactly one slash falls on each side of the
    // plug-in's name.
    const struct
    {
        QString value;
        QString expected;
    } rows[] = {
        { kPluginLog, "Plugin" },
        { kPluginsLog, "Plugins" },
        { kScriptLog, "Script" },
        { kShadersScriptingModuleLog, "Shaders scripting module" },
        { kPluginsDocLog, "PluginsDoc" },
        { kPluginsFolder + "Foo" + kPluginsMetadataSuffix, "plugins/Foo/.metadata" },
        { kPluginsTocEntry, "plugins/plugins.toc" }, // one separator, never two
        { kCommonBakingReadFilter.join(','), "*/uid" },
        { kMaterialBakingReadFilter.join(','), "*/uid,*/usage,*/materialUID" },
        { kCommonBakingWriteFilter.join(','), "*/uid,*/identifier" },
        { kMaterialBakingWriteFilter.join(','), "*/uid,*/usage,*/materialUID,*/bakerId,*/identifier" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.value, row.expected);
    // Stops here if the count is wrong, because the lines below read both entries by index.
    ASSERT_EQ(kBakingArrayKeyRules.size(), 2);
    EXPECT_EQ(kBakingArrayKeyRules[0].className, "DataTweakBase");
    EXPECT_EQ(kBakingArrayKeyRules[0].keyMember, "identifier");
    EXPECT_EQ(kBakingArrayKeyRules[0].valueMember, "value");
    EXPECT_EQ(kBakingArrayKeyRules[1].className, "BakingDefinition");
    EXPECT_EQ(kBakingArrayKeyRules[1].keyMember, "bakerId");
    EXPECT_TRUE(kBakingArrayKeyRules[1].valueMember.isEmpty());
}

TEST(VersionNumber, ComparesNumbersPartByPart)
{
    // Parts compare as numbers, so 1.9 comes before 1.10, and a version that is the start of
    // another comes first: 1.1 before 1.1.7. Reading ends at the first part that is no number:
    // "2.x.5" counts as just 2 and so comes before 2.0, where skipping the x would give 2.5 and
    // the opposite order.
    const struct
    {
        const char* lower;
        const char* higher;
    } ordered[] = {
        { "1.1", "1.1.7" },
        { "1.1.7", "1.2" },
        { "1.2", "2" },
        { "1.9", "1.10" },
        { "", "0" },
        { "abc", "0.1" },
        { "2.x.5", "2.0" },
    };
    for (const auto& row : ordered) {
        EXPECT_TRUE(VersionNumber(row.lower) < VersionNumber(row.higher)) << row.lower << " < " << row.higher;
        // The reverse must be false as well, which rules out a comparison that answers true both
        // ways.
        EXPECT_FALSE(VersionNumber(row.higher) < VersionNumber(row.lower)) << row.higher;
    }
    EXPECT_TRUE(VersionNumber("abc").isEmpty());
    // Both have no parts and so are equal, though their texts differ.
    EXPECT_FALSE(VersionNumber("") < VersionNumber("abc"));
    EXPECT_EQ(scriptingApiVersion().text, "1.1.7");
}

TEST_F(ScriptModulesTest, TheContextPackageAndTheQvxNamespace)
{
    setUp(QStringLiteral("Shiny"));
    // Keeps only the members that are not objects, in the order they were set; the modules' own
    // objects drop out. A new plain member therefore has to be added to this list in its place.
    EXPECT_EQ(run("Object.keys(qvx_).filter(function (k) { return typeof qvx_[k] !== 'object'; }).join(',')"),
        "limnex_major_version,limnex_minor_version,limnex_patch_version,limnex_pre_release_version,"
        "limnex_release_name,limnex_build_id,limnex_build_hash,limnex_build_number,scripting_major_version,"
        "scripting_minor_version,scripting_patch_version,plugin_root_url,documents_path,plugin_name");
    EXPECT_EQ(run("qvx.version.api"), "1.1.7");
    EXPECT_EQ(run("qvx.version.limnex"), "0.1.0");
    EXPECT_EQ(run("qvx_.plugin_name"), "Shiny");
    // The URL ends at the folder with a slash, the file name cut off; the directory checked next
    // is the same place as a plain path.
    EXPECT_EQ(run("qvx_.plugin_root_url"), QUrl::fromLocalFile(dir.path() + "/").toString());
    EXPECT_EQ(run("qvx.plugin_root_directory"), dir.path() + "/");
    EXPECT_TRUE(QDir(run("qvx_.documents_path")).exists());
    EXPECT_TRUE(run("qvx_.limnex_build_id").startsWith("0.1.0+"));
    EXPECT_EQ(run("/\\/$/.test(qvx.documents_directory) && !/\\/\\/$/.test(qvx.documents_directory)"), "true");
    // Five typeof results run together. A missing function would put "undefined" in the text, and
    // a missing object before the dot would turn the whole result into an error.
    EXPECT_EQ(run("typeof base64.fromByteArray + typeof qvx.fileIO.open + typeof qvx.log.info + typeof "
                  "qvx.settings.value + typeof qvx_.instrumentation.memoryUsage"),
        "functionfunctionfunctionfunctionfunction");

    // A second set-up makes nothing again: what scripts changed stays, no wrapper runs twice.
    run("qvx_.plugin_name = 'changed'; qvx.version.api = 'x'; qvx.log.info = null;");
    engine.setupModules(pluginUrl, QStringLiteral("Shiny"));
    // The three changed values run together: "changed", "x" and null. Had any step run again, its
    // original value would be back.
    EXPECT_EQ(run("qvx_.plugin_name + qvx.version.api + qvx.log.info"), "changedxnull");
    EXPECT_TRUE(takeLogged(*recorder.recorder, "Script").isEmpty());
}

TEST_F(ScriptModulesTest, DocumentsDirectoryEndsWithExactlyOneSlash)
{
    setUp(QStringLiteral("p"));
    // No slash, one and several: the pattern matches the run of slashes at the end, even an empty
    // one, and puts a single slash there, so all three give "/a/b/".
    for (const QString& path : { QStringLiteral("/a/b"), QStringLiteral("/a/b/"), QStringLiteral("/a/b///") }) {
        run(QStringLiteral("qvx_.documents_path = '%1'").arg(path));
        // The namespace file runs once per engine: run its rule again as it stands in the resource.
        engine.qmlEngine()->evaluate("qvx.documents_directory = String(qvx_.documents_path).replace(/\\/*$/, '/');");
        EXPECT_EQ(run("qvx.documents_directory"), "/a/b/") << path.toStdString();
    }
}

TEST_F(ScriptModulesTest, APluginOutsideTheFileSystemHasNoSettingsNorRootDirectory)
{
    setUp(QString(), QUrl(QStringLiteral("qrc:/plugins/defaultjsonserver.qml")));
    EXPECT_EQ(run("typeof qvx_.settings + typeof qvx.settings + typeof qvx.plugin_root_directory"),
        "undefinedundefinedundefined");
    // Cutting off the file name works for a resource URL too, even though there is no directory on
    // disk to name.
    EXPECT_EQ(run("qvx_.plugin_root_url"), "qrc:/plugins/");
    EXPECT_EQ(run("qvx_.plugin_name"), "");
}

TEST_F(ScriptModulesTest, LogWritesUnderThePluginsLoggerName)
{
    // The channel keeps the first 20 characters, A to T, and adds three dots; the name of exactly
    // 20 further down stays whole.
    setUp(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY")); // 25 characters
    // Throws away what was recorded up to here, so only the script's own calls are compared.
    recorder.recorder->taken();
    run("qvx.log.info('plain'); qvx.log.warn({a: 1}); qvx.log.error([1]);"
        "qvx.log.exception({name: 'E', message: 'm', fileName: 'f.js', lineNumber: 3});");
    const std::vector<Recorded> entries = recorder.recorder->taken();
    std::vector<Recorded> plugin;
    for (const Recorded& r : entries)
        if (r.channel.startsWith("Plugin - "))
            plugin.push_back(r);
    const QString channel = QStringLiteral("Plugin - ABCDEFGHIJKLMNOPQRST...");
    const std::vector<Recorded> expected = {
        { LogSeverity::Info, channel, "plain" },
        { LogSeverity::Warning, channel, "{\n  \"a\": 1\n}" },
        { LogSeverity::Error, channel, "[\n  1\n]" },
        { LogSeverity::Error, channel, "Exception E: m (f.js line 3)" },
    };
    // Compares severity, channel, text and order at once. Strings are logged as they are, other
    // values as JSON indented by two spaces, and an exception as one line at error level.
    EXPECT_EQ(plugin, expected);
    EXPECT_EQ(pluginLoggerName(QStringLiteral("ABCDEFGHIJKLMNOPQRST")), "Plugin - ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(run("qvx_.log.LOG_USER_INFO + ',' + qvx_.log.LOG_USER_WARNING + ',' + qvx_.log.LOG_USER_ERROR"), "0,1,2");
}

TEST_F(ScriptModulesTest, TwoEnginesEachSeeTheirOwnLoggerName)
{
    setUp(QStringLiteral("first"));
    ScriptEngine other;
    other.setupModules(QUrl::fromLocalFile(dir.filePath("other/main.qml")), QStringLiteral("second"));
    // Read after the second engine was set up, so a name shared between engines would show
    // "second" here.
    EXPECT_EQ(run("qvx_.log.LOGGER_NAME"), "Plugin - first");
    EXPECT_EQ(other.qmlEngine()->evaluate("qvx_.log.LOGGER_NAME").toString(), "Plugin - second");
}

TEST_F(ScriptModulesTest, Base64)
{
    setUp(QStringLiteral("b"));
    EXPECT_EQ(run("base64.fromByteArray(new Uint8Array([97, 98, 99]))"), "YWJj");
    // Four characters carry three bytes and each padding sign takes one off: 8 characters give 6,
    // less 2 is 4, and less 1 is 5.
    EXPECT_EQ(
        run("base64.byteLength('YWJjZA==') + ',' + base64.byteLength('YWJjZGU=') + ',' + base64.byteLength('YWJj')"),
        "4,5,3");
    EXPECT_EQ(run("base64.byteLength('abcde')"), "error: Invalid string. Length must be a multiple of 4");
    EXPECT_EQ(run("base64.toByteArray('abcde')"), "error: Invalid string. Length must be a multiple of 4");
    // The URL-style signs count as 62 and 63. Their bits 111110 111111 111110 111111, cut into
    // eights, are 251, 255 and 191.
    EXPECT_EQ(run("Array.prototype.join.call(base64.toByteArray('-_-_'), ',')"), "251,255,191");
    EXPECT_EQ(run("base64.toByteArray('YWJj') instanceof Uint8Array"), "true");
    // Longer than one piece of 16383 bytes: the same text as Qt's one pass.
    QByteArray bytes(40000, '\0');
    // The script below fills its array by the same formula, so both sides encode the same bytes.
    // 40000 is two full pieces of 16383 and a rest of 7234; a full piece divides by 3, so no
    // padding may appear where pieces meet.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 37) & 0xff);
    EXPECT_EQ(run("var b = new Uint8Array(40000); for (var i = 0; i < b.length; ++i) b[i] = (i * 37) & 255;"
                  "base64.fromByteArray(b)"),
        QString::fromLatin1(bytes.toBase64()));
    // Uses the array b that the previous program left as a global in the same engine, so the two
    // checks must stay in this order.
    EXPECT_EQ(run("var t = base64.fromByteArray(b); var back = base64.toByteArray(t);"
                  "back.length === b.length && back.every(function (v, i) { return v === b[i]; })"),
        "true");
}
