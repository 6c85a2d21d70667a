// The panels of the edited tool: the edited-action panel and its presets, the "Properties" dock with the layer
// panel, the context tool bar, the texture-set panel, and all of them together with the tool selector.

#include "PanelsFixture.h"
#include "data/src/Primitive.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/MeshMapUsage.h"
#include "datautils/src/ToolPresenter.h"
#include "dataviews/src/AbstractDataView.h"
#include "dataviews/src/DefaultDataView.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7Event.h"
#include "k7widgets/src/SizeWidget.h"
#include "painteditor/src/ActionEditor.h"
#include "painteditor/src/DefaultToolActions.h"
#include "painteditor/src/DefaultToolResources.h"
#include "painteditor/src/EditionTargetProperties.h"
#include "painteditor/src/MaterialsView.h"
#include "painteditor/src/PaintEditorToolBar.h"
#include "painteditor/src/ToolEditor.h"
#include "resources/src/AbstractResource.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <optional>
#include <vector>

namespace Qvx::test {
namespace {

// The texts of the next popup menu, closed at once.
QStringList nextMenuTexts(const std::function<void()>& open)
{
    QStringList texts;
    bool seen = false;
    // The timer is set before the menu opens, since a menu that runs its own event loop would
    // block inside open(). That loop then fires the timer, which reads the texts and closes the
    // menu, and open() returns.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            seen = true;
            for (QAction* entry : menu->actions())
                texts << entry->text();
            menu->close();
        }
    });
    open();
    // The timer's function refers to local variables, so it must have run before this function
    // returns. The wait also catches a menu that was opened without a loop of its own.
    if (!seen)
        QTest::qWait(10); // let the timer run when no menu opened
    return texts;
}

QString dockTitle(const EditionTargetProperties& dock)
{
    return dock.content()->windowTitle();
}

// Records what the editor hands over and returns the prepared answer. The answer is null at first,
// which plays a shelf that could not make the preset.
struct FakeShelf : IPresetShelf
{
    AbstractResource* createPreset(const Object& tool, int kind) override
    {
        kinds.push_back(kind);
        // Index -1 reads the last colour source, which is the one the preset test appends to the
        // paint.
        presetUrl = QString::fromStdString(
            tool.getObjectAt("sourceColor", -1).getObject("bitmap").getByteArray("urlToBitmapRes"));
        // Compares data contexts: a copy made for the shelf lives in another context than the
        // edited action.
        inDocument = tool.context() == K7AppState::instance()->editedAction().context();
        return answer;
    }
    std::vector<int> kinds;
    QString presetUrl;
    // Starts as true, so the check for false also fails when createPreset was never called.
    bool inDocument = true;
    AbstractResource* answer = nullptr;
};

class PanelsTest : public PanelsFixture
{
protected:
    // The new tools' defaults (their brush shape) live while the tool selector's resources do.
    void SetUp() override
    {
        PanelsFixture::SetUp();
        resources_ = std::make_unique<DefaultToolResources>();
    }
    void TearDown() override
    {
        // The shelf is set globally and may be a local object of the test that has just ended, so
        // it is cleared before the next test.
        setPresetShelf(nullptr);
        setTextureSetResolution(nullptr);
        // Released before the base class takes down the state, the reverse of the order in SetUp.
        resources_.reset();
        PanelsFixture::TearDown();
    }

private:
    std::unique_ptr<DefaultToolResources> resources_;

protected:
};

