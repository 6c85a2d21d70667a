// The "Texture Set List" dock on a real main window with a viewer core that has no scene (its materials mask
// lives in memory): showing, hiding and isolating texture sets, the toggle drag, clicks on rows, the selection
// both ways and the row requests that reach the texture-set controller.

#include "painteditor/src/TextureSetsView.h"

#include "PanelsFixture.h"
#include "data/src/DataContext.h"
#include "data/src/Primitive.h"
#include "datautils/src/MaterialPresenter.h"
#include "dataviews/src/DataController.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7applicationstate/src/ProjectSettings.h"
#include "k7widgets/src/EditLabel.h"
#include "k7widgets/src/ElidedLabel.h"
#include "k7widgets/src/ListView.h"
#include "k7widgets/src/ListViewParts.h"
#include "painteditor/src/PaintEditor.h"
#include "painteditor/src/PaintViewerCore.h"
#include "painteditor/src/PaintViewerCoreServices.h"
#include "painteditor/src/TextureSetView.h"
#include "painteditor/src/TextureSetsController.h"
#include "painteditor/src/TextureSetsViewImpl.h"
#include "painteditor/src/ViewerSettings.h"
#include "painteditor/src/ViewerSettingsFactory.h"
#include "renderer/src/World.h"
#include "utils/src/SignalConnections.h"

#include <QAction>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <functional>
#include <set>
#include <string>

namespace Qvx::test {
namespace {

// Runs the texture set list on a PaintViewerCore and reads results from the core's mask flags, the
// list's rows and the application state. SetUp makes five texture sets, A to E with E unused, and
// open() gives them to the view. A test then triggers menu actions or clicks and compares shown(),
// a string such as "ACE" naming the sets whose shown flag is set. Visibility lives in the core's
// mask and leaves no undo step, while renames and shader changes go through a controller to the
// project's undo stack. The view was made with the core and must be deleted before it.
constexpr int kShown = PaintViewerCore::kMaskShown;

class TextureSetsViewTest : public PanelsFixture
{
protected:
    void SetUp() override
    {
        PanelsFixture::SetUp();
        makeShortcuts();
        material.setPrimitive("sceneMaterialName", Primitive("A"));
        material.setPrimitive("sceneMaterialUID", Primitive(uint64_t(1)));
        sets["A"] = material;
        stacks["A"] = stack;
        // E is the one unused set. The name is turned into a std::string because comparing two
        // char pointers would compare addresses and not letters.
        for (const char* name : { "B", "C", "D", "E" })
            addTextureSet(name, std::string(name) != "E");
        core = std::make_unique<PaintViewerCore>(world);
        // The view has no document yet, so a test can look at the empty, disabled dock before it
        // calls open().
        view = createTextureSetsView(core.get());
    }
    void TearDown() override
    {
        // The view was given the core as a plain pointer and so goes first. The delete does
        // nothing in a test that has already deleted the view.
        delete view;
        core.reset();
        PanelsFixture::TearDown();
    }

    // The uid comes from the first letter: 'A' gives 1, 'E' gives 5, 'F' gives 6. Names therefore
    // need different first letters, or two sets would share their mask flags. The set joins the
    // document last, complete with its stack and used mark, so this also serves to add a row while
    // the list is open.
    Object addTextureSet(const std::string& name, bool used)
    {
        Object set = context->createObject("DataMaterial");
        set.setPrimitive("sceneMaterialName", Primitive(name));
        set.setPrimitive("sceneMaterialUID", Primitive(uint64_t(name[0] - 'A' + 1)));
        Object setStack = context->createObject("DataMaterialStack");
        setStack.setObject("stack", context->createObject("DataStackLayers"));
        set.appendObject("stacks", setStack);
        MaterialPresenter(set).setUsed(used);
        document.appendObject("materials", set);
        sets[name] = set;
        stacks[name] = setStack;
        return set;
    }

