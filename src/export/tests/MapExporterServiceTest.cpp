/*
 * Drives MapExporter with a real core application and resources registry, while rendering, the
 * shader fetcher and the log are replaced or captured by test doubles. The fixture builds the
 * registry, then the core, then the exporter; opening a project through the core gives the
 * exporter its configuration and closing it takes the configuration away. Renders go through the
 * RenderService singleton, where a test installs either a delegate that answers at once or none.
 * Core, render service and shader fetcher are process-wide, so scoped objects and the fixture's
 * destructor undo what a test installs.
 */
#include "FakeShaderFetcher.h"
#include "LogCapture.h"
#include "archive/src/ArchiveSchemes.h"
#include "datautils/tests/TextureSetDocument.h"
#include "export/src/ExporterConfiguration.h"
#include "export/src/MapExporter.h"
#include "export/src/View2DRenderDelegate.h"
#include "export/src/VirtualExportPreset.h"
#include "image/src/QImageConversion.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/ProjectSettings.h"
#include "renderservice/src/IRenderServiceDelegate.h"
#include "renderservice/src/RenderService.h"
#include "resources/src/ResourcesManager.h"
#include "testsupport/src/SharedClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

using namespace Qvx;
using DataUtilsTest::TextureSetDocument;
using ExportTest::FakeShaderFetcher;

namespace {

const QUrl kViewportUrl(QStringLiteral("export-preset-generator://viewport2d"));

// Draws nothing: the preset test only needs a delegate to set and clear.
class NoView : public View2DRenderDelegate
{
public:
    void render(OglUtils::OglContextData&, const OglUtils::OglTexture&, uint64_t, View2DTextures&) override { }
};

// Answers every surface request at once with the surfaces it was given.
class ImmediateDelegate : public IRenderServiceDelegate
{
public:
    explicit ImmediateDelegate(RenderSurfaceList surfaces)
        : surfaces_(std::move(surfaces))
    {
    }
    // Never calls back. The exports under test ask for surfaces, and a request for textures would
    // get no answer here.
    void render(const RenderDescList&, TextureRenderCallback) override { }
    // Calls back before it returns, on the caller's thread, so save and copyToClipboard have their
    // result without an event loop or a second thread.
    void render(const RenderDescList& descs, SurfaceRenderCallback callback) override { callback(descs, surfaces_); }
    OglUtils::OglAutoTexture fillWithPadding(
        const PaintEngine::EnginePaddingOperation&, const PaintEngine::EngineRenderOptions&) override
    {
        return {};
    }
    void setRealtimeCallback(TextureRenderCallback) override { }
    void requestRealtimeRender(const RenderDescList&) override { }

private:
    RenderSurfaceList surfaces_;
};

// Installs `delegate` (null: none) for the life of the object.
struct InstalledDelegate
{
    explicit InstalledDelegate(IRenderServiceDelegate* delegate) { RenderService::instance().setDelegate(delegate); }
    // Sets null whatever was installed before, so nested scopes would leave the outer one without
    // its delegate.
    ~InstalledDelegate() { RenderService::instance().setDelegate(nullptr); }
};

boost::shared_ptr<Surfaces::Surface> redSurface()
{
    // Width and height differ, so an image written with its axes swapped fails the size check of
    // the save test.
    QImage image(4, 2, QImage::Format_RGB888);
    image.fill(QColor(255, 0, 0));
    return boost::make_shared<Surfaces::Surface>(Image::surfaceFromQImage(image));
}

// Members are built in the order of declaration and destroyed in reverse, and the fixture relies
// on it: the exporter goes before the registry it may use. The destructor's body runs before any
// member is destroyed, so the core is taken down while the registry still exists.
struct MapExporterServiceTest : ::testing::Test
{
    MapExporterServiceTest()
        : fileScheme(createFileScheme())
        , log(QStringLiteral("MapExporter"))
    {
    }
    ~MapExporterServiceTest() override
    {
        // Default settings remove the export URL a test may have stored, which matters when the
        // core was there before the fixture and lives on.
        K7CoreApplication_::instance()->setProjectSettings(ProjectSettings());
        if (!hadCore) // the core application made here must not outlive this test's registry
            K7CoreApplication_::destroyInstance();
    }