TEST_F(PanelsTest, TheActionPanelReusesOneViewPerViewClassAndFollowsTheToolLabel)
{
    openDocument();
    // The number is the same target kind the dock uses for action panels; the pop-up variant in
    // the preset test passes 0 instead.
    ActionEditor editor(1);
    EXPECT_EQ(editor.viewCount(), 1) << "the view of DataActionPaint exists from the start";
    QWidget* first = editor.currentView();
    auto* preview = new DefaultDataView();
    ActionEditor::addPreview(&editor, preview);
    EXPECT_EQ(preview->height(), ActionEditor::kPreviewHeight);
    // Once the views are registered the brush's view is the tool panel, whose "previewZone" takes the preview;
    // the generic view has none and hides it.
    const bool zone = first->findChild<QBoxLayout*>(QStringLiteral("previewZone")) != nullptr;
    EXPECT_EQ(preview->isHidden(), !zone);

    K7AppState* state = K7AppState::instance();
    const Object paint = createDefaultPaint(*context, 1);
    state->setEditedAction(paint);
    EXPECT_EQ(editor.windowTitle(), "Paint");
    // Comparing the widget's address proves the reuse: paint and eraser are of one view class, so
    // only the data of the view changes and the count stays at one.
    EXPECT_EQ(editor.currentView(), first);
    EXPECT_EQ(qobject_cast<AbstractDataView*>(first)->data(), paint);
    EXPECT_EQ(preview->data(), paint);

    const Object eraser = createDefaultEraser(*context);
    state->setEditedAction(eraser);
    EXPECT_EQ(editor.currentView(), first) << "the same view, with new data";
    EXPECT_EQ(qobject_cast<AbstractDataView*>(first)->data(), eraser);
    EXPECT_EQ(editor.viewCount(), 1);
    EXPECT_EQ(editor.windowTitle(), "Eraser");

    state->setEditedAction(fill);
    EXPECT_EQ(editor.windowTitle(), "Fill");
    EXPECT_TRUE(preview->data().isNull()) << "a fill is no brush tool";

    // A physics emitter put into the brush renames the tool through the watcher.
    state->setEditedAction(paint);
    // The brush is changed directly in the data, without another setEditedAction, so the new title
    // can only come from watching the object.
    ToolPresenter(paint).brush().setObject(
        "stampsEmitter", createPhysicsEmitter(*context, defaultEmitter(), defaultReceiver()));
    EXPECT_EQ(editor.windowTitle(), "Physical paint");

    // Without an action the title is empty and the whole stack of views is hidden, not just the
    // current view.
    state->setEditedAction(Object());
    EXPECT_EQ(editor.windowTitle(), "");
    EXPECT_TRUE(editor.findChild<QStackedWidget*>()->isHidden());
}

TEST_F(PanelsTest, TheActionPanelEditsOnTheUndoStackOnlyAnActionOfTheDocument)
{
    openDocument();
    ActionEditor editor(1);
    K7AppState* state = K7AppState::instance();
    QUndoStack* undo = state->undoStack();

    // The tool the user paints with is no part of the document: its edits make no undo step.
    state->setEditionTarget(group);
    const Object paint = createDefaultPaint(*context, 1);
    state->setEditedAction(paint);
    auto* view = qobject_cast<AbstractDataView*>(editor.currentView());
    // Emits the request a view sends when the user edits a field, which tests the editor's
    // handling without going through a widget.
    emit view->set_object_primitive_requested(paint, QStringLiteral("label"), Primitive(std::string("mine")));
    EXPECT_EQ(undo->count(), 0);

    state->setEditedActionAndTarget(fill);
    // Fetched again, since a fill may be shown by a view of another class than the brush.
    view = qobject_cast<AbstractDataView*>(editor.currentView());
    emit view->set_object_primitive_requested(fill, QStringLiteral("label"), Primitive(std::string("renamed")));
    EXPECT_EQ(undo->count(), 1);
    undo->undo();
    // The label was empty before the edit, and undoing the single step has to bring that back.
    EXPECT_EQ(fill.getByteArray("label"), "");
}

TEST_F(PanelsTest, ThePresetMenuOffersWhatTheToolCanSave)
{
    openDocument();
    ActionEditor editor(1);
    ActionEditor popup(0);
    K7AppState* state = K7AppState::instance();
    const QStringList all { "Create tool preset", "Create material preset", "Create brush preset" };
    const QStringList brushOnly { "Create tool preset", "Create brush preset" };
    // The entries follow from what an action has: paint and projection have both a material and a
    // brush, eraser, smudge and clone only a brush, a fill only a material. For a decal the empty
    // list means that no menu opens.
    const struct
    {
        Object action;
        QStringList entries;
    } rows[] = {
        { createDefaultPaint(*context, 1), all },
        { createDefaultProjection(*context, 1), all },
        { createDefaultEraser(*context), brushOnly },
        { createDefaultSmudge(*context), brushOnly },
        { createDefaultClone(*context), brushOnly },
        { fill, { "Create material preset" } },
        { createDefaultDecal(*context, 1), {} },
    };
    for (const auto& row : rows) {
        state->setEditedAction(row.action);
        QWidget* view = editor.currentView();
        // The signal is emitted by hand in place of a right click. The panel's view is asked for
        // in each row, as it may change with the action.
        EXPECT_EQ(nextMenuTexts([&] { emit view->customContextMenuRequested(QPoint(2, 2)); }), row.entries)
            << editor.windowTitle().toStdString();
        QWidget* popupView = popup.currentView();
        EXPECT_EQ(nextMenuTexts([&] { emit popupView->customContextMenuRequested(QPoint(2, 2)); }), QStringList())
            << "the pop-up's panel has no preset menu";
    }
}

