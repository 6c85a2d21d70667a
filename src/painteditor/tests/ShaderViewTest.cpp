// The "Shader settings" panel inside the display settings dock: a shader picked on its zone is one step on the
// shown instance's history that the panel's Undo reverses (the path-tracer material keeps its new values), and
// the instance name typed in the panel.

#include "painteditor/src/ShaderView.h"

#include "FakeIRayService.h"
#include "GuiFixture.h"
#include "PaintEditorTestSupport.h"
#include "archive/src/AbstractArchive.h"
#include "archive/src/ArchiveSchemes.h"
#include "archive/src/FileSystemArchive.h"
#include "data/src/DataContext.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/Slider.h"
#include "oglutils/src/QGLManager_.h"
#include "painteditor/src/DataShaderController.h"
#include "painteditor/src/DisplacementTessellationView.h"
#include "painteditor/src/DisplaySettingsPanels.h"
#include "painteditor/src/DisplaySettingsServices.h"
#include "painteditor/src/ViewerSettings.h"
#include "painteditor/src/ViewerSettingsData.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ResourceShader.h"
#include "views/src/ResourceDropZone.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

namespace Qvx::test {
namespace {

// The zone of the panel: the test plays the user's pick or drop.
class FakeShaderZone : public ResourceDropZone
{
public:
    using ResourceDropZone::ResourceDropZone;
    void setIcon(const QIcon&) override { }
    // Text and filter name are recorded for the tests to compare; the other setters are
    // deliberately empty because no test reads what they receive.
    void setText(const QString& value) override { text = value; }
    void setClearable(bool) override { }
    void setTitle(const QString&) override { }
    void setIconSize(const QSize&) override { }
    void setAdvancedOptionsVisible(bool) override { }
    void setAnchorModel(ResourcePicker::Anchors*) override { }
    void setResourcesFilterName(const QString& name) override { filter = name; }
    QString resourcesFilterName() const override { return filter; }

    QString text;
    QString filter;
};

// The parameters both shaders declare: "roughness" in both, "gain" a float in the first and an int in the second.
const char* const kFirstShader = "//: param custom { \"default\": 0.5 }\nuniform float roughness;\n"
                                 "//: param custom { \"default\": 0.25 }\nuniform float gain;\n"
                                 "void shade(V2F inputs)\n{\n  albedoOutput(vec3(roughness * gain));\n}\n";
// The defaults differ from the first shader's (0.9 against 0.5 for "roughness"), so a value
// carried over can be told from one that was reset.
const char* const kSecondShader = "//: param custom { \"default\": 0.9 }\nuniform float roughness;\n"
                                  "//: param custom { \"default\": 3 }\nuniform int gain;\n"
                                  "void shade(V2F inputs)\n{\n  albedoOutput(vec3(roughness * float(gain)));\n}\n";

// Builds a whole dock with one texture set and two loaded shaders, the first one shown. Tests act
// on the widgets and then read the result from the settings data and the undo history.
class ShaderViewTest : public DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // The shaders' parameters are read from their assembled programs.
        manager = std::make_unique<QGLManager_>();
        // Ends setup before the dock and the shelf exist; TearDown still runs and meets null
        // pointers.
        if (!manager->isInitialized())
            GTEST_SKIP() << "no usable OpenGL";
        // Mounts the scheme only if nobody has yet, so the fixture later releases just what it
        // mounted itself.
        if (!AbstractArchive::mountedArchiveAt(QUrl(QStringLiteral("qt:///"))))
            qtScheme_ = createQtScheme();
        // Set before the dock is built, so that the panel gets its zone from here. The factory
        // keeps `this`, and `zone` points to the latest zone created.
        ResourceDropZone::setFactory([this](QWidget* parent) {
            zone = new FakeShaderZone(parent);
            return zone;
        });
        installDisplaySettingsPanels();
        paint = std::make_unique<DataContext>();
        document = paint->createObject("DataDocument");
        paint->setRoot(document);
        // The document is published before the dock is constructed, and the dock in turn exists
        // before the project is opened.
        K7AppState::instance()->setDocument(document);
        dock = std::make_unique<ViewerSettings>();
        openProject({});
        dock->onProjectOpened(project.get(), nullptr);
        logged(QStringLiteral("Viewer settings"));