    // The view starts disabled and is not enabled by its data here, so the fixture does it after
    // the document is set.
    void open()
    {
        openDocument();
        view->setData(document);
        view->setEnabled(true);
    }

    quint64 uid(const std::string& name) const { return MaterialPresenter(sets.at(name)).sceneMaterialUid(); }
    void setShown(const std::string& name, bool on) { core->setMaterialMaskFlag(uid(name), kShown, on); }
    // The map is sorted by name, so the letters come out in alphabetical order whatever the order
    // in the document, and the result can be compared with a plain string.
    std::string shown() const
    {
        std::string names;
        for (const auto& [name, set] : sets)
            if (core->materialMaskFlags(uid(name)) & kShown)
                names += name;
        return names;
    }
    ListView* list() const { return view->findChild<ListView*>(QStringLiteral("listView")); }
    // Finds the wrapped view by its data object and then climbs its parents to the ListWidget,
    // which holds the toggle. Without a match it records a failure but still returns null, so a
    // caller about to use the pointer has to stop by itself.
    ListWidget* row(const std::string& name) const
    {
        for (int r = 0; r < list()->model()->rowCount(); ++r) {
            QWidget* wrapped = list()->widget(list()->model()->index(r, 0));
            auto* dataRow = qobject_cast<AbstractDataView*>(wrapped);
            if (!dataRow || dataRow->data() != sets.at(name))
                continue;
            for (QWidget* w = wrapped->parentWidget(); w; w = w->parentWidget())
                if (auto* listRow = qobject_cast<ListWidget*>(w))
                    return listRow;
        }
        ADD_FAILURE() << "no row " << name;
        return nullptr;
    }
    QAction* menuAction(const char* objectName, const QString& text) const
    {
        auto* button = view->findChild<QToolButton*>(QLatin1String(objectName));
        for (QAction* action : button->menu()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    QAction* soloAction() const { return view->findChild<QAction*>(QStringLiteral("SOLO")); }

    // Declared before the core, which is built on it, and so destroyed after it.
    ecs::World world;
    std::unique_ptr<PaintViewerCore> core;
    // A QPointer because one test deletes the view itself; TearDown then finds null.
    QPointer<TextureSetsView> view;
    std::map<std::string, Object> sets, stacks;
};

TEST_F(TextureSetsViewTest, DocksAtTheLeftInBothModesAndListsEveryTextureSet)
{
    EXPECT_TRUE(isDocked(
        view, QStringLiteral("TextureSetsView"), QStringLiteral("Texture Set List"), Qt::LeftDockWidgetArea, 3));
    EXPECT_FALSE(view->isEnabled());
    EXPECT_EQ(view->findChild<QToolButton*>(QStringLiteral("settings"))->text(), QStringLiteral("Settings"));
    ASSERT_NE(soloAction(), nullptr);
    EXPECT_EQ(soloAction()->shortcut(), QKeySequence(Qt::ALT + Qt::Key_Q));
    EXPECT_EQ(soloAction()->shortcutContext(), Qt::ApplicationShortcut);

    open();
    ASSERT_EQ(list()->model()->rowCount(), 5);
    EXPECT_TRUE(row("A")->isEnabled());
    EXPECT_FALSE(row("E")->isEnabled());
    EXPECT_TRUE(row("A")->enabledButton->isChecked());
    // The toggle of an unused set is off although its shown flag in the mask is still set, which
    // is why E appears in the strings of shown().
    EXPECT_FALSE(row("E")->enabledButton->isChecked());
    // The highlighted row is the one of the edited stack, here A, and not simply a selected row.
    const QModelIndex a = list()->model()->index(0, 0);
    EXPECT_TRUE(list()->model()->data(a, ListViewModel::HighlightedRole).toBool());
    EXPECT_FALSE(list()->model()->data(a.siblingAtRow(1), ListViewModel::HighlightedRole).toBool());
    EXPECT_TRUE(view->findChild<QToolButton*>(QStringLiteral("visibilityButton"))->isEnabled());
    EXPECT_TRUE(menuAction("settings", QStringLiteral("Reassign Texture Sets..."))->isEnabled());

    // In the visualisation mode the toggles go and solo is off; back in edition both return.
    gui()->switchToUIMode(K7MainWindow::VISUALISATION_MODE);
    EXPECT_TRUE(list()->options() & ListView::HideEnabledZones);
    EXPECT_FALSE(soloAction()->isEnabled());
    gui()->switchToUIMode(K7MainWindow::EDITION_MODE);
    EXPECT_FALSE(list()->options() & ListView::HideEnabledZones);
    EXPECT_TRUE(soloAction()->isEnabled());

    // A texture set added elsewhere shows as a row; with one used set the visibility controls are off.
    for (const char* name : { "B", "C", "D" })
        MaterialPresenter(sets[name]).setUsed(false);
    // F is added as unused, so A remains the only used set and the controls below stay off
    // although there are six rows.
    addTextureSet("F", false);
    EXPECT_EQ(list()->model()->rowCount(), 6);
    EXPECT_FALSE(view->findChild<QToolButton*>(QStringLiteral("visibilityButton"))->isEnabled());
    EXPECT_FALSE(soloAction()->isEnabled());
    // Reassigning does not depend on how many sets are used.
    EXPECT_TRUE(menuAction("settings", QStringLiteral("Reassign Texture Sets..."))->isEnabled());
}

struct MaskCase
{
    // Becomes part of the test's name, so it may hold letters and digits only, with no spaces.
    const char* name;
    // Each letter names a set that is hidden before the first step.
    const char* hiddenBefore;
    // The words understood by the test body: a menu entry each for "focus", "regular", "show",
    // "hide" and "invert", the action for "solo", and "edit C" to make C the edited set.
    std::vector<std::string> steps;
    const char* shownAfter;
    bool soloAfter;
};

// GoogleTest finds this function through the type of its argument and shows the name in messages;
// without it the bytes of the struct would be printed.
void PrintTo(const MaskCase& c, std::ostream* out)
{
    *out << c.name;
}

class TextureSetMask : public TextureSetsViewTest, public ::testing::WithParamInterface<MaskCase>
{
};

// A is the edited texture set, E is not used; every uid starts shown.
TEST_P(TextureSetMask, ShowHideAndSoloGiveTheShownSets)
{
    const MaskCase& c = GetParam();
    open();
    // Done after open(), so the list has to follow the change in the core and does not just start
    // with it.
    for (const char* h = c.hiddenBefore; *h; ++h)
        setShown(std::string(1, *h), false);
    // For "edit C" the name begins at the sixth character, hence substr(5). An unknown word fails
    // the test, so a misspelt step cannot pass as one that changes nothing.
    for (const std::string& step : c.steps) {
        if (step == "focus")
            menuAction("visibilityButton", QStringLiteral("Focus Mode"))->trigger();
        else if (step == "regular")
            menuAction("visibilityButton", QStringLiteral("Regular Mode"))->trigger();
        else if (step == "show")
            menuAction("visibilityButton", QStringLiteral("Show All"))->trigger();
        else if (step == "hide")
            menuAction("visibilityButton", QStringLiteral("Hide All"))->trigger();
        else if (step == "invert")
            menuAction("visibilityButton", QStringLiteral("Invert Show/Hide"))->trigger();
        else if (step == "solo")
            soloAction()->trigger();
        else if (step.rfind("edit ", 0) == 0)
            K7AppState::instance()->setEditedStack(stacks[step.substr(5)]);
        else
            FAIL() << step;
    }
    EXPECT_EQ(shown(), c.shownAfter);
    EXPECT_EQ(view->isSoloActive(), c.soloAfter);
    // The list shows the mask: the toggles follow.
    for (const auto& [name, set] : sets) {
        // E is left out: its shown flag stays set while the toggle of an unused set is off, so the
        // two do not match.
        if (name != "E") {
            EXPECT_EQ(row(name)->enabledButton->isChecked(), std::string(c.shownAfter).find(name) != std::string::npos)
                << name;
        }
    }
    // Nothing of it is document history.
    EXPECT_EQ(K7AppState::instance()->undoStack()->count(), 0);
}

// With D hidden, focus leaves A and the unused E, and regular brings back ABCE, the sets shown
// before. With A, C and D hidden, focus must show A, and regular gives ABE because A stays shown.
// Editing C during solo moves it, so CE is shown. Inverting during solo hides A and shows B, C and
// D, which ends solo. E is in each result because no step touches an unused set.
INSTANTIATE_TEST_SUITE_P(Steps, TextureSetMask,
    ::testing::Values(MaskCase { "SoloHidesTheOthersAndRegularRestores", "D", { "focus" }, "AE", true },
        MaskCase { "RegularShowsTheSavedSetsAgain", "D", { "focus", "regular" }, "ABCE", false },
        MaskCase { "SoloShowsAHiddenEditedSet", "ACD", { "focus" }, "AE", true },
        MaskCase { "AndRegularLeavesItShown", "ACD", { "focus", "regular" }, "ABE", false },
        MaskCase { "ShowAllEndsSoloWithoutRestoring", "D", { "focus", "show", "regular" }, "ABCDE", false },
        MaskCase { "SoloFollowsTheEditedSet", "", { "focus", "edit C" }, "CE", true },
        MaskCase { "FocusTwiceChangesNothing", "", { "focus", "focus", "regular" }, "ABCDE", false },
        MaskCase { "RegularOutsideSoloChangesNothing", "B", { "regular" }, "ACDE", false },
        MaskCase { "TheSoloActionToggles", "B", { "solo", "solo" }, "ACDE", false },
        MaskCase { "HideAllLeavesTheUnusedSet", "", { "hide" }, "E", false },
        MaskCase { "InvertFlipsTheUsedSets", "BC", { "invert" }, "BCE", false },
        MaskCase { "HidingTheSoloSetEndsSolo", "", { "solo", "invert" }, "BCDE", false }),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

TEST_F(TextureSetsViewTest, ShowAllIsOneMaskUpdateAndInvertOnePerUsedSet)
{
    open();
    QSignalSpy updates(core.get(), &PaintViewerCore::materialsMaskUpdated);
    menuAction("visibilityButton", QStringLiteral("Show All"))->trigger();
    EXPECT_EQ(updates.count(), 1);
    menuAction("visibilityButton", QStringLiteral("Invert Show/Hide"))->trigger();
    // The count goes on from 1: inverting adds one update for each of the used sets A to D, and 1
    // + 4 = 5.
    EXPECT_EQ(updates.count(), 5);
    // The edited flag is the core's own: it follows the edited stack, callers cannot move it.
    core->setMaterialMaskFlag(uid("B"), PaintViewerCore::kMaskEdited, true);
    EXPECT_FALSE(core->materialMaskFlags(uid("B")) & PaintViewerCore::kMaskEdited);
    EXPECT_TRUE(core->materialMaskFlags(uid("A")) & PaintViewerCore::kMaskEdited);
}

TEST_F(TextureSetsViewTest, PressingAToggleAndDraggingGivesEveryRowPassedTheFirstValue)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display (xvfb-run) for xdotool";
    open();
    // C starts hidden, so the drag meets a toggle that already has the value to be given. It must
    // stay off; a drag that flipped each toggle would turn it on.
    setShown("C", false);
    showWindow();
    // Moves the real pointer of the X server and blocks until the tool has ended. The application
    // handles the resulting events only in the waits that follow.
    auto xdotool = [](const QStringList& args) { QProcess::execute(QStringLiteral("xdotool"), args); };
    auto moveTo = [&](QWidget* widget) {
        const QPoint p = widget->mapToGlobal(widget->rect().center());
        xdotool({ QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()) });
        QTest::qWait(40);
    };
    moveTo(row("A")->enabledButton);
    xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") });
    // Pressing already hides A, before any release, and this sets the value for the whole drag.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == "BDE"; }, 2000)) << shown();
    for (const char* name : { "B", "C", "D" })
        moveTo(row(name)->enabledButton);
    xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });
    // Releasing the button must not flip the last toggle again. E has no part in the drag and
    // stays in the mask.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == "E"; }, 2000)) << shown();
    for (const char* name : { "A", "B", "C", "D" })
        EXPECT_FALSE(row(name)->enabledButton->isChecked()) << name;
}

TEST_F(TextureSetsViewTest, ClicksChooseTheStackAltIsolatesAndRightKeepsOnlyThatRowSelected)
{
    open();
    showWindow();
    K7AppState* state = K7AppState::instance();
    // Two rows are selected to begin with, so the right click further down has something to
    // reduce.
    state->setSelectedMaterials({ K7AppState::materialHandle(sets["A"]), K7AppState::materialHandle(sets["D"]) });
    EXPECT_EQ(list()->selection().size(), 2u);

    ASSERT_NE(row("B"), nullptr);
    QWidget* b = row("B")->wrappedWidget;
    // One Alt click does two things: it makes B's stack the edited one and starts solo on it,
    // which leaves B and the unused E.
    QTest::mouseClick(b, Qt::LeftButton, Qt::AltModifier, b->rect().center());
    EXPECT_EQ(state->editedStack(), stacks["B"]);
    EXPECT_TRUE(view->isSoloActive());
    EXPECT_EQ(shown(), "BE");
    // Rows follow the order of the document, so B is row 1.
    const QModelIndex rowB = list()->model()->index(1, 0);
    EXPECT_TRUE(list()->model()->data(rowB, ListViewModel::HighlightedRole).toBool());

    ASSERT_NE(row("C"), nullptr);
    QWidget* c = row("C")->wrappedWidget;
    // C is outside the selection when it is clicked, so the selection of A and D is replaced and
    // not extended.
    QTest::mouseClick(c, Qt::RightButton, Qt::NoModifier, c->rect().center());
    EXPECT_EQ(state->editedStack(), stacks["C"]);
    // Solo followed the edited set; the selection is C alone, and the application state knows it.
    EXPECT_EQ(shown(), "CE");
    ASSERT_EQ(list()->selection().size(), 1u);
    EXPECT_EQ(list()->selection().front(), c);
    ASSERT_EQ(state->selectedMaterials().size(), 1);
    EXPECT_EQ(state->selectedMaterials().front().object, sets["C"]);

    // The unused set is never selected from the state.
    state->setSelectedMaterials({ K7AppState::materialHandle(sets["E"]), K7AppState::materialHandle(sets["A"]) });
    // Two sets were handed over, but only A is selected, because E is unused.
    ASSERT_EQ(list()->selection().size(), 1u);
    ASSERT_NE(row("A"), nullptr);
    EXPECT_EQ(list()->selection().front(), row("A")->wrappedWidget);
}

TEST_F(TextureSetsViewTest, DescriptionModesReachLaterRowsToo)
{
    open();
    menuAction("settings", QStringLiteral("Hide All Descriptions"))->trigger();
    EXPECT_EQ(qobject_cast<TextureSetView*>(row("B")->wrappedWidget)->visibilityMode(), 1);
    // This row is made after the mode was chosen, so the view has to remember the mode and give it
    // to new rows, not only pass it to the rows it has.
    addTextureSet("F", true);
    for (const char* name : { "A", "F" })
        EXPECT_EQ(qobject_cast<TextureSetView*>(row(name)->wrappedWidget)->visibilityMode(), 1) << name;
}

TEST_F(TextureSetsViewTest, AShaderRemovalFromARowIsOneStepThatUndoReverts)
{
    ProjectSettings projectSettings;
    K7PaintProject project(QStringLiteral("list"), &projectSettings, K7PaintProject::NewProject {});
    auto* settings = new ViewerSettings();
    settings->onProjectOpened(&project, nullptr);
    open();
    QUndoStack* history = K7AppState::instance()->undoStack();
    gui()->addUndoStack(history, true);
    TextureSetsController controller(history);
    // The row's requests reach the controller by way of signals of the view, so it is the view
    // that is connected here and not the single row.
    connectSlotsByName(view, &controller);
    settings->copyShaderInstance(0);
    // B uses the copy, instance 1, which makes the shift of its index visible when instance 0 is
    // removed.
    sets["B"].setPrimitive("shaderId", Primitive(uint64_t(1)));
    ASSERT_EQ(settings->shaderInstanceNames(), (QStringList { "Main shader", "Main shader (Copy)" }));

    auto* rowB = qobject_cast<TextureSetView*>(row("B")->wrappedWidget);
    QSignalSpy forwarded(view.data(), &TextureSetsView::remove_shader_requested);
    // Emitted straight from the row in place of using its menu, and the view has to pass it on
    // once. Removing instance 0 moves the copy from place 1 to 0, so B's index drops to 0 and
    // still means the same instance. Undo has to restore the list and the index together.
    emit rowB->remove_shader_requested(settings, nullptr, 0);
    EXPECT_EQ(forwarded.count(), 1);
    EXPECT_EQ(settings->shaderInstanceNames(), QStringList { "Main shader (Copy)" });
    EXPECT_EQ(MaterialPresenter(sets["B"]).shaderId(), 0u);

    QAction* undo = undoAction();
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Remove shader instance"));
    undo->trigger();
    EXPECT_EQ(settings->shaderInstanceNames(), (QStringList { "Main shader", "Main shader (Copy)" }));
    EXPECT_EQ(MaterialPresenter(sets["B"]).shaderId(), 1u);
    // The project is a local object, so the dock lets go of it and is deleted before the end of
    // the test.
    settings->onProjectAboutToClose();
    delete settings;
}

// The list as start-up installs it, on a core that made the "Display Settings" dock: each texture set is a
// row named after it whose "Shader" button offers the dock's main instance, and a double click renames it
// through the list's controller as one step of the project that Edit > Undo takes back.
TEST_F(TextureSetsViewTest, TheInstalledListShowsTextureSetRowsOnTheDisplaySettingsDock)
{
    // A reference to the installed services, shared by the whole program. The copies of the
    // services and panels are kept to undo the two installs below, which would otherwise reach
    // into later tests.
    PaintViewerCoreServices& services = PaintViewerCoreServices::installed();
    const PaintViewerCoreServices before = services;
    const PaintEditorPanels panelsBefore = PaintEditorPanels::installed();
    installViewerSettingsFactory();
    installTextureSetListPanel();
    // The fixture's list and core give way: the render service takes one core at a time.
    delete view;
    core.reset();
    // The dock is made while this core is constructed, so the factory has to be installed before
    // it. Once the core exists, the former services can be put back.
    core = std::make_unique<PaintViewerCore>(world);
    services = before;
    QPointer<ViewerSettings> dock = viewerSettingsDock();
    ASSERT_NE(dock, nullptr);
    ProjectSettings projectSettings;
    K7PaintProject project(QStringLiteral("list"), &projectSettings, K7PaintProject::NewProject {});
    dock->onProjectOpened(&project, nullptr);
    QPointer<QWidget> list;
    std::unique_ptr<QObject> controller;
    // Whatever the test's end, the list goes before its controller, the dock's project and the core.
    struct Cleanup {
        std::function<void()> run;
        // A failed ASSERT leaves the test body at once, and the destructor runs then too.
        ~Cleanup() { run(); }
    } cleanup { [&] {
        // The project, the list pointer and the controller are declared before the cleanup object,
        // so they are still alive when this runs.
        delete list;
        controller.reset();
        // The dock may be gone by this point; the QPointer shows it.
        if (dock)
            dock->onProjectAboutToClose();
        core.reset();
        delete dock;
    } };

    list = PaintEditorPanels::installed().createTextureSetList(core.get());
    controller.reset(PaintEditorPanels::installed().createTextureSetController(list));
    // The list and its controller exist by now, so the former panels can return before anything
    // below is able to fail.
    PaintEditorPanels::installed() = panelsBefore;
    auto* installed = qobject_cast<TextureSetsView*>(list.data());
    ASSERT_NE(installed, nullptr);
    connectSlotsByName(installed, controller.get());
    QUndoStack* history = K7AppState::instance()->undoStack();
    gui()->addUndoStack(history, true);
    openDocument();
    installed->setData(document);
    installed->setEnabled(true);
    // Shown on its own: the fixture's list holds the dock the main window shows.
    installed->setParent(nullptr);
    installed->resize(400, 400);
    installed->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(installed));