TEST_F(PanelsTest, APresetIsAGenericCopyHandedToTheShelfAndThenSelected)
{
    openDocument();
    Object normal = context->createObject("DataBitmap");
    // The normal map of the texture set and the bitmap of the tool's source have the same URL.
    // This match lets the preset refer to the mesh map by its alias instead of to the file of this
    // one project.
    normal.setPrimitive("urlToBitmapRes", Primitive(std::string("file:///maps/body_normal.png")));
    material.setObject("normalMapBitmap", normal);
    K7AppState* state = K7AppState::instance();
    Object paint = createDefaultPaint(*context, 1);
    Object source = context->createObject("DataSourceBitmap");
    Object bitmap = context->createObject("DataBitmap");
    bitmap.setPrimitive("urlToBitmapRes", Primitive(std::string("file:///maps/body_normal.png")));
    source.setObject("bitmap", bitmap);
    paint.appendObject("sourceColor", source);
    state->setEditedAction(paint);

    FakeShelf shelf;
    setPresetShelf(&shelf);
    QList<AbstractResource*> selected;
    QObject::connect(state, &K7AppState::eventPosted, [&selected](const K7Event* event) {
        // The exact type is compared before the cast, because the signal carries every kind of
        // K7Event.
        if (typeid(*event) == typeid(SelectResourcesEvent))
            selected = static_cast<const SelectResourcesEvent*>(event)->resources;
    });
    ActionEditor editor(1);
    editor.saveMaterial();
    EXPECT_TRUE(selected.isEmpty()) << "the shelf made nothing: nothing to select";

    // Only the address counts here: the same pointer has to come back in the selection event.
    AbstractResource* preset = reinterpret_cast<AbstractResource*>(&shelf);
    shelf.answer = preset;
    editor.saveBrush();
    editor.saveTool();
    // One call each, in order: material is 1, brush 2 and tool 4. The first entry shows that the
    // shelf was also asked in the call for which it returned null.
    EXPECT_EQ(shelf.kinds, (std::vector<int> { 1, 2, 4 }));
    // Each call overwrites presetUrl and inDocument, so these two checks describe the last one,
    // saveTool.
    EXPECT_EQ(shelf.presetUrl, meshMapAliasUrl(MeshMapUsage_Normal));
    EXPECT_FALSE(shelf.inDocument);
    EXPECT_EQ(selected, QList<AbstractResource*> { preset });
    EXPECT_EQ(QString::fromStdString(bitmap.getByteArray("urlToBitmapRes")), "file:///maps/body_normal.png")
        << "the edited tool keeps its references";
    // Saving a preset works on a copy and leaves no undo step in the document.
    EXPECT_EQ(state->undoStack()->count(), 0);
}

