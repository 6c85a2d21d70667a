// The display-settings dock as the viewport reads it: its defaults, the typed getters and their fallbacks, the
// direct setters, the project's document from opening to closing.

#include "painteditor/src/ViewerSettings.h"

#include "GuiFixture.h"
#include "PaintEditorTestSupport.h"
#include "archive/src/AbstractArchive.h"
#include "archive/src/ArchiveSchemes.h"
#include "data/src/DataContext.h"
#include "data/src/TranslatedValue.h"
#include "k7applicationstate/src/K7AppState.h"
#include "oglutils/src/QGLManager_.h"
#include "painteditor/src/GraphicsSceneSynchronizer.h"
#include "painteditor/src/PaintViewerCoreServices.h"
#include "painteditor/src/ViewerSettingsData.h"
#include "painteditor/src/ViewerSettingsDefaults.h"
#include "painteditor/src/ViewerSettingsDocument.h"
#include "painteditor/src/ViewerSettingsFactory.h"
#include "painteditor/src/ViewerSettingsSerializer.h"
#include "paintengine/tests/support/GlslValidation.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ResourceShader.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QUndoStack>
#include <QUrl>
#include <cmath>
#include <functional>
#include <sstream>

namespace Qvx::test {
namespace {

// The archive path under which openStored plants the encoded settings.
const QString kEntry = QStringLiteral("editor/viewersettings.ini");

class ViewerSettingsTest : public DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // Start-up mounts the application's own resources ("qt:///").
        if (!AbstractArchive::mountedArchiveAt(QUrl(QStringLiteral("qt:///"))))
            qtScheme_ = createQtScheme();
        // Built without a project, so a test that opens none sees the dock as it is right after
        // start-up.
        dock = std::make_unique<ViewerSettings>();
        logged(QStringLiteral("Viewer settings"));
    }
    void TearDown() override
    {
        // The dock is destroyed before the resource scheme and the project, in the reverse order
        // of their set-up.
        dock.reset();
        qtScheme_.reset();
        DocumentFixture::TearDown();
    }

    // A project whose stored settings are the defaults with the edits of `edit`, and with these tool-overlay,
    // sampling and mesh-map values.
    void openStored(const std::function<void(Object& material)>& edit)
    {
        // A separate context used just to produce the bytes. The dock later works on the tree
        // decoded from them, not on this one.
        const std::unique_ptr<DataContext> settings(createDefaultViewerSettings());
        Object root = settings->root();
        // The values set here differ from the defaults, for example opacity 0.75 against 0.25. A
        // getter that fell back to its default would therefore stand out.
        root.setPrimitive("currentMode", Primitive(uint32_t(1)));
        root.getObjectAt("perModeData", AdditionalMap).setPrimitive("meshMapUsage", Primitive(int32_t(4)));
        Object preview = root.getObject("toolPreview");
        preview.setPrimitive("stencilOpacity", Primitive(0.75f));
        preview.setPrimitive("particleSizeCoef", Primitive(0.5f));
        preview.setPrimitive("particleOpacity", Primitive(0.25f));
        preview.setPrimitive("hideStencilWhenPainting", Primitive(false));
        preview.setPrimitive("enableWireframe", Primitive(true));
        preview.setPrimitive("wireframeColor", Primitive(PaintData::Float3(0.f, 0.5f, 1.f)));
        preview.setPrimitive("wireframeOpacity", Primitive(0.9f));
        Object sampling = root.getObject("samplingSettings");
        // Stored as 2 but read as -2, because the getter turns the sign.
        sampling.setPrimitive("lodBias", Primitive(int32_t(2)));
        sampling.setPrimitive("anisotropy", Primitive(int32_t(4)));
        Object material = root.getObjectAt("perModeData", Material);
        // The caller's edits come last before encoding, so they become part of the saved state and
        // do not count as a modification.
        edit(material);
        std::ostringstream out;
        ViewerSettingsSerializer::instance().binaryEncode(out, TranslatedValue(root));
        openProject({ { kEntry, QByteArray::fromStdString(out.str()) } });
        // The dock builds its document here and then fills in a missing environment or shader
        // instance. Tests that need an unmodified start must supply both in their edit.
        dock->onProjectOpened(project.get(), nullptr);
    }
    // A shader instance named `name` in the material record.
    static void addInstance(Object& material, const char* name)
    {
        // The new record is made in the context of the list it joins.
        Object shader = material.context()->createObject("ShaderData");
        shader.setPrimitive("name", Primitive(name));
        shader.setObject("dispTess", material.context()->createObject("DisplacementTessellationData"));
        material.appendObject("shaders", shader);
    }

