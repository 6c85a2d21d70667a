// The Layers dock of the real application over a project of three layers, two holding effects: the project is
// made here from a mesh, its panel state saved from real rows and read back by the container's outside reader,
// restored into a fresh panel; then a test run of the application shows the rows, and a grab of its window holds
// one orange effect marker per layer with effects.
#include "k7paint/tests/CubeObjFixture.h"
#include "k7paint/tests/app/AppProcess.h"
#include "k7paint/tests/app/WindowGrabs.h"

#include "archive/src/FileSystemArchive.h"
#include "data/src/DataContext.h"
#include "data/src/Struct.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/MaterialPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7paint/src/MeshImport.h"
#include "k7paint/src/SceneDoc.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/LayersStackStateDocument.h"
#include "painteditor/src/PaintDocument.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"
#include "views/src/LayerView.h"
#include "views/src/LayersStackView.h"
#include "views/src/ViewsResources.h"

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QUrl>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace Qvx::apptest;
using App = Qvx::K7CoreApplication_;
using Qvx::Object;
using Qvx::Primitive;

// True only when the file opens and takes every byte. An existing file is truncated, and a missing
// folder makes the open fail, since QFile creates no directories; closing in the destructor
// flushes the bytes before a caller reads them.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Runs the Python reader on the project file and parses its standard output as JSON. The checks
// inside are not fatal, so a failed run with no output yields an empty object, and the caller's
// search for the stack then fails with a message.
QJsonObject paintEntries(const QString& file)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_SOURCE_DIR "/src/painteditor/tests/data/paint_entries.py"), file });
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// The bounds of the separate regions of the marker orange (#ef7e22, within a few levels) at least `minWidth`
// pixels wide, top to bottom.
std::vector<QRect> orangeMarkers(const QImage& grab, int minWidth = 8)
{
    // One pixel format without alpha for every comparison. A grab that could not be loaded has
    // width and height 0, so the loops do not run and the result is empty.
    const QImage image = grab.convertToFormat(QImage::Format_RGB32);
    // Each channel may be off by 6: red 233 to 245, green 120 to 132, blue 28 to 40.
    const auto orange = [&image](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return qAbs(c.red() - 0xef) <= 6 && qAbs(c.green() - 0x7e) <= 6 && qAbs(c.blue() - 0x22) <= 6;
    };
    // One flag per pixel, row after row: pixel (x, y) is at y * width + x.
    std::vector<bool> seen(size_t(image.width()) * size_t(image.height()), false);
    std::vector<QRect> regions;
    // The scan goes down row by row, so a region is met at its topmost pixel and the result is
    // ordered by top edge. The test subtracts the first marker's top from the second's and relies
    // on this.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (seen[size_t(y) * image.width() + x] || !orange(x, y))
                continue;
            int left = x, right = x, top = y, bottom = y;
            // Flood fill with a stack of its own instead of recursion, so a large orange area
            // cannot exhaust the call stack. Only the four direct neighbours count: areas touching
            // at a corner stay separate.
            std::vector<QPoint> todo { QPoint(x, y) };
            seen[size_t(y) * image.width() + x] = true;
            while (!todo.empty()) {
                const QPoint p = todo.back();
                todo.pop_back();
                left = qMin(left, p.x());
                right = qMax(right, p.x());
                top = qMin(top, p.y());
                bottom = qMax(bottom, p.y());
                for (const QPoint& n : { p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1) }) {
                    // Must come before the index is computed: x = -1 would otherwise land on the
                    // last pixel of the row above.
                    if (n.x() < 0 || n.y() < 0 || n.x() >= image.width() || n.y() >= image.height())
                        continue;
                    const size_t at = size_t(n.y()) * image.width() + n.x();
                    if (!seen[at] && orange(n.x(), n.y())) {
                        // Marked when queued, not when taken off, so no pixel enters the stack
                        // twice.
                        seen[at] = true;
                        todo.push_back(n);
                    }
                }
            }
            // Both edges are inclusive: columns 10 to 17 are 8 wide and kept, 10 to 16 are 7 and
            // dropped. Height is not checked.
            if (right - left + 1 >= minWidth)
                regions.push_back(QRect(QPoint(left, top), QPoint(right, bottom)));
        }
    }
    return regions;
}

