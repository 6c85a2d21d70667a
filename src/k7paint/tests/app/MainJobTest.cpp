// The application's main job, run as an outside tool runs it: a project made on the command line from a mesh we
// did not make, saved, exported and closed through remote scripts, the application asked to quit; the files
// read back by outside tools (h5py, Assimp, ImageMagick); the project opened again and exported to the same
// pixels; a damaged project refused without harm.
#include "k7paint/tests/app/AppProcess.h"
#include "k7paint/tests/app/RemoteScripting.h"
#include "k7paint/tests/app/WindowGrabs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegion>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSize>
#include <QUrl>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>

using namespace Qvx::apptest;

namespace {

// A textured box of Assimp's test models: a glTF 2 file with one material, "Texture", and a base-colour image.
const char kBoxMesh[] = "/usr/share/assimp/models/glTF2/BoxTextured-glTF/BoxTextured.gltf";
const char kPreset[] = "export-preset-generator://doc-channel-normal-no-alpha";

// What an outside tool runs, with the tool's exit code and everything it printed.
struct ToolRun
{
    int exitCode = -1;
    QString output;
};

ToolRun runOutsideTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    if (!tool.waitForFinished(60000))
        tool.kill();
    tool.waitForFinished(1000);
    return { tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1, QString::fromUtf8(tool.readAll()) };
}

// The container read by the archive's own outside reader (h5py): whether every stored checksum holds, and its
// entries.
QJsonObject inspectContainer(const QString& file)
{
    const ToolRun run = runOutsideTool(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_SOURCE_DIR "/src/archive/tests/data/read_container.py"), QStringLiteral("inspect"),
            file });
    return QJsonDocument::fromJson(run.output.toUtf8()).object();
}

// One run of the application with remote scripting on; what it printed goes to a file of the home.
class ScriptedRun
{
public:
    ScriptedRun(const PrivateHome& home, const QStringList& arguments, const QString& name)
        : printed(home.root.filePath(name + QStringLiteral(".txt")))
    {
        if (!waitForRemoteScriptingPort())
            return;
        app = std::make_unique<DrivenApplication>(QStringLiteral(LIMNEX_APP_PATH),
            QStringList { QStringLiteral("--disable-version-checking"), QStringLiteral("--enable-remote-scripting") }
                + arguments,
            home.environment(), 300, printed);
    }

    // True once the application answers that a project is open (or that none is, with `open` false).
    bool waitForProject(bool open = true)
    {
        const QString wanted = open ? QStringLiteral("true") : QStringLiteral("false");
        return app && waitUntil([&] { return postScript("qvx.project.isOpen()") == wanted || !app->running(); }, 180000)
            && app->running();
    }
    QJsonValue run(const QString& script, int timeoutMs = 120000)
    {
        return answerOf(postScript(script.toUtf8(), timeoutMs));
    }
    // Asks the application to quit and answers its exit code (timeout's 124 when it hung; -1 if it never ended).
    int quit()
    {
        postScript("qvx_.coreApp.requestApplicationStop()", 3000); // it may quit before it answers
        if (!app || !app->process.waitForFinished(60000))
            return -1;
        return app->process.exitStatus() == QProcess::NormalExit ? app->process.exitCode() : -1;
    }
    QString output() const
    {
        QFile file(printed);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).right(4000) : QString();
    }

    std::unique_ptr<DrivenApplication> app;
    QString printed;
};

// Exports the open project's document channels into `folder`: {texture set: {map: file}}.
QJsonObject exportMaps(ScriptedRun& run, const QString& folder)
{
    return run
        .run(QStringLiteral("qvx.mapexport.exportDocumentMaps(%1, %2, 'png', {}, [])")
                 .arg(quoted(QString::fromLatin1(kPreset)), quoted(folder)))
        .toObject();
}

// Each exported file by its texture set and map.
QMap<QString, QString> filesOf(const QJsonObject& maps)
{
    QMap<QString, QString> files;
    for (auto set = maps.begin(); set != maps.end(); ++set) {
        const QJsonObject written = set.value().toObject();
        for (auto map = written.begin(); map != written.end(); ++map)
            files.insert(set.key() + QLatin1Char('/') + map.key(), map.value().toString());
    }
    return files;
}

QStringList errorLines(const QString& log)
{
    QStringList lines;
    for (const QString& line : log.split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("[ ERR]")) || line.contains(QStringLiteral("DBG ERROR")))
            lines << line;
    return lines;
}