    // Fetched anew on each call, because opening and closing replace the tree behind the dock.
    // With no project open the result is null.
    Object material() const { return dock->settingsData(Material); }

    std::unique_ptr<ViewerSettings> dock;

private:
    std::unique_ptr<AbstractArchive> qtScheme_;
};

// Every getter, as a text, for comparing whole tables.
QStringList getters(const ViewerSettings& settings)
{
    // The order of this list is relied on by the tests that compare it: the first twelve texts run
    // from the mode to the environment rotation, followed by the environment URL, the mesh map
    // usage and the solo channel. Numbers are printed with six significant digits, so the float
    // 0.4 reads as "0.4", and a flag reads as "0" or "1".
    const PaintData::Float3 colour = settings.wireframeColor();
    return { QString::number(settings.currentMode()), QString::number(settings.anisotropy()),
        QString::number(settings.lodBias()), QString::number(settings.hideStencilWhenPainting()),
        QString::number(settings.stencilOpacity()), QString::number(settings.particleOpacity()),
        QString::number(settings.particleSizeCoef()), QString::number(settings.enableWireframe()),
        QStringLiteral("%1 %2 %3").arg(colour[0]).arg(colour[1]).arg(colour[2]),
        QString::number(settings.wireframeOpacity()), QString::number(settings.exposure()),
        QString::number(settings.cubemapRotation()), settings.cubemapUrl().toString(),
        QString::number(settings.meshMapUsage()), QString::number(settings.soloChannel()) };
}

TEST_F(ViewerSettingsTest, BeforeAnyProjectTheDefaultsShowWithTheDefaultEnvironmentAndMainShader)
{
    // These assertions end the test early, since both resources are used through their pointers
    // below.
    ASSERT_NE(dock->defaultEnvironment(), nullptr);
    ASSERT_NE(dock->defaultShader(), nullptr);
    EXPECT_EQ(dock->defaultEnvironment()->usage(), AbstractResource::Usages(AbstractResource::ENVIRONMENT));
    EXPECT_EQ(dock->defaultShader()->usage(), AbstractResource::Usages(AbstractResource::SHADER));
    // The default resources belong to a context of their own named "viewer", which is also the
    // authority in their addresses.
    EXPECT_TRUE(ResourcesManager_::instance()->hasContext(QStringLiteral("viewer"), true));
    EXPECT_EQ(dock->defaultShader()->resourceUrl().authority(), QStringLiteral("viewer"));

    EXPECT_EQ(dock->cubemapUrl().toString().toStdString(), dock->defaultEnvironment()->resourceUrl().toStdString());
    EXPECT_TRUE(dock->cubemapUrl().toString().startsWith(QLatin1String("resource://viewer/panorama")));
    ASSERT_EQ(material().arraySize("shaders"), 1u);
    const Object main = material().getObjectAt("shaders", 0);
    EXPECT_EQ(main.getByteArray("name"), "Main shader");
    EXPECT_TRUE(main.getObject("dispTess").isValid());
    EXPECT_EQ(main.getByteArray("shaderUrl"), dock->defaultShader()->resourceUrl().toStdString());
    // The stored address has a version added to the plain one, so only its beginning can be
    // compared.
    EXPECT_TRUE(QString::fromStdString(main.getByteArray("shaderUrl"))
                    .startsWith(ViewerSettings::DefaultShaderUrl + QLatin1String("?version=")));
    // The environment address was checked above, so the comparison stops before it.
    EXPECT_EQ(getters(*dock).mid(0, 12),
        (QStringList { "2", "2", "0", "1", "0.25", "0.5", "0.25", "0", "0.937 0.306 0.208", "0.4", "1", "0" }));
    EXPECT_TRUE(logged(QStringLiteral("Viewer settings")).isEmpty());
}