    // The settings go in before the signal, so that whoever listens to projectOpened already finds
    // the new export URL. With nullopt the project has no export URL of its own.
    void openProject(const std::optional<QUrl>& exportUrl)
    {
        ProjectSettings settings;
        settings.exportUrl = exportUrl;
        K7CoreApplication_::instance()->setProjectSettings(settings);
        emit K7CoreApplication_::instance()->projectOpened(0);
    }

    ResourcesManager_ registry; // before the core application, which would make its own
    // Has to be read before the next member calls instance(), which makes a core when there is
    // none. The destructor then destroys only a core that was made here.
    const bool hadCore = K7CoreApplication_::existingInstance() != nullptr;
    K7CoreApplication_* core = K7CoreApplication_::instance(); // before the exporter, which follows it
    std::unique_ptr<AbstractArchive> fileScheme; // where local files are written
    ExportTest::LogCapture log;
    QTemporaryDir dir;
    MapExporter exporter;
};

} // namespace

// An exporter made before the application's core (a preset lookup in a script or a test) starts none of its
// services: a core made then would keep its own resources manager for the rest of the process.
TEST(MapExporterWithoutCore, MakesNoCoreApplicationNorResourcesManager)
{
    // Both must be absent at the start, or the same checks at the end would prove nothing. A test
    // run earlier in the process that leaves a core or registry behind stops this one here.
    ASSERT_EQ(K7CoreApplication_::existingInstance(), nullptr);
    ASSERT_EQ(ResourcesManager_::instance(), nullptr);
    {
        MapExporter exporter;
        EXPECT_EQ(exporter.virtualPresets().size(), 2);
        // Asking the shared exporter must not make a core either.
        EXPECT_FALSE(MapExporter::instance()->virtualPresets().isEmpty());
        EXPECT_EQ(exporter.configuration(), nullptr);
    }
    EXPECT_EQ(K7CoreApplication_::existingInstance(), nullptr);
    EXPECT_EQ(ResourcesManager_::instance(), nullptr);
}

TEST_F(MapExporterServiceTest, WithoutAProjectTheOptionsAreTheirDefaults)
{
    // Each setter gets a value other than the one its getter is expected to give, so the checks
    // below could not pass if a setter took effect without a project.
    exporter.setFileFormat("exr");
    exporter.setBitDepth(3);
    exporter.setPadding(0);
    exporter.setDilation(2);
    exporter.setExportShaderParams(true);
    exporter.setProjectExportPreset("resource://shelf/p");
    EXPECT_EQ(exporter.configuration(), nullptr);
    EXPECT_EQ(exporter.exportPath(), "");
    EXPECT_EQ(exporter.projectExportPreset(), "");
    EXPECT_EQ(exporter.fileFormat(), "");
    // These are the getters' fallbacks without a configuration. They are not those of a new
    // ExportConfig, which starts with bit depth 0 and padding 2.
    EXPECT_EQ(exporter.bitDepth(), 1u);
    EXPECT_EQ(exporter.padding(), 4u);
    EXPECT_EQ(exporter.dilation(), 16u);
    EXPECT_FALSE(exporter.exportShaderParams());
}

TEST_F(MapExporterServiceTest, AProjectHasItsConfigurationUntilItCloses)
{
    openProject(QUrl::fromLocalFile(dir.path()));
    ASSERT_NE(exporter.configuration(), nullptr);
    EXPECT_EQ(exporter.exportPath(), dir.path());
    exporter.setBitDepth(2);
    exporter.setFileFormat("tga");
    exporter.setProjectExportPreset("resource://shelf/my preset");
    EXPECT_EQ(exporter.bitDepth(), 2u);
    EXPECT_EQ(exporter.fileFormat(), "tga");
    EXPECT_EQ(exporter.projectExportPreset(), "resource://shelf/my preset");
    EXPECT_TRUE(log.messages(LogSeverity::Warning).isEmpty());

    // The signal alone drops the configuration: no call here clears the project settings, yet the
    // getters return to their fallbacks.
    emit K7CoreApplication_::instance()->projectAboutToClose();
    EXPECT_EQ(exporter.configuration(), nullptr);
    EXPECT_EQ(exporter.bitDepth(), 1u);
    EXPECT_EQ(exporter.exportPath(), "");
}