class MainJob : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display (xvfb-run)";
        if (!QFileInfo::exists(QString::fromLatin1(kBoxMesh)))
            GTEST_SKIP() << "assimp-testmodels is not installed";
        ASSERT_TRUE(QDir().mkpath(out()));
    }

    QString out() const { return home.root.filePath(QStringLiteral("out")); }
    QString project() const { return out() + QStringLiteral("/model.tlp"); }

    PrivateHome home;
};

// The stored paint document of a project file, as h5py reads it; empty when it cannot be read.
QByteArray storedDocument(const PrivateHome& home, const QString& file)
{
    const QString extracted = home.root.filePath(QStringLiteral("document.bin"));
    QFile::remove(extracted);
    const ToolRun run = runOutsideTool(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_SOURCE_DIR "/src/k7applicationstate/tests/data/inspect_project.py"),
            QStringLiteral(LIMNEX_SOURCE_DIR "/src/archive/tests/data"), QStringLiteral("extract"), file,
            QStringLiteral("paint/document.bin"), extracted });
    QFile bytes(extracted);
    return run.exitCode == 0 && bytes.open(QIODevice::ReadOnly) ? bytes.readAll() : QByteArray();
}

// A project of the box saved at `file` by a run of the application.
void saveBoxProject(const PrivateHome& home, const QString& file)
{
    ScriptedRun run(home, { QStringLiteral("--mesh"), QString::fromLatin1(kBoxMesh), file }, QStringLiteral("made"));
    ASSERT_TRUE(run.waitForProject()) << run.output().toStdString();
    const QJsonValue saved
        = run.run(QStringLiteral("qvx.project.save(%1)").arg(quoted(QUrl::fromLocalFile(file).toString())));
    ASSERT_EQ(saved, QJsonValue(QJsonObject())) << QJsonDocument(QJsonArray { saved }).toJson().toStdString();
    ASSERT_EQ(run.quit(), 0) << run.output().toStdString();
    ASSERT_TRUE(QFileInfo::exists(file));
}