TEST_F(ViewerSettingsTest, TheGettersReadTheProjectsSettings)
{
    // The edit supplies the three material values. The others come from the fixed values in
    // openStored.
    openStored([](Object& material) {
        material.setPrimitive("cubemapUrl", Primitive("resource://shelf/sky"));
        material.setPrimitive("exposure", Primitive(2.f));
        material.setPrimitive("cubemapRotation", Primitive(0.25f));
    });
    // The third text is "-2" for a stored bias of 2. The other texts equal the stored values, and
    // the solo channel keeps its default 0.
    EXPECT_EQ(getters(*dock),
        (QStringList { "1", "4", "-2", "0", "0.75", "0.25", "0.5", "1", "0 0.5 1", "0.9", "2", "0.25",
            "resource://shelf/sky", "4", "0" }));
    EXPECT_TRUE(logged(QStringLiteral("Viewer settings")).isEmpty());
}

TEST_F(ViewerSettingsTest, OpeningEnsuresTheDefaultsAfterTheSavedHash)
{
    // An empty environment and no instance: both defaults are written, so the project is modified at once.
    openStored([](Object&) {});
    // The comparison state is taken from the loaded content before the defaults go in, so filling
    // them in shows up as a change.
    EXPECT_EQ(dock->document()->isModified(), 1);
    EXPECT_TRUE(dock->cubemapUrl().toString().startsWith(QLatin1String("resource://viewer/panorama")));
    ASSERT_EQ(material().arraySize("shaders"), 1u);
    EXPECT_EQ(material().getObjectAt("shaders", 0).getByteArray("name"), "Main shader");
    // The dock and the document share one tree, so a change made through either is seen by both.
    EXPECT_EQ(dock->data(), dock->document()->root());
    EXPECT_TRUE(dock->isEnabled());

    // A valid URL of a missing resource stays, and an existing instance list is kept.
    dock->onProjectAboutToClose();
    openStored([](Object& material) {
        material.setPrimitive("cubemapUrl", Primitive("resource://shelf/gone"));
        addInstance(material, "Toon");
    });
    // With an address and an instance already present nothing is written on opening. The address
    // need not lead to an existing resource.
    EXPECT_EQ(dock->document()->isModified(), 0);
    EXPECT_EQ(dock->cubemapUrl().toString(), QStringLiteral("resource://shelf/gone"));
    ASSERT_EQ(material().arraySize("shaders"), 1u);
    EXPECT_EQ(material().getObjectAt("shaders", 0).getByteArray("name"), "Toon");
}

TEST_F(ViewerSettingsTest, AfterClosingEveryGetterAnswersItsFallbackWithoutLogging)
{
    openStored([](Object&) {});
    // Closing drops the document, so the stored values from openStored must not show through
    // afterwards.
    dock->onProjectAboutToClose();
    // Installed after closing, so the empty capture at the end speaks for the getters and setters
    // alone.
    QtMessageCapture debug;
    EXPECT_EQ(dock->document(), nullptr);
    EXPECT_FALSE(dock->isEnabled());
    EXPECT_TRUE(dock->settingsData(Material).isNull());
    // Most fallbacks equal the defaults, but the mode is 0 instead of 2, the environment address
    // is empty and the mesh map usage is -1.
    EXPECT_EQ(getters(*dock),
        (QStringList {
            "0", "2", "0", "1", "0.25", "0.5", "0.25", "0", "0.937 0.306 0.208", "0.4", "1", "0", "", "-1", "0" }));
    // The setters do nothing either.
    dock->setSoloChannel(4);
    // Without a document there is nothing to write to, and the call returns quietly instead of
    // logging a failure.
    dock->setMeshMapUsage(3);
    EXPECT_TRUE(logged(QStringLiteral("Viewer settings")).isEmpty());
    EXPECT_TRUE(debug.taken().isEmpty());
}

TEST_F(ViewerSettingsTest, AFailingReadLogsAndAnswersTheFallback)
{
    openStored([](Object&) {});
    // A handle to the live tree, so the damage done below is what the getters meet.
    Object root = dock->data();
    root.setObject("toolPreview", Object());
    // The two changes cause two different errors: a null sub-record for the overlay values and an
    // index past the end for the mode records.
    root.clearArray("perModeData");
    QtMessageCapture debug;

    // The answer is the fallback 0.25 and no longer the stored 0.75.
    EXPECT_EQ(dock->stencilOpacity(), 0.25f);
    EXPECT_FLOAT_EQ(dock->exposure(), 1.f);
    const QStringList lines = debug.taken();
    // One line per failed read, in the order of the two calls above. A missing document is silent,
    // while a damaged one is reported.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(QLatin1String("[Viewer settings]"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QLatin1String("Null object access"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QLatin1String("Out of bounds"))) << lines[1].toStdString();
    // Read after the messages were taken, so whatever it logs does not disturb the count of two.
    EXPECT_TRUE(dock->settingsData(Material).isNull());
}