TEST_F(PanelsTest, TheDockShowsThePanelOfTheTargetKindUnderItsTitle)
{
    LayerPropertiesEditor layerPanel;
    QWidget actionPanel;
    EditionTargetProperties dock;
    // The second argument is the target kind the panel is for: 1 for an action such as the fill, 2
    // for a layer.
    dock.setTargetWidget(&actionPanel, 1);
    dock.setTargetWidget(&layerPanel, 2);
    ASSERT_NE(dock.dock(), nullptr);
    EXPECT_EQ(dock.dock()->objectName(), "Tool");
    EXPECT_EQ(window()->dockWidgetArea(dock.dock()), Qt::RightDockWidgetArea);
    EXPECT_EQ(dockTitle(dock), "Properties");
    EXPECT_FALSE(dock.dock()->windowIcon().isNull());

    K7AppState* state = K7AppState::instance();
    // No project: the front panel is hidden.
    state->setEditionTarget(layer);
    EXPECT_EQ(dock.content()->currentWidget(), &layerPanel);
    EXPECT_TRUE(layerPanel.isHidden());

    openDocument();
    state->setEditionTarget(layer);
    EXPECT_EQ(dock.content()->currentWidget(), &layerPanel);
    EXPECT_FALSE(layerPanel.isHidden());
    EXPECT_EQ(dockTitle(dock), "Properties - layer 0");
    EXPECT_EQ(layerPanel.view()->data(), layer);

    state->setEditionTarget(fill);
    EXPECT_EQ(dock.content()->currentWidget(), &actionPanel);
    EXPECT_EQ(dockTitle(dock), "Properties") << "an empty panel title adds no \" - \"";
    // A panel that leaves the front lets go of its data, so it does not go on showing the former
    // layer.
    EXPECT_TRUE(layerPanel.view()->data().isNull());
    // The dock follows later title changes of the panel in front. The change on layerPanel below
    // must have no effect, as that panel is behind.
    actionPanel.setWindowTitle(QStringLiteral("Fill"));
    EXPECT_EQ(dockTitle(dock), "Properties - Fill");
    layerPanel.setWindowTitle(QStringLiteral("not in front"));
    EXPECT_EQ(dockTitle(dock), "Properties - Fill");

    // With no target the dock shows a page of its own with a notice, not one of the panels handed
    // in.
    state->setEditionTarget(Object());
    auto* empty = dock.content()->currentWidget();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->findChild<QLabel*>(QStringLiteral("layer-no-properties"))->text(), "No properties found");
    EXPECT_EQ(dockTitle(dock), "Properties");

    // A second panel for a kind takes the first one's place without deleting it.
    QWidget otherPanel;
    dock.setTargetWidget(&otherPanel, 1);
    // indexOf gives -1 for a widget that is no page of the stack, so the first panel has really
    // left it.
    EXPECT_EQ(dock.content()->indexOf(&actionPanel), -1);
    state->setEditionTarget(fill);
    EXPECT_EQ(dock.content()->currentWidget(), &otherPanel);
    dock.content()->removeWidget(&otherPanel);
    dock.content()->removeWidget(&layerPanel);

    // The check goes by object name. A refused instance has no dock, so its dock() must be tested
    // for null before use.
    EditionTargetProperties refused;
    EXPECT_EQ(refused.dock(), nullptr) << "the main window has a dock named \"Tool\" already";
}

TEST_F(PanelsTest, TheDockOutlivesAMainWindowDestroyedFirst)
{
    auto dock = std::make_unique<EditionTargetProperties>();
    ASSERT_NE(dock->dock(), nullptr);
    destroyGui();
    EXPECT_EQ(dock->content(), nullptr) << "the stack went with the main window";
    // The widgets are gone by now, so the destructor must notice that and not delete them a second
    // time.
    dock.reset();
}

class ToolBarTest : public PanelsTest
{
protected:
    // After the application state is made anew: the bar follows the instance of its construction.
    void SetUp() override
    {
        PanelsTest::SetUp();
        bar = std::make_unique<PaintEditorToolBar>();
    }
    void TearDown() override
    {
        // The bar goes before the application state it follows is taken down.
        bar.reset();
        PanelsTest::TearDown();
    }
    QWidget* add(int section, bool visible = true)
    {
        auto* widget = new QLabel(QStringLiteral("w"));
        // An explicit hide keeps the layout from showing the widget when it is added.
        if (!visible)
            widget->hide();
        bar->addWidget(section, widget);
        // A layout shows the widgets it receives once the event loop runs.
        QCoreApplication::processEvents();
        return widget;
    }
    // The separators, shown or not: the five of the main grid (columns 1 to 9), then those made inside the
    // sections.
    static QString shownSeparators(const PaintEditorToolBar& toolBar)
    {
        QString out;
        const auto separators
            = toolBar.widget()->findChildren<QFrame*>(QStringLiteral("painteditor_toolbar_separator"));
        // One character per separator, '+' for shown and '-' for hidden. isHidden looks at the
        // separator's own flag, so the result does not depend on the bar being on screen.
        for (QFrame* separator : separators)
            out += separator->isHidden() ? QLatin1Char('-') : QLatin1Char('+');
        return out;
    }
    QString shownSeparators() const { return shownSeparators(*bar); }