TEST_F(MainJob, AMeshProjectIsSavedExportedReopenedAndExportedToTheSamePixels)
{
    // There is no stroke yet: painting from outside needs the viewport's input, which the paint editor's own
    // process test drives.
    QMap<QString, QString> first;
    QJsonObject firstStructure;
    QString resolution;
    {
        ScriptedRun run(home,
            { QStringLiteral("--mesh"), QString::fromLatin1(kBoxMesh), QStringLiteral("--export-path"), out(),
                project() },
            QStringLiteral("first"));
        ASSERT_TRUE(run.waitForProject()) << run.output().toStdString();
        EXPECT_FALSE(QFileInfo::exists(project())) << "nothing is written before the save";

        const QJsonValue saved
            = run.run(QStringLiteral("qvx.project.save(%1)").arg(quoted(QUrl::fromLocalFile(project()).toString())));
        EXPECT_EQ(saved, QJsonValue(QJsonObject())) << QJsonDocument(QJsonArray { saved }).toJson().toStdString();
        EXPECT_EQ(run.run(QStringLiteral("qvx.project.url()")).toString(), QUrl::fromLocalFile(project()).toString());

        const QJsonObject maps = exportMaps(run, out() + QStringLiteral("/first"));
        EXPECT_EQ(maps.keys(), QStringList({ QStringLiteral("Texture") }))
            << QJsonDocument(maps).toJson().toStdString();
        first = filesOf(maps);
        firstStructure = run.run(QStringLiteral("qvx.mapexport.documentStructure()")).toObject();
        EXPECT_FALSE(firstStructure.isEmpty());
        const QJsonArray size = run.run(QStringLiteral("qvx.mapexport.textureSetResolution('Texture')")).toArray();
        ASSERT_EQ(size.size(), 2);
        resolution = QStringLiteral("%1 %2").arg(size[0].toInt()).arg(size[1].toInt());

        EXPECT_EQ(run.run(QStringLiteral("qvx.project.close()")), QJsonValue(QJsonObject()));
        EXPECT_EQ(run.run(QStringLiteral("qvx.project.isOpen()")), QJsonValue(false));
        EXPECT_EQ(run.quit(), 0) << run.output().toStdString();
    }
    EXPECT_TRUE(errorLines(home.log()).isEmpty()) << errorLines(home.log()).join('\n').toStdString();

    // ImageMagick reads every channel as an 8-bit PNG at the texture set's size.
    EXPECT_GE(first.size(), 4) << "the document's channels";
    for (auto it = first.begin(); it != first.end(); ++it) {
        EXPECT_TRUE(it.value().startsWith(out() + QStringLiteral("/first/"))) << it.value().toStdString();
        EXPECT_EQ(runTool(QStringLiteral("identify"),
                      { QStringLiteral("-format"), QStringLiteral("%m %w %h %z"), it.value() }),
            QStringLiteral("PNG %1 8").arg(resolution))
            << it.key().toStdString();
    }

    // h5py: every entry's stored checksum holds, the paint document and the scene among them.
    const QJsonObject container = inspectContainer(project());
    EXPECT_TRUE(container.value(QStringLiteral("murmur_verified")).toBool());
    const QJsonObject datasets = container.value(QStringLiteral("datasets")).toObject();
    for (const char* entry : { "paint/document.bin", "paint/scene.assbin" })
        EXPECT_TRUE(datasets.contains(QLatin1String(entry))) << entry;
    for (auto it = datasets.begin(); it != datasets.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        if (entry.contains(QStringLiteral("checksum_ok"))) {
            EXPECT_TRUE(entry.value(QStringLiteral("checksum_ok")).toBool()) << it.key().toStdString();
        }
    }

    // Assimp reads the scene as stored: the box's one mesh and its material.
    const QString assbin = home.root.filePath(QStringLiteral("scene.assbin"));
    const ToolRun extracted = runOutsideTool(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_SOURCE_DIR "/src/k7applicationstate/tests/data/inspect_project.py"),
            QStringLiteral(LIMNEX_SOURCE_DIR "/src/archive/tests/data"), QStringLiteral("extract"), project(),
            QStringLiteral("paint/scene.assbin"), assbin });
    ASSERT_EQ(extracted.exitCode, 0) << extracted.output.toStdString();
    const ToolRun info
        = runOutsideTool(QStringLiteral("assimp"), { QStringLiteral("info"), assbin, QStringLiteral("--raw") });
    EXPECT_EQ(info.exitCode, 0) << info.output.toStdString();
    const auto count = [&info](const char* what) {
        const QRegularExpressionMatch match
            = QRegularExpression(QLatin1String(what) + QStringLiteral(R"(:\s+(\d+))")).match(info.output);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    EXPECT_EQ(count("Meshes"), 1) << info.output.toStdString();
    EXPECT_EQ(count("Faces"), 12) << "six quads as triangles";

    // The second run opens the saved project: the same maps, pixel for pixel.
    const QByteArray before = [&] {
        QFile file(project());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    {
        ScriptedRun run(home, { project() }, QStringLiteral("second"));
        ASSERT_TRUE(run.waitForProject()) << run.output().toStdString();
        const QMap<QString, QString> second = filesOf(exportMaps(run, out() + QStringLiteral("/second")));
        EXPECT_EQ(second.keys(), first.keys());
        EXPECT_EQ(run.run(QStringLiteral("qvx.mapexport.documentStructure()")).toObject(), firstStructure)
            << "the same texture sets, stacks and layers";
        for (auto it = second.begin(); it != second.end(); ++it) {
            const ToolRun compared = runOutsideTool(QStringLiteral("compare"),
                { QStringLiteral("-metric"), QStringLiteral("AE"), first.value(it.key()), it.value(),
                    QStringLiteral("null:") });
            EXPECT_EQ(compared.output.trimmed(), QStringLiteral("0")) << it.key().toStdString();
        }
        EXPECT_EQ(run.run(QStringLiteral("qvx.project.close()")), QJsonValue(QJsonObject()));
        EXPECT_EQ(run.quit(), 0) << run.output().toStdString();
    }
    QFile after(project());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before) << "opening and exporting change nothing of the file";
    EXPECT_TRUE(errorLines(home.log()).isEmpty()) << errorLines(home.log()).join('\n').toStdString();

    // A byte flipped inside the stored paint document: the project is refused with the entry named, the
    // application stays up, and the file is not touched.
    const QString damaged = out() + QStringLiteral("/damaged.tlp");
    const qint64 offset
        = QJsonDocument::fromJson(runOutsideTool(QStringLiteral("/usr/bin/python3"),
                                      { QStringLiteral(LIMNEX_SOURCE_DIR "/src/archive/tests/data/read_container.py"),
                                          QStringLiteral("offset"), project(), QStringLiteral("paint/document.bin") })
                                      .output.toUtf8())
              .object()
              .value(QStringLiteral("offset"))
              .toVariant()
              .toLongLong();
    ASSERT_GT(offset, 0);
    QByteArray flipped = before;
    flipped[int(offset) + 100] = char(flipped[int(offset) + 100] ^ 0xFF);
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(flipped), flipped.size());
    }
    {
        ScriptedRun run(home, { damaged }, QStringLiteral("damaged"));
        ASSERT_TRUE(run.app);
        ASSERT_TRUE(waitUntil([&] { return postScript("1+1") == QStringLiteral("2") || !run.app->running(); }, 120000));
        EXPECT_TRUE(waitUntil(
            [&] { return home.log().contains(QStringLiteral("damaged and was not opened: 'paint/document.bin'")); },
            60000))
            << errorLines(home.log()).join('\n').toStdString();
        EXPECT_EQ(run.run(QStringLiteral("qvx.project.isOpen()")), QJsonValue(false));
        EXPECT_EQ(run.quit(), 0) << run.output().toStdString();
    }
    QFile kept(damaged);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), flipped);
}

