// The native objects behind qvx.fileIO, qvx_.instrumentation, qvx.settings and qvx_.projectSettings, reached
// from scripts as plug-ins reach them.
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7script/src/JsInstrumentation.h"
#include "k7script/src/JsProjectSettings.h"
#include "k7script/src/PluginsDocument.h"
#include "k7script/src/ProjectService.h"
#include "k7script/src/ScriptEngine.h"
#include "k7script/src/ScriptServices.h"
#include "log/tests/RecordingDelegate.h"
#include "testsupport/src/GlTestContext.h"
#include "utils/src/MemorySettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace Qvx;

namespace {

// Gives each test a script engine set up for a plug-in whose main file lies in a temporary folder,
// and shows scripts that folder as the global `dir`. Members are destroyed in reverse order, so
// the engine goes before the folder and the log recorder.
class ScriptObjectsTest : public ::testing::Test
{
public:
    ScriptObjectsTest()
    {
        // main.qml is never written here; only its path and the plug-in name "objects" are handed
        // over. PluginSettingsFile repeats both values to reach the same settings from a second
        // engine.
        engine.setupModules(QUrl::fromLocalFile(dir.filePath("main.qml")), QStringLiteral("objects"));
        engine.qmlEngine()->globalObject().setProperty("dir", dir.path());
    }
    // Evaluates in the one engine of the fixture, so a `var` from one call is still there in the
    // next. An error comes back as "name: message" text, which lets a table compare failures and
    // results alike; other values are converted to text, so their type is lost unless the script
    // asks for it with typeof.
    QString run(const QString& program)
    {
        const QJSValue value = engine.qmlEngine()->evaluate(program);
        if (value.isError())
            return value.property("name").toString() + ": " + value.property("message").toString();
        return value.toString();
    }
    QByteArray fileBytes(const QString& name)
    {
        QFile file(dir.filePath(name));
        // The marker keeps a file that can't be opened apart from an empty one, which gives an
        // empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    GlobalRecorder recorder;
    QTemporaryDir dir { testTempDir() + "/objects-XXXXXX" };
    ScriptEngine engine;
};

// The plug-ins document of a project, in memory.
class FakePluginsDocument : public PluginsDocument
{
public:
    // Returns the store for `name`, making an empty one if needed. The chooser is asked only when
    // the name is new: it gets the stored names, and if it picks one that exists, that store's
    // content is copied under the new name. An empty or unknown answer leaves the new store empty.
    MemorySettings* pluginSettings(const QString& name, const NameChooser& chooser) override
    {
        QString key = name;
        if (!stores.count(name) && chooser) {
            QStringList names;
            for (const auto& [stored, settings] : stores)
                names << stored;
            const QString chosen = chooser(names);
            if (!chosen.isEmpty() && stores.count(chosen))
                stores[name] = stores[chosen];
        }
        // std::map doesn't move its elements when others are added, so the pointer stays valid
        // while this document lives.
        return &stores[key];
    }
    std::map<QString, MemorySettings> stores;
};

} // namespace

TEST_F(ScriptObjectsTest, FileOpenModes)
{
    // The expected text is what run() returns, so a failing call is written as "FileIOError: ...".
    // An empty mode counts as 'r', as its message shows. In the row that seeks, 'abc' is read from
    // position 1: one character gives 'b', and 'c' is still to come, so atEnd() is false.
    const struct
    {
        const char* script;
        QString expected;
    } rows[] = {
        { "qvx.fileIO.open(dir + '/x', 'rb+')", "FileIOError: Invalid open mode 'rb+'" },
        { "qvx.fileIO.open(dir + '/missing', 'r')",
            QStringLiteral("FileIOError: Can't open file '%1/missing' in 'r' mode").arg(dir.path()) },
        { "qvx.fileIO.open(dir + '/missing', '')",
            QStringLiteral("FileIOError: Can't open file '%1/missing' in 'r' mode").arg(dir.path()) },
        { "try { qvx.fileIO.open(dir + '/x', 'bad') } catch (e) { (e instanceof Error) + ' ' + (e instanceof "
          "qvx.fileIO.FileIOError) + ' ' + e.name }",
            "true true FileIOError" },
        { "var f = qvx.fileIO.open(dir + '/created', 'w'); f.close(); qvx.fileIO.isFile(dir + '/created')", "true" },
        { "var f = qvx.fileIO.open(dir + '/t.txt', 'w'); f.write('a\\nb\\n'); f.close();"
          "var g = qvx.fileIO.open(dir + '/t.txt', 'r'); g.readLine() + '|' + g.readAll()",
            "a\n|b\n" },
        { "var f = qvx.fileIO.open(dir + '/t2.txt', 'w'); f.write('xy'); f.close(); var a = qvx.fileIO.open(dir + "
          "'/t2.txt', 'a');"
          "a.write('z'); a.close(); qvx.fileIO.open(dir + '/t2.txt', 'r').readAll()",
            "xyz" },
        { "var f = qvx.fileIO.open(dir + '/b.bin', 'wb'); f.write('text')",
            "FileIOError: Wrong input type: Uint8Array or ArrayBuffer expected" },
        { "var f = qvx.fileIO.open(dir + '/t3.txt', 'w'); f.write(new Uint8Array(2))",
            "FileIOError: Wrong input type: string expected" },
        { "var f = qvx.fileIO.open(dir + '/w.txt', 'w'); f.write(new String('S'))", "1" },
        { "var f = qvx.fileIO.open(dir + '/ro.txt', 'w'); f.close(); qvx.fileIO.open(dir + '/ro.txt', 'r').write('no')",
            "FileIOError: Write failed" },
        { "var f = qvx.fileIO.open(dir + '/s.txt', 'w'); f.write('abc'); f.close(); var r = qvx.fileIO.open(dir + "
          "'/s.txt', 'r');"
          "r.seek(1); r.pos() + ',' + r.size() + ',' + r.read(1) + ',' + r.atEnd()",
            "1,3,b,false" },
        { "var f = qvx.fileIO.open(dir + '/s.txt', 'r'); f.seek(-1)", "FileIOError: Can't seek to pos -1" },
        { "var f = qvx.fileIO.open(dir + '/gone.txt', 'w'); f.remove(); f.closed() + ' ' + qvx.fileIO.exists(dir + "
          "'/gone.txt')",
            "true false" },
        { "var f = qvx.fileIO.open(dir + '/rw.bin', 'wb'); f.write(new Uint8Array([1, 2, 3]).buffer); f.close();"
          "var g = qvx.fileIO.open(dir + '/rw.bin', 'r+b'); var d = g.readAll();"
          "(d instanceof Uint8Array) + ' ' + Array.prototype.join.call(d, ',')",
            "true 1,2,3" },
    };
    // The rows share one engine and one folder, so their order counts: the row with seek(-1) opens
    // the s.txt that the row with seek(1) wrote.
    for (const auto& row : rows)
        EXPECT_EQ(run(row.script), row.expected) << row.script;
}

// A view writes its own bytes only, not the whole buffer behind it.
TEST_F(ScriptObjectsTest, ABinaryWriteOfAViewWritesOnlyTheView)
{
    // subarray(2, 4) covers the elements 2 and 3 of the shared buffer, the values 12 and 13.
    // Writing the buffer itself would give six bytes instead of two.
    EXPECT_EQ(run("var all = new Uint8Array([10, 11, 12, 13, 14, 15]); var view = all.subarray(2, 4);"
                  "var f = qvx.fileIO.open(dir + '/view.bin', 'wb'); var n = f.write(view); f.close(); n"),
        "2");
    // 12 and 13 are 0x0c and 0x0d. The script has closed the file by now, so its bytes are on disk
    // for this second reader.
    EXPECT_EQ(fileBytes("view.bin"), QByteArray("\x0c\x0d"));
}

TEST_F(ScriptObjectsTest, PathsAndFolders)
{
    // A dot file has to be listed as well, while "." and ".." must not appear. The script sorts
    // the list so that the order of the folder's entries doesn't matter.
    QFile hidden(dir.filePath(".hidden"));
    ASSERT_TRUE(hidden.open(QIODevice::WriteOnly));
    hidden.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    EXPECT_EQ(run("qvx.fileIO.listDir(dir).sort().join(',')"), ".hidden,sub");
    EXPECT_EQ(run("qvx.fileIO.isDir(dir + '/sub') + ' ' + qvx.fileIO.isFile(dir + '/sub')"), "true false");
    // A folder that doesn't exist gives an empty list, not an error.
    EXPECT_EQ(run("qvx.fileIO.listDir(dir + '/none').length"), "0");
    // The two directions are not mirror images: reading a URL decodes %20 to a space, but making
    // one leaves the space as it is. Only file URLs have a local path; others throw.
    EXPECT_EQ(run("qvx.fileIO.urlToLocalFile('file:///tmp/a%20b')"), "/tmp/a b");
    EXPECT_EQ(run("qvx.fileIO.urlToLocalFile('http://example.com/a')"),
        "FileIOError: Invalid or empty URL 'http://example.com/a'");
    EXPECT_EQ(run("qvx.fileIO.localFileToUrl('/tmp/a b')"), "file:///tmp/a b");
    EXPECT_EQ(run("qvx.fileIO.localFileToUrl('')"), "FileIOError: Invalid or empty local file ''");
}

TEST_F(ScriptObjectsTest, Instrumentation)
{
    EXPECT_EQ(run("Object.keys(qvx_.instrumentation.memoryUsage()).sort().join(',')"), "residentMemory,virtualMemory");
    EXPECT_EQ(run("qvx_.instrumentation.applicationPid()"), QString::number(QCoreApplication::applicationPid()));
    // The block takes 64 MiB, and the second reading must be more than 32 MiB higher. The wide
    // margin leaves room for memory that is freed between the two readings.
    const double before = engine.qmlEngine()->evaluate("qvx_.instrumentation.memoryUsage().virtualMemory").toNumber();
    std::vector<char> block(64 << 20, 1);
    const double after = engine.qmlEngine()->evaluate("qvx_.instrumentation.memoryUsage().virtualMemory").toNumber();
    EXPECT_GT(after, before + (32 << 20)) << block[12345];
    EXPECT_GT(engine.qmlEngine()->evaluate("qvx_.instrumentation.memoryUsage().residentMemory").toNumber(), 0);

    // Feeds the parser a fixed text, so the numbers are known: VmData gives virtualMemory, VmRSS
    // gives residentMemory, and kB becomes bytes, 200 kB being 204800. Tabs and runs of spaces
    // before the number are skipped.
    const QVariantMap parsed = memoryUsageFromStatus("Name:\tx\nVmData:\t  200 kB\nVmRSS:\t 10 kB\n");
    EXPECT_EQ(parsed.value("virtualMemory").toLongLong(), 200 * 1024);
    EXPECT_EQ(parsed.value("residentMemory").toLongLong(), 10 * 1024);
    // Even an empty text gives both keys, so scripts can read them without asking first.
    const QVariantMap failed = memoryUsageFromStatus(QString());
    EXPECT_EQ(failed.size(), 2);
    EXPECT_EQ(failed.value("virtualMemory").toLongLong(), 0);
}

TEST_F(ScriptObjectsTest, PluginSettingsFile)
{
    EXPECT_EQ(run("String(qvx.settings.value('absent')) + ' ' + qvx.settings.value('absent', 5)"), "undefined 5");
    // The default passed to value() decides the type of the answer: 42 read with a text default
    // comes back as the string "42", and 'abc' read with a number as default can't be converted,
    // so the default is returned.
    run("qvx.settings.setValue('flag', true); qvx.settings.setValue('n', 42); qvx.settings.setValue('word', 'abc');");
    EXPECT_EQ(
        run("typeof qvx.settings.value('flag', false) + ' ' + qvx.settings.value('flag', false)"), "boolean true");
    EXPECT_EQ(run("typeof qvx.settings.value('n', 'x') + ' ' + qvx.settings.value('n', 'x')"), "string 42");
    EXPECT_EQ(run("qvx.settings.value('word', 7)"), "7"); // does not convert: the default
    // 'monkey' is both a value and the prefix of two other keys. Removing it takes the whole group
    // here, which differs from the project settings tested below, where the keys under it stay.
    for (const char* key : { "ape", "monkey", "monkey/sea", "monkey/doe" })
        run(QStringLiteral("qvx.settings.setValue('%1', 1)").arg(key));
    run("qvx.settings.remove('monkey')");
    EXPECT_EQ(
        run("qvx.settings.keys().filter(function (k) { return k === 'ape' || k.indexOf('monkey') === 0; }).join(',')"),
        "ape");
    EXPECT_EQ(run("qvx.settings.contains('ape') + ' ' + qvx.settings.contains('monkey/sea')"), "true false");

    // In a later run the file gives text back; a boolean default makes it a boolean again.
    ScriptEngine later;
    later.setupModules(QUrl::fromLocalFile(dir.filePath("main.qml")), QStringLiteral("objects"));
    engine.qmlEngine()->collectGarbage();
    EXPECT_EQ(later.qmlEngine()->evaluate("typeof qvx.settings.value('flag', false)").toString(), "boolean");
    run("qvx.settings.clear()");
    EXPECT_EQ(run("qvx.settings.keys().length"), "0");
}

TEST_F(ScriptObjectsTest, ProjectSettingsThroughTheProjectService)
{
    // The registry must exist before the service is registered, since without one a service is
    // deleted at once.
    ScriptServices::create();
    ScriptServices::registerService(std::make_unique<ProjectService>());
    FakePluginsDocument* document = nullptr;
    // The factory notes the address before ownership passes to the service, so the test can look
    // into the document. It holds a reference to a local variable and therefore must be taken out
    // again before the test returns.
    ProjectService::setDocumentFactory([&document](K7PaintProject*) {
        auto made = std::make_unique<FakePluginsDocument>();
        document = made.get();
        return made;
    });
    // The script engine owns this object, so the test must not delete it. The global property
    // keeps it from being collected.
    auto* settings = new JsProjectSettings(QStringLiteral("objects"), {});
    engine.qmlEngine()->globalObject().setProperty(
        "project", engine.toScriptValue(settings, QQmlEngine::JavaScriptOwnership));

    // Without a project: nothing stored, nothing read.
    run("project.setValue('a', 1)");
    EXPECT_EQ(run("String(project.value('a')) + ' ' + project.keys().length + ' ' + project.contains('a')"),
        "undefined 0 false");

    K7CoreApplication_* core = K7CoreApplication_::instance();
    // Emitting the core's signals by hand plays the opening and closing of a project without a
    // real one.
    emit core->projectOpened(0);
    ASSERT_NE(document, nullptr);
    FakePluginsDocument* first = document;
    emit core->projectOpened(1); // a second opening replaces the document
    EXPECT_NE(document, first);
    EXPECT_EQ(ScriptServices::service<ProjectService>()->document(), document);

    for (const char* key : { "ape", "monkey", "monkey/sea", "monkey/doe" })
        run(QStringLiteral("project.setValue('%1', 1)").arg(key));
    // The store is found under the plug-in's name given to JsProjectSettings. setSaved() clears
    // the modified mark before a step, so isModified() tells what that step alone did.
    MemorySettings& store = document->stores["objects"];
    store.setSaved();
    run("project.remove('monkey')");
    // Only the exact key is removed; monkey/doe and monkey/sea stay.
    EXPECT_EQ(run("project.keys().join(',')"), "ape,monkey/doe,monkey/sea");
    EXPECT_TRUE(store.isModified());
    store.setSaved();
    run("project.setValue('ape', 1)"); // equal: no change
    EXPECT_FALSE(store.isModified());
    // Writing drops leading, trailing and doubled slashes, so this is stored as 'deep/key'.
    // Reading does the same, which is why '//deep/key' is found.
    run("project.setValue('/deep//key/', 'v')");
    EXPECT_TRUE(store.isModified());
    EXPECT_EQ(run("project.value('deep/key') + ' ' + project.contains('//deep/key')"), "v true");
    run("project.remove('/deep//key/')"); // not normalised: removes nothing
    EXPECT_EQ(run("project.contains('deep/key')"), "true");
    EXPECT_EQ(run("project.value('ape', 'x')"), "1");

    // Closing drops the document but not the service, so the same script object goes back to
    // reading nothing.
    emit core->projectAboutToClose();
    EXPECT_EQ(ScriptServices::service<ProjectService>()->document(), nullptr);
    EXPECT_EQ(run("project.keys().length"), "0");

    // A late call after the registry is gone finds nothing and does not crash.
    ScriptServices::destroy();
    EXPECT_EQ(run("project.setValue('x', 1); project.contains('x')"), "false");
    // Takes out the factory, whose captured variable ends with this test.
    ProjectService::setDocumentFactory({});
}