    std::unique_ptr<PaintEditorToolBar> bar;
};

TEST_F(ToolBarTest, SeparatorsShowOnlyBetweenVisibleNeighbours)
{
    // Sections: 0 tool, 1 lazy mouse, 2 plug-ins, 4 viewport options, 5 path tracer. The five main separators
    // come first (columns 1, 3, 5, 7, 9), then those made inside the sections.
    struct Row
    {
        const char* why;
        std::vector<std::pair<int, bool>> widgets;
        const char* separators;
    };
    // Character n stands for the separator in front of section n. In the second row the tool and
    // the plug-ins are visible, and the line in front of the plug-ins shows, not the one next to
    // the hidden lazy mouse. The third and fourth show in no row, not even with the tool and the
    // viewport options visible. A sixth character appears once the plug-ins section has two
    // widgets.
    const Row rows[] = {
        { "only the viewport options", { { 4, true } }, "-----" },
        { "tool and plug-in, lazy mouse hidden", { { 0, true }, { 1, false }, { 2, true } }, "-+---" },
        { "only the plug-ins", { { 1, false }, { 2, true } }, "-----" },
        { "two plug-ins both visible", { { 2, true }, { 2, true } }, "-----+" },
        { "two plug-ins, one hidden", { { 2, true }, { 2, false } }, "------" },
        { "viewport options and path tracer", { { 0, true }, { 4, true }, { 5, true } }, "----+" },
        { "a section of hidden widgets counts as hidden", { { 0, true }, { 2, false }, { 2, false }, { 4, true } },
            "------" },
        { "tool and lazy mouse", { { 0, true }, { 1, true } }, "+----" },
    };
    for (const Row& row : rows) {
        // A new bar for each row, so that no widgets or separators carry over from the row before.
        PaintEditorToolBar rowBar;
        for (const auto& [section, visible] : row.widgets) {
            auto* widget = new QLabel(QStringLiteral("w"));
            if (!visible)
                widget->hide();
            rowBar.addWidget(section, widget);
        }
        EXPECT_EQ(shownSeparators(rowBar), row.separators) << row.why;
    }
}

TEST_F(ToolBarTest, SectionsNameTheirWidgetsAndForgetThemWhenDestroyed)
{
    bar->show(); // hidden widgets tell nothing of their changes
    EXPECT_EQ(bar->objectName(), "paint_editor_toolbar");
    EXPECT_EQ(bar->widget()->objectName(), "toolbar_content_widget");
    QWidget* first = add(2);
    QWidget* second = add(2);
    EXPECT_EQ(first->objectName(), "paint_editor_toolbar_plugins");
    EXPECT_EQ(second->objectName(), "paint_editor_toolbar_plugins");
    EXPECT_EQ(add(0)->objectName(), "paint_editor_toolbar_current_tool");
    EXPECT_EQ(PaintEditorToolBar::sectionName(1), "paint_editor_toolbar_lazymouse_modifier");
    EXPECT_EQ(add(4)->objectName(), "paint_editor_viewport_option");
    EXPECT_EQ(add(5)->objectName(), "paint_editor_toolbar_iray");
    EXPECT_EQ(shownSeparators(), "-+--++") << "tool | plug-ins, plug-in | plug-in, options | path tracer";
    // Hiding one of two plug-ins takes away only the line between them; the section still counts
    // as visible, so its main separator stays.
    second->hide();
    EXPECT_EQ(shownSeparators(), "-+--+-");
    // Deleting the widget directly has to remove it from its section. The separator made for the
    // pair remains as the sixth character, but hidden.
    delete first;
    EXPECT_EQ(bar->sectionWidgets(2), QList<QWidget*> { second });
    EXPECT_EQ(shownSeparators(), "----+-") << "the plug-ins section holds only a hidden widget";
    // The section becomes visible again and gets its main separator back, while the inner one
    // stays hidden because only one widget is left.
    second->show();
    EXPECT_EQ(shownSeparators(), "-+--+-");
}