// A fresh project of Blender's monkey, whose UV islands touch the texture's borders and leave wide gaps,
// exported with both document-channel presets and every padding: no texel of a normal map (the normal channel
// and the generated OpenGL normal) holds a zero vector, inside the islands or in their padding, as numpy
// decodes them.
TEST_F(MainJob, ExportedNormalMapsHoldNormalsEverywhere)
{
    const QString mesh = QStringLiteral(LIMNEX_SOURCE_DIR "/src/k7paint/tests/app/data/suzanne.obj");
    ScriptedRun run(home, { QStringLiteral("--mesh"), mesh, project() }, QStringLiteral("monkey"));
    ASSERT_TRUE(run.waitForProject()) << run.output().toStdString();
    QStringList normalMaps;
    for (const char* preset : { "doc-channel-normal-no-alpha", "doc-channel-normal-with-alpha" }) {
        for (const char* padding : { "", "passthrough", "color", "transparent", "diffusion", "infinite" }) {
            SCOPED_TRACE(std::string(preset) + " " + padding);
            const QString folder = out() + QStringLiteral("/%1-%2").arg(QLatin1String(preset), QLatin1String(padding));
            const QString config
                = *padding ? QStringLiteral("{padding: '%1'}").arg(QLatin1String(padding)) : QStringLiteral("{}");
            const QJsonObject maps = run.run(QStringLiteral("qvx.mapexport.exportDocumentMaps(%1, %2, 'png', %3, [])")
                                                 .arg(quoted(QStringLiteral("export-preset-generator://") + preset),
                                                     quoted(folder), config))
                                         .toObject();
            const QMap<QString, QString> files = filesOf(maps);
            ASSERT_TRUE(files.contains(QStringLiteral("Skin/$textureSet_Normal")))
                << QJsonDocument(maps).toJson().toStdString();
            ASSERT_TRUE(files.contains(QStringLiteral("Skin/$textureSet_Normal_OpenGL")));
            normalMaps << files.value(QStringLiteral("Skin/$textureSet_Normal"))
                       << files.value(QStringLiteral("Skin/$textureSet_Normal_OpenGL"));
        }
    }
    EXPECT_EQ(run.quit(), 0) << run.output().toStdString();
    const ToolRun checked = runOutsideTool(QStringLiteral("/usr/bin/python3"),
        QStringList { QStringLiteral(LIMNEX_SOURCE_DIR "/src/k7paint/tests/app/data/check_normal_maps.py") }
            + normalMaps);
    EXPECT_EQ(checked.exitCode, 0) << checked.output.toStdString();
    EXPECT_EQ(checked.output.count(QStringLiteral("\"bad\": 0")), normalMaps.size()) << checked.output.toStdString();
}