TEST_F(MapExporterServiceTest, AnExportUrlThatIsNoLocalFileKeepsTheFolderAndWarns)
{
    openProject(QUrl(QStringLiteral("https://example.com/out")));
    ASSERT_NE(exporter.configuration(), nullptr);
    // The expected folder is read from a configuration made on the spot, so the test holds
    // whatever the default folder is on the machine it runs on.
    EXPECT_EQ(exporter.exportPath(), ExporterConfiguration(nullptr).exportPath());
    // (The application's own exporter, when made by an earlier test, follows the project too.)
    const QStringList warnings = log.messages(LogSeverity::Warning);
    ASSERT_FALSE(warnings.isEmpty());
    for (const QString& warning : warnings)
        EXPECT_EQ(warning, "https://example.com/out isn't a valid export url");
    emit K7CoreApplication_::instance()->projectAboutToClose();
}

TEST_F(MapExporterServiceTest, TheTwoDViewPresetExistsWhileADelegateIsSet)
{
    NoView view;
    EXPECT_FALSE(exporter.virtualPresets().contains(kViewportUrl));
    exporter.setView2DRenderDelegate(&view);
    // Setting the same delegate again must leave the preset listed.
    exporter.setView2DRenderDelegate(&view);
    const QMap<QUrl, VirtualExportPreset*> presets = exporter.virtualPresets();
    ASSERT_EQ(presets.count(kViewportUrl), 1);
    // The map holds plain pointers, so the preset is used only while its delegate is set; it
    // leaves the list once the delegate is cleared below.
    VirtualExportPreset* preset = presets.value(kViewportUrl);
    EXPECT_EQ(preset->name(), "2D View");

    // One RGBA map per call, added to those listed, whatever the configuration.
    TextureSetDocument doc;
    PresetOutputMaps maps;
    preset->createMaps(maps, doc.second, ExportConfig());
    ExportConfig other;
    other.fileFormat = "psd";
    preset->createMaps(maps, doc.second, other);
    ASSERT_EQ(maps.size(), 2);
    // Index 1 is what the second call added, with the psd configuration. That configuration leaves
    // no trace in the map, whose own config stays unset.
    EXPECT_EQ(QString::fromStdString(maps[1].map.path), "$textureSet_2D_View");
    EXPECT_EQ(maps[1].map.channels.size(), 4u);
    EXPECT_FALSE(maps[1].config.has_value());

    exporter.setView2DRenderDelegate(nullptr);
    EXPECT_FALSE(exporter.virtualPresets().contains(kViewportUrl));
    // The two presets that exist without a delegate, the same count as in the test without a core.
    EXPECT_EQ(exporter.virtualPresets().size(), 2);
}

TEST_F(MapExporterServiceTest, TheExportDialogNeedsAProjectAndAShaderFetcher)
{
    const MapExporter::ExportOptions options { dir.path(), "resource://shelf/p", false };
    EXPECT_FALSE(exporter.showExportDialog(nullptr, options, "exr")); // no project
    // A project without an export URL, so the folder checked further down can only come from the
    // options.
    openProject(std::nullopt);
    EXPECT_FALSE(exporter.showExportDialog(nullptr, options, "exr")); // no fetcher: nothing stored
    // The opened project starts with png, so this shows that the refused call did not store its
    // exr.
    EXPECT_EQ(exporter.fileFormat(), "png");
    {
        FakeShaderFetcher fetcher;
        // The dialog opens; closing it without an export answers false.
        QTimer closer;
        int closed = 0;
        // showExportDialog blocks until its modal dialog ends, so only something that runs inside
        // the dialog's event loop can close it. The timer must therefore be started before the
        // call. Ticks that find no modal dialog do nothing.
        QObject::connect(&closer, &QTimer::timeout, [&closed] {
            if (QDialog* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++closed;
                dialog->reject();
            }
        });
        closer.start(10);
        EXPECT_FALSE(exporter.showExportDialog(nullptr, options, "exr"));
        // A rejected dialog is no longer the active modal widget, so later ticks do not count it
        // again: one for this call, two after the next.
        EXPECT_EQ(closed, 1);
        // Format, folder and preset given to the call are stored although the dialog was rejected.
        EXPECT_EQ(exporter.fileFormat(), "exr");
        EXPECT_EQ(exporter.exportPath(), dir.path());
        EXPECT_EQ(exporter.projectExportPreset(), "resource://shelf/p");
        // Empty options leave what is stored.
        EXPECT_FALSE(exporter.showExportDialog(nullptr, MapExporter::ExportOptions(), QString()));
        EXPECT_EQ(closed, 2);
        EXPECT_EQ(exporter.fileFormat(), "exr");
        EXPECT_EQ(exporter.exportPath(), dir.path());
    }
    emit K7CoreApplication_::instance()->projectAboutToClose();
}

