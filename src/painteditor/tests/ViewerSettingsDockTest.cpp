// The "Display Settings" dock on a real main window: where it docks, what its controls show, the edits of a
// gesture (direct, without history) and of the shader panel (on the instance's own history), the layout of the
// visualisation mode.

#include "PanelsFixture.h"
#include "data/src/DataContext.h"
#include "datautils/src/MaterialPresenter.h"
#include "dataviews/src/AbstractDataView.h"
#include "dataviews/src/DataController.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7applicationstate/src/ProjectSettings.h"
#include "k7widgets/src/BookmarkTabs.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/Slider.h"
#include "painteditor/src/DisplaySettingsServices.h"
#include "painteditor/src/TextureSetsController.h"
#include "painteditor/src/ViewerSettings.h"
#include "painteditor/src/ViewerSettingsData.h"
#include "painteditor/src/ViewerSettingsDocument.h"
#include "resources/src/ResourceImage.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QGridLayout>
#include <QGroupBox>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>
#include <cmath>

namespace Qvx::test {
namespace {

// The shader panel of the dock: a view of one ShaderData whose edits go out as requests.
class FakeShaderView : public AbstractDataView, public IShaderView
{
public:
    // The fake is both the widget and the interface, so it can return itself as the view.
    AbstractDataView* view() override { return this; }
    void setDisplacementData(const Object& dispTess) override { displacement = dispTess; }
    void setMdlData(const Object& mdl) override { material = mdl; }
    // Just records what the dock passes in, so that a test can compare the pointers.
    void connectControllers(DataController* shader, DataController* data) override
    {
        shaderController = shader;
        dataController = data;
    }

    // A parameter edit of the panel, as its editors send it.
    void editDisplacementScale(float value)
    {
        // The start and end signals bracket the request, so the receiver can turn the whole
        // gesture into a single undo step. The request changes no data here; the write is left to
        // the connected controller.
        emit startMacro(QString());
        emit set_object_primitive_requested(displacement, QStringLiteral("scale"), Primitive(value));
        emit endMacro();
    }

    // The target of editDisplacementScale. It has to be set through setDisplacementData before an
    // edit is sent, which the history test asserts first.
    Object displacement;
    Object material;
    DataController* shaderController = nullptr;
    DataController* dataController = nullptr;

protected:
    void updateFromData(const Object&) override { }
    void clearData() override { }
    int watchMode() const override { return 1; }
};

// Builds the dock with a fake shader panel and drives it as the application would. A test normally
// calls openProject, then changes data or controls and compares the data, the widgets and the undo
// stacks. The dock is told that the project is closing before the project is destroyed, and the
// window of the base fixture goes last.
class ViewerSettingsDock : public PanelsFixture
{
protected:
    void SetUp() override
    {
        PanelsFixture::SetUp();
        // Must be installed before the dock is constructed, because the dock asks for its shader
        // panel during construction.
        DisplaySettingsServices::installed().createShaderView = [this] {
            auto made = std::make_unique<FakeShaderView>();
            // Keeps a plain pointer for the tests before ownership passes to the caller.
            shaderView = made.get();
            return std::unique_ptr<IShaderView>(std::move(made));
        };
        dock = new ViewerSettings();
        // The factory captures this fixture while the services object is shared between tests, so
        // leaving it installed would keep a pointer to a destroyed fixture.
        DisplaySettingsServices::installed().createShaderView = {};
    }
    void TearDown() override
    {
        // dock is a QPointer and turns null if the widget has already been destroyed, hence the
        // test before the call.
        if (dock)
            dock->onProjectAboutToClose();
        project.reset();
        PanelsFixture::TearDown();
    }

    void openProject()
    {
        // The project receives a pointer to projectSettings, which therefore has to outlive it.
        project
            = std::make_unique<K7PaintProject>(QStringLiteral("dock"), &projectSettings, K7PaintProject::NewProject {});
        dock->onProjectOpened(project.get(), nullptr);
        openDocument();
    }