// A save killed at a few moments of its run leaves a file whose checksums hold and whose paint document is the
// one saved before.
TEST_F(MainJob, ASaveKilledAtAnyMomentLeavesThePreviousProject)
{
    ASSERT_NO_FATAL_FAILURE(saveBoxProject(home, project()));
    const QByteArray document = storedDocument(home, project());
    ASSERT_FALSE(document.isEmpty());
    for (const int delayMs : { 0, 40, 150, 600 }) {
        SCOPED_TRACE(delayMs);
        {
            ScriptedRun run(home, { project() }, QStringLiteral("killed"));
            ASSERT_TRUE(run.waitForProject()) << run.output().toStdString();
            // A full save rewrites everything, the longest a save takes.
            QProcess save;
            save.start(QStringLiteral("curl"),
                { QStringLiteral("-s"), QStringLiteral("-X"), QStringLiteral("POST"), QStringLiteral("-d"),
                    QStringLiteral("{\"js\":\"%1\"}")
                        .arg(QString::fromLatin1(QStringLiteral("qvx.project.save(%1, 1)")
                                                     .arg(quoted(QUrl::fromLocalFile(project()).toString()))
                                                     .toUtf8()
                                                     .toBase64())),
                    remoteScriptingUrl() });
            ASSERT_TRUE(save.waitForStarted());
            QThread::msleep(delayMs);
            const QString pid = applicationPid(run.app->process.processId());
            ASSERT_FALSE(pid.isEmpty());
            ::kill(pid.toInt(), SIGKILL);
            EXPECT_TRUE(run.app->process.waitForFinished(20000));
            save.waitForFinished(5000);
        }
        const QJsonObject container = inspectContainer(project());
        EXPECT_TRUE(container.value(QStringLiteral("murmur_verified")).toBool());
        const QJsonObject datasets = container.value(QStringLiteral("datasets")).toObject();
        for (auto it = datasets.begin(); it != datasets.end(); ++it) {
            const QJsonObject entry = it.value().toObject();
            if (entry.contains(QStringLiteral("checksum_ok"))) {
                EXPECT_TRUE(entry.value(QStringLiteral("checksum_ok")).toBool()) << it.key().toStdString();
            }
        }
        EXPECT_EQ(storedDocument(home, project()), document);
    }
}

// A save onto a full disk (a small tmpfs) fails where the user sees it, in the script's answer and in
// log.txt, and keeps the old file as it was.
TEST_F(MainJob, ASaveOnAFullDiskReportsTheFailureAndKeepsTheOldFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting the small file system needs root";
    ASSERT_NO_FATAL_FAILURE(saveBoxProject(home, project()));
    QByteArray before;
    {
        QFile file(project());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        before = file.readAll();
    }
    // Room for the file and a third of it: not for the copy a save writes first.
    const QString small = home.root.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(small));
    const ToolRun mounted = runOutsideTool(QStringLiteral("mount"),
        { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
            QStringLiteral("size=%1").arg(before.size() * 4 / 3 + 4096), QStringLiteral("tmpfs"), small });
    if (mounted.exitCode != 0)
        GTEST_SKIP() << "tmpfs cannot be mounted here: " << mounted.output.toStdString();
    const auto unmount = qScopeGuard([&] { runOutsideTool(QStringLiteral("umount"), { small }); });
    const QString onSmall = small + QStringLiteral("/model.tlp");
    ASSERT_TRUE(QFile::copy(project(), onSmall));
    {
        ScriptedRun run(home, { onSmall }, QStringLiteral("full"));
        ASSERT_TRUE(run.waitForProject()) << run.output().toStdString();
        const QJsonValue answer
            = run.run(QStringLiteral("qvx.project.save(%1)").arg(quoted(QUrl::fromLocalFile(onSmall).toString())));
        EXPECT_TRUE(answer.toObject()
                        .value(QStringLiteral("error"))
                        .toObject()
                        .value(QStringLiteral("description"))
                        .toString()
                        .contains(QStringLiteral("Failed to save")))
            << QJsonDocument(QJsonArray { answer }).toJson().toStdString();
        EXPECT_EQ(run.run(QStringLiteral("qvx.project.isOpen()")), QJsonValue(true)) << "the project stays open";
        EXPECT_EQ(run.quit(), 0) << run.output().toStdString();
    }
    EXPECT_TRUE(home.log().contains(QStringLiteral("Failed to save project to '%1'").arg(onSmall)))
        << errorLines(home.log()).join('\n').toStdString();
    QFile kept(onSmall);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
    EXPECT_EQ(QDir(small).entryList(QDir::Files), QStringList({ QStringLiteral("model.tlp") })) << "no copy left over";
}

// The size every run's main window is given, and the height of its status bar at the bottom.
const QSize kWindowSize(1900, 1040);
const int kStatusBarHeight = 24;

// A run's main window seen on the display, the splash gone, the pointer parked where nothing follows it.
struct ShownWindow
{
    QString id;
    QPoint origin;
};