        Object textureSet = paint->createObject("DataMaterial");
        textureSet.setPrimitive("sceneMaterialName", Primitive(std::string("t0")));
        // The same number 0 that the tests pass to setShaderResource and shaderUndoStack.
        textureSet.setPrimitive("shaderId", Primitive(uint64_t(0)));
        document.appendObject("materials", textureSet);
        Object stack = paint->createObject("DataMaterialStack");
        textureSet.appendObject("stacks", stack);
        K7AppState::instance()->setEditedStack(stack);
        dock->onEditedStackChanged(stack);

        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        ASSERT_TRUE(folder->mount());
        // The manager is a shared instance that outlives the fixture, so TearDown has to remove
        // this context explicitly.
        shelf = ResourcesManager_::instance()->createContext(QStringLiteral("shaderviewshelf"), folder.get());
        first = shaderFile("first", kFirstShader);
        second = shaderFile("second", kSecondShader);
        dock->setShaderResource(0, first.get());
        // The cast gives null if the dock holds another kind of widget, hence the null check at
        // the start of each test.
        view = qobject_cast<ShaderView*>(dock->shaderView());
        dock->show();
    }
    void TearDown() override
    {
        // The dock goes first, while the shaders, settings document and GL manager it was working
        // with are still alive. From here on `view` and `zone` must not be used.
        dock.reset();
        first.reset();
        second.reset();
        // Null when setup stopped before creating the context. It is removed before the archive it
        // was created on is destroyed.
        if (shelf)
            ResourcesManager_::instance()->removeContext(shelf);
        folder.reset();
        // These entries and the zone factory are reached through static calls and would carry over
        // into the next test, so each is emptied. The factory in particular holds a pointer to
        // this fixture.
        DisplaySettingsServices::installed().createShaderView = {};
        DisplaySettingsServices::installed().createShaderController = {};
        DisplaySettingsServices::installed().createViewModeSelector = {};
        ResourceDropZone::setFactory({});
        // The application state drops the document before the DataContext that created it is
        // destroyed.
        K7AppState::instance()->setDocument(Object());
        document = Object();
        paint.reset();
        qtScheme_.reset();
        manager.reset();
        DocumentFixture::TearDown();
    }

    // Writes `text` to <name>.glsl in the temporary folder and loads it under `name`. It returns a
    // value, so it can use EXPECT but not ASSERT, which needs a void function.
    Owner<ResourceShader> shaderFile(const char* name, const char* text)
    {
        QFile file(dir.filePath(QLatin1String(name) + QStringLiteral(".glsl")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        return ownShader(QLatin1String(name), QUrl::fromLocalFile(file.fileName()), shelf, AbstractResource::SHADER);
    }

    // Looked up afresh on each call, so a check after an undo or a shader change reads the current
    // entry.
    Object instance() const { return dock->settingsData(Material).getObjectAt("shaders", 0); }
    // The tweak's value; a null primitive when there is no such tweak.
    Primitive tweak(const char* identifier) const
    {
        const Object shown = instance();
        for (size_t i = 0, n = shown.arraySize("tweaks"); i < n; ++i) {
            const Object t = shown.getObjectAt("tweaks", int32_t(i));
            if (t.getByteArray("identifier") != identifier)
                continue;
            return t.getPrimitive("value");
        }
        return Primitive();
    }
    QToolButton* button(const char* name) const { return view->findChild<QToolButton*>(QLatin1String(name)); }

    std::unique_ptr<QGLManager_> manager;
    QTemporaryDir dir;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* shelf = nullptr;
    std::unique_ptr<DataContext> paint;
    Object document;
    std::unique_ptr<ViewerSettings> dock;
    Owner<ResourceShader> first;
    Owner<ResourceShader> second;
    // Neither pointer owns its widget: the zone is created with a Qt parent and the view is
    // obtained from the dock.
    FakeShaderZone* zone = nullptr;
    ShaderView* view = nullptr;

private:
    // Stays null when the scheme was already mounted.
    std::unique_ptr<AbstractArchive> qtScheme_;
};

// Follows one pick through four stages: the new shader and its tweaks, the undo, the redo, and a
// repeated pick. A material watched beside the history shows what undo leaves alone.
TEST_F(ShaderViewTest, APickedShaderIsOneStepThatThePanelsUndoReversesWhileThePathTracerMaterialStays)
{
    ASSERT_NE(view, nullptr);
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dock.get()));
    ASSERT_TRUE(first && second);
    ASSERT_EQ(instance().getByteArray("shaderUrl"), first->resourceUrl().toStdString());
    EXPECT_EQ(zone->filter, QStringLiteral("Shaders picker"));
    EXPECT_EQ(zone->text, QStringLiteral("first"));
    QUndoStack* history = dock->shaderUndoStack(0);
    ASSERT_NE(history, nullptr);
    // The panel's controller and the dock must share one stack; otherwise the step counts below
    // would be taken from a history that the buttons don't drive.
    ASSERT_EQ(dock->shaderController()->undoStack(), history);
    ASSERT_NE(qobject_cast<DataShaderController*>(dock->shaderController()), nullptr);
    Object rough;
    for (size_t i = 0, n = instance().arraySize("tweaks"); i < n; ++i)
        if (instance().getObjectAt("tweaks", int32_t(i)).getByteArray("identifier") == "roughness")
            rough = instance().getObjectAt("tweaks", int32_t(i));
    ASSERT_TRUE(rough.isValid());
    // 0.75 is neither shader's default (0.5 and 0.9), so finding it after the pick proves that the
    // value was carried over.
    rough.setPrimitive("value", Primitive(0.75f));
    const Primitive before = tweak("roughness");
    const Primitive gainBefore = tweak("gain");
    ASSERT_EQ(gainBefore.type(), PaintData::DataType_Float);
    FakeIRayService iray(1);
    Object mdl = iray.root.getObjectAt("mdls", 0);
    view->setMdlData(mdl);
    // Counted after the direct write and the material hand-over, so the comparison below covers
    // the pick alone.
    const int steps = history->count();