    auto* rows = installed->findChild<ListView*>(QStringLiteral("listView"));
    ASSERT_EQ(rows->model()->rowCount(), 5);
    // Row 1 is B, as the rows follow the order of the document.
    auto* rowB = qobject_cast<TextureSetView*>(rows->widget(rows->model()->index(1, 0)));
    ASSERT_NE(rowB, nullptr);
    auto* nameB = rowB->findChild<EditLabel*>(QStringLiteral("Name"));
    EXPECT_EQ(nameB->text(), QStringLiteral("B"));
    auto* shader = rowB->findChild<QToolButton*>(QStringLiteral("toolShader"));
    // The button is enabled only when the row knows of an instance, which may come a little after
    // the row itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shader->isEnabled(); }, 2000));
    QStringList entries;
    for (QAction* action : shader->menu()->actions())
        if (!action->isSeparator())
            entries << action->text();
    EXPECT_EQ(entries, (QStringList { "Main shader", "New shader instance" }));
    EXPECT_EQ(shader->text(), QStringLiteral("Main shader"));

    const uint64_t hash = document.hash({}, 0);
    QTest::mouseDClick(nameB->label(), Qt::LeftButton, Qt::NoModifier, nameB->label()->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return nameB->lineEdit()->isVisible(); }, 2000));
    nameB->lineEdit()->selectAll();
    // C is the name of another texture set, so B ends as "C_2".
    QTest::keyClicks(nameB->lineEdit(), QStringLiteral("C"));
    QTest::keyClick(nameB->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(MaterialPresenter(sets["B"]).sceneMaterialName(), QStringLiteral("C_2"));
    ASSERT_NE(undoAction(), nullptr);
    EXPECT_EQ(undoAction()->text(), QStringLiteral("Undo Rename texture set"));
    undoAction()->trigger();
    EXPECT_EQ(document.hash({}, 0), hash);
    EXPECT_EQ(MaterialPresenter(sets["B"]).sceneMaterialName(), QStringLiteral("B"));
}

TEST_F(TextureSetsViewTest, ReassignmentWithoutASceneSaysSoAndOpensNothing)
{
    open();
    int opened = 0;
    // The opener is static and shared by all views. It is replaced by a counter, which would show
    // if a dialog were asked for.
    TextureSetsView::setReassignDialog(
        [&opened](ResourceScene*, const QList<Object>&, PaintViewerCore*, QWidget*) { ++opened; });
    // Takes out the messages collected so far, so the second call holds only what the action
    // itself wrote.
    debug_->taken();
    menuAction("settings", QStringLiteral("Reassign Texture Sets..."))->trigger();
    // Cleared before the checks, since the function refers to a local counter and must not outlive
    // this test.
    TextureSetsView::setReassignDialog({});
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(debug_->taken()
                    .join(QLatin1Char('\n'))
                    .contains(QLatin1String("Can't lock scene when trying to reassign texture sets")));
}

} // namespace
} // namespace Qvx::test