// Owns the mesh folder, the importer and the two documents that live as long as an open project.
// The documents are built and dropped by the application's open and close signals, so creating,
// loading and closing a project all refresh them without the test's help.
class LayersDockRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here leaves out the test body, but TearDown still runs and has to cope with a
        // half-made fixture.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display (xvfb-run)";
        ASSERT_TRUE(QDir().mkpath(home.home()));
        Qvx::PaintData::registerPaintDataClasses();
        // The rows' icons resolve as in the application.
        Qvx::initViewsResources();
        // A path such as "style:a.svg" is then looked up as ":/a.svg" in the compiled-in
        // resources.
        QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
        App::instance();
        Qvx::K7AppState::resetInstance();
        // The mesh's folder, mounted as the application mounts the folders it reads files from.
        folder = std::make_unique<Qvx::FileSystemArchive>(
            QUrl::fromLocalFile(home.home() + QStringLiteral("/")), Qvx::AbstractArchive::ReadOnly);
        ASSERT_TRUE(folder->mount());
        meshImport = std::make_unique<Qvx::MeshImport>();
        // The scene loads as the application loads it once the project names it.
        QObject::connect(Qvx::K7AppState::instance(), &Qvx::K7AppState::sceneUrlChanged, [](const QString& url) {
            if (url.isEmpty())
                return;
            Qvx::AbstractResource* scene = Qvx::findResourceByUrl(Qvx::ResourceUrl(QUrl(url), nullptr));
            // Loads only under the write lock; when the resource is not found or the lock is
            // taken, the scene is left as it is.
            if (scene && scene->tryLockForWrite()) {
                scene->load();
                scene->unlock();
            }
        });
        // The lambda captures the fixture and has no context object, so the connection lasts until
        // the application object goes. TearDown destroys that while the fixture still exists.
        QObject::connect(App::instance(), &App::projectOpened, [this](const Qvx::ProjectOpenedFlags&) {
            paint = std::make_unique<Qvx::PaintDocument>(App::instance()->project());
            Qvx::K7AppState::instance()->setDocument(paint->dataContext()->root());
            state = std::make_unique<Qvx::LayersStackStateDocument>(App::instance()->project());
        });
        // The reverse of opening: the shared state lets go of the document's root before the
        // document is destroyed.
        QObject::connect(App::instance(), &App::projectAboutToClose, [this] {
            Qvx::K7AppState::instance()->setDocument(Object());
            state.reset();
            paint.reset();
        });
    }
    void TearDown() override
    {
        // Asks for an existing instance, so that a skipped SetUp does not create one just to
        // destroy it. A project is still open here when an assertion ended the test early; closing
        // it drops both documents before the rest is taken down.
        App* core = App::existingInstance();
        if (core && core->project()) {
            core->doAction(App::LOCK_PROJECT);
            core->doAction(App::CLOSE_PROJECT);
        }
        meshImport.reset();
        Qvx::K7AppState::resetInstance();
        folder.reset();
        App::destroyInstance();
    }

    // A project of the cube, its first texture set's stack holding, bottom first, "Base" with an effect,
    // "Masked" with a mask and an effect and "Plain" without either.
    void makeProject()
    {
        const QString mesh = home.home() + QStringLiteral("/cube.obj");
        ASSERT_TRUE(writeFile(mesh, Qvx::test::kCubeObj));
        ASSERT_TRUE(writeFile(home.home() + QStringLiteral("/cube.mtl"), Qvx::test::kCubeMtl));
        Qvx::ProjectSettings settings;
        settings.meshUrl = QUrl::fromLocalFile(mesh);
        App::instance()->setProjectSettings(settings);
        ASSERT_TRUE(App::instance()->createProject(QString()));
        // The documents come from the projectOpened handler, which must have run by the time
        // createProject returns.
        ASSERT_TRUE(paint && state);
        ASSERT_NE(meshImport->sceneDocument(), nullptr);
        const QMap<uint64_t, QString> names = meshImport->sceneDocument()->scene()->materialNames();
        ASSERT_FALSE(names.isEmpty());
        Object root = paint->dataContext()->root();
        // QMap iterates by ascending key, so material 0, whose stack is used below, belongs to the
        // lowest material id.
        for (auto it = names.begin(); it != names.end(); ++it)
            root.appendObject("materials", paint->createMaterialFromDefault(it.key(), it.value().toUtf8()));
        stackObject = Qvx::MaterialPresenter(root.getObjectAt("materials", 0)).defaultStack();
        Qvx::DataContext& context = *paint->dataContext();
        Object layers = stackObject.getObject("stack");
        // The default stack's own layers go, leaving exactly the three made below; the reopened
        // stack is checked for that count.
        layers.clearArray("items");
        const auto layer = [&](const char* label, bool effect, bool mask) {
            Object made = Qvx::createPaintLayer(context);
            made.setPrimitive("label", Primitive(std::string(label)));
            if (effect)
                made.getObject("actions").appendObject("items", Qvx::createLevelsFilter(context, 1));
            if (mask) {
                Object maskStack = context.createObject("DataStackActions");
                maskStack.appendObject("items", Qvx::createActionGroup(context, true, true));
                made.setObject("maskActions", maskStack);
            }
            layers.appendObject("items", made);
            return made;
        };
        base = layer("Base", true, false);
        masked = layer("Masked", true, true);
        plain = layer("Plain", false, false);
    }

    // The base name "layers" is also what the window title is matched against.
    QString project() const { return home.home() + QStringLiteral("/layers.tlp"); }

    // Declared first and so destroyed last: the mounted folder and the project file lie inside it.
    PrivateHome home;
    std::unique_ptr<Qvx::FileSystemArchive> folder;
    std::unique_ptr<Qvx::MeshImport> meshImport;
    std::unique_ptr<Qvx::PaintDocument> paint;
    std::unique_ptr<Qvx::LayersStackStateDocument> state;
    Object stackObject, base, masked, plain;
};