    emit zone->resourceSelected(second.get());

    EXPECT_EQ(instance().getByteArray("shaderUrl"), second->resourceUrl().toStdString());
    EXPECT_EQ(tweak("roughness"), before);
    // The second shader declares "gain" as an int, so the float tweak cannot be kept as
    // "roughness" is.
    EXPECT_NE(tweak("gain").type(), PaintData::DataType_Float);
    // The pick also gives the path-tracer material the default path. The same check after the undo
    // shows that this change is not part of the recorded step.
    EXPECT_EQ(mdl.getByteArray("mdlPath"), DefaultMdlMaterial);
    ASSERT_EQ(history->count(), steps + 1);
    // The zone's text may follow later than the data, so it is polled for up to two seconds
    // instead of being read once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return zone->text == QStringLiteral("second"); }, 2000));
    ASSERT_TRUE(button("undoShader")->isEnabled());

    QTest::mouseClick(button("undoShader"), Qt::LeftButton);
    EXPECT_EQ(instance().getByteArray("shaderUrl"), first->resourceUrl().toStdString());
    EXPECT_EQ(tweak("roughness"), before);
    // Undo brings back the tweak's value as well as the URL: the float that the int had replaced
    // returns unchanged.
    EXPECT_EQ(tweak("gain"), gainBefore);
    EXPECT_EQ(mdl.getByteArray("mdlPath"), DefaultMdlMaterial);
    EXPECT_TRUE(button("redoShader")->isEnabled());

    // The same shader again changes nothing of the instance and records no step.
    QTest::mouseClick(button("redoShader"), Qt::LeftButton);
    // Undo and redo move the stack's index but not its count, so this is still the count after the
    // pick.
    const int after = history->count();
    emit zone->resourceSelected(second.get());
    EXPECT_EQ(history->count(), after);
    // An index equal to the count means that the step is still applied and nothing is left to
    // redo.
    EXPECT_EQ(history->index(), after);
}

// Both cases run on the same field and history, so the second starts from the name stored by the
// first.
TEST_F(ShaderViewTest, ATypedNameIsStoredTrimmedAndAnEmptiedOneComesBack)
{
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dock.get()));
    auto* name = view->findChild<QLineEdit*>(QStringLiteral("name"));
    ASSERT_NE(name, nullptr);
    QUndoStack* history = dock->shaderUndoStack(0);
    const int steps = history->count();
    struct Case
    {
        const char* typed;
        std::string stored;
        // Counted from the start of the test, not from the previous case: the second case expects
        // 1 because it adds no step of its own.
        int newSteps;
    };
    // "Base  coat  " loses its two trailing spaces but keeps the two inner ones. The empty input
    // is then refused: the stored name stays and the field shows it again.
    for (const Case& c : { Case { "Base  coat  ", "Base  coat", 1 }, Case { "", "Base  coat", 1 } }) {
        name->setFocus();
        // Selecting everything and pressing Backspace empties the field, so the typed text
        // replaces the old name. An empty string sends no keys, and Return commits the empty
        // field.
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Backspace);
        QTest::keyClicks(name, QLatin1String(c.typed));
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_EQ(instance().getByteArray("name"), c.stored) << c.typed;
        EXPECT_EQ(history->count(), steps + c.newSteps) << c.typed;
        EXPECT_EQ(name->text().toStdString(), c.stored) << c.typed;
    }
    // One undo goes straight back to the initial name, which confirms that the refused input left
    // nothing on the stack.
    history->undo();
    EXPECT_EQ(instance().getByteArray("name"), "Main shader");
}

TEST_F(ShaderViewTest, TheDisplacementPageEditsTheShownInstanceOnItsHistory)
{
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dock.get()));
    auto* page = view->findChild<DisplacementTessellationView*>();
    ASSERT_NE(page, nullptr);
    const Object dispTess = instance().getObject("dispTess");
    // The page must edit this very object; the checks below read the value through `dispTess`, not
    // through the widget.
    ASSERT_EQ(page->data(), dispTess);
    QUndoStack* history = dock->shaderUndoStack(0);
    const int steps = history->count();

    // Moves the slider from code. -0.25 is exact in both double and float, so the stored value can
    // be compared for equality.
    page->findChild<Slider*>(QStringLiteral("scale"))->setValue(-0.25);
    EXPECT_EQ(dispTess.getPrimitive("scale"), Primitive(-0.25f));
    ASSERT_EQ(history->count(), steps + 1);
    EXPECT_EQ(history->undoText(), QStringLiteral("Change displacement scale"));
    // Goes through the panel's own button, which shows that the page's edit landed on the history
    // this button reverses: the scale returns from -0.25 to 0.
    QTest::mouseClick(button("undoShader"), Qt::LeftButton);
    EXPECT_EQ(dispTess.getPrimitive("scale"), Primitive(0.f));
}

} // namespace
} // namespace Qvx::test