ShownWindow showWindow(ScriptedRun& run)
{
    ShownWindow shown;
    shown.id = run.app->waitForWindow(QStringLiteral("^Tavrel Limnex [0-9.]+ - "));
    if (shown.id.isEmpty() || !run.app->waitWhileWindow(QStringLiteral("^Tavrel Limnex$")))
        return {};
    // One place and size in every run, whatever geometry the run restored, so that grabs of two runs compare.
    xdotool({ QStringLiteral("windowmove"), shown.id, QStringLiteral("0"), QStringLiteral("0") });
    xdotool({ QStringLiteral("windowsize"), shown.id, QString::number(kWindowSize.width()),
        QString::number(kWindowSize.height()) });
    // The application lays its window out once it has its size: the main window's geometry, as it tells it.
    if (!waitUntil(
            [] { return shownGeometry(QStringLiteral("Qvx::K7MainWindow")) == QRect(QPoint(0, 0), kWindowSize); },
            30000))
        return {};
    shown.origin = windowOrigin(shown.id);
    parkPointer();
    return shown;
}

// The Edit menu opened from its title, grabbed from the screen: the brightest pixel of each of its entries' labels,
// from the top. The title and the open menu are found by name; its entries are the bands of label text in its
// left half.
QVector<int> editMenuLabelsBrightness(const ShownWindow& window, const QString& folder)
{
    const QString opened = folder + QStringLiteral("/edit-menu.png");
    const QRect title = waitForShown(QStringLiteral("QMenuBar"), QStringLiteral("Edit"));
    if (title.isNull())
        return {};
    xdotool({ QStringLiteral("mousemove"), QString::number(title.center().x()), QString::number(title.center().y()),
        QStringLiteral("click"), QStringLiteral("1") });
    // The open menu's first entry is Undo; the entries below it are as wide and as high.
    const QRect undo = waitForShown(QStringLiteral("Edit"), QStringLiteral("UNDO"), 30000);
    const QRect menu(undo.topLeft(), QSize(undo.width(), 4 * undo.height()));
    const bool grabbed = !undo.isNull() && grab(QStringLiteral("root"), opened);
    DrivenApplication::press(window.id, QStringLiteral("Escape"));
    parkPointer();
    if (!grabbed || menu.width() < 100)
        return {};
    const QImage image = QImage(opened).convertToFormat(QImage::Format_RGB32);
    const int background = qGray(image.pixel(menu.left() + 2, menu.top() + 1));
    QVector<int> brightness;
    int band = -1;
    for (int y = menu.top(); y <= menu.bottom() && y < image.height(); ++y) {
        int brightest = 0;
        for (int x = menu.left() + 8; x < menu.left() + menu.width() / 2; ++x)
            brightest = std::max(brightest, qGray(image.pixel(x, y)));
        if (brightest > background + 30) {
            band = std::max(band, brightest);
        } else if (band >= 0) {
            brightness << band;
            band = -1;
        }
    }
    return brightness;
}

// Where the Properties header draws the paint tool's material sphere in `window`'s grabs: the middle of the
// material preview, found by its class; null while it does not show.
QRect materialSphere(const ShownWindow& window)
{
    const QRect preview = shownGeometry(QStringLiteral("Qvx::MaterialPreview")).translated(-window.origin);
    if (preview.isNull())
        return QRect();
    const int side = std::min(preview.width(), preview.height()) / 2;
    return QRect(preview.center() - QPoint(side / 2, side / 2), QSize(side, side));
}

// A settled grab in which the material preview shows its sphere. The preview has an engine of its own, which a
// busy machine can keep many seconds behind the rest of the window: until then the header reads "No material"
// and the window looks settled.
bool settledGrabWithMaterial(const ShownWindow& window, const QString& path)
{
    return waitUntil(
        [&] {
            if (!settledGrab(window.id, path, 120000))
                return false;
            const QRect sphere = materialSphere(window);
            if (sphere.isEmpty())
                return false;
            const QImage image = QImage(path).convertToFormat(QImage::Format_RGB32);
            int bright = 0;
            for (int y = sphere.top(); y <= sphere.bottom() && y < image.height(); ++y)
                for (int x = sphere.left(); x <= sphere.right() && x < image.width(); ++x)
                    bright += qGray(image.pixel(x, y)) > 150 ? 1 : 0;
            return bright > sphere.width() * sphere.height() / 2;
        },
        240000);
}

