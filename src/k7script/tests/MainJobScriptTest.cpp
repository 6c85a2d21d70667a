// The application's main job as an outside tool drives it through scripts, in process: a project saved, the
// maps of every texture set exported with the document-channel preset, the texture-set resolution read and the
// project closed. The export renders on a real GL worker thread through a render-service delegate that answers
// uniform textures (the engine's own delegate and the viewers come later); the files are read back with
// ImageMagick and the project container with h5py.
#include "export/tests/ExportWorkerFixture.h"
#include "export/tests/FakeShaderFetcher.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7script/src/ApplicationService.h"
#include "k7script/src/ProjectService.h"
#include "k7script/src/ScriptEngine.h"
#include "k7script/src/ScriptServices.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "resources/src/ResourcesManager.h"
#include "testsupport/src/GlTestContext.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace Qvx;
using App = K7CoreApplication_;

namespace {

QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAll()).trimmed();
}

class MainJobScriptTest : public ExportTest::ExportWorkerTest
{
protected:
    void SetUp() override
    {
        ExportWorkerTest::SetUp();
        EXPECT_EQ(ResourcesManager_::instance(), &registry)
            << "a core application left by an earlier test holds the process's resources";
        PaintEngine::initEngineConfiguration(SystemInfo::OpenGlInfo {}, {}, 8 * PaintEngine::kGiB);
        ScriptServices::create();
        ScriptServices::registerService(std::make_unique<ApplicationService>());
        ScriptServices::registerService(std::make_unique<ProjectService>());
        engine = std::make_unique<ScriptEngine>();
        engine->setupModules(QUrl::fromLocalFile(folder.filePath("plugin/main.qml")), QStringLiteral("outside"));
        engine->qmlEngine()->globalObject().setProperty("out", folder.filePath("out"));
        engine->qmlEngine()->globalObject().setProperty(
            "outUrl", QUrl::fromLocalFile(folder.filePath("out")).toString());
        ASSERT_TRUE(core->createProject(QString()));
        K7AppState::instance()->setDocument(project.document);
    }
    void TearDown() override
    {
        K7AppState::instance()->setDocument(Object());
        if (core->project()) {
            if (core->state() == App::PROJECT_LOADED)
                core->doAction(App::LOCK_PROJECT);
            core->doAction(App::CLOSE_PROJECT);
        }
        engine.reset();
        ScriptServices::destroy();
        App::destroyInstance();
        ExportWorkerTest::TearDown();
    }
    QJSValue run(const QString& program) { return engine->qmlEngine()->evaluate(program); }

    ResourcesManager_ registry; // the application's one, before its core
    App* core = App::instance();
    ExportTest::FakeShaderFetcher fetcher;
    std::unique_ptr<ScriptEngine> engine;
};

} // namespace

TEST_F(MainJobScriptTest, SaveExportReadAndClose)
{
    // There is no stroke: painting from outside comes with the viewport's input.
    ASSERT_TRUE(run("qvx.project.isOpen()").toBool());
    const QJSValue saved = run("qvx.project.save(outUrl + '/model.tlp')");
    ASSERT_FALSE(saved.isError()) << saved.toString().toStdString();
    ASSERT_EQ(run("qvx.project.url()").toString(), QUrl::fromLocalFile(folder.filePath("out/model.tlp")).toString());

    const QJSValue exported = run("JSON.stringify(qvx.mapexport.exportDocumentMaps("
                                  "'export-preset-generator://doc-channel-normal-no-alpha', out, 'png', {}, []))");
    ASSERT_FALSE(exported.isError()) << exported.toString().toStdString();
    const QJsonObject maps = QJsonDocument::fromJson(exported.toString().toUtf8()).object();
    EXPECT_EQ(maps.keys(), QStringList({ "Arm", "Body" }));
    int files = 0;
    for (const QString& textureSet : maps.keys()) {
        const QJsonObject written = maps.value(textureSet).toObject();
        EXPECT_FALSE(written.isEmpty()) << textureSet.toStdString();
        for (const QString& map : written.keys()) {
            const QString file = written.value(map).toString();
            ASSERT_TRUE(QFileInfo::exists(file)) << map.toStdString() << " " << file.toStdString();
            EXPECT_TRUE(file.startsWith(folder.filePath("out/"))) << file.toStdString();
            EXPECT_EQ(runTool("identify", { "-format", "%m %w %h %z", file }), "PNG 256 256 8") << file.toStdString();
            ++files;
        }
    }
    EXPECT_GE(files, 8) << "four channels in each of the two texture sets";
    EXPECT_EQ(run("qvx.mapexport.textureSetResolution('Body').join('x')").toString(), "256x256");

    // Single maps: a stack's channel and a data path, written at exactly the path given.
    for (const char* call : { "saveChannelMap(['Body'], 'roughness', out + '/single/rough.png')",
             "save('Arm/base color', out + '/single/arm.png', { bitDepth: 16 })" }) {
        const QJSValue saved = run(QStringLiteral("qvx.mapexport.") + call);
        EXPECT_TRUE(saved.isUndefined()) << call << " " << saved.toString().toStdString();
    }
    EXPECT_EQ(
        runTool("identify", { "-format", "%m %w %h %z", folder.filePath("out/single/rough.png") }), "PNG 256 256 8");
    EXPECT_EQ(
        runTool("identify", { "-format", "%m %w %h %z", folder.filePath("out/single/arm.png") }), "PNG 256 256 16");

    ASSERT_FALSE(run("qvx.project.close()").isError());
    EXPECT_EQ(core->state(), App::PROJECT_CLOSED);
    EXPECT_FALSE(run("qvx.project.isOpen()").toBool());

    // The saved container, read by the archive's own outside reader: every entry's checksum holds.
    QProcess inspector;
    inspector.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_SOURCE_DIR "/src/archive/tests/data/read_container.py"), QStringLiteral("inspect"),
            folder.filePath("out/model.tlp") });
    ASSERT_TRUE(inspector.waitForFinished(20000));
    const QJsonObject container = QJsonDocument::fromJson(inspector.readAllStandardOutput()).object();
    EXPECT_TRUE(container.value("murmur_verified").toBool());
    const QJsonObject datasets = container.value("datasets").toObject();
    EXPECT_TRUE(datasets.contains("plugins/plugins.toc")) << QJsonDocument(datasets).toJson().toStdString();
    for (const QString& name : datasets.keys()) {
        const QJsonObject entry = datasets.value(name).toObject();
        if (entry.contains("checksum_ok")) {
            EXPECT_TRUE(entry.value("checksum_ok").toBool()) << name.toStdString();
        }
    }
}