TEST_F(ViewerSettingsTest, TheSettersWriteWithoutUndoAndModifyTheDocument)
{
    // An environment and an instance are supplied so that opening writes nothing and the document
    // starts unmodified.
    openStored([](Object& material) {
        material.setPrimitive("cubemapUrl", Primitive("resource://shelf/sky"));
        addInstance(material, "Toon");
    });
    ViewerSettingsDocument* document = dock->document();
    ASSERT_EQ(document->isModified(), 0);
    // Taken after opening, so the later comparison covers just the setters.
    const int undoCount = K7AppState::instance()->undoStack()->count();

    struct Row
    {
        const char* name;
        std::function<void()> set;
        std::function<bool()> written;
    };
    // Each row pairs a setter with a check that reads the value back. The row that clears the
    // environment has to follow the one that sets it, or it would not show that an address was
    // removed.
    const std::vector<Row> rows = {
        { "solo channel", [&] { dock->setSoloChannel(0x400000u); }, [&] { return dock->soloChannel() == 0x400000u; } },
        { "mesh-map usage", [&] { dock->setMeshMapUsage(2); }, [&] { return dock->meshMapUsage() == 2; } },
        { "resource image", [&] { dock->setResourceImageUrl(QStringLiteral("resource://shelf/grid.png")); },
            [&] {
                return dock->settingsData(AdditionalMap).getByteArray("resourceImageUrl")
                    == "resource://shelf/grid.png";
            } },
        { "environment", [&] { dock->setCubemapResource(dock->defaultEnvironment()); },
            [&] { return dock->cubemapUrl().toString().startsWith(QLatin1String("resource://viewer/panorama")); } },
        { "no environment", [&] { dock->setCubemapResource(nullptr); }, [&] { return dock->cubemapUrl().isEmpty(); } },
    };
    for (const Row& row : rows) {
        row.set();
        EXPECT_TRUE(row.written()) << row.name;
    }
    // The rows write into the tree directly, so the document sees the changes although the undo
    // stack does not grow.
    EXPECT_EQ(document->isModified(), 1);
    EXPECT_EQ(K7AppState::instance()->undoStack()->count(), undoCount);

    // An unchanged mesh-map usage is not written again.
    QSignalSpy refreshed(dock.get(), &ViewerSettings::settingsChanged);
    // The table above already left the usage at 2, so this call finds the same value and sends no
    // signal.
    dock->setMeshMapUsage(2);
    EXPECT_EQ(refreshed.count(), 0);
    dock->setMeshMapUsage(5);
    // At least one signal is required and the exact number is left open.
    EXPECT_GE(refreshed.count(), 1);
}

// Locking twice and unlocking once leaves the dock unlocked, so calls are not counted and nested
// locks do not hold.
TEST_F(ViewerSettingsTest, TheViewModeLockIsAFlag)
{
    EXPECT_FALSE(dock->isViewModeLocked());
    dock->lockViewMode();
    dock->lockViewMode();
    EXPECT_TRUE(dock->isViewModeLocked());
    dock->unlockViewMode();
    EXPECT_FALSE(dock->isViewModeLocked());
}

TEST_F(ViewerSettingsTest, TheCoresFactoryMakesADockItReadsThroughTheSceneSettings)
{
    PaintViewerCoreServices& services = PaintViewerCoreServices::installed();
    // The hook is shared by the process. It is kept and put back right after use, so other tests
    // find what was there before.
    const auto previous = services.createViewerSettings;
    installViewerSettingsFactory();
    ViewerSettingsHandle handle = services.createViewerSettings();
    services.createViewerSettings = previous;

    ASSERT_TRUE(handle.settings);
    // Leads from the interface the core holds back to the concrete dock, and gives null when
    // handed null.
    ViewerSettings* made = viewerSettingsOf(handle.settings.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(handle.notifier, made);
    EXPECT_EQ(viewerSettingsDock(), made);
    EXPECT_EQ(handle.settings->currentMode(), int(made->currentMode()));
    EXPECT_EQ(handle.settings->settingsData(Material), made->settingsData(Material));
    // The core passes a signed mode, and a negative one is answered with a null object instead of
    // being used as an index.
    EXPECT_TRUE(handle.settings->settingsData(-1).isNull());
    EXPECT_EQ(viewerSettingsOf(nullptr), nullptr);

    // The core's handle outlives a dock the main window destroyed.
    delete made;
    // The handle does not own the dock, so the dock can be destroyed on its own. Afterwards the
    // handle answers like a closed dock, with mode 0 and null data.
    EXPECT_EQ(viewerSettingsDock(), nullptr);
    EXPECT_EQ(handle.settings->currentMode(), 0);
    EXPECT_TRUE(handle.settings->settingsData(Material).isNull());
    // Released on purpose after the dock is gone, to show that letting go of the handle does not
    // depend on it.
    handle.settings.reset();
}

} // namespace
} // namespace Qvx::test