TEST_F(MapExporterServiceTest, ARenderedMapGoesToItsFileOrTheClipboard)
{
    const QString file = dir.filePath("mask.png");
    {
        InstalledDelegate none(nullptr);
        // Without a delegate nothing can be rendered, and this is the case in which the calls
        // answer false. A failed write further down answers true.
        EXPECT_FALSE(exporter.save(RenderDesc(), file));
        EXPECT_FALSE(exporter.copyToClipboard(RenderDesc()));
    }
    {
        InstalledDelegate rendered(new ImmediateDelegate({ redSurface() }));
        ASSERT_TRUE(exporter.save(RenderDesc(), file));
        const QImage written(file);
        ASSERT_EQ(written.size(), QSize(4, 2)) << log.errors().join("; ").toStdString();
        // The last pixel of the 4 x 2 image, so a picture cut short would show.
        EXPECT_EQ(written.pixelColor(3, 1), QColor(255, 0, 0));
        EXPECT_EQ(log.messages(LogSeverity::Info), QStringList { "Map export successful" });

        bool copied = true;
        // The result is and-ed into `copied`, so if the helper runs this more than once a single
        // failure sticks, and the exporter is not called again after it.
        const QColor onClipboard = readOwnCopy([&] { copied = copied && exporter.copyToClipboard(RenderDesc()); },
            [] { return QGuiApplication::clipboard()->image().pixelColor(0, 0); });
        EXPECT_TRUE(copied);
        EXPECT_EQ(onClipboard, QColor(255, 0, 0));
        // The save above logged entry 0, so the copy's message is entry 1. value() gives an empty
        // string when the list is shorter, which fails the check without an out-of-range access.
        EXPECT_EQ(log.messages(LogSeverity::Info).value(1), "Map successfully exported to clipboard");

        // Makes a plain file where the next path needs a folder, so that the folder cannot exist
        // and the write has to fail.
        ASSERT_TRUE(QFile(dir.filePath("blocker")).open(QIODevice::WriteOnly));
        // Still true: the answer says that a render came back, not that the file was written. The
        // failed write shows only in the log.
        EXPECT_TRUE(exporter.save(RenderDesc(), dir.filePath("blocker/x.png")));
        ASSERT_FALSE(log.errors().isEmpty());
        EXPECT_TRUE(log.errors().last().startsWith("Map export failed ("));
    }
}

TEST_F(MapExporterServiceTest, AnEmptyRenderWritesNothingAndSaysSo)
{
    // In both cases the delegate does call back, once with a list of no elements and once with a
    // list of one null pointer. Code that only tests the list for emptiness would go on to use the
    // null surface.
    const struct
    {
        const char* what;
        RenderSurfaceList surfaces;
    } cases[] = { { "no surface", {} }, { "a null surface", { nullptr } } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A capture of its own for each case, so that the count below starts from zero and reaches
        // two: one error from save and one from copyToClipboard.
        ExportTest::LogCapture local(QStringLiteral("MapExporter"));
        InstalledDelegate rendered(new ImmediateDelegate(c.surfaces));
        const QString file = dir.filePath("empty.png");
        // Cleared first, so an image left by an earlier test is not mistaken for one copied here.
        QGuiApplication::clipboard()->clear();
        EXPECT_TRUE(exporter.save(RenderDesc(), file));
        EXPECT_TRUE(exporter.copyToClipboard(RenderDesc()));
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
        ASSERT_EQ(local.errors().size(), 2);
        EXPECT_TRUE(local.errors()[0].startsWith("Map export failed ("));
        EXPECT_TRUE(local.messages(LogSeverity::Info).isEmpty());
    }
}