TEST_F(ToolBarTest, TheToolViewFollowsTheEditedToolAndTheUiMode)
{
    openDocument();
    QWidget* lazyMouse = add(1);
    // The label was added as visible, so it is the bar that hides it: the lazy mouse section shows
    // only while a brush tool is edited.
    EXPECT_TRUE(lazyMouse->isHidden()) << "no brush tool edited yet";
    K7AppState* state = K7AppState::instance();
    const Object paint = createDefaultPaint(*context, 1);
    state->setEditedAction(paint);
    QWidget* view = bar->toolView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->objectName(), "paint_editor_toolbar_current_tool");
    EXPECT_FALSE(view->isHidden());
    EXPECT_FALSE(lazyMouse->isHidden());

    state->setEditedAction(createDefaultEraser(*context));
    EXPECT_EQ(bar->toolView(), view) << "the same view class: the view is kept";

    state->setEditedAction(Object());
    EXPECT_EQ(bar->toolView(), view) << "no action leaves the bar as it was";

    state->setEditedAction(createDefaultDecal(*context, 1));
    ASSERT_NE(bar->toolView(), nullptr);
    EXPECT_TRUE(lazyMouse->isHidden()) << "a decal is no brush tool";

    state->setEditedAction(fill);
    // A fill has no view for this bar, so the former one is removed from the section and
    // toolView() gives null.
    EXPECT_EQ(bar->toolView(), nullptr);
    EXPECT_EQ(bar->sectionWidgets(0), QList<QWidget*>());
    EXPECT_TRUE(lazyMouse->isHidden());

    // Brings back a brush tool first, so that the mode changes below have a visible view and a
    // visible lazy mouse to hide.
    state->setEditedAction(paint);
    bar->setUiMode(K7MainWindow::VISUALISATION_MODE);
    EXPECT_TRUE(bar->toolView()->isHidden());
    EXPECT_TRUE(lazyMouse->isHidden());
    // The mode only hides the widgets; the view is still there and shows again without another
    // setEditedAction.
    bar->setUiMode(K7MainWindow::EDITION_MODE);
    EXPECT_FALSE(bar->toolView()->isHidden());
    EXPECT_FALSE(lazyMouse->isHidden());
    bar->setUiMode(3);
    EXPECT_TRUE(bar->toolView()->isHidden()) << "any other mode is no edition mode";
    EXPECT_TRUE(lazyMouse->isHidden());
}

TEST_F(PanelsTest, TheTextureSetPanelShowsTheCommonSizeOrSaysWhyItCannot)
{
    openDocument();
    K7AppState::MaterialHandles sets;
    for (int i = 0; i < 3; ++i) {
        Object set = context->createObject("DataMaterial");
        // Sizes are stored as powers of two: 11 stands for 2048 pixels.
        set.setPrimitive("resolutionLog2", Primitive(PaintData::Int2(11, 11)));
        document.appendObject("materials", set);
        sets << K7AppState::materialHandle(set);
    }
    MaterialsView view;
    ASSERT_NE(view.findChild<QFrame*>(QStringLiteral("scrollAreaWidgetContents")), nullptr);
    // Connected before the first selection, so that it would also count signals caused by filling
    // in the fields from code.
    QSignalSpy edits(view.sizeEditor(), &SizeWidget::pow2SizeChanged);
    view.setSelectedMaterials(sets);
    EXPECT_EQ(view.sizeEditor()->pow2Size(), PaintData::Int2(11, 11));
    EXPECT_TRUE(view.notice()->isHidden());

    sets[1].object.setPrimitive("resolutionLog2", Primitive(PaintData::Int2(10, 11)));
    view.setSelectedMaterials(sets);
    // Only the widths differ, 10 against 11, yet both fields become empty: the editor shows either
    // a full common size or (-1, -1).
    EXPECT_EQ(view.sizeEditor()->pow2Size(), PaintData::Int2(-1, -1));
    EXPECT_FALSE(view.notice()->isHidden());
    EXPECT_TRUE(view.notice()->text().contains(QStringLiteral(
        "<div align=\"justify\"><i>The fields above are shown as empty, since the selected texture sets have "
        "different sizes.</i></div>")));
    EXPECT_EQ(edits.count(), 0);
    QUndoStack* undo = K7AppState::instance()->undoStack();
    // The count so far is the base for the checks below, so steps made earlier do not matter.
    const int steps = undo->count();

    // The user picks a width.
    auto* width = view.sizeEditor()->findChild<QComboBox*>(QStringLiteral("width"));
    ASSERT_NE(width, nullptr);
    const int index = width->findText(QStringLiteral("1024"));
    ASSERT_GE(index, 0);
    width->setCurrentIndex(index);
    // Qt emits activated only when the user picks an entry, not on setCurrentIndex, so the test
    // emits it itself.
    emit width->activated(index);
    ASSERT_EQ(undo->count(), steps + 1) << "a selection change is no edit, the pick one step";
    EXPECT_EQ(undo->text(steps), QStringLiteral("Change texture sets resolution"));
    const PaintData::Int2 picked = view.sizeEditor()->pow2Size();
    // 1024 is 2 to the power 10. The height is left open, as the user picked none; the loop below
    // only asks that all sets hold the size the editor shows.
    EXPECT_EQ(picked.x(), 10);
    for (const auto& set : sets)
        EXPECT_EQ(set.object.getPrimitive("resolutionLog2").int2Value(), picked);
    EXPECT_TRUE(view.notice()->isHidden());
    undo->undo();
    // One undo gives each set its own former size back, (11, 11) and (10, 11), and not a common
    // one.
    EXPECT_EQ(sets[0].object.getPrimitive("resolutionLog2").int2Value(), PaintData::Int2(11, 11));
    EXPECT_EQ(sets[1].object.getPrimitive("resolutionLog2").int2Value(), PaintData::Int2(10, 11));

    view.setSelectedMaterials({});
    EXPECT_FALSE(view.notice()->isHidden()) << "an empty selection shares no size";
}