    // Finds a descendant of the dock by object name and type. The result is null unless both
    // match, and the tests use it directly, so renaming a widget in the dock means updating the
    // names here.
    template <typename T> T* child(const char* name) const { return dock->findChild<T*>(QLatin1String(name)); }
    Object modeMaterial() const { return dock->settingsData(Material); }

    // Presses the slider's track at `from` and drags to `to` (fractions of its width).
    static void drag(Slider* slider, double from, double to)
    {
        QWidget* track = slider->track();
        // Turns a fraction of the track's width into a pixel at mid-height. On a track 200 pixels
        // wide, 0.2 gives x = 40.
        const auto at = [track](double t) { return QPoint(int(track->width() * t), track->height() / 2); };
        QTest::mousePress(track, Qt::LeftButton, Qt::NoModifier, at(from));
        // Moves in quarters of the distance: from 0.2 to 0.8 the steps are 0.15 wide. `to` must be
        // greater than `from`: equal values give a step of zero and an endless loop. Rounding may
        // drop the last step, but the release still happens at `to`.
        for (double t = from; t <= to; t += (to - from) / 4) {
            // The event is built by hand to say that no button changed while the left one is held,
            // which is how a drag differs from a plain hover.
            QMouseEvent move(
                QEvent::MouseMove, at(t), track->mapToGlobal(at(t)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            // sendEvent delivers at once, so the slider has handled this move before the next is
            // built.
            QApplication::sendEvent(track, &move);
        }
        QTest::mouseRelease(track, Qt::LeftButton, Qt::NoModifier, at(to));
    }

    // Declared before the project so that it is destroyed after it.
    ProjectSettings projectSettings;
    std::unique_ptr<K7PaintProject> project;
    QPointer<ViewerSettings> dock;
    // Not owned here; it points at the panel that SetUp handed to the dock.
    FakeShaderView* shaderView = nullptr;
};

TEST_F(ViewerSettingsDock, DocksAtTheBottomWithTheShaderPanelAtTheRight)
{
    EXPECT_TRUE(isDocked(dock, QStringLiteral("displaySettings"), QStringLiteral("Display Settings"),
        Qt::BottomDockWidgetArea, 3));
    EXPECT_TRUE(isDocked(shaderView, QStringLiteral("ShaderSettings"), QStringLiteral("Shader settings"),
        Qt::RightDockWidgetArea, 3));
    // The panel has to get the dock's own controller, or its edits would miss the instance history
    // checked further down.
    EXPECT_EQ(shaderView->shaderController, dock->shaderController());

    EXPECT_EQ(child<ComboBox>("shadowmode")->count(), 3);
    EXPECT_EQ(child<ComboBox>("anisotropySamplingComboBox")->count(), 5);
    EXPECT_EQ(child<ComboBox>("mipmapBiasComboBox")->count(), 4);
    EXPECT_EQ(child<QGridLayout>("parametersEnvLayout")->verticalSpacing(), 10);
    EXPECT_EQ(child<QLayout>("viewportSettingsLayout")->spacing(), 10);
    // isHidden reports the widget's own flag, so it can be checked although the window has not
    // been shown.
    EXPECT_TRUE(child<QWidget>("dummyframe")->isHidden());
    EXPECT_TRUE(dock->isAncestorOf(child<QWidget>("view_SettingsX")));
    EXPECT_EQ(child<Slider>("pbrExposure")->text(), QStringLiteral("Environment Exposure (EV)"));
    // Before any project the defaults show.
    EXPECT_TRUE(dock->cubemapUrl().toString().startsWith(QLatin1String("resource://viewer/panorama")));
}

// Pairs stored values with what the sliders show. Exposure is a factor shown as its base-2
// logarithm (2 gives 1, 0.5 gives -1), rotation a fraction of a turn shown in degrees (0.25 gives
// 90), and opacity a fraction shown in percent (0.5 gives 50).
struct RefreshCase
{
    float exposure;
    float rotation;
    float opacity;
    double exposureShown;
    double rotationShown;
    double opacityShown;
};

// Writes the data directly and expects the controls to follow at once. The danger is a loop in
// which a refreshed slider sends its rounded value back, so the stored value and the history are
// checked as well.
TEST_F(ViewerSettingsDock, TheControlsShowTheSettingsConvertedAndWriteNothingBack)
{
    openProject();
    QUndoStack* history = K7AppState::instance()->undoStack();
    const std::vector<RefreshCase> rows
        = { { 1.f, 0.f, 0.f, 0, 0, 0 }, { 2.f, 0.25f, 0.5f, 1, 90, 50 }, { 0.5f, 0.5f, 1.f, -1, 180, 100 } };
    for (const RefreshCase& row : rows) {
        Object m = modeMaterial();
        m.setPrimitive("exposure", Primitive(row.exposure));
        m.setPrimitive("cubemapRotation", Primitive(row.rotation));
        m.setPrimitive("cubemapOpacity", Primitive(row.opacity));
        EXPECT_DOUBLE_EQ(child<Slider>("pbrExposure")->value(), row.exposureShown) << row.exposure;
        EXPECT_DOUBLE_EQ(child<Slider>("envRotation")->value(), row.rotationShown) << row.rotation;
        EXPECT_DOUBLE_EQ(child<Slider>("cubemapOpacity")->value(), row.opacityShown) << row.opacity;
        // The refresh blocked the controls: the data keeps what was set.
        EXPECT_FLOAT_EQ(dock->exposure(), row.exposure);
    }
    // Neither the direct writes nor the refreshes they caused may leave an undo step.
    EXPECT_EQ(history->count(), 0);

    QWidget* zone = child<QWidget>("pbrCubemap");
    const QString label = dock->defaultEnvironment()->label();
    EXPECT_EQ(zone->toolTip(), label);
    dock->defaultEnvironment()->setOutdated(true);
    // The exposure value itself is irrelevant here: the write causes a refresh, which rebuilds the
    // tooltip with the changed flag.
    modeMaterial().setPrimitive("exposure", Primitive(4.f));
    EXPECT_EQ(zone->toolTip(), label + QStringLiteral(" (Outdated)"));
    dock->defaultEnvironment()->setOutdated(false);
    // A url for which no environment is found makes the tooltip say so.
    modeMaterial().setPrimitive("cubemapUrl", Primitive("resource://viewer/nothing"));
    EXPECT_EQ(zone->toolTip(), QStringLiteral("No environment set"));

    // A refresh that fails still announces itself.
    QSignalSpy refreshed(dock.data(), &ViewerSettings::settingsChanged);
    // Discards the messages collected so far, so the last check sees what the failing refresh
    // reports.
    debug_->taken();
    // Removes the material record that the refresh needs, which makes it fail.
    dock->data().clearArray("perModeData");
    // One edit may cause more than one refresh, so the count has only a lower bound.
    EXPECT_GE(refreshed.count(), 1);
    EXPECT_TRUE(debug_->taken().join(QLatin1Char('\n')).contains(QLatin1String("[Viewer settings]")));
}

TEST_F(ViewerSettingsDock, ASliderDragWritesItsSettingWithoutHistory)
{
    openProject();
    // The drag computes its positions from the track's real width, so the window has to be laid
    // out and exposed first.
    window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    Slider* rotation = child<Slider>("envRotation");
    ASSERT_TRUE(rotation->isVisible());
    QUndoStack* history = K7AppState::instance()->undoStack();
    // Taken before the drag. The hash is how a change without an undo step can still be detected.
    const uint64_t opened = dock->document()->contentHash();

    drag(rotation, 0.2, 0.8);
    // The exact value depends on the pixel width of the track, so the bound is loose. The next
    // line then compares the stored fraction with what the slider really shows.
    EXPECT_GT(rotation->value(), 100.0);
    EXPECT_NEAR(dock->cubemapRotation(), rotation->value() / 360.0, 1e-4);
    EXPECT_EQ(history->count(), 0);
    EXPECT_EQ(dock->shaderUndoStack(0)->count(), 0);
    EXPECT_NE(dock->document()->contentHash(), opened);

    // A setter called elsewhere shows at once.
    dock->setModeValue(Material, "exposure", Primitive(8.f));
    // 8 is 2 to the power 3, so the slider has to show 3.
    EXPECT_DOUBLE_EQ(child<Slider>("pbrExposure")->value(), 3.0);
}

// Follows an edit from the panel's signals through the shader controller to the data, then undoes
// it on the instance's own stack. The application's stack must stay empty throughout.
TEST_F(ViewerSettingsDock, AShaderParameterEditLandsOnItsInstancesOwnHistory)
{
    openProject();
    ASSERT_EQ(dock->shaderInstanceNames(), QStringList { "Main shader" });
    QUndoStack* own = dock->shaderUndoStack(0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(dock->shaderController()->undoStack(), own);
    EXPECT_EQ(shaderView->data(), modeMaterial().getObjectAt("shaders", 0));
    const Object dispTess = modeMaterial().getObjectAt("shaders", 0).getObject("dispTess");
    // Fatal, because the edit below is addressed to this object.
    ASSERT_EQ(shaderView->displacement, dispTess);

    shaderView->editDisplacementScale(2.5f);
    EXPECT_FLOAT_EQ(dispTess.getPrimitive("scale").floatValue(), 2.5f);
    // The bracketed request counts as one step.
    EXPECT_EQ(own->count(), 1);
    EXPECT_EQ(K7AppState::instance()->undoStack()->count(), 0);
    own->undo();
    // Back to the class default of 0.
    EXPECT_FLOAT_EQ(dispTess.getPrimitive("scale").floatValue(), 0.f);
}

TEST_F(ViewerSettingsDock, EditUndoPutsARemovedInstanceBack)
{
    openProject();
    QUndoStack* history = K7AppState::instance()->undoStack();
    // Makes the application's history known to the main window, so that the undo action fetched
    // below works on it.
    gui()->addUndoStack(history, true);
    TextureSetsController controller(history);
    controller.on_copy_shader_requested(dock, nullptr, 0);
    // Points the material at the copy, index 1, so that removing index 0 has a reference to
    // correct.
    material.setPrimitive("shaderId", Primitive(uint64_t(1)));
    ASSERT_EQ(dock->shaderInstanceNames(), (QStringList { "Main shader", "Main shader (Copy)" }));

    controller.on_remove_shader_requested(dock, nullptr, 0);
    EXPECT_EQ(dock->shaderInstanceNames(), QStringList { "Main shader (Copy)" });
    // The copy moved from index 1 to 0, and the material's id has to follow, or it would name an
    // instance that no longer exists.
    EXPECT_EQ(MaterialPresenter(material).shaderId(), 0u);
    // The controller has to switch to the stack of the instance now at index 0, as the one it used
    // belonged to the removed instance.
    EXPECT_EQ(dock->shaderController()->undoStack(), dock->shaderUndoStack(0));

    QAction* undo = undoAction();
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Remove shader instance"));
    // One undo must restore both the list and the material's id, which goes from 0 back to 1.
    undo->trigger();
    EXPECT_EQ(dock->shaderInstanceNames(), (QStringList { "Main shader", "Main shader (Copy)" }));
    EXPECT_EQ(MaterialPresenter(material).shaderId(), 1u);
}

TEST_F(ViewerSettingsDock, TheVisualisationModeShowsTheMaterialAloneAndTheEditionModePutsEverythingBack)
{
    openProject();
    // Collected before the switch and used again after it, so the mode change has to move these
    // widgets and not recreate them.
    const QList<QWidget*> widgets = dock->findChildren<QWidget*>();
    // Where a widget sits in a grid. A null layout with -1 positions stands for a widget that is
    // in no grid, so such widgets can be compared too.
    struct Cell
    {
        QLayout* layout;
        int row, column, rowSpan, columnSpan;
    };
    // A widget's parent is the widget that carries the layout, not the layout itself, so the grids
    // below the parent are searched. indexOf finds direct items, which picks out the grid that
    // really holds the widget.
    const auto cellOf = [](QWidget* widget) {
        Cell cell { nullptr, -1, -1, -1, -1 };
        if (QWidget* parent = widget->parentWidget())
            for (QGridLayout* grid : parent->findChildren<QGridLayout*>())
                if (const int index = grid->indexOf(widget); index != -1) {
                    cell.layout = grid;
                    grid->getItemPosition(index, &cell.row, &cell.column, &cell.rowSpan, &cell.columnSpan);
                }
        return cell;
    };
    // Runs parallel to widgets: entry i is the original cell of widget i.
    std::vector<Cell> before;
    for (QWidget* widget : widgets)
        before.push_back(cellOf(widget));

    gui()->switchToUIMode(K7MainWindow::VISUALISATION_MODE);
    // The slider is moved into another grid rather than duplicated, which is why the way back
    // needs checking.
    EXPECT_EQ(cellOf(child<Slider>("pbrExposure")).layout, child<QGridLayout>("gridLayout_Visualisation_Env"));
    EXPECT_EQ(cellOf(child<Slider>("envRotation")).row, 1);
    // isEnabled is also false when an ancestor is disabled, so this holds whether the group or its
    // container was switched off.
    for (const char* group :
        { "parametersShadowBox", "toolDisplayGroup", "wireframeGroupBox", "channelDisplayGroupBox" })
        EXPECT_FALSE(child<QWidget>(group)->isEnabled()) << group;
    EXPECT_FALSE(child<QWidget>("viewmodebox")->isEnabled());
    EXPECT_FALSE(child<QWidget>("envBlur")->isEnabled());
    EXPECT_FALSE(child<QWidget>("cubemapOpacity")->isEnabled());
    EXPECT_FALSE(child<QWidget>("areaVisualisation")->isHidden());
    EXPECT_EQ(child<QWidget>("irayEnvironmentGroup")->property("title").toString(), QStringLiteral("Dome"));
    // Only the material's button stays usable, as this mode shows the material alone.
    EXPECT_TRUE(child<QWidget>("view_SettingsMaterial")->isEnabled());
    EXPECT_FALSE(child<QWidget>("view_SettingsSolo")->isEnabled());
    EXPECT_FALSE(child<QWidget>("view_SettingsAdditionalMap")->isEnabled());

    gui()->switchToUIMode(K7MainWindow::EDITION_MODE);
    // Each widget has to return to its old grid, row and column, including those in no grid. The
    // object name in the message tells which one did not.
    for (int i = 0; i < widgets.size(); ++i) {
        const Cell now = cellOf(widgets[i]);
        EXPECT_EQ(now.layout, before[size_t(i)].layout) << widgets[i]->objectName().toStdString();
        EXPECT_EQ(now.row, before[size_t(i)].row) << widgets[i]->objectName().toStdString();
        EXPECT_EQ(now.column, before[size_t(i)].column) << widgets[i]->objectName().toStdString();
    }
    EXPECT_TRUE(child<QWidget>("areaVisualisation")->isHidden());
    EXPECT_TRUE(child<QWidget>("toolDisplayGroup")->isEnabled());
    EXPECT_TRUE(child<QWidget>("viewmodebox")->isEnabled());
}

} // namespace
} // namespace Qvx::test