TEST_F(MapExporterServiceTest, AShaderInstancesFileGoesToTheFetchersImport)
{
    const QString valid = dir.filePath("valid.json");
    const QString invalid = dir.filePath("invalid.json");
    QFile file(valid);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"texturesets": {"Body": {"shader": "main"}}})");
    // Closing flushes the buffered text, which must be on disk before the import reads the file.
    file.close();
    QFile broken(invalid);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{ not json");
    broken.close();

    MapExporter::importShaderInstancesFrom(valid); // no fetcher: nothing happens
    FakeShaderFetcher fetcher;
    // A file that cannot be opened leads to no import at all, unlike the broken one below, which
    // is passed on.
    MapExporter::importShaderInstancesFrom(dir.filePath("absent.json"));
    EXPECT_TRUE(fetcher.imported.isEmpty());
    MapExporter::importShaderInstancesFrom(valid);
    MapExporter::importShaderInstancesFrom(invalid);
    ASSERT_EQ(fetcher.imported.size(), 2);
    EXPECT_EQ(fetcher.imported[0].toMap()["texturesets"].toMap()["Body"].toMap()["shader"], "main");
    // Text that does not parse still reaches the fetcher, as an invalid variant, so an importer
    // has to cope with one.
    EXPECT_FALSE(fetcher.imported[1].isValid());
}

TEST_F(MapExporterServiceTest, ASingleMapExportThatCannotRenderAnswersFalse)
{
    InstalledDelegate none(nullptr); // the job ends with an error at once
    TextureSetDocument doc;
    ExportConfig config;
    config.fileFormat = "png";
    const QString path = dir.filePath("single/Body_color.png");
    ExportTest::LogCapture errors(QStringLiteral("MapExporter"));
    EXPECT_FALSE(exporter.exportChannelMap(0x1, path, doc.stack, config));
    // A mesh map is exported from the texture set's material, where channels and virtual maps take
    // the stack and an object channel takes the layer.
    EXPECT_FALSE(exporter.exportMeshMap(2, path, doc.material, config));
    EXPECT_FALSE(exporter.exportVirtualMap("Normal_OpenGL", path, doc.stack, config));
    EXPECT_FALSE(exporter.exportObjectChannel(0x1, doc.layer(0), path, config));
    // Four failed exports with at least one error each. The check is a lower bound because one
    // failure may log several lines.
    EXPECT_GE(errors.errors().size(), 4);
    // Without a stack there is nothing to export from.
    EXPECT_FALSE(exporter.exportChannelMap(0x1, path, Object(), config));
    EXPECT_FALSE(exporter.exportObjectChannel(0x1, Object(), path, config));
    EXPECT_TRUE(errors.errors().last().startsWith("Map export failed ("));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(MapExporterServiceTest, ADryRunListsTheFilesAndWritesNothing)
{
    TextureSetDocument doc;
    const MapExporter::ExportOptions options { dir.path(), ExporterConfiguration::defaultPresetUrl().toString(),
        false };
    ExportConfig config;
    config.fileFormat = "png";
    // Without a shader fetcher there is no document export.
    EXPECT_TRUE(exporter.dryRunExportDocumentMaps(options, config, { doc.stack }).isEmpty());
    EXPECT_TRUE(exporter.exportDocumentMaps(options, config, { doc.stack }).isEmpty());

    FakeShaderFetcher fetcher;
    const QMap<Object, ExportedMaps> planned = exporter.dryRunExportDocumentMaps(options, config, { doc.stack });
    // One entry for the one stack passed in, keyed by that stack.
    ASSERT_EQ(planned.size(), 1);
    // Stops here on an empty list, over which the loop below would pass without checking anything.
    ASSERT_FALSE(planned.first().isEmpty());
    for (const ExportedMap& map : planned.first()) {
        EXPECT_TRUE(map.filePath.startsWith(dir.path() + "/Body")) << map.filePath.toStdString();
        EXPECT_TRUE(map.filePath.endsWith(".png")) << map.filePath.toStdString();
    }
    // AllEntries takes in files and folders, so even an empty subfolder made by the dry run or by
    // the refused export would fail this.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}