// The tool selector holds the new tools' default resources itself.
using TogetherTest = PanelsFixture;

TEST_F(TogetherTest, TheSelectorThePanelsAndTheToolBarFollowTheTarget)
{
    makeShortcuts();
    ToolEditor tools;
    ActionEditor actionPanel(1);
    LayerPropertiesEditor layerPanel;
    EditionTargetProperties dock;
    dock.setTargetWidget(&actionPanel, 1);
    dock.setTargetWidget(&layerPanel, 2);
    auto bar = std::make_unique<PaintEditorToolBar>();
    auto* lazyMouse = new QLabel(QStringLiteral("lazy mouse"));
    bar->addWidget(PaintEditorToolBar::LazyMouseSection, lazyMouse);
    // The window is shown before the key clicks further down, since Qt matches window shortcuts
    // only in an active window.
    showWindow();
    openDocument();

    K7AppState* state = K7AppState::instance();
    // No action is set by the test: with a group as target the selector has to supply the tool
    // itself, and it starts with Paint.
    state->setEditionTarget(group);
    const Object paint = state->editedAction();
    EXPECT_EQ(ToolPresenter(paint).toolType(), ToolPresenter::Paint);
    EXPECT_EQ(tools.actionGroup()->checkedAction()->objectName(), "Paint");
    EXPECT_EQ(dockTitle(dock), "Properties - Paint");
    ASSERT_NE(bar->toolView(), nullptr);
    EXPECT_EQ(qobject_cast<AbstractDataView*>(bar->toolView())->data(), paint);
    EXPECT_FALSE(lazyMouse->isHidden());

    // The shortcut goes through the whole chain: it changes the tool in the selector, which sets
    // the edited action, which in turn changes the panel and the title of the dock.
    QTest::keyClick(window(), Qt::Key_2);
    EXPECT_EQ(ToolPresenter(state->editedAction()).toolType(), ToolPresenter::Eraser);
    EXPECT_EQ(dockTitle(dock), "Properties - Eraser");
    QTest::keyClick(window(), Qt::Key_1);
    // Compares the settings and not the objects, so the selector may hand out another object when
    // it returns to Paint, as long as the settings are the same.
    EXPECT_EQ(ToolPresenter(state->editedAction()).settingsHash(), ToolPresenter(paint).settingsHash());
    EXPECT_EQ(dockTitle(dock), "Properties - Paint");

    bar->setUiMode(K7MainWindow::VISUALISATION_MODE);
    EXPECT_TRUE(bar->toolView()->isHidden());
    EXPECT_TRUE(lazyMouse->isHidden());
    dock.content()->removeWidget(&actionPanel);
    dock.content()->removeWidget(&layerPanel);
}

} // namespace
} // namespace Qvx::test