namespace Qvx::test {
namespace {

// The default resources as the viewport gets them: the sky read by ImageMagick and by our image resource, the
// shader spliced into the viewport's programs, each stage accepted by the reference compiler, its tweaks made.
class ViewerDefaultResources : public ViewerSettingsTest
{
protected:
    void SetUp() override
    {
        // Made before the base set-up, so OpenGL is available by the time the dock and its default
        // resources are created. After a skip Google Test still runs TearDown, where dock is then
        // empty and resetting it does nothing.
        manager = std::make_unique<QGLManager_>();
        if (!manager->isInitialized())
            GTEST_SKIP() << "no usable OpenGL";
        ViewerSettingsTest::SetUp();
    }
    void TearDown() override
    {
        // The base tear-down destroys the dock first, while the OpenGL manager still exists.
        ViewerSettingsTest::TearDown();
        manager.reset();
    }

    std::unique_ptr<QGLManager_> manager;
};

TEST_F(ViewerDefaultResources, TheSkyIsARadianceImageAndTheShaderBuildsWithItsTweaks)
{
    QProcess identify;
    // The outside program reads the file straight from the source tree and prints format, width
    // and height, which gives a second opinion on what the image resource reports.
    identify.start(QStringLiteral("identify"),
        { QStringLiteral("-format"), QStringLiteral("%m %w %h"),
            QStringLiteral(LIMNEX_TEST_DATA_DIR "/../../resources/viewer/panorama.hdr") });
    ASSERT_TRUE(identify.waitForFinished(20000));
    EXPECT_EQ(identify.readAllStandardOutput(), QByteArray("HDR 128 64"));
    ResourceImage* sky = dock->defaultEnvironment();
    {
        // The size is read under a read lock, and the block releases it before the shader is
        // locked.
        const ResourceLockGuard guard(ResourceLockGuard::Read, sky);
        EXPECT_EQ(sky->surfaceSize(), QSize(128, 64));
    }

    ResourceShader* shader = dock->defaultShader();
    // Held until the end of the test, because program refers to data inside the shader.
    const ResourceLockGuard guard(ResourceLockGuard::Read, shader);
    const OGLHelpers::ShaderDescriptions& program = shader->program(0, 0);
    // The names follow the order of the stage indices, since the loop below pairs them by
    // position.
    const char* kinds[] = { "vert", "tesc", "tese", "geom", "frag" };
    std::vector<std::pair<std::string, std::string>> stages;
    for (int i = 0; i < OGLHelpers::shaderStageCount; ++i)
        if (!program[i].source.isEmpty())
            stages.emplace_back(kinds[i], program[i].source.toStdString());
    // A drawable program has at least a vertex and a fragment stage. The stages with an empty
    // source were left out above.
    EXPECT_GE(stages.size(), 2u);
    // The compile check runs where the validator is installed and is passed over elsewhere, while
    // the remaining checks still count.
    if (PaintEngine::Test::haveGlslangValidator())
        PaintEngine::Test::expectStagesCompile(stages, "pbr-metal-rough");

    // A new project's main shader gets the shader's parameters.
    openStored([](Object&) {});
    // The stored settings had no instance, so this one was added by the dock on opening, with the
    // default shader's address.
    const Object main = material().getObjectAt("shaders", 0);
    EXPECT_EQ(main.getByteArray("shaderUrl"), shader->resourceUrl().toStdString());
    // The exact number depends on the shader source, so the test just asks that parameters were
    // created.
    EXPECT_GT(main.arraySize("tweaks"), 0u);
}

} // namespace
} // namespace Qvx::test