// The pixels that differ between two grabs of one size, outside `outside`; -1 when the sizes differ.
int differingOutside(const QString& a, const QString& b, const QRegion& outside)
{
    const QImage first = QImage(a).convertToFormat(QImage::Format_RGB32);
    const QImage second = QImage(b).convertToFormat(QImage::Format_RGB32);
    if (first.isNull() || first.size() != second.size())
        return -1;
    int count = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            if (!outside.contains(QPoint(x, y)) && first.pixel(x, y) != second.pixel(x, y))
                ++count;
    return count;
}

// A reopened project shows the panels as they were when it was saved, the Layers dock with its rows among them:
// the window of the run that saved it and that of the run that opened it are drawn alike but for the views. Each
// run has settings of its own, so both lay their window out the same way.
TEST_F(MainJob, AReopenedProjectShowsTheLayersAsSaved)
{
    PrivateDisplay display;
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
    const KeepGrabsOnFailure keep { home.root };
    const auto shot = [this](const char* name) { return home.root.filePath(QString::fromLatin1(name)); };
    {
        ScriptedRun run(
            home, { QStringLiteral("--mesh"), QString::fromLatin1(kBoxMesh), project() }, QStringLiteral("made"));
        ASSERT_TRUE(run.waitForProject()) << run.output().toStdString();
        const ShownWindow window = showWindow(run);
        ASSERT_FALSE(window.id.isEmpty()) << run.output().toStdString();
        const QJsonValue saved
            = run.run(QStringLiteral("qvx.project.save(%1)").arg(quoted(QUrl::fromLocalFile(project()).toString())));
        ASSERT_EQ(saved, QJsonValue(QJsonObject())) << QJsonDocument(QJsonArray { saved }).toJson().toStdString();
        ASSERT_TRUE(settledGrabWithMaterial(window, shot("saved.png")));
        EXPECT_EQ(run.quit(), 0) << run.output().toStdString();
    }
    PrivateHome other;
    ScriptedRun run(other, { project() }, QStringLiteral("opened"));
    ASSERT_TRUE(run.waitForProject()) << run.output().toStdString();
    const ShownWindow window = showWindow(run);
    ASSERT_FALSE(window.id.isEmpty()) << run.output().toStdString();
    ASSERT_TRUE(settledGrabWithMaterial(window, shot("opened.png")));
    // The views are what F2 changes.
    DrivenApplication::press(window.id, QStringLiteral("F2"));
    ASSERT_TRUE(settledGrab(window.id, shot("single.png")));
    const QRect views = changedRegion(shot("opened.png"), shot("single.png"));
    ASSERT_GT(views.width(), 200);
    // The status bar's "Cache Disk Usage" reads the machine's disk, which other programs fill meanwhile.
    const QRect statusBar(0, kWindowSize.height() - kStatusBarHeight, kWindowSize.width(), kStatusBarHeight);
    EXPECT_EQ(differingOutside(shot("saved.png"), shot("opened.png"), QRegion(views) + statusBar), 0)
        << "they differ within " << describe(changedRegion(shot("saved.png"), shot("opened.png")));
    EXPECT_EQ(run.run(QStringLiteral("qvx.project.close()")), QJsonValue(QJsonObject()));
    EXPECT_EQ(run.quit(), 0) << run.output().toStdString();
    EXPECT_TRUE(errorLines(other.log()).isEmpty()) << errorLines(other.log()).join('\n').toStdString();
}

// A project just opened has nothing to undo: Ctrl+Z changes nothing in the window, and Edit > Undo is drawn
// disabled, like Redo. The run has a display of its own, so no other program's pointer or windows reach the grabs.
TEST_F(MainJob, AProjectJustOpenedHasNothingToUndo)
{
    PrivateDisplay display;
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
    const KeepGrabsOnFailure keep { home.root };
    const auto shot = [this](const char* name) { return home.root.filePath(QString::fromLatin1(name)); };
    ASSERT_NO_FATAL_FAILURE(saveBoxProject(home, project()));

    ScriptedRun run(home, { project() }, QStringLiteral("opened"));
    ASSERT_TRUE(run.waitForProject()) << run.output().toStdString();
    const ShownWindow window = showWindow(run);
    ASSERT_FALSE(window.id.isEmpty()) << run.output().toStdString();
    ASSERT_TRUE(settledGrabWithMaterial(window, shot("opened.png")));

    DrivenApplication::press(window.id, QStringLiteral("ctrl+z"));
    // A script answered after the key has gone through the application's event loop behind it.
    EXPECT_EQ(run.run(QStringLiteral("1")), QJsonValue(1));
    ASSERT_TRUE(settledGrab(window.id, shot("undone.png")));
    // Above the status bar, whose "Cache Disk Usage" reads the machine's disk.
    const QRect aboveStatusBar(0, 0, kWindowSize.width(), kWindowSize.height() - kStatusBarHeight);
    EXPECT_EQ(differingPixels(shot("opened.png"), shot("undone.png"), aboveStatusBar), 0)
        << "Ctrl+Z took something back";

    // Undo and Redo, the first two entries of the Edit menu, are drawn alike, disabled, and apart from the enabled
    // entry below them.
    const QVector<int> rows = editMenuLabelsBrightness(window, home.root.path());
    ASSERT_GE(rows.size(), 3) << "the Edit menu did not show";
    EXPECT_LE(std::abs(rows[0] - rows[1]), 8) << rows[0] << " " << rows[1];
    EXPECT_GE(std::abs(rows[0] - rows[2]), 24) << rows[0] << " " << rows[2];

    EXPECT_EQ(run.run(QStringLiteral("qvx.project.close()")), QJsonValue(QJsonObject()));
    EXPECT_EQ(run.quit(), 0) << run.output().toStdString();
    EXPECT_TRUE(errorLines(home.log()).isEmpty()) << errorLines(home.log()).join('\n').toStdString();
}