TEST_F(LayersDockRun, TheRowsShowTheirEffectMarkersAndTheirSavedZonesComeBack)
{
    // A fatal assertion inside makeProject only returns from makeProject; this wrapper stops the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(makeProject());
    App* core = App::instance();
    Qvx::K7AppState::instance()->setEditedStack(stackObject);
    {
        Qvx::LayersStackView panel;
        panel.setData(stackObject.getObject("stack"));
        ASSERT_NE(panel.layerWidget(masked), nullptr);
        panel.layerWidget(masked)->setSelectedZone(Qvx::LayerView::MaskZone);
        // Puts the rows' zones into the state document, which is stored with the project, so it
        // has to precede the save.
        panel.saveState(state->stackState(stackObject));
    }
    ASSERT_TRUE(core->doAction(App::LOCK_PROJECT));
    ASSERT_TRUE(core->saveProject(project()));

    // The container's own reader finds one entry per row, the masked layer's on its mask.
    const QJsonObject states = paintEntries(project()).value(QStringLiteral("editor/layersstackstate.bin")).toObject();
    // Two parallel arrays: the stack uid at index i of "states" owns the rows at index i of
    // "layersStates".
    const QJsonArray stateUids = states.value(QStringLiteral("states")).toArray();
    const int at = stateUids.toVariantList().indexOf(QVariant(double(stackObject.uid())));
    ASSERT_GE(at, 0) << QJsonDocument(states).toJson().toStdString();
    // Keyed by layer uid, so the order of the rows does not matter, while a missing or an extra
    // row still breaks the equality below.
    std::map<double, bool> rows;
    for (const QJsonValue& row : states.value(QStringLiteral("layersStates")).toArray().at(at).toArray())
        rows[row.toObject().value(QStringLiteral("layerUid")).toDouble()]
            = row.toObject().value(QStringLiteral("maskSelected")).toBool();
    EXPECT_EQ(rows,
        (std::map<double, bool> { { double(base.uid()), false }, { double(masked.uid()), true },
            { double(plain.uid()), false } }))
        << QJsonDocument(states).toJson().toStdString();

    // Reopened, a fresh panel takes the zones back.
    const uint64_t maskedUid = masked.uid();
    // Closing drops the document the layer objects came from, so only the uid copied above is used
    // from here on to recognise the masked layer.
    ASSERT_TRUE(core->doAction(App::CLOSE_PROJECT));
    // Clears the mesh url set by makeProject, so the load does not start from the settings of the
    // creation.
    core->setProjectSettings(Qvx::ProjectSettings());
    ASSERT_TRUE(core->loadProject(project()));
    ASSERT_TRUE(paint && state);
    const Object reopened = Qvx::MaterialPresenter(paint->dataContext()->root().getObjectAt("materials", 0))
                                .defaultStack();
    Qvx::K7AppState::instance()->setEditedStack(reopened);
    {
        Qvx::LayersStackView panel;
        panel.setData(reopened.getObject("stack"));
        // Follows setData, which gives the panel the layers whose zones are restored.
        panel.restoreState(state->stackState(reopened));
        const Object layers = reopened.getObject("stack");
        ASSERT_EQ(layers.arraySize("items"), 3u);
        for (int i = 0; i < 3; ++i) {
            const Object layer = layers.getObjectAt("items", i);
            ASSERT_NE(panel.layerWidget(layer), nullptr);
            // 1 is expected for the layer that was set to MaskZone, 0 for the other two.
            EXPECT_EQ(panel.layerWidget(layer)->selectedZone(), layer.uid() == maskedUid ? 1 : 0) << i;
        }
    }
    ASSERT_TRUE(core->doAction(App::LOCK_PROJECT));
    ASSERT_TRUE(core->doAction(App::CLOSE_PROJECT));

    // A test run of the application: the dock's rows draw two orange markers, a row's height apart (rows
    // squeezed into a short dock would bring them close), and neither the rows nor the panel log an error.
    const KeepGrabsOnFailure keep { home.root };
    keepFirstRunDialogsAway(home.config());
    DrivenApplication run(QStringLiteral(LIMNEX_APP_PATH), { QStringLiteral("--test"), project() },
        home.environment(), 90);
    const QString window = run.waitForWindow(QStringLiteral("^Tavrel Limnex [0-9.]+ - layers$"));
    ASSERT_FALSE(window.isEmpty()) << QString::fromLocal8Bit(run.process.readAll()).toStdString();
    const QString shot = home.root.filePath(QStringLiteral("dock.png"));
    std::vector<QRect> markers;
    // The result of the wait is ignored because the marker count decides. Each poll overwrites the
    // same image, and a failed grab keeps the markers of the previous one.
    waitUntil(
        [&] {
            if (grab(window, shot))
                markers = orangeMarkers(QImage(shot));
            // At least two, not exactly two: a third marker ends the wait at once and fails the
            // count below. The end of the application ends it too.
            return markers.size() >= 2 || !run.running();
        },
        60000);
    ASSERT_EQ(markers.size(), 2u);
    // Tops at 300 and 348 pass, 300 and 330 do not.
    EXPECT_GE(markers[1].top() - markers[0].top(), 40);
    // No quit is sent: the run started with --test is expected to end by itself.
    EXPECT_TRUE(run.process.waitForFinished(60000));
    EXPECT_EQ(run.process.exitCode(), 0);
    const QString log = home.log();
    // Without this, an empty log would satisfy the checks for absent errors below.
    EXPECT_FALSE(log.isEmpty());
    for (const char* channel : { "Layer view", "Layers stack view" })
        EXPECT_FALSE(log.contains(QStringLiteral("[DBG ERROR][%1]").arg(QLatin1String(channel)))) << log.toStdString();
}

} // namespace