// The base-colour file of an export: {texture set: {map: file}}; empty when there is none.
QString baseColourOf(const QJsonObject& maps)
{
    const QMap<QString, QString> files = filesOf(maps);
    for (auto it = files.begin(); it != files.end(); ++it)
        if (QString(it.key()).remove(QLatin1Char('_')).contains(QStringLiteral("basecolor"), Qt::CaseInsensitive))
            return it.value();
    return QString();
}

// One stroke dragged with the mouse across the box in the 3D view (press, twenty moves, release) is in the
// document: the exported base colour has a spread above zero and differs from the fill's (the box's image) where
// the stroke went. The run has a display of its own: a drag on the shared display does not reach the viewers
// while another Qt program is connected to it.
// The box's faces lie side by side in UV, beyond the unit square: the stroke paints where the repeated texture
// is seen.
TEST_F(MainJob, AStrokeDraggedAcrossTheBoxIsInTheExportedBaseColour)
{
    PrivateDisplay display;
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
    const KeepGrabsOnFailure keep { home.root };
    const auto shot = [this](const char* name) { return home.root.filePath(QString::fromLatin1(name)); };
    ScriptedRun run(
        home, { QStringLiteral("--mesh"), QString::fromLatin1(kBoxMesh), project() }, QStringLiteral("stroke"));
    ASSERT_TRUE(run.waitForProject()) << run.output().toStdString();
    const ShownWindow window = showWindow(run);
    ASSERT_FALSE(window.id.isEmpty()) << run.output().toStdString();
    const QString before = baseColourOf(exportMaps(run, out() + QStringLiteral("/before")));
    ASSERT_FALSE(before.isEmpty());

    // The 3D view is what F2 changes; the stroke crosses its centre, where the box is.
    ASSERT_TRUE(settledGrab(window.id, shot("split.png"), 120000));
    DrivenApplication::press(window.id, QStringLiteral("F2"));
    ASSERT_TRUE(settledGrab(window.id, shot("single.png")));
    const QRect views = changedRegion(shot("split.png"), shot("single.png"));
    ASSERT_GT(views.width(), 200);
    const QPoint centre = window.origin + views.center();
    const int span = views.width() / 10;
    dragAcross(centre - QPoint(span, 0), centre + QPoint(span, 0));
    parkPointer();

    // The engine computes the stroke on its own thread.
    QString after;
    const auto differing = [&] {
        return runOutsideTool(QStringLiteral("compare"),
            { QStringLiteral("-metric"), QStringLiteral("AE"), before, after, QStringLiteral("null:") })
            .output.trimmed()
            .toDouble();
    };
    EXPECT_TRUE(waitUntil(
        [&] {
            QThread::sleep(5);
            after = baseColourOf(exportMaps(run, out() + QStringLiteral("/after")));
            return !after.isEmpty() && differing() > 0;
        },
        150000))
        << "the stroke's pixels differ from the fill";
    EXPECT_GT(runTool(QStringLiteral("identify"),
                  { QStringLiteral("-format"), QStringLiteral("%[fx:standard_deviation]"), after })
                  .toDouble(),
        0);
    EXPECT_EQ(run.run(QStringLiteral("qvx.project.close()")), QJsonValue(QJsonObject()));
    run.quit();
}

} // namespace
