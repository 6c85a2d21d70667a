// The layer stack panel on real widgets: its rows follow the stack (moved, never re-made), each gesture is one
// named undo step that undo reverses exactly, and the edit operations' orders, labels and uids.

#include "views/src/LayersStackView.h"

#include "AppDocument.h"
#include "PointerDrag.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/LayerInstance.h"
#include "datautils/src/LayerPresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "datautils/tests/NamedResources.h"
#include "dataviews/src/DataLayersStackController.h"
#include "k7settings/src/GeneralSettings.h"
#include "k7widgets/src/DragAndDropWidget.h"
#include "k7widgets/src/ListView.h"
#include "k7widgets/src/ListViewModel.h"
#include "k7widgets/src/ListViewParts.h"
#include "k7widgets/src/Slider.h"
#include "paintdata/src/DataLayers.h"
#include "painteditor/src/LayersStackStateData.h"
#include "archive/src/ArchiveSchemes.h"
#include "image/src/QImageConversion.h"
#include "k7applicationstate/src/K7Event.h"
#include "renderservice/src/IRenderServiceDelegate.h"
#include "renderservice/src/RenderService.h"
#include "resourcelayerspreset/src/ResourceLayersPreset.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/SurfaceExporter.h"
#include "resourcesview/src/ResourcesFilter.h"
#include "views/src/ILayerResources.h"
#include "views/src/ILayerPresetShelf.h"
#include "views/src/LayerActions.h"
#include "views/src/LayerOperations.h"
#include "views/src/LayerView.h"
#include "views/src/LayersStackState.h"
#include "views/src/LayersStackViewUpdater.h"
#include "views/src/MaskOperations.h"
#include "views/src/ModalRunner.h"
#include "views/src/ObjectMimeData.h"
#include "views/src/PanelFactories.h"
#include "views/src/ViewRegistrations.h"
#include "testsupport/src/SharedClipboard.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <boost/make_shared.hpp>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <map>

namespace ViewsTest {
namespace {

using Qvx::LayersStackView;
using Qvx::LayerView;
using Qvx::SelectionItem;

// Drives the real panel on a small in-memory document and checks what gestures leave in the stack,
// the undo stack, the selection and the list's model. A base fixture builds three paint layers and
// a shown panel; derived fixtures add fake shelf resources and scripted dialogs. Tests act through
// clicks, keys, drops and menu entries or call the panel directly, then read the result with
// outline() and contentHash(). Stacks are indexed bottom first, so layer(0) is the lowest row. A
// hash meant for comparison with an undo has to be taken after the set-up and before the gesture.
std::string labelOf(const Object& layer)
{
    return layer.getByteArray("label");
}

// Labels of a stack's items bottom first, a folder's content in brackets after its label.
std::string outline(const Object& stack)
{
    // Recursion gives nested folders nested brackets, and an empty folder still gets its pair:
    // three layers with an empty folder below the top one read "Layer 1, Layer 2, Folder 1 [],
    // Layer 3". The separator is added only once something has been written, so an empty stack
    // gives an empty string.
    std::string out;
    for (std::size_t i = 0; i < stack.arraySize("items"); ++i) {
        const Object item = stack.getObjectAt("items", static_cast<int32_t>(i));
        out += (out.empty() ? "" : ", ") + labelOf(item);
        if (item.is<Qvx::PaintData::DataLayerGroup>())
            out += " [" + outline(item.getObject("subStack")) + "]";
    }
    return out;
}

uint64_t contentHash(const Object& document)
{
    // The folders' collapsed state is left out because opening a folder changes the document
    // without an undo step. With it in the hash, a gesture that reveals a layer inside a folder
    // could never compare equal after its undo.
    return document.hash({ QStringLiteral("*/GUIcollapsedState") }, 1);
}

// The fixture most tests here build on: a window with one panel showing three paint layers. The
// window is a member while the panel is a raw pointer deleted in TearDown(), so the panel is gone
// before the document it shows is torn down. The helpers are public because the gesture table's
// functions receive the fixture from outside the class.
class LayersStack : public AppDocument
{
public:
    using AppDocument::doc;

protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        // Paint layers, numbered as the panel numbers them.
        doc.layers.clearArray("items");
        // Index i gets the label i + 1, so layer(0) is "Layer 1" at the bottom and layer(2) is
        // "Layer 3" on top. The labels matter to the tests: the next paint layer the panel adds is
        // numbered from them and becomes "Layer 4".
        for (int i = 0; i < 3; ++i) {
            Object layer = Qvx::createPaintLayer(doc.context);
            layer.setPrimitive("label", Primitive(std::string("Layer ") + std::to_string(i + 1)));
            doc.layers.appendObject("items", layer);
        }
        window.resize(360, 480);
        view = new LayersStackView(&window);
        view->resize(360, 480);
        pair(view);
        // The tester watches the model's signals and aborts the run on the first inconsistent
        // change. It is attached before setData(), so filling the list is checked as well as the
        // later inserts, moves and removals.
        tester = std::make_unique<QAbstractItemModelTester>(
            view->listView()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        view->setData(doc.layers);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Shortcuts of the panel's actions live while its window is active.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override
    {
        // The tester goes first because it observes a model that belongs to the panel's list, and
        // the panel goes before the document whose objects its rows refer to.
        tester.reset();
        delete view;
        AppDocument::TearDown();
    }

public:
    LayerView* row(const Object& layer) const
    {
        // Rows are found by the object they show, not by position, so the helper still works after
        // layers have moved. The result is null when the layer has no row, for instance once it
        // was removed or when another stack is shown.
        LayerView* found = nullptr;
        view->listView()->forEachWidget([&](QWidget* widget) {
            auto* candidate = qobject_cast<LayerView*>(widget);
            if (candidate && candidate->data() == layer)
                found = candidate;
        });
        return found;
    }
    Qvx::ListWidget* frameOf(const Object& layer) const
    {
        // Climbs from the layer's row to the list's frame around it, which holds the visibility
        // button and the drop zone. A layer without a row gives a null start, so the loop does not
        // run and null comes back.
        for (QWidget* up = row(layer); up; up = up->parentWidget())
            if (auto* frame = qobject_cast<Qvx::ListWidget*>(up))
                return frame;
        return nullptr;
    }
    void click(const Object& layer, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        LayerView* target = row(layer);
        ASSERT_NE(target, nullptr);
        // The point lies 10 pixels from the right edge at half height. The assertion above leaves
        // only this helper when the row is missing; the calling test goes on, so callers check the
        // selection themselves where it matters.
        QTest::mouseClick(target, Qt::LeftButton, modifiers, QPoint(target->width() - 10, target->height() / 2));
    }
    QToolButton* button(const char* name) const { return view->findChild<QToolButton*>(QString::fromLatin1(name)); }

    QWidget window;
    LayersStackView* view = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(LayersStack, ShowsOneRowPerLayerTopOnTopWithTheToolBar)
{
    ASSERT_NE(row(doc.layer(0)), nullptr);
    // Both positions are mapped to the window so that they can be compared. There y grows
    // downwards, hence the last layer of the stack must have the smaller value.
    const int top = row(doc.layer(2))->mapTo(&window, QPoint()).y();
    const int bottom = row(doc.layer(0))->mapTo(&window, QPoint()).y();
    EXPECT_LT(top, bottom);
    for (const char* name :
        { "addLayer", "addFillLayer", "addPresetLayer", "addFolder", "deleteLayer", "addEffect", "addMask" })
        EXPECT_NE(button(name), nullptr) << name;
    EXPECT_EQ(button("addLayer")->toolTip(), QStringLiteral("Add a layer"));
    EXPECT_EQ(button("addEffect")->popupMode(), QToolButton::InstantPopup);
    EXPECT_NE(view->findChild<QComboBox*>(QStringLiteral("channelSelector")), nullptr);
}

// One gesture on the panel, starting with "Layer 2" selected (its row clicked).
struct Gesture
{
    // Becomes the suffix of the generated test's name, so it has to be unique in the table and
    // made of letters and digits only.
    const char* name;
    // Takes the fixture as an argument because the table is built once, before a test object
    // exists; the running test passes itself in.
    std::function<void(LayersStack&)> run;
    const char* undoText;
    // The expected outline, bottom first. Since "Layer 2" is selected, whatever a gesture adds is
    // expected right after it in this text, directly above it on screen.
    const char* after;
};

void clickButton(LayersStack& f, const char* name)
{
    // Presses a tool bar button with the mouse rather than triggering its action, so the wiring
    // from button to action is part of what is tested. A missing button fails here and ends only
    // this helper.
    QToolButton* b = f.button(name);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
}

// A key pressed with the focus on a row of the panel.
void press(LayersStack& f, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The focus goes to whichever layer is at index 1 now, which need not be the selected one; the
    // key still acts on the panel's selection. The stack must therefore hold at least two layers
    // with rows. After a cut of the middle layer, for example, the key goes to the former top
    // layer.
    f.row(f.doc.layer(1))->setFocus();
    QTest::keyClick(f.row(f.doc.layer(1)), Qt::Key(k), modifiers);
}

// Each row is one user gesture, its undo text and the stack it leaves. Duplicating renames the
// copy to "Layer 2 copy 1", pasting keeps the label, and pasting as an instance adds " instance".
// The two clipboard rows press two keys but are expected to leave one step, because copying alone
// does not touch the document. New paint layers continue the numbering at 4, while the first
// folder and the first fill layer start their own at 1.
const Gesture kGestures[] = {
    { "AddLayerButton", [](LayersStack& f) { clickButton(f, "addLayer"); }, "Add layer",
        "Layer 1, Layer 2, Layer 4, Layer 3" },
    { "AddFolderButton", [](LayersStack& f) { clickButton(f, "addFolder"); }, "Add folder",
        "Layer 1, Layer 2, Folder 1 [], Layer 3" },
    { "AddFillLayerButton", [](LayersStack& f) { clickButton(f, "addFillLayer"); }, "Add fill layer",
        "Layer 1, Layer 2, Fill layer 1, Layer 3" },
    { "DeleteButton", [](LayersStack& f) { clickButton(f, "deleteLayer"); }, "Remove layer(s)", "Layer 1, Layer 3" },
    { "DeleteKey", [](LayersStack& f) { press(f, Qt::Key_Delete); }, "Remove layer(s)", "Layer 1, Layer 3" },
    { "BackspaceKey", [](LayersStack& f) { press(f, Qt::Key_Backspace); }, "Remove layer(s)", "Layer 1, Layer 3" },
    { "CtrlD", [](LayersStack& f) { press(f, Qt::Key_D, Qt::ControlModifier); }, "Copy layer(s)",
        "Layer 1, Layer 2, Layer 2 copy 1, Layer 3" },
    { "CtrlG", [](LayersStack& f) { press(f, Qt::Key_G, Qt::ControlModifier); }, "Group layer(s)",
        "Layer 1, Folder 1 [Layer 2], Layer 3" },
    { "CtrlCThenCtrlV",
        [](LayersStack& f) {
            // The system clipboard outlives a single test. Emptying it first means that the paste
            // can only succeed with what this row's own Ctrl+C put there.
            QApplication::clipboard()->clear();
            press(f, Qt::Key_C, Qt::ControlModifier);
            press(f, Qt::Key_V, Qt::ControlModifier);
        },
        "Copy layer(s)", "Layer 1, Layer 2, Layer 2, Layer 3" },
    { "CtrlCThenCtrlShiftV",
        [](LayersStack& f) {
            QApplication::clipboard()->clear();
            press(f, Qt::Key_C, Qt::ControlModifier);
            press(f, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        },
        "Instantiate layer", "Layer 1, Layer 2, Layer 2 instance, Layer 3" },
    { "CtrlShiftN", [](LayersStack& f) { press(f, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier); }, "Add layer",
        "Layer 1, Layer 2, Layer 4, Layer 3" },
};

// Combines the panel fixture with the table's row as test parameter, so each gesture runs on a
// fresh window and document with an empty undo stack.
class PanelGesture : public LayersStack, public ::testing::WithParamInterface<Gesture>
{
};

TEST_P(PanelGesture, IsOneNamedUndoStepThatUndoReversesExactly)
{
    const Gesture& gesture = GetParam();
    click(doc.layer(1));
    ASSERT_EQ(view->selectedObjects(), std::vector<Object> { doc.layer(1) });
    // Taken after the click, so that only the gesture lies between this hash and the later ones.
    // The uids are kept as well, because the labels alone would not show whether an undo brought
    // back the same layer or a new one that looks alike.
    const uint64_t before = contentHash(doc.document);
    const std::vector<uint64_t> uids { doc.layer(0).uid(), doc.layer(1).uid(), doc.layer(2).uid() };

    gesture.run(*this);
    EXPECT_EQ(outline(doc.layers), gesture.after);
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QString::fromLatin1(gesture.undoText));
    EXPECT_EQ(doc.layer(0).uid(), uids[0]);
    const uint64_t after = contentHash(doc.document);

    // The undo must give back the content, the order, the uid of the layer the gesture worked on
    // and the number of rows at the list's top level. The redo is then compared with the hash
    // taken right after the gesture, so both directions are exact.
    undo()->undo();
    EXPECT_EQ(contentHash(doc.document), before);
    EXPECT_EQ(outline(doc.layers), "Layer 1, Layer 2, Layer 3");
    EXPECT_EQ(doc.layer(1).uid(), uids[1]);
    EXPECT_EQ(view->listView()->model()->rowCount(), 3);
    undo()->redo();
    EXPECT_EQ(contentHash(doc.document), after);
}

// The generator turns each row's name into the test's name, so a failure names the gesture instead
// of an index.
INSTANTIATE_TEST_SUITE_P(Panel, PanelGesture, ::testing::ValuesIn(kGestures),
    [](const ::testing::TestParamInfo<Gesture>& info) { return std::string(info.param.name); });

TEST_F(LayersStack, AddingWithNothingSelectedPutsTheLayerOnTopAndSelectsIt)
{
    // No row was clicked, so there is no layer to insert above and the new one goes to the end of
    // the stack, which is the top. The panel's selection and the list's widget selection are
    // checked apart because they are two records of the same choice.
    QTest::mouseClick(button("addLayer"), Qt::LeftButton);
    EXPECT_EQ(outline(doc.layers), "Layer 1, Layer 2, Layer 3, Layer 4");
    ASSERT_EQ(view->selectedObjects().size(), 1u);
    EXPECT_EQ(labelOf(view->selectedObjects().front()), "Layer 4");
    ASSERT_NE(row(doc.layer(3)), nullptr);
    EXPECT_EQ(view->listView()->selection(), std::vector<QWidget*> { row(doc.layer(3)) });
    // Selected again with the new layer selected: directly above it.
    QTest::mouseClick(button("addLayer"), Qt::LeftButton);
    EXPECT_EQ(outline(doc.layers), "Layer 1, Layer 2, Layer 3, Layer 4, Layer 5");
}

// A new fill layer's UV transforms take the general preference "UV_SCALE"; a stored value outside its range
// is brought into it, one that is no number counts as absent.
TEST_F(LayersStack, ANewFillLayerTakesThePreferredUvScale)
{
    struct Case
    {
        QVariant stored;
        float scale;
    };
    // An invalid variant stands for a missing key, which gives the default 1. Of the others, 4.0
    // and 0.25 pass unchanged, 1000.0 is lowered to 128, 0.0 is raised to 0.01, and the text
    // "large" does not convert to a number and falls back to 1 as well.
    for (const Case& c : { Case { QVariant(), 1.f }, Case { 4.0, 4.f }, Case { 0.25, 0.25f }, Case { 1000.0, 128.f },
             Case { 0.0, 0.01f }, Case { QStringLiteral("large"), 1.f } }) {
        QSettings settings;
        settings.beginGroup(QStringLiteral("General"));
        if (c.stored.isValid())
            settings.setValue(QStringLiteral("UV_SCALE"), c.stored);
        else
            settings.remove(QStringLiteral("UV_SCALE"));
        settings.endGroup();
        // Each round leaves its new layer selected. Clearing the selection sends the next one to
        // the top, where the test then finds it at index count - 1; otherwise it would go above
        // whatever is selected.
        view->clearSelection();
        QTest::mouseClick(button("addFillLayer"), Qt::LeftButton);
        const size_t count = doc.layers.arraySize("items");
        const Object fill
            = doc.layers.getObjectAt("items", int(count) - 1).getObject("actions").getObjectAt("items", 0);
        for (const char* name : { "uvTransformation0", "uvTransformation1" })
            EXPECT_EQ(
                fill.getStruct(name).getPrimitive("scale").float2Value(), Qvx::PaintData::Float2(c.scale, c.scale))
                << c.stored.toString().toStdString() << " " << name;
    }
    // The setting is stored outside the document, so it would reach later tests that create fill
    // layers unless it is removed here.
    QSettings().remove(QStringLiteral("General/UV_SCALE"));
}

// While the General page exists, its slider gives the scale at once, before the dialog is accepted.
TEST_F(LayersStack, ANewFillLayerTakesTheGeneralPagesUvScale)
{
    // The stored value and the slider differ on purpose: a result of 2.5 can only come from the
    // open page, while 4 would mean that the stored preference was read.
    QSettings().setValue(QStringLiteral("General/UV_SCALE"), 4.0);
    Qvx::GeneralSettings_ page;
    page.widget()->findChild<Qvx::Slider*>(QStringLiteral("uvScale"))->setValue(2.5);
    view->clearSelection();
    QTest::mouseClick(button("addFillLayer"), Qt::LeftButton);
    const Object fill = doc.layers.getObjectAt("items", int(doc.layers.arraySize("items")) - 1)
                            .getObject("actions")
                            .getObjectAt("items", 0);
    EXPECT_EQ(
        fill.getStruct("uvTransformation0").getPrimitive("scale").float2Value(), Qvx::PaintData::Float2(2.5f, 2.5f));
    QSettings().remove(QStringLiteral("General/UV_SCALE"));
}

TEST_F(LayersStack, RowsMoveWithTheStackAndKeepTheirWidgets)
{
    QAbstractItemModel* model = view->listView()->model();
    // The spies count over the whole test, so the expected numbers add up: one move after the
    // first step, and two more after the second make three. Removals and inserts must stay at
    // zero, since either would mean a row that was destroyed and built again.
    QSignalSpy moves(model, &QAbstractItemModel::rowsMoved);
    QSignalSpy removals(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
    QPointer<LayerView> widgets[] = { row(doc.layer(0)), row(doc.layer(1)), row(doc.layer(2)) };
    const Object a = doc.layer(0), b = doc.layer(1), c = doc.layer(2);
    Qvx::DataModifier modifier(undo());
    // Moves a layer by removing it and adding it again, joined in one macro. The panel can then
    // see both edits together and recognise a move; the target index counts positions in the stack
    // after the removal.
    const auto moveTo = [&](const Object& layer, int from, int to) {
        modifier.startMacro(QStringLiteral("move"));
        modifier.removeObject(doc.layers, QStringLiteral("items"), from);
        modifier.addObject(doc.layers, QStringLiteral("items"), to, layer);
        modifier.endMacro();
    };
    moveTo(c, 2, 0); // top to bottom: one row moves
    EXPECT_EQ(moves.count(), 1);
    moveTo(c, 0, 2); // bottom to top: the two others move down
    EXPECT_EQ(moves.count(), 3);
    EXPECT_EQ(removals.count(), 0);
    EXPECT_EQ(inserts.count(), 0);
    // The guarded pointers were taken before the moves. They would read null had a widget been
    // deleted, so equality proves that the same row widgets were carried along.
    EXPECT_EQ(row(a), widgets[0]);
    EXPECT_EQ(row(b), widgets[1]);
    EXPECT_EQ(row(c), widgets[2]);
    EXPECT_EQ(model->index(2, 0).internalPointer() != nullptr, true);
}

TEST_F(LayersStack, AFolderWithContentInsertsItsRowsAndItsTagColoursThemDimmed)
{
    // Ctrl+G on the top layer replaces it by a folder at the same index 2, with the layer as its
    // only content. The model's top-level rows follow the stack's order here, so the folder is
    // index(2, 0) and the grouped layer is row 0 under it.
    click(doc.layer(2));
    QTest::keyClick(row(doc.layer(2)), Qt::Key_G, Qt::ControlModifier);
    const Object folder = doc.layer(2);
    ASSERT_TRUE(folder.is<Qvx::PaintData::DataLayerGroup>());
    QAbstractItemModel* model = view->listView()->model();
    const QModelIndex folderIndex = model->index(2, 0);
    ASSERT_EQ(model->rowCount(folderIndex), 1);
    EXPECT_EQ(model->data(folderIndex, Qvx::ListViewModel::CollapseStateRole).toInt(), 1);
    const QModelIndex inner = model->index(0, 0, folderIndex);
    EXPECT_EQ(model->data(inner, Qvx::ListViewModel::DefaultColorRole).toInt(), 0);

    Qvx::DataModifier modifier(undo());
    // Only the folder is tagged. The layer inside has no tag of its own and therefore reports the
    // folder's colour 3, marked as dimmed to show that it is inherited; the folder shows the same
    // colour undimmed.
    modifier.setPrimitive(folder, QStringLiteral("colorTag"), Primitive(Qvx::PaintData::EnumBase(3)));
    EXPECT_EQ(model->data(inner, Qvx::ListViewModel::DefaultColorRole).toInt(), 3);
    EXPECT_TRUE(model->data(inner, Qvx::ListViewModel::DimmedColorRole).toBool());
    EXPECT_FALSE(model->data(folderIndex, Qvx::ListViewModel::DimmedColorRole).toBool());

    // Removing the folder removes its row with its nested row, in one removal.
    QSignalSpy removals(model, &QAbstractItemModel::rowsRemoved);
    click(folder);
    QTest::keyClick(row(folder), Qt::Key_Delete);
    EXPECT_EQ(removals.count(), 1);
    EXPECT_EQ(model->rowCount(), 2);
}

TEST_F(LayersStack, GroupingTwoLayersMovesEachOnceInSelectionOrder)
{
    // Grime listed first, the lower Dirt second: the removals must not stale each other.
    const Object base = doc.layer(0), dirt = doc.layer(1), grime = doc.layer(2);
    // Wrapping the constant handle in a new Object gives a writable handle to the same layer. The
    // label is written directly and not through a modifier, so these renames make no undo step and
    // the grouping is still step one.
    Object(base).setPrimitive("label", Primitive(std::string("Base")));
    Object(dirt).setPrimitive("label", Primitive(std::string("Dirt")));
    Object(grime).setPrimitive("label", Primitive(std::string("Grime")));
    view->select({ grime, dirt }, 0);
    view->groupLayers();
    // The selection lists Grime first, yet outline() reads bottom first: the first selected layer
    // ends on top of the folder and Dirt lies below it, the order they had before. Removing index
    // 1 or 2 shifts the other layer, so the indices must be read again between the removals.
    EXPECT_EQ(outline(doc.layers), "Base, Folder 1 [Dirt, Grime]");
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Group layer(s)"));
    const Object folder = doc.layer(1);
    EXPECT_EQ(view->selectedObjects(), std::vector<Object> { folder });
    // Moved across stacks: copies with new uids.
    EXPECT_NE(folder.getObject("subStack").getObjectAt("items", 0).uid(), dirt.uid());
    // Undo removes the copies and puts the original objects back, which the unchanged uid of Dirt
    // shows.
    undo()->undo();
    EXPECT_EQ(outline(doc.layers), "Base, Dirt, Grime");
    EXPECT_EQ(doc.layer(1).uid(), dirt.uid());
}

TEST_F(LayersStack, MovesInsideAStackKeepUids)
{
    const Object a = doc.layer(0);
    // The target index counts after the removal: with "Layer 1" taken out, two layers remain and
    // index 2 is the top. Inside one stack the same object is put back, so its uid and the handle
    // `a` stay valid, unlike a move into another stack.
    const QVector<SelectionItem> moved = view->moveItems({ SelectionItem(a, 0) }, { doc.layers, 2 });
    EXPECT_EQ(outline(doc.layers), "Layer 2, Layer 3, Layer 1");
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved.front().object, a);
    EXPECT_EQ(doc.layer(2).uid(), a.uid());
    EXPECT_EQ(undo()->text(0), QStringLiteral("Move layers"));
    // The layer is at index 2 by now, so asking to move it there would change nothing, whereas
    // index 0 would. The question itself does not edit the stack.
    EXPECT_FALSE(view->moveChangesOrder({ SelectionItem(a, 0) }, { doc.layers, 2 }));
    EXPECT_TRUE(view->moveChangesOrder({ SelectionItem(a, 0) }, { doc.layers, 0 }));
}

TEST_F(LayersStack, RemovingSkipsALayerGoneWithItsFolder)
{
    // Leaves "Layer 1", "Layer 2" and a folder holding "Layer 3". Removing the folder takes "Layer
    // 3" along, so the request further down names three objects but the stack loses only two
    // entries, and "Layer 2" remains.
    click(doc.layer(2));
    QTest::keyClick(row(doc.layer(2)), Qt::Key_G, Qt::ControlModifier);
    const Object folder = doc.layer(2);
    const Object inner = folder.getObject("subStack").getObjectAt("items", 0);
    const uint64_t before = contentHash(doc.document);
    // The inner layer not right after its folder: not dropped as nested, and gone when its turn comes.
    view->removeItems({ folder, doc.layer(0), inner }, QStringLiteral("Remove layer(s)"));
    EXPECT_EQ(outline(doc.layers), "Layer 2");
    EXPECT_EQ(undo()->text(undo()->count() - 1), QStringLiteral("Remove layer(s)"));
    undo()->undo();
    EXPECT_EQ(contentHash(doc.document), before);
}

TEST_F(LayersStack, CopyLabelsCountTheSiblingsOnly)
{
    struct Case
    {
        std::vector<std::string> siblings;
        const char* label;
        const char* next;
    };
    // The next number is one past the highest among siblings named base, " copy " and a number: 1
    // and 2 give 3, a lone 7 gives 8. "copy A" has no number and "copy 2 copy 1" has another base,
    // so neither counts. A label that already ends in such a number is reduced to its base first,
    // giving "Layer 1 copy 3". "Layer 1 copy" ends without a number, so it is a base of its own
    // and gets " copy 1" appended.
    const Case cases[] = {
        { {}, "Layer 1", "Layer 1 copy 1" },
        { { "Layer 1 copy 1", "Layer 1 copy 2" }, "Layer 1", "Layer 1 copy 3" },
        { { "Layer 1 copy 2" }, "Layer 1 copy 2", "Layer 1 copy 3" },
        { { "Layer 1 copy 7", "Layer 1 copy A", "Layer 1 copy 2 copy 1" }, "Layer 1", "Layer 1 copy 8" },
        { { "Layer 1 copy" }, "Layer 1 copy", "Layer 1 copy copy 1" },
    };
    for (const Case& c : cases) {
        // The stack and its layers are built loose, outside the document, because the function
        // needs nothing but the siblings and the label.
        Object stack = doc.context.createObject("DataStackLayers");
        for (const std::string& label : c.siblings) {
            Object layer = doc.context.createObject("DataLayerColor");
            layer.setPrimitive("label", Primitive(label));
            stack.appendObject("items", layer);
        }
        EXPECT_EQ(LayersStackView::nextCopyLabel(stack, QString::fromLatin1(c.label)), QString::fromLatin1(c.next))
            << c.label;
    }
}

TEST_F(LayersStack, DuplicatesAreDistinctCopiesRenamedAmongSiblings)
{
    click(doc.layer(0));
    for (int i = 0; i < 2; ++i) {
        // The click puts the selection back on "Layer 1", so both rounds copy the original. Each
        // copy goes directly above it: the second one pushes the first up, which is why "copy 2"
        // stands below "copy 1" in the outline.
        QTest::keyClick(view->listView(), Qt::Key_D, Qt::ControlModifier);
        click(doc.layer(0));
    }
    EXPECT_EQ(outline(doc.layers), "Layer 1, Layer 1 copy 2, Layer 1 copy 1, Layer 2, Layer 3");
    EXPECT_NE(doc.layer(1).uid(), doc.layer(2).uid());
    EXPECT_NE(doc.layer(1).uid(), doc.layer(0).uid());
    EXPECT_EQ(undo()->count(), 2);
}

// The gesture follows the real pointer (hover moves), which only the display moves.
TEST_F(LayersStack, DraggingOverTheVisibilityButtonsIsOneShowHideStep)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display (xvfb-run) for xdotool";
    // Written directly and therefore without an undo step; reloadData() then brings the row's
    // button up to date. The middle layer starts hidden so that the drag crosses a row already in
    // the state it sets.
    doc.layer(1).setPrimitive("enabled", Primitive(false));
    view->reloadData();
    const uint64_t before = contentHash(doc.document);
    auto xdotool = [](const QStringList& args) { QProcess::execute(QStringLiteral("xdotool"), args); };
    auto moveTo = [&](QWidget* widget) {
        const QPoint p = widget->mapToGlobal(widget->rect().center());
        xdotool({ QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()) });
        // The pointer is moved by another process, so the test has to run its event loop for a
        // moment to receive the move before the next command is sent.
        QTest::qWait(40);
    };
    window.activateWindow();
    moveTo(frameOf(doc.layer(2))->enabledButton);
    xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") });
    // The press already switches the first button off, and the drag gives that same state to the
    // rows it crosses instead of toggling each. The middle layer therefore stays hidden rather
    // than coming back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frameOf(doc.layer(2))->enabledButton->isChecked(); }, 2000));
    moveTo(frameOf(doc.layer(1))->enabledButton);
    moveTo(frameOf(doc.layer(0))->enabledButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frameOf(doc.layer(0))->enabledButton->isChecked(); }, 2000));
    xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });
    // The step appears once the button is released and covers the whole drag. Its undo shows the
    // top and bottom layers again and leaves the middle one hidden, as the hash from before the
    // drag demands.
    ASSERT_TRUE(QTest::qWaitFor([&] { return undo()->count() == 1; }, 2000));
    EXPECT_EQ(undo()->text(0), QStringLiteral("Show/Hide layer(s)"));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(doc.layer(i).getBool("enabled")) << i;
    undo()->undo();
    EXPECT_EQ(contentHash(doc.document), before);
    EXPECT_TRUE(doc.layer(0).getBool("enabled"));
}

const Qvx::ObjectMimeData* clipboardContent()
{
    // Gives null for an empty clipboard and for data of another type. The tests use this to tell a
    // layer copy from a clipboard that was cleared.
    return qobject_cast<const Qvx::ObjectMimeData*>(QApplication::clipboard()->mimeData());
}

TEST_F(LayersStack, CopiesAreDetachedAndEveryPasteInsertsFreshOnes)
{
    QApplication::clipboard()->clear();
    click(doc.layer(1));
    press(*this, Qt::Key_C, Qt::ControlModifier);
    const Qvx::ObjectMimeData* content = clipboardContent();
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->formats().isEmpty()) << "no MIME format is offered";
    ASSERT_EQ(content->items().size(), 1);
    EXPECT_EQ(content->flags(), 0);
    // The clipboard keeps a loose copy together with the uid of the layer it came from. The uid is
    // what a later paste as instance needs to find the original in the document.
    EXPECT_EQ(content->items().front().originUid, doc.layer(1).uid());
    EXPECT_FALSE(content->items().front().object.parent().isValid()) << "held by no stack";
    EXPECT_EQ(undo()->count(), 0) << "copying changes nothing";

    // Changed after the copy: the paste is the layer as it was.
    Object(doc.layer(1)).setPrimitive("label", Primitive(std::string("Renamed")));
    // The first paste goes above the top layer and lands at index 3; that pasted layer is clicked
    // and the second goes above it at index 4. Both carry the label from the time of the copy,
    // "Layer 2", although the original now reads "Renamed".
    click(doc.layer(2));
    press(*this, Qt::Key_V, Qt::ControlModifier);
    click(doc.layer(3));
    press(*this, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(outline(doc.layers), "Layer 1, Renamed, Layer 3, Layer 2, Layer 2");
    EXPECT_NE(doc.layer(3).uid(), doc.layer(4).uid());
    ASSERT_EQ(undo()->count(), 2);
    EXPECT_EQ(undo()->text(1), QStringLiteral("Copy layer(s)"));
    EXPECT_EQ(view->selectedObjects(), std::vector<Object> { doc.layer(4) });
    // Two undos remove the two pastes. The new label stays, because it was written directly and is
    // not on the undo stack.
    undo()->undo();
    undo()->undo();
    EXPECT_EQ(outline(doc.layers), "Layer 1, Renamed, Layer 3");
}

TEST_F(LayersStack, PasteAsInstanceRepeatsTheDocumentLayerWhileItExists)
{
    QApplication::clipboard()->clear();
    const Object model = doc.layer(0);
    click(model);
    press(*this, Qt::Key_C, Qt::ControlModifier);
    click(doc.layer(2));
    QAction* asInstance = nullptr;
    // The entry is looked up by its text among the panel's generic actions. It has to be enabled
    // at this point because the layer that was copied is still in the document.
    for (QAction* action : view->layerActions()->actions(Qvx::LayerActions::Generic))
        if (action->text() == QStringLiteral("Paste layer as instance"))
            asInstance = action;
    ASSERT_NE(asInstance, nullptr);
    EXPECT_TRUE(asInstance->isEnabled());
    press(*this, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(doc.layers.arraySize("items"), 4u);
    const Object instance = doc.layer(3);
    ASSERT_TRUE(instance.is<Qvx::PaintData::DataLayerInstance>());
    // The instance stores only a weak reference with the model's uid, so it does not keep the
    // model alive. That is why deleting the model has to deal with its instances too.
    EXPECT_EQ(instance.getPrimitive("model").weakRefValue().uid, model.uid());
    EXPECT_EQ(undo()->text(undo()->count() - 1), QStringLiteral("Instantiate layer"));

    // Removing the model removes its instance in the same step.
    click(model);
    press(*this, Qt::Key_Delete);
    // Four layers become two although one was selected: "Layer 1" was the model and the instance
    // on top pointed at it. Both vanish in the one step of the key press.
    EXPECT_EQ(outline(doc.layers), "Layer 2, Layer 3");
    // And a paste as instance of a gone layer adds nothing.
    const int steps = undo()->count();
    EXPECT_FALSE(view->instantiateLayer(clipboardContent()->items().front()).isValid());
    EXPECT_EQ(outline(doc.layers), "Layer 2, Layer 3");
    EXPECT_LE(undo()->count(), steps + 1);
    undo()->undo();
    while (undo()->count() > 0 && undo()->text(undo()->index() - 1) != QStringLiteral("Remove layer(s)"))
        undo()->undo();
    undo()->undo();
    EXPECT_EQ(doc.layers.arraySize("items"), 4u);
}

TEST_F(LayersStack, ACutIsOneStepAndOffersNoInstance)
{
    QApplication::clipboard()->clear();
    click(doc.layer(1));
    press(*this, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(outline(doc.layers), "Layer 1, Layer 3");
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Cut layer(s)"));
    ASSERT_NE(clipboardContent(), nullptr);
    // A plain copy carries the flags 0 and a cut carries 1. The mark is what lets the panel refuse
    // an instance of a layer that is no longer in the stack, while the ordinary paste still works.
    EXPECT_EQ(clipboardContent()->flags(), 1);
    click(doc.layer(0));
    press(*this, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(outline(doc.layers), "Layer 1, Layer 3") << "no instance of a cut layer";
    press(*this, Qt::Key_V, Qt::ControlModifier);
    // "Layer 1" is selected, so the cut layer returns directly above it and the original order is
    // restored. The refused instance before it has added nothing.
    EXPECT_EQ(outline(doc.layers), "Layer 1, Layer 2, Layer 3");
}

TEST_F(LayersStack, APasteIntoAnotherTextureSetTakesItsMeshMaps)
{
    QApplication::clipboard()->clear();
    click(doc.layer(0));
    press(*this, Qt::Key_C, Qt::ControlModifier);
    QSignalSpy meshMaps(view, &LayersStackView::update_mesh_maps_requested);
    // The state and the panel are both switched, as this fixture's panel is given its data by
    // hand. The clipboard must survive the switch because both texture sets belong to the same
    // document.
    state->setEditedStack(doc.otherStack);
    view->setData(doc.otherStack.getObject("stack"));
    ASSERT_NE(clipboardContent(), nullptr) << "same project: the copy stays";
    view->listView()->setFocus();
    // The key goes to the list itself: press() looks for a row of the first stack, and those rows
    // are no longer shown.
    QTest::keyClick(view->listView(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(meshMaps.count(), 1);
    // The signal's first argument is the texture set that receives the layer, not the one it was
    // copied from.
    EXPECT_EQ(meshMaps[0][0].value<Object>(), doc.other);
    EXPECT_EQ(doc.otherStack.getObject("stack").arraySize("items"), 1u);
}

TEST_F(LayersStack, ACopyFromAnotherProjectIsClearedOnceASecondOpens)
{
    QApplication::clipboard()->clear();
    click(doc.layer(0));
    press(*this, Qt::Key_C, Qt::ControlModifier);
    ASSERT_NE(clipboardContent(), nullptr);
    DataUtilsTest::TextureSetDocument second;
    // The document changes here, not just the edited stack. The copy refers to resources and
    // layers of the first project, so it must be gone after the switch, and the paste that follows
    // leaves the second stack at its three layers.
    state->setDocument(second.document);
    state->setEditedStack(second.stack);
    view->setData(second.layers);
    EXPECT_EQ(clipboardContent(), nullptr);
    view->listView()->setFocus();
    QTest::keyClick(view->listView(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(second.layers.arraySize("items"), 3u);
    // `second` is local and is destroyed when this test returns, before TearDown() deletes the
    // panel. Taking the data away first keeps the panel from holding rows on a document that no
    // longer exists.
    view->setData(Object());
}

TEST_F(LayersStack, TheMarkersCheckOncePerOutermostBatch)
{
    Qvx::LayersStackViewUpdater* updater = view->updater();
    ASSERT_NE(updater, nullptr);
    // One check of each kind has run already: the fixture's setData() caused it. The expectations
    // below count on from there.
    EXPECT_EQ(updater->referencesChecks(), 1);
    EXPECT_EQ(updater->instancesChecks(), 1);

    Qvx::DataModifier modifier(undo());
    modifier.setPrimitive(doc.layer(0), QStringLiteral("label"), Primitive(std::string("Renamed")));
    EXPECT_EQ(updater->instancesChecks(), 1) << "a label is not an instance link";

    // Three inserts and one removal inside two nested macros raise both counters from 1 to 2. The
    // end of the inner macro must not start a check, because the batch is still open and the stack
    // may be half edited.
    modifier.startMacro(QStringLiteral("batch"));
    modifier.startMacro(QStringLiteral("nested"));
    for (int i = 0; i < 3; ++i)
        modifier.addObject(doc.layers, QStringLiteral("items"), 0, Qvx::createPaintLayer(doc.context));
    modifier.endMacro();
    modifier.removeObject(doc.layers, QStringLiteral("items"), 0);
    modifier.endMacro();
    EXPECT_EQ(updater->referencesChecks(), 2);
    EXPECT_EQ(updater->instancesChecks(), 2);
}

TEST_F(LayersStack, ABrokenInstanceMarksItsFoldersAndANewStackClearsEveryMarker)
{
    Object folder = Qvx::createFolder(doc.context);
    Object instance = doc.context.createObject("DataLayerInstance");
    // No layer of the document has this uid, so the instance points at nothing. Setting a second
    // such uid further down is a link change of its own and makes the panel check the links again.
    instance.setPrimitive("model", Primitive(Qvx::PaintData::DataWeakRefBase(987654)));
    Qvx::DataModifier modifier(undo());
    modifier.startMacro(QStringLiteral("add"));
    modifier.addObject(doc.layers, QStringLiteral("items"), 3, folder);
    modifier.addObject(folder.getObject("subStack"), QStringLiteral("items"), 0, instance);
    modifier.endMacro();
    Object(doc.layer(0)).setProperty(QStringLiteral("unrelated"), true);
    modifier.setPrimitive(instance, QStringLiteral("model"), Primitive(Qvx::PaintData::DataWeakRefBase(987655)));
    EXPECT_TRUE(instance.property(QStringLiteral("broken")).toBool());
    EXPECT_TRUE(folder.property(QStringLiteral("broken")).toBool());
    EXPECT_FALSE(doc.layer(0).property(QStringLiteral("broken")).toBool());

    // Pointed at a real layer: the model is instantiated and nothing is broken.
    modifier.setPrimitive(
        instance, QStringLiteral("model"), Primitive(Qvx::PaintData::DataWeakRefBase(doc.layer(0).uid())));
    // The markers are recomputed on each link change rather than only added: the folder loses
    // "broken" as soon as its one instance has a model, and that model gains "instantiated".
    EXPECT_FALSE(folder.property(QStringLiteral("broken")).toBool());
    EXPECT_TRUE(doc.layer(0).property(QStringLiteral("instantiated")).toBool());

    modifier.setPrimitive(instance, QStringLiteral("model"), Primitive(Qvx::PaintData::DataWeakRefBase(1)));
    ASSERT_TRUE(folder.property(QStringLiteral("broken")).toBool());
    // Breaks the link once more and then shows another stack. The markers are properties on the
    // layers themselves, so they would outlive the panel's interest in the old stack unless it
    // removes them on the way out.
    view->setData(doc.otherStack.getObject("stack"));
    EXPECT_FALSE(folder.property(QStringLiteral("broken")).toBool());
    EXPECT_FALSE(instance.property(QStringLiteral("broken")).toBool());
}

TEST_F(LayersStack, TheMaskPartOfARowSurvivesASwitchAndAGoneLayerIsLogged)
{
    Qvx::StackStateData::registerStackStateClasses();
    // The saved state lives in a context of its own, apart from the document, so saving it cannot
    // alter the document or its undo stack.
    Qvx::DataContext stateContext;
    Object state = stateContext.createObject("DataStackState");
    Object masked = doc.layer(1);
    Qvx::DataModifier modifier(undo());
    modifier.setObject(masked, QStringLiteral("maskActions"), doc.context.createObject("DataStackActions"));
    ASSERT_NE(view->layerWidget(masked), nullptr);
    // The layer needs a mask before its row can have the mask part selected, which is why the mask
    // stack is added first. The save then writes one entry for each of the three rows.
    view->layerWidget(masked)->setSelectedPart(LayerView::MaskZone);
    ASSERT_EQ(view->layerWidget(masked)->selectedZone(), LayerView::MaskZone);
    Qvx::saveLayersState(view, state);
    ASSERT_EQ(state.arraySize("layersState"), 3u);

    // Switching away and back builds new row widgets, which start on the content part. Only the
    // restore can bring the mask part back, so the check in between proves that the restore did
    // it.
    view->setData(doc.otherStack.getObject("stack"));
    view->setData(doc.layers);
    ASSERT_EQ(view->layerWidget(masked)->selectedZone(), LayerView::ContentZone) << "a new row";
    Qvx::restoreLayersState(view, state);
    EXPECT_EQ(view->layerWidget(masked)->selectedZone(), LayerView::MaskZone);
    EXPECT_FALSE(logLines().join('\n').contains(QStringLiteral("cannot be restored")));

    // One of the three saved entries now refers to a layer that is gone. The restore reports that
    // once and still applies the remaining entries, so the masked row keeps its part.
    modifier.removeObject(doc.layers, QStringLiteral("items"), 0);
    Qvx::restoreLayersState(view, state);
    EXPECT_EQ(logLines().filter(QStringLiteral("Layers Stack state cannot be restored completely")).size(), 1);
    EXPECT_EQ(view->layerWidget(masked)->selectedZone(), LayerView::MaskZone);
}

// The drop widget of a layer's row receives the drag as the display would send it; the drop names no source,
// as outside a real drag.
bool dropOn(Qvx::DragAndDropWidget* zone, int y, QMimeData* mime, Qt::DropAction action)
{
    // Sends enter, move and drop in the order a display would. The result tells only whether the
    // enter event was accepted; a drop that is taken but changes nothing still returns true, so
    // callers look at the undo stack as well. A refused enter ends the drag, and neither move nor
    // drop is sent.
    const QPoint at(zone->width() / 2, y);
    QDragEnterEvent enter(at, action, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, action, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &move);
    QDropEvent drop(at, action, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &drop);
    return true;
}

TEST_F(LayersStack, DropsOfThePanelsOwnLayersMoveOrCopyThemInOneStep)
{
    Object folder = Qvx::createFolder(doc.context);
    folder.setPrimitive("label", Primitive(std::string("Folder 1")));
    Qvx::DataModifier(undo()).addObject(doc.layers, QStringLiteral("items"), 3, folder);
    // The folder is added through a modifier so that the panel sees it, and its step is then
    // dropped so that the drops below are counted from zero.
    undo()->clear();
    const Object a = doc.layer(0);
    const uint64_t before = contentHash(doc.document);
    // The zone is looked up again for each drop, since a row's position and frame may have changed
    // with the drop before. A y of 1 is its upper edge and means "above this row"; half the height
    // of a folder means "into it".
    const auto zoneOf = [&](const Object& layer) { return frameOf(layer)->selectionZone; };

    // Just above itself: refused, nothing changes.
    view->select({ doc.layer(1) }, 0);
    std::unique_ptr<Qvx::ObjectMimeData> still(view->makeDragData());
    // The drag is accepted but "Layer 2" already lies directly above `a`, so the drop would leave
    // the order as it is and must not leave an empty step.
    ASSERT_TRUE(dropOn(zoneOf(a), 1, still.get(), Qt::MoveAction));
    EXPECT_EQ(undo()->count(), 0);

    // Above the top layer: moved, uid kept, one "Move layer(s)".
    view->select({ a }, 0);
    std::unique_ptr<Qvx::ObjectMimeData> moved(view->makeDragData());
    ASSERT_TRUE(dropOn(zoneOf(doc.layer(2)), 1, moved.get(), Qt::MoveAction));
    EXPECT_EQ(outline(doc.layers), "Layer 2, Layer 3, Layer 1, Folder 1 []");
    EXPECT_EQ(doc.layer(2), a);
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Move layer(s)"));
    EXPECT_EQ(view->selectedObjects(), std::vector<Object> { a });

    // A copy onto the middle of the folder: at the bottom of its content, the original stays.
    std::unique_ptr<Qvx::ObjectMimeData> copied(view->makeDragData());
    ASSERT_TRUE(dropOn(zoneOf(folder), zoneOf(folder)->height() / 2, copied.get(), Qt::CopyAction));
    EXPECT_EQ(outline(doc.layers), "Layer 2, Layer 3, Layer 1, Folder 1 [Layer 1]");
    ASSERT_EQ(undo()->count(), 2);
    EXPECT_EQ(undo()->text(1), QStringLiteral("Copy layer(s)"));
    undo()->undo();
    undo()->undo();
    EXPECT_EQ(contentHash(doc.document), before);

    // An effect dragged from an effect list is refused unless copied onto a row; a foreign drag is refused.
    QMimeData effect;
    effect.setData(QStringLiteral("qvx/move_action"), QByteArray("1"));
    EXPECT_FALSE(dropOn(zoneOf(a), 1, &effect, Qt::MoveAction));
    // The content looks like a drag of this panel but was not made by makeDragData(), so the row
    // refuses it. The last check reads the index and not the count, because the two steps undone
    // above are still on the stack and could be redone.
    Qvx::ObjectMimeData foreign({ SelectionItem(a, 0) }, 0);
    EXPECT_FALSE(dropOn(zoneOf(doc.layer(1)), 1, &foreign, Qt::MoveAction));
    EXPECT_EQ(undo()->index(), 0);
}

// One real drag through the display: the bottom row dragged above the top one.
TEST_F(LayersStack, ARealDragOnTheRowsMovesALayerInOneStep)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display (xvfb-run) for xdotool";
    const Object a = doc.layer(0);
    LayerView* from = row(a);
    LayerView* to = row(doc.layer(2));
    const QPoint start = from->mapToGlobal(QPoint(from->width() - 20, from->height() / 2));
    const QPoint end = to->mapToGlobal(QPoint(to->width() - 20, 2));
    const QStringList script = pointerDragScript(start, end);
    QProcess xdotool;
    // Started without waiting, because this process has to keep handling events while the script
    // moves the pointer. A blocking call would stop the very event loop that is to turn the moves
    // into a drag.
    xdotool.start(QStringLiteral("xdotool"), script);
    ASSERT_TRUE(QTest::qWaitFor([&] { return undo()->count() == 1; }, 10000)) << "no move";
    xdotool.waitForFinished(5000);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Move layer(s)"));
    EXPECT_EQ(outline(doc.layers), "Layer 2, Layer 3, Layer 1");
    EXPECT_EQ(doc.layer(2), a);
}

// Shelf resources by name: "presets/..." material presets, "filters/..." filters, "masks/..." smart masks.
class FakeLayerResources : public Qvx::ILayerResources
{
public:
    Kind kindOf(const Qvx::AbstractResource* resource) const override
    {
        // The kind is read from the prefix alone, so "images/photo.png" and "smart/rusty" match
        // none of the three and count as None. The first of them serves as the resource that a row
        // must refuse.
        const QString name = resource->name();
        return name.startsWith(QLatin1String("presets/")) ? MaterialPreset
            : name.startsWith(QLatin1String("filters/"))  ? Filter
            : name.startsWith(QLatin1String("masks/"))    ? SmartMask
                                                          : None;
    }
    Object createLayer(const Qvx::AbstractResource* resource, Qvx::DataContext& context, const Object&) override
    {
        // The layer is new and held by no stack; the caller inserts it. A filter gets an effect
        // added after the content a paint layer comes with, so that the test can tell "the effect
        // is selected" from "the layer is selected".
        Object layer = Qvx::createPaintLayer(context);
        layer.setPrimitive("label", Primitive(resource->label().toStdString()));
        if (kindOf(resource) == Filter)
            layer.getObject("actions").appendObject("items", context.createObject("DataActionFilterLevels"));
        return layer;
    }
    Qvx::GenericAction applySmartMask(const Qvx::AbstractResource*, const Object& layer, int mode) override
    {
        // Nothing is changed or recorded until the returned action runs with a modifier. The edit
        // thus joins the caller's undo step, and `modes` counts the masks really applied. The
        // action captures this object, so the fake has to outlive it.
        return [this, layer, mode](Qvx::DataModifier* modifier) {
            modes.push_back(mode);
            modifier->setObject(
                layer, QStringLiteral("maskActions"), layer.context()->createObject("DataStackActions"));
        };
    }
    std::vector<int> modes;
};

class LayersStackResources : public LayersStack
{
protected:
    void SetUp() override
    {
        LayersStack::SetUp();
        fake = std::make_shared<FakeLayerResources>();
        // The factories are one shared instance for the whole program, so the fake is put in for
        // each test and taken out again in TearDown(), while the panel and the document still
        // exist.
        Qvx::PanelFactories::instance().layerResources = fake;
        for (const char* name : { "presets/rust", "filters/blur", "masks/edges", "images/photo.png", "smart/rusty" })
            byName[QString::fromLatin1(name)] = resources.add(QString::fromLatin1(name));
    }
    void TearDown() override
    {
        Qvx::PanelFactories::instance().layerResources.reset();
        LayersStack::TearDown();
    }
    static QMimeData* resourceDrag(const char* name)
    {
        // The caller owns the result. A shelf drag is recognised by its resource URL, in which the
        // resource's name forms the path, for example "presets/rust".
        auto* mime = new QMimeData;
        mime->setUrls({ QUrl(QStringLiteral("resource://shelf/") + QString::fromLatin1(name)) });
        return mime;
    }

    DataUtilsTest::NamedResources resources;
    std::map<QString, Qvx::AbstractResource*> byName;
    std::shared_ptr<FakeLayerResources> fake;
};

TEST_F(LayersStackResources, ShelfResourcesDropAsLayersMasksOrFilters)
{
    const auto zoneOf = [&](const Object& layer) { return frameOf(layer)->selectionZone; };
    std::unique_ptr<QMimeData> image(resourceDrag("images/photo.png"));
    EXPECT_FALSE(dropOn(zoneOf(doc.layer(0)), 1, image.get(), Qt::CopyAction)) << "another kind is refused";

    // A preset above the bottom row: "Drop fill layer", the layer selected.
    std::unique_ptr<QMimeData> preset(resourceDrag("presets/rust"));
    // The upper edge of the bottom row means index 1, so the preset's layer ends between "Layer 1"
    // and "Layer 2". Its label "rust" comes from the fake, which copies the resource's own label.
    ASSERT_TRUE(dropOn(zoneOf(doc.layer(0)), 1, preset.get(), Qt::CopyAction));
    EXPECT_EQ(outline(doc.layers), "Layer 1, rust, Layer 2, Layer 3");
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Drop fill layer"));
    EXPECT_EQ(view->selectedObjects(), std::vector<Object> { doc.layer(1) });

    // A filter: its effect is selected, not the layer.
    std::unique_ptr<QMimeData> filter(resourceDrag("filters/blur"));
    // With the preset in place the former top layer is at index 3. The filter's layer goes above
    // it, but the selection is the effect inside, since that is what the user adjusts next.
    ASSERT_TRUE(dropOn(zoneOf(doc.layer(3)), 1, filter.get(), Qt::CopyAction));
    EXPECT_EQ(undo()->text(1), QStringLiteral("Drop filter"));
    ASSERT_EQ(view->selectedObjects().size(), 1u);
    EXPECT_EQ(view->selectedObjects().front().typeName(), "DataActionFilterLevels");

    // A smart mask onto a row only; the row's mask ends selected.
    std::unique_ptr<QMimeData> mask(resourceDrag("masks/edges"));
    // Aimed at the middle of the row, because a mask is applied to a layer and not inserted
    // between two. The drop must leave a mask on the layer, select the row's mask part and make
    // one step, the third.
    ASSERT_TRUE(dropOn(zoneOf(doc.layer(0)), zoneOf(doc.layer(0))->height() / 2, mask.get(), Qt::CopyAction));
    EXPECT_EQ(fake->modes, std::vector<int> { 0 });
    EXPECT_TRUE(doc.layer(0).getObject("maskActions").isValid());
    EXPECT_EQ(view->layerWidget(doc.layer(0))->selectedZone(), LayerView::MaskZone);
    EXPECT_EQ(undo()->count(), 3);
    undo()->undo();
    undo()->undo();
    undo()->undo();
    EXPECT_EQ(outline(doc.layers), "Layer 1, Layer 2, Layer 3");
}

TEST_F(LayersStack, TheChannelSelectorFollowsTheStacksChannelsAndFeedsThePreviews)
{
    std::vector<unsigned> shown;
    // The callback writes into a local list, so the guard removes it from the shared factories
    // before that list is destroyed, even when an assertion leaves the test early.
    Qvx::PanelFactories::instance().layerPreviewChannelType = [&](unsigned type) { shown.push_back(type); };
    auto reset = qScopeGuard([] { Qvx::PanelFactories::instance().layerPreviewChannelType = nullptr; });
    QSignalSpy announced(view, &LayersStackView::currentChannelTypeChanged);
    auto* selector = view->findChild<QComboBox*>(QStringLiteral("channelSelector"));
    emit state->stackChannelsListChanged();
    ASSERT_EQ(selector->count(), 2);
    selector->setCurrentIndex(1);
    EXPECT_EQ(view->currentChannelType(), 0x2);
    EXPECT_EQ(shown.back(), 0x2u);

    // The chosen channel gone: back to the first, announced.
    Object(doc.stack).removeAt("channels", 1);
    // The channel is removed directly in the document, so the selector learns of it only through
    // the signal sent next. The chosen type 0x2 is no longer offered; the selector falls back to
    // 0x1, tells the previews and announces the change exactly once.
    const int before = announced.count();
    emit state->stackChannelsListChanged();
    EXPECT_EQ(selector->count(), 1);
    EXPECT_EQ(view->currentChannelType(), 0x1);
    EXPECT_EQ(shown.back(), 0x1u);
    EXPECT_EQ(announced.count(), before + 1);
}

TEST_F(LayersStack, TheContextMenuOpensOverTheRowsOnly)
{
    QStringList shown;
    // The timer is set before the menu is requested, because `shown` is read as soon as
    // sendEvent() returns. By then the function must have found the open menu, noted its entries
    // and closed it. An assertion inside it ends only this function, and the empty list then fails
    // the checks below.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 2000));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                shown << action->text();
        menu->close();
    });
    click(doc.layer(1));
    QContextMenuEvent overRow(QContextMenuEvent::Mouse, row(doc.layer(1))->mapTo(view, QPoint(5, 5)),
        row(doc.layer(1))->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(view, &overRow);
    EXPECT_TRUE(shown.contains(QStringLiteral("Remove layer(s)")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Duplicate layer(s)")));

    shown.clear();
    QToolButton* addLayer = button("addLayer");
    // The same event over a tool bar button. No timer is waiting this time, since no menu may open
    // and the list has to stay empty.
    QContextMenuEvent overToolBar(QContextMenuEvent::Mouse, addLayer->mapTo(view, QPoint(2, 2)), QPoint(0, 0));
    QApplication::sendEvent(view, &overToolBar);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(LayersStack, NewPaintLayersNumberPastEveryPaintLayerOfTheStack)
{
    Qvx::DataModifier modifier(undo());
    Object folder = Qvx::createFolder(doc.context);
    Object inner = Qvx::createPaintLayer(doc.context);
    inner.setPrimitive("label", Primitive(std::string("Layer 7")));
    folder.getObject("subStack").appendObject("items", inner);
    Object odd = Qvx::createPaintLayer(doc.context);
    odd.setPrimitive("label", Primitive(std::string("Layerx")));
    Object fill = Qvx::createFillLayer(doc.context, 0x1, {});
    fill.setPrimitive("label", Primitive(std::string("Layer 9")));
    // The three layers are appended, -1 meaning the end. Of the labels, "Layer 7" counts although
    // it lies inside a folder, "Layerx" has no number, and "Layer 9" belongs to a fill layer and
    // is ignored. The highest number is 7, so the new layer at index 6 is "Layer 8".
    modifier.startMacro(QStringLiteral("setup"));
    for (const Object& added : { folder, odd, fill })
        modifier.addObject(doc.layers, QStringLiteral("items"), -1, added);
    modifier.endMacro();
    view->clearSelection();
    QTest::mouseClick(button("addLayer"), Qt::LeftButton);
    EXPECT_EQ(labelOf(doc.layer(6)), "Layer 8");
}

// The links of a fill to an anchor (in "Layer 1", labelled "Rust") from "Layer 3", through the gestures that
// copy layers with new uids, remove them or paste them twice. Each case names what the follower (the fill of
// "Layer 3", or of its copy) must read afterwards; Edit > Undo of every step gives the document back.
TEST_F(LayersStack, AnchorLinksFollowTheCopiesOfTheirLayersAndAnUndoGivesThemBack)
{
    QApplication::clipboard()->clear();
    // Builds the link by hand: the fill of "Layer 3" has a single source, whose reference holds
    // the anchor's uid. These edits are made directly, so the undo stack holds nothing of them
    // when the cases start.
    Object anchor = addAnchor(0);
    anchor.setPrimitive("label", Primitive(std::string("Rust")));
    Object followerActions = doc.layer(2).getObject("actions");
    followerActions.clearArray("items");
    Object fill = Qvx::createFillAction(doc.context, 1u, false, {});
    followerActions.appendObject("items", fill);
    fill.clearArray("sources");
    Object source = doc.context.createObject("DataSourceReference");
    Object reference = doc.context.createObject("DataReference");
    reference.setPrimitive("source", Primitive(Qvx::PaintData::DataWeakRefBase(anchor.uid())));
    source.setObject("reference", reference);
    fill.appendObject("sources", source);
    Object folder = Qvx::createFolder(doc.context);
    folder.setPrimitive("label", Primitive(std::string("Folder 1")));
    folder.setPrimitive("GUIcollapsedState", Primitive(false));
    doc.layers.appendObject("items", folder);
    const Object anchored = doc.layer(0), follower = doc.layer(2);
    const uint64_t original = contentHash(doc.document);

    // The anchor of the layer labelled `label` in the stack or the folder; 0 when there is not exactly one.
    const auto anchorIn = [&](const std::string& label) -> uint64_t {
        // Looks in both places a case may have moved the layer to and takes the effect at index 1,
        // behind the layer's own content. Two layers with the same label give 0 as well, so an
        // ambiguous match cannot pass for the right anchor; the case with two pastes therefore
        // reads its layer by index.
        std::vector<uint64_t> found;
        for (const Object& list : { doc.layers, folder.getObject("subStack") })
            for (auto range = list.objects("items"); range.first != range.second; ++range.first)
                if (labelOf(*range.first) == label)
                    found.push_back((*range.first).getObject("actions").getObjectAt("items", 1).uid());
        return found.size() == 1 ? found.front() : 0;
    };
    // What the reference of the follower's fill in the layer `holder` reads: "source=<uid> label=<text>".
    const auto readOf = [](const Object& holder) {
        const Object read
            = holder.getObject("actions").getObjectAt("items", 0).getObjectAt("sources", 0).getObject("reference");
        return "source=" + std::to_string(read.getPrimitive("source").weakRefValue().uid)
            + " label=" + read.getByteArray("sourceLabel");
    };
    // A live link stores a uid and an empty label. The label is filled in only once the anchor is
    // gone, which is what the removal case expects with source=0 and label=Rust.
    const auto reads = [](uint64_t uid) { return "source=" + std::to_string(uid) + " label="; };
    const auto pasteOnto = [this](const Object& layer) {
        click(layer);
        press(*this, Qt::Key_V, Qt::ControlModifier);
    };

    // `gesture` acts, `expect` looks at the result, and `steps` is the number of undo steps the
    // gesture may leave. The cases share one document, so each must be fully undone before the
    // next one starts.
    struct Case
    {
        const char* name;
        std::function<void()> gesture;
        std::function<void()> expect;
        int steps;
    };
    const Case cases[] = {
        { "both moved into the folder: the copied follower reads the copied anchor",
            [&] {
                view->moveItems(
                    { SelectionItem(follower, 0), SelectionItem(anchored, 0) }, { folder.getObject("subStack"), 0 });
            },
            [&] {
                const Object inside = folder.getObject("subStack");
                ASSERT_EQ(inside.arraySize("items"), 2u);
                // Layers moved to another stack are copies with new uids. A link copied literally
                // would still name the removed anchor, so it has to be rewritten to the copy; the
                // next check makes sure that the two uids really differ.
                EXPECT_EQ(readOf(inside.getObjectAt("items", 1)), reads(anchorIn("Layer 1")));
                EXPECT_NE(anchorIn("Layer 1"), anchor.uid());
            },
            1 },
        { "both duplicated: the copies read each other, the originals stay",
            [&] {
                view->select({ follower, anchored }, 0);
                press(*this, Qt::Key_D, Qt::ControlModifier);
            },
            [&] {
                EXPECT_EQ(
                    outline(doc.layers), "Layer 1, Layer 2, Layer 3, Layer 1 copy 1, Layer 3 copy 1, Folder 1 []");
                // Here the originals remain, so there are two valid pairs: the old follower keeps
                // the old anchor, and the copy at index 4 must read the anchor of "Layer 1 copy
                // 1", not the one its source reads.
                EXPECT_EQ(readOf(follower), reads(anchor.uid()));
                EXPECT_EQ(readOf(doc.layer(4)), reads(anchorIn("Layer 1 copy 1")));
            },
            1 },
        { "the anchor's layer removed: the follower keeps the anchor's label",
            [&] {
                click(anchored);
                press(*this, Qt::Key_Delete);
            },
            [&] { EXPECT_EQ(readOf(follower), "source=0 label=Rust"); }, 1 },
        { "cut, pasted twice: the first paste takes the follower, the second leaves it",
            [&] {
                click(anchored);
                press(*this, Qt::Key_X, Qt::ControlModifier);
                pasteOnto(doc.layer(0));
                pasteOnto(doc.layer(0));
            },
            [&] {
                // After the cut the stack starts with "Layer 2", and both pastes go directly above
                // it. The second pushes the first up, so the first paste is at index 2, and that
                // is the one the follower must read. The cut and two pastes make the three steps.
                EXPECT_EQ(outline(doc.layers), "Layer 2, Layer 1, Layer 1, Layer 3, Folder 1 []");
                EXPECT_EQ(readOf(follower), reads(doc.layer(2).getObject("actions").getObjectAt("items", 1).uid()));
            },
            3 },
        { "both cut and pasted: the pasted follower reads the pasted anchor",
            [&] {
                view->select({ follower, anchored }, 0);
                press(*this, Qt::Key_X, Qt::ControlModifier);
                pasteOnto(doc.layer(0));
            },
            [&] {
                EXPECT_EQ(outline(doc.layers), "Layer 2, Layer 1, Layer 3, Folder 1 []");
                // Both layers were on the clipboard together, so the pasted follower at index 2
                // must link to the anchor pasted with it. The old anchor left the stack with the
                // cut.
                EXPECT_EQ(readOf(doc.layer(2)), reads(anchorIn("Layer 1")));
                EXPECT_NE(anchorIn("Layer 1"), anchor.uid());
            },
            2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty undo stack lets `steps` be compared with the plain count. Afterwards the steps
        // are taken back until none is left, and both the hash and the follower's link must be
        // those from before the first case.
        undo()->clear();
        c.gesture();
        c.expect();
        EXPECT_EQ(undo()->count(), c.steps);
        while (undo()->canUndo())
            undoByAction();
        EXPECT_EQ(contentHash(doc.document), original);
        EXPECT_EQ(readOf(follower), reads(anchor.uid()));
    }
}

TEST_F(LayersStack, AMoveIntoAFolderCopiesTheModelAndRepointsItsInstance)
{
    Object folder = Qvx::createFolder(doc.context);
    Object instance = Qvx::createInstanceLayer(doc.layer(0));
    Qvx::DataModifier modifier(undo());
    modifier.startMacro(QStringLiteral("setup"));
    modifier.addObject(doc.layers, QStringLiteral("items"), -1, folder);
    modifier.addObject(doc.layers, QStringLiteral("items"), -1, instance);
    modifier.endMacro();
    const Object model = doc.layer(0);
    // The folder's content is another stack, so the move inserts a copy of the model and removes
    // the original. The instance refers to its model by uid and would be left pointing at nothing
    // if the same step did not redirect it.
    const QVector<SelectionItem> moved
        = view->moveItems({ SelectionItem(model, 0) }, { folder.getObject("subStack"), 0 });
    ASSERT_EQ(moved.size(), 1);
    EXPECT_NE(moved.front().object.uid(), model.uid());
    EXPECT_EQ(folder.getObject("subStack").getObjectAt("items", 0), moved.front().object);
    EXPECT_EQ(instance.getPrimitive("model").weakRefValue().uid, moved.front().object.uid());
    undo()->undo();
    // The undo puts the original object back and returns the instance's link to it, so neither
    // ends up referring to the copy.
    EXPECT_EQ(instance.getPrimitive("model").weakRefValue().uid, model.uid());
    EXPECT_EQ(doc.layer(0), model);
}

TEST_F(LayersStack, AColourTagGoesToEverySelectedLayerInOneStep)
{
    view->select({ doc.layer(0), doc.layer(2) }, 0);
    // The two tagged layers are not neighbours, and the one between them must keep the tag 0. Both
    // writes share one step, so a single undo would take the colour from both.
    view->setSelectionColorTag(4);
    EXPECT_EQ(doc.layer(0).getPrimitive("colorTag").enumValue().value, 4);
    EXPECT_EQ(doc.layer(2).getPrimitive("colorTag").enumValue().value, 4);
    EXPECT_EQ(doc.layer(1).getPrimitive("colorTag").enumValue().value, 0);
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Add color to selected layer(s)"));
    EXPECT_EQ(
        view->listView()->model()->data(view->listView()->model()->index(2, 0), Qvx::ListViewModel::DefaultColorRole),
        QVariant(4));
}

TEST_F(LayersStackResources, TheSameResourceOnAnotherIdColourGrowsOneLayersSelection)
{
    Qvx::AbstractResource* rust = byName[QStringLiteral("presets/rust")];
    Qvx::AbstractResource* blur = byName[QStringLiteral("filters/blur")];
    ASSERT_NE(rust, nullptr);
    view->dropResourceWithMask(rust, { 1.f, 0.f, 0.f });
    // The second drop finds a layer made from the same resource on top and adds its colour there:
    // two drops, but four layers and two selected colours. Index -1 reads the last effect of the
    // mask, and y() is the green part of the second colour, { 0, 1, 0 }.
    view->dropResourceWithMask(rust, { 0.f, 1.f, 0.f });
    ASSERT_EQ(doc.layers.arraySize("items"), 4u);
    const Object top = doc.layer(3);
    EXPECT_EQ(labelOf(top), "rust");
    const Object selection = top.getObject("maskActions").getObjectAt("items", -1);
    ASSERT_EQ(selection.arraySize("selectedColors"), 2u);
    EXPECT_EQ(selection.getStructAt("selectedColors", 1).getPrimitive("value").float3Value().y(), 1.f);
    EXPECT_EQ(undo()->text(1), QStringLiteral("Drag&Drop resource with mask"));
    EXPECT_EQ(view->selectedObjects(), std::vector<Object> { top });

    view->dropResourceWithMask(blur, { 0.f, 0.f, 1.f });
    EXPECT_EQ(doc.layers.arraySize("items"), 5u) << "another resource stacks a new layer";
}

// A fixture with the document and its state but no panel of its own, so that the panel under test
// can come from the installed factory.
class AppDocumentPanel : public AppDocument
{
};

TEST_F(AppDocumentPanel, TheLayersDockPanelFollowsTheEditedStackOnTheProjectsUndoStack)
{
    Qvx::installPanelFactories();
    // Declared before the dock and so run after the dock is destroyed: the panel, a child of the
    // dock, is gone before the factories are reset.
    auto reset = qScopeGuard([] { Qvx::PanelFactories::instance().reset(); });
    QWidget dock;
    auto* panel = qobject_cast<LayersStackView*>(Qvx::PanelFactories::instance().makeLayersStackPanel(&dock));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->data(), doc.layers);
    dock.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dock));
    QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("addLayer")), Qt::LeftButton);
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Add layer"));
    EXPECT_EQ(doc.layers.arraySize("items"), 4u);

    // Only the state is changed. Unlike the panels the other fixtures make, this one picks up the
    // new stack by itself and drops its selection, whose layers belong to the old stack.
    state->setEditedStack(doc.otherStack);
    EXPECT_EQ(panel->data(), doc.otherStack.getObject("stack"));
    EXPECT_TRUE(panel->selectedObjects().empty());
}

// What one selection hands to the next stroke, each row from a cleared selection.
TEST_F(LayersStack, TheSelectionDerivesTheEditedActionAndTheEditionTarget)
{
    Object maskedFill = Qvx::createFillLayer(doc.context, 0x1, {});
    Object mask = doc.context.createObject("DataStackActions");
    Object maskFilter = doc.context.createObject("DataActionFilterLevels");
    mask.appendObject("items", maskFilter);
    maskedFill.setObject("maskActions", mask);
    Object folder = Qvx::createFolder(doc.context);
    Object effectFolder = doc.context.createObject("DataActionGroup");
    Qvx::DataModifier modifier(undo());
    modifier.startMacro(QStringLiteral("setup"));
    modifier.addObject(doc.layers, QStringLiteral("items"), -1, maskedFill);
    modifier.addObject(doc.layers, QStringLiteral("items"), -1, folder);
    modifier.addObject(doc.layer(0).getObject("actions"), QStringLiteral("items"), -1, effectFolder);
    modifier.endMacro();
    const Object fillAction = maskedFill.getObject("actions").getObjectAt("items", 0);
    const Object paintGroup = doc.layer(0).getObject("actions").getObjectAt("items", 0);

    // One selection and what the state must hold for it. An invalid object means that there is
    // nothing to edit or no target to paint on.
    struct Row
    {
        const char* what;
        QVector<SelectionItem> items;
        Object editedAction;
        Object target;
    };
    // The second argument of a selection item is the part of the row, 0 for the content and 1 for
    // the mask; effects are given without it. A fill or a filter is both edited and the target. A
    // paint layer has no editable action, but its first effect receives the strokes. An effect
    // folder is a target only. A layer folder or two layers at once give neither.
    const Row rows[] = {
        { "a fill's content", { SelectionItem(maskedFill, 0) }, fillAction, fillAction },
        { "a mask holding a filter", { SelectionItem(maskedFill, 1) }, maskFilter, maskFilter },
        { "a paint layer's content", { SelectionItem(doc.layer(0), 0) }, Object(), paintGroup },
        { "a folder's content", { SelectionItem(folder, 0) }, Object(), Object() },
        { "one effect", { SelectionItem(maskFilter) }, maskFilter, maskFilter },
        { "one effect folder", { SelectionItem(effectFolder) }, Object(), effectFolder },
        { "two layers", { SelectionItem(doc.layer(0), 0), SelectionItem(doc.layer(1), 0) }, Object(), Object() },
    };
    const int steps = undo()->count();
    for (const Row& row : rows) {
        // Starting from an empty selection makes each row independent of the one before it, so a
        // value left over from the last round cannot satisfy the check.
        view->clearSelection();
        view->select(row.items, 2);
        EXPECT_EQ(state->editedAction(), row.editedAction) << row.what;
        EXPECT_EQ(state->editionTarget(), row.target) << row.what;
        EXPECT_EQ(view->selectedItems(), row.items) << row.what;
    }
    EXPECT_EQ(undo()->count(), steps) << "selecting is no edit";
}

TEST_F(LayersStack, ARevealOpensEveryCollapsedFolderAroundTheLayerWithoutAnUndoStep)
{
    Object outer = Qvx::createFolder(doc.context);
    Object inner = Qvx::createFolder(doc.context);
    Object nested = Qvx::createPaintLayer(doc.context);
    // The layer lies two folders deep and the outer one is collapsed, so it has no visible row at
    // first. One selection call must open both folders, since opening the inner one alone would
    // not show it.
    inner.getObject("subStack").appendObject("items", nested);
    outer.getObject("subStack").appendObject("items", inner);
    Qvx::DataModifier modifier(undo());
    modifier.addObject(doc.layers, QStringLiteral("items"), -1, outer);
    ASSERT_TRUE(Qvx::LayerPresenter(outer).collapsedState());
    const int steps = undo()->count();
    QSignalSpy changed(view, &LayersStackView::selectionChanged);
    view->selectItem(SelectionItem(nested, 0), 2);
    EXPECT_FALSE(Qvx::LayerPresenter(outer).collapsedState());
    EXPECT_FALSE(Qvx::LayerPresenter(inner).collapsedState());
    // Opening folders is a change of view and not an edit, so it must not appear in the undo list,
    // even though the collapsed state is stored on the folders in the document.
    EXPECT_EQ(undo()->count(), steps);
    EXPECT_EQ(view->selectedObjects(), std::vector<Object> { nested });
    EXPECT_NE(view->layerWidget(nested), nullptr) << "the row shows";
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(LayersStack, MarkersLeaveTheOldSelectionBeforeReachingTheNew)
{
    Object a = Qvx::createPaintLayer(doc.context);
    a.setObject("maskActions", doc.context.createObject("DataStackActions"));
    Qvx::DataModifier(undo()).addObject(doc.layers, QStringLiteral("items"), -1, a);
    const Object b = doc.layer(1);
    // Selecting the mask part marks the layer twice, as selected and as selected on its mask. Each
    // marker is a property on the layer that the rest of the test reads to follow the selection.
    view->selectItem(SelectionItem(a, 1), 0);
    EXPECT_TRUE(a.property(QStringLiteral("selected")).toBool());
    EXPECT_TRUE(a.property(QStringLiteral("maskSelected")).toBool());
    // Re-selecting the same layer keeps it marked: the old markers went off first.
    view->selectItem(SelectionItem(a, 0), 0);
    EXPECT_TRUE(a.property(QStringLiteral("selected")).toBool());
    EXPECT_FALSE(a.property(QStringLiteral("maskSelected")).toBool());
    view->selectItem(SelectionItem(b, 0), 0);
    EXPECT_FALSE(a.property(QStringLiteral("selected")).toBool());
    EXPECT_TRUE(b.property(QStringLiteral("selected")).toBool());

    QSignalSpy changed(view, &LayersStackView::selectionChanged);
    // An item without an object is what a click beside the rows amounts to. The call still returns
    // true, so a menu may open, and the present selection stays.
    EXPECT_TRUE(view->selectForContextMenu(SelectionItem(Object(), 0)));
    EXPECT_EQ(view->selectedObjects(), std::vector<Object> { b }) << "an invalid item changes nothing";
    view->selectItem(SelectionItem(b, 0), 0);
    EXPECT_EQ(changed.count(), 0) << "the list's selection did not change";
    EXPECT_TRUE(view->selectForContextMenu(SelectionItem(a, 0)));
    EXPECT_EQ(view->selectedObjects(), std::vector<Object> { a });
    EXPECT_EQ(LayersStackView::selectionObjects(view->selectedItems()), QVector<Object> { a });
    view->clearSelection();
    view->clearSelection();
    // The spy was made while `b` was selected. Selecting `b` again is silent, the change to `a`
    // counts one and the first clearing counts two; the second clearing finds nothing selected and
    // adds nothing.
    EXPECT_EQ(changed.count(), 2) << "an empty selection after an empty one says nothing";
}

TEST_F(LayersStack, ThePanelsSignalsAndSlotComeInTheirMetaObjectOrder)
{
    const QMetaObject* meta = &LayersStackView::staticMetaObject;
    EXPECT_STREQ(meta->className(), "Qvx::LayersStackView");
    EXPECT_STREQ(meta->superClass()->className(), "Qvx::AbstractDataView");
    const std::pair<QMetaMethod::MethodType, const char*> expected[] = {
        { QMetaMethod::Signal, "currentChannelTypeChanged()" },
        { QMetaMethod::Signal, "selectionChanged()" },
        { QMetaMethod::Signal, "update_mesh_maps_requested(Object,Object)" },
        { QMetaMethod::Signal, "invert_mask_requested(Object)" },
        { QMetaMethod::Slot, "onContextMenuRequested(QPoint,MenuRole)" },
    };
    // Subtracting the offset leaves only the methods this class declares itself. A signal or slot
    // that is added, removed or moved therefore fails here, and the table has to be changed along
    // with the header.
    ASSERT_EQ(meta->methodCount() - meta->methodOffset(), int(std::size(expected)));
    for (int i = 0; i < int(std::size(expected)); ++i) {
        const QMetaMethod method = meta->method(meta->methodOffset() + i);
        EXPECT_EQ(method.methodType(), expected[i].first) << i;
        EXPECT_EQ(method.methodSignature().toStdString(), expected[i].second) << i;
    }
}

// Each mask operation on a layer whose black mask holds one levels effect: the document after, the one step it
// makes and what "Edit > Undo" brings back; the no-ops make no step.
TEST_F(LayersStack, EachMaskOperationIsOneNamedStepThatUndoReverses)
{
    // As in the "Layers" dock: the stack controller, which also inverts masks.
    QObject::disconnect(view, nullptr, &controller, nullptr);
    // Takes the place of the fixture's controller, which was just disconnected from the panel.
    // With both connected, the same signal would reach two controllers. It is local to the test
    // and its connections end with it.
    Qvx::DataLayersStackController stackController(undo());
    Qvx::connectSlotsByName(view, &stackController);
    Object layer = doc.layer(0);
    // The mask is read anew on each call, because several operations replace the whole mask stack;
    // a handle kept from before would show the old one.
    const auto maskOf = [&] { return layer.getObject("maskActions"); };
    const auto initialOf = [&] { return layer.getPrimitive("maskInitial").enumValue().value; };
    const auto topOfMask = [&] {
        // Index -1 is the top effect. A missing mask and an empty one both read "none", so the
        // rows that care about the difference also ask whether the mask is valid.
        const Object mask = maskOf();
        return mask.isValid() && mask.arraySize("items") > 0 ? mask.getObjectAt("items", -1).typeName() : "none";
    };
    struct Row
    {
        const char* text;
        std::function<void()> run;
        std::function<void()> check;
    };
    // Rows run in order on the same layer, each starting from the mask set up in the loop. Adding
    // or clearing leaves a single group in the mask; the ID and compare masks have two effects,
    // the new one on top at index 1. Removing the mask also returns the initial value to 1. The
    // row without a text makes a step whose name is not checked.
    const std::vector<Row> rows = {
        { "Add mask", [&] { Qvx::addMask(layer, view, 1); },
            [&] {
                EXPECT_EQ(topOfMask(), "DataActionGroup");
                EXPECT_EQ(maskOf().arraySize("items"), 1u);
                EXPECT_EQ(initialOf(), 1);
                EXPECT_EQ(view->selectedItems(), QVector<SelectionItem> { SelectionItem(layer, 1) });
            } },
        { "Add mask", [&] { Qvx::addMask(layer, view, 0); }, [&] { EXPECT_EQ(initialOf(), 0); } },
        { "Clear mask", [&] { Qvx::clearMask(layer, view); },
            [&] {
                EXPECT_EQ(topOfMask(), "DataActionGroup");
                EXPECT_EQ(initialOf(), 0) << "kept";
            } },
        { "Remove mask", [&] { Qvx::removeMask(layer, view); },
            [&] {
                EXPECT_FALSE(maskOf().isValid());
                EXPECT_EQ(initialOf(), 1);
            } },
        { "Disable mask", [&] { Qvx::setMaskEnabled(layer, view, false); },
            [&] { EXPECT_FALSE(layer.getPrimitive("maskEnabled").boolValue()); } },
        { "Invert mask", [&] { Qvx::invertMask(maskOf(), view); },
            [&] { EXPECT_EQ(maskOf().arraySize("items"), 1u) << "the top levels effect is inverted in place"; } },
        { nullptr, [&] { Qvx::invertMaskBackground(layer, view); }, [&] { EXPECT_EQ(initialOf(), 1); } },
        { "Add ID mask", [&] { Qvx::addIdMask(layer, view); },
            [&] {
                ASSERT_EQ(maskOf().arraySize("items"), 2u);
                const Object selection = maskOf().getObjectAt("items", 1);
                EXPECT_EQ(Qvx::ToolPresenter(selection).toolType(), Qvx::ToolPresenter::ColorSelection);
                EXPECT_EQ(initialOf(), 0);
                EXPECT_EQ(state->editedAction(), selection);
            } },
        { "Add compare mask", [&] { Qvx::addHeightCompareMask(layer, view); },
            [&] {
                ASSERT_EQ(maskOf().arraySize("items"), 2u);
                EXPECT_EQ(view->selectedObjects(), std::vector<Object> { maskOf().getObjectAt("items", 1) });
            } },
    };
    for (const Row& row : rows) {
        const std::string what = row.text ? row.text : "Invert mask background";
        view->clearSelection();
        {
            // Gives the layer its black, enabled mask again as a step of its own. Hash and count
            // are taken after it, so they describe the state the operation starts from and its
            // undo must reach.
            Qvx::DataModifier modifier(undo());
            Object mask = doc.context.createObject("DataStackActions");
            mask.appendObject("items", Qvx::createLevelsFilter(doc.context, 0));
            modifier.startMacro(QStringLiteral("setup"));
            modifier.setObject(layer, QStringLiteral("maskActions"), mask);
            modifier.setPrimitive(layer, QStringLiteral("maskInitial"), Primitive(Qvx::PaintData::EnumBase(0)));
            modifier.setPrimitive(layer, QStringLiteral("maskEnabled"), Primitive(true));
            modifier.endMacro();
        }
        const uint64_t before = contentHash(doc.document);
        const int steps = undo()->count();
        row.run();
        row.check();
        ASSERT_EQ(undo()->count(), steps + 1) << what;
        if (row.text) {
            EXPECT_EQ(undo()->text(steps), QString::fromLatin1(row.text)) << what;
        }
        undoByAction();
        EXPECT_EQ(contentHash(doc.document), before) << what;
    }

    const int steps = undo()->count();
    const uint64_t before = contentHash(doc.document);
    // The last round's set-up is still in force, so the mask is enabled and enabling it again is
    // no change. Each of these calls has nothing to work on and must return without even an empty
    // step.
    Qvx::setMaskEnabled(layer, view, true);
    Qvx::invertMask(layer.getObject("actions"), view);
    Qvx::removeMask(doc.layer(1), view);
    Qvx::clearMask(fill, view);
    EXPECT_EQ(undo()->count(), steps) << "toggling to the current state, a content stack, no mask, no layer";
    EXPECT_EQ(contentHash(doc.document), before);
}

// What the user answers in the pickers, menus and file dialogs the operations open, scripted.
class ScriptedRunner : public Qvx::ModalRunner
{
public:
    Qvx::AbstractResource* pickResource(Qvx::ResourcesFilter& filter, const QPoint&) override
    {
        // Notes which picker was opened and answers at once. A null `picked` plays the user who
        // closes the picker without choosing.
        asked << filter.name();
        return picked;
    }
    QAction* execMenu(QMenu& menu, const QPoint&) override
    {
        // Finds the entry by its text among the menu's own entries and notes how it was shown
        // before anything is triggered. A disabled entry is not triggered, as a user could not
        // click it either, and a missing one reads as disabled, so tests only need `shownEnabled`
        // to know whether an operation was on offer.
        for (QAction* action : menu.actions())
            if (action->text() == choice) {
                shownEnabled = action->isEnabled();
                shownChecked = action->isChecked();
                if (!action->isEnabled())
                    return nullptr;
                action->trigger();
                return action;
            }
        shownEnabled = false;
        return nullptr;
    }
    QString saveFileName(QWidget*, const QString& caption, const QString& start, const QString& filters) override
    {
        // Adds three strings for each dialog: the caption, the starting folder and the filters, in
        // that order. An empty `fileName` is the answer of a cancelled dialog.
        asked << caption << start << filters;
        return fileName;
    }

    Qvx::AbstractResource* picked = nullptr;
    QString choice;
    bool shownEnabled = false;
    bool shownChecked = false;
    QString fileName;
    QStringList asked;
};

// The shelf's side of smart presets: what it was asked to save.
class FakeShelf : public Qvx::ILayerPresetShelf
{
public:
    Qvx::AbstractResource* savePreset(const Object& data, Qvx::AbstractResource::Usage usage, const QString& name) override
    {
        // The request is recorded even when `answer` is null, so a test can tell "asked but not
        // saved" from "never asked".
        saved.push_back({ data, usage, name });
        return answer;
    }
    struct Saved
    {
        Object data;
        Qvx::AbstractResource::Usage usage;
        QString name;
    };
    std::vector<Saved> saved;
    Qvx::AbstractResource* answer = nullptr;
};

class LayerOperations : public LayersStackResources
{
protected:
    void SetUp() override
    {
        LayersStackResources::SetUp();
        auto made = std::make_unique<ScriptedRunner>();
        // The raw pointer is kept because the ownership passes to the runner's slot in the next
        // line. It stays usable until TearDown() installs null in its place.
        runner = made.get();
        Qvx::ModalRunner::install(std::move(made));
        // As in the "Layers" dock: the stack controller, which also inverts masks.
        QObject::disconnect(view, nullptr, &controller, nullptr);
        // The panel's signals go to this controller alone, the base fixture's having been
        // disconnected. It is made after the panel and released before the panel is deleted.
        stackController = std::make_unique<Qvx::DataLayersStackController>(undo());
        Qvx::connectSlotsByName(view, stackController.get());
        image = new Qvx::ResourceImage(QStringLiteral("images/mask.png"), QUrl(), resources.shelf, "v1");
        // The shelf's owner list keeps the image alive for the whole test, so the raw pointer
        // `image` may be handed out as the picker's answer.
        resources.owners.emplace_back(Qvx::ownResource<Qvx::AbstractResource>(image));
    }
    void TearDown() override
    {
        Qvx::ModalRunner::install(nullptr);
        Qvx::PanelFactories::instance().layerPresetShelf.reset();
        stackController.reset();
        LayersStackResources::TearDown();
    }
    // The context menu of the row of `layer`, opened by the pointer, and the entry `entry` chosen in it.
    void chooseInRowMenu(const Object& layer, const QString& entry)
    {
        LayerView* target = row(layer);
        ASSERT_NE(target, nullptr);
        // The choice must be set before the event is sent, because the menu is answered while
        // sendEvent() runs. The event goes to the row itself with matching local and global
        // positions. Callers select the layer or its part first, since that decides which entries
        // are enabled.
        runner->choice = entry;
        const QPoint at(target->width() - 10, target->height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
    }
    // A black, enabled mask holding one levels effect, set up in one step of its own.
    void giveMask(const Object& layer)
    {
        // Adds one undo step, so a test that counts steps takes its starting number after this
        // call. An earlier mask of the layer is replaced.
        Qvx::DataModifier modifier(undo());
        Object mask = doc.context.createObject("DataStackActions");
        mask.appendObject("items", Qvx::createLevelsFilter(doc.context, 0));
        modifier.startMacro(QStringLiteral("setup"));
        modifier.setObject(layer, QStringLiteral("maskActions"), mask);
        modifier.setPrimitive(layer, QStringLiteral("maskInitial"), Primitive(Qvx::PaintData::EnumBase(0)));
        modifier.setPrimitive(layer, QStringLiteral("maskEnabled"), Primitive(true));
        modifier.endMacro();
    }

    ScriptedRunner* runner = nullptr;
    std::unique_ptr<Qvx::DataLayersStackController> stackController;
    Qvx::ResourceImage* image = nullptr;
};

// Each mask entry of a row's context menu, chosen with the pointer on a layer whose black mask holds one levels
// effect: the document after, the one step named after the operation, the selection, and "Edit > Undo" bringing
// back the document.
TEST_F(LayerOperations, EachMaskEntryOfTheRowMenuIsOneNamedStepThatUndoReverses)
{
    Object layer = doc.layer(1);
    const auto maskOf = [&] { return layer.getObject("maskActions"); };
    const auto initialOf = [&] { return layer.getPrimitive("maskInitial").enumValue().value; };
    const auto maskTypes = [&] {
        // Spells out the mask's effects bottom first, separated by spaces, for example
        // "DataActionGroup DataActionFill". An empty mask gives an empty string, which differs
        // from "no mask".
        std::string out;
        const Object mask = maskOf();
        for (std::size_t i = 0; mask.isValid() && i < mask.arraySize("items"); ++i)
            out += (out.empty() ? "" : " ") + mask.getObjectAt("items", int32_t(i)).typeName();
        return mask.isValid() ? out : std::string("no mask");
    };
    struct Row
    {
        const char* entry;
        int zone; // the part of the row selected first
        const char* step; // null: the modifier's own text
        std::string mask; // the mask's effects after, bottom first
        int initial;
        bool selectsMask; // the layer ends selected on its mask
    };
    // Inverting the mask is the one row that selects the mask part first, since the entry does
    // nothing on the content. The colour selection and height rows end with the new effect
    // selected instead of the mask, so their last column is false and the loop checks them apart.
    // Inverting in place keeps the levels effect, and inverting the background changes only the
    // initial value from 0 to 1.
    const Row rows[] = {
        { "Add white mask", 0, "Add mask", "DataActionGroup", 1, true },
        { "Add black mask", 0, "Add mask", "DataActionGroup", 0, true },
        { "Add bitmap mask", 0, "Add bitmap mask", "DataActionGroup DataActionFill", 0, true },
        { "Add mask with color selection", 0, "Add ID mask", "DataActionGroup DataActionFilterColorSelection", 0,
            false },
        { "Add mask with height combination", 0, "Add compare mask", "DataActionGroup DataActionFilterCompareOp", 0,
            false },
        { "Clear mask", 0, "Clear mask", "DataActionGroup", 0, true },
        { "Remove mask", 0, "Remove mask", "no mask", 1, false },
        { "Toggle mask", 0, "Disable mask", "DataActionFilterLevels", 0, false },
        { "Invert mask background", 0, nullptr, "DataActionFilterLevels", 1, false },
        { "Invert mask", 1, "Invert mask", "DataActionFilterLevels", 0, true },
    };
    runner->picked = image;
    for (const Row& r : rows) {
        giveMask(layer);
        click(layer);
        // The click selects the layer, and this call then chooses the part of the row. The menu
        // request that follows must work on that part and not fall back to the content.
        view->selectItem(SelectionItem(layer, r.zone), 0);
        const uint64_t before = contentHash(doc.document);
        const int steps = undo()->count();
        chooseInRowMenu(layer, QString::fromLatin1(r.entry));
        EXPECT_TRUE(runner->shownEnabled) << r.entry;
        ASSERT_EQ(undo()->count(), steps + 1) << r.entry;
        if (r.step) {
            EXPECT_EQ(undo()->text(steps), QString::fromLatin1(r.step)) << r.entry;
        }
        EXPECT_EQ(maskTypes(), r.mask) << r.entry;
        EXPECT_EQ(initialOf(), r.initial) << r.entry;
        if (r.selectsMask) {
            EXPECT_EQ(view->selectedItems(), QVector<SelectionItem> { SelectionItem(layer, 1) }) << r.entry;
        }
        if (std::string(r.entry) == "Add bitmap mask") {
            const Object source = maskOf().getObjectAt("items", 1).getObjectAt("sources", 0);
            EXPECT_EQ(source.typeName(), "DataSourceBitmap");
            EXPECT_EQ(source.getPrimitive("channelTypes").uint32Value(), 1u);
            // Taking the entry out of the list shows that the picker was asked last and under this
            // name.
            EXPECT_EQ(runner->asked.takeLast(), QStringLiteral("Bitmap masks picker"));
        }
        if (std::string(r.entry) == "Toggle mask") {
            EXPECT_TRUE(runner->shownChecked) << "the entry showed the enabled mask";
            EXPECT_FALSE(layer.getPrimitive("maskEnabled").boolValue());
        }
        // True when the entry begins with "Add mask with", which covers the colour selection and
        // the height combination. In both, the effect at index 1 must be the only thing selected.
        if (std::string(r.entry).rfind("Add mask with", 0) == 0) {
            EXPECT_EQ(view->selectedObjects(), std::vector<Object> { maskOf().getObjectAt("items", 1) }) << r.entry;
        }
        undoByAction();
        EXPECT_EQ(contentHash(doc.document), before) << r.entry;
    }
}

// The tool bar's mask button pops up the same entries; one chosen there works on the selected layer.
TEST_F(LayerOperations, TheMaskButtonsMenuAddsAMaskToTheSelectedLayer)
{
    Object layer = doc.layer(2);
    click(layer);
    const uint64_t before = contentHash(doc.document);
    QStringList offered;
    bool chosen = false;
    QTimer poll;
    poll.setInterval(10);
    // The menu opens in response to the click and may hold the test inside that call, so a
    // repeating timer looks for it from the event loop. The flag stops later ticks from answering
    // a second time.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || chosen)
            return;
        chosen = true;
        QAction* white = nullptr;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                offered << action->text();
            if (action->text() == QStringLiteral("Add white mask"))
                white = action;
        }
        // The entry is triggered only after the menu has closed, so the operation runs with no
        // popup in the way. The entries were collected before that, while the menu was still open.
        menu->close();
        if (white)
            white->trigger();
    });
    poll.start();
    clickButton(*this, "addMask");
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen; }, 5000));
    poll.stop();
    EXPECT_EQ(offered,
        QStringList({ "Add white mask", "Add black mask", "Add bitmap mask", "Add mask with color selection",
            "Add mask with height combination" }));
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Add mask"));
    EXPECT_EQ(layer.getPrimitive("maskInitial").enumValue().value, 1);
    EXPECT_EQ(view->selectedItems(), QVector<SelectionItem> { SelectionItem(layer, 1) });
    undoByAction();
    EXPECT_EQ(contentHash(doc.document), before);
}

// The mask gestures that change nothing leave no step: a picker closed without a choice, a picked resource
// that gives no bitmap (logged, the old mask kept), "Invert mask" on the content.
TEST_F(LayerOperations, MaskGesturesThatChangeNothingLeaveNoStep)
{
    Object layer = doc.layer(1);
    giveMask(layer);
    click(layer);
    const uint64_t before = contentHash(doc.document);
    const int steps = undo()->count();
    // First the picker is closed without a choice, then it returns a material preset, which has no
    // bitmap to offer. Both attempts must reach the picker, but only the second is worth a log
    // line, and in both the old levels mask stays.
    runner->picked = nullptr;
    chooseInRowMenu(layer, QStringLiteral("Add bitmap mask"));
    runner->picked = byName[QStringLiteral("presets/rust")];
    chooseInRowMenu(layer, QStringLiteral("Add bitmap mask"));
    EXPECT_EQ(runner->asked, QStringList({ QStringLiteral("Bitmap masks picker"), QStringLiteral("Bitmap masks picker") }));
    view->selectItem(SelectionItem(layer, 0), 0);
    chooseInRowMenu(layer, QStringLiteral("Invert mask"));
    EXPECT_EQ(undo()->count(), steps);
    EXPECT_EQ(contentHash(doc.document), before);
    EXPECT_EQ(layer.getObject("maskActions").getObjectAt("items", 0).typeName(), "DataActionFilterLevels");
    EXPECT_TRUE(logLines().filter(QStringLiteral("Layer actions No bitmap source for")).size() == 1) << logLines().join('\n').toStdString();

    // With several layers selected the menu offers no mask entry.
    click(doc.layer(0), Qt::ControlModifier);
    // The modifier click extended the selection to two layers. The entry may be missing or
    // disabled, as the runner reports both in the same way.
    chooseInRowMenu(layer, QStringLiteral("Add white mask"));
    EXPECT_FALSE(runner->shownEnabled);
    EXPECT_EQ(undo()->count(), steps);
}

// The tool button adds the smart material picked in its picker as one "Add preset layer" step above the
// selection, selected; a closed picker or a resource of another kind adds nothing.
TEST_F(LayerOperations, ThePresetButtonAddsThePickedSmartMaterialAsOneStep)
{
    Qvx::registerLayersPresetClasses();
    Object folder = Qvx::createFolder(doc.context);
    Object inner = Qvx::createPaintLayer(doc.context);
    inner.setPrimitive("label", Primitive(std::string("Rust")));
    folder.getObject("subStack").appendObject("items", inner);
    // The preset is made from the folder and owned by this handle, so it must live until the last
    // click has used it. The layer takes its name from the part after the slash, "Rusty metal",
    // and not from the folder it was made of.
    const Qvx::Owner<Qvx::ResourceLayersPreset> preset
        = Qvx::ResourceLayersPreset::create(QStringLiteral("smart/Rusty metal"), folder, resources.shelf);
    ASSERT_TRUE(preset);
    click(doc.layer(0));
    for (const char* name : { "", "presets/rust" }) {
        runner->picked = *name ? byName[QString::fromLatin1(name)] : nullptr;
        clickButton(*this, "addPresetLayer");
    }
    EXPECT_EQ(undo()->count(), 0) << "a closed picker or another kind of resource";
    EXPECT_EQ(outline(doc.layers), "Layer 1, Layer 2, Layer 3");
    runner->picked = preset.get();
    const uint64_t before = contentHash(doc.document);
    clickButton(*this, "addPresetLayer");
    // Three questions for three clicks: the two that added nothing had also opened the picker. The
    // one accepted answer puts the folder directly above the selected "Layer 1".
    EXPECT_EQ(runner->asked, QStringList({ QStringLiteral("Layers presets picker"), QStringLiteral("Layers presets picker"),
                                 QStringLiteral("Layers presets picker") }));
    EXPECT_EQ(outline(doc.layers), "Layer 1, Rusty metal [Rust], Layer 2, Layer 3");
    // The inserted content is a copy with uids of its own. Sharing them with the preset would make
    // two insertions of the same material indistinguishable by uid.
    EXPECT_NE(doc.layer(1).getObject("subStack").getObjectAt("items", 0).uid(),
        folder.getObject("subStack").getObjectAt("items", 0).uid());
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Add preset layer"));
    EXPECT_EQ(view->selectedObjects(), std::vector<Object> { doc.layer(1) });
    undoByAction();
    EXPECT_EQ(contentHash(doc.document), before);
}

// Whether "Paste into ..." takes the clipboard: target kind x zone x payload.
TEST_F(LayerOperations, PastingAStackContentNeedsTheSameZoneAndForTheContentTheSameKind)
{
    const Object paint = doc.layer(0);
    const Object otherPaint = doc.layer(2);
    const Object fillLayer = Qvx::createFillLayer(doc.context, 1, {});
    const Object folder = Qvx::createFolder(doc.context);
    doc.layers.appendObject("items", fillLayer);
    doc.layers.appendObject("items", folder);
    const auto put = [](const QVector<SelectionItem>& items, int flags) {
        // The clipboard takes ownership of the data, so it is not deleted here. The same items
        // mean whole layers with flags 0 and one part of a layer with the LayerPart flag.
        QApplication::clipboard()->setMimeData(new Qvx::ObjectMimeData(items, flags), QClipboard::Clipboard);
    };
    const int part = Qvx::ObjectMimeData::LayerPart;
    struct Case
    {
        const char* what;
        std::function<void()> payload;
        SelectionItem target;
        bool accepted;
    };
    // The part must match in each accepted case, content to content or mask to mask. A mask fits
    // on any kind of layer tried here, paint, fill or folder. For the content the kinds must agree
    // as well, so a fill's content is refused by a paint layer. An empty clipboard, whole layers,
    // two items, a layer that is gone and an effect as target are refused.
    const Case cases[] = {
        { "nothing on the clipboard", [] { QApplication::clipboard()->clear(); }, SelectionItem(otherPaint, 0), false },
        { "layers, not a content", [&] { put({ SelectionItem(paint, 0) }, 0); }, SelectionItem(otherPaint, 0), false },
        { "content into a content", [&] { put({ SelectionItem(paint, 0) }, part); }, SelectionItem(otherPaint, 0), true },
        { "content into a mask", [&] { put({ SelectionItem(paint, 0) }, part); }, SelectionItem(otherPaint, 1), false },
        { "mask into a content", [&] { put({ SelectionItem(paint, 1) }, part); }, SelectionItem(otherPaint, 0), false },
        { "mask into a fill's mask", [&] { put({ SelectionItem(paint, 1) }, part); }, SelectionItem(fillLayer, 1), true },
        { "mask into a folder's mask", [&] { put({ SelectionItem(paint, 1) }, part); }, SelectionItem(folder, 1), true },
        { "a fill's content into a paint layer's", [&] { put({ SelectionItem(fillLayer, 0) }, part); },
            SelectionItem(paint, 0), false },
        { "two layers", [&] { put({ SelectionItem(paint, 0), SelectionItem(fillLayer, 0) }, part); },
            SelectionItem(otherPaint, 0), false },
        { "a layer gone since: the panel drops the payload", [&] { put({ SelectionItem(Object(), 1) }, part); },
            SelectionItem(otherPaint, 1), false },
        { "onto an effect", [&] { put({ SelectionItem(paint, 0) }, part); }, SelectionItem(fill, 0), false },
    };
    for (const Case& c : cases) {
        c.payload();
        EXPECT_EQ(Qvx::canPasteStackContent(c.target), c.accepted) << c.what;
    }
    // The clipboard outlives the test, and its last payload would keep handles to layers of a
    // document that is about to be torn down.
    QApplication::clipboard()->clear();
}

// "Copy mask" on one row and "Paste into mask" on another, through the rows' menus: one "Paste layer content" step
// replacing the second layer's mask by a copy of the first one's, selected on its mask; "Paste into content" of a mask
// is not offered.
TEST_F(LayerOperations, AMaskCopiedFromOneRowPastesIntoAnothersMask)
{
    QApplication::clipboard()->clear();
    Object from = doc.layer(0);
    Object to = doc.layer(2);
    giveMask(from);
    // The target gets a mask of its own first, so the paste has something to replace. That mask
    // holds a group, and finding a levels effect afterwards shows that it came from the other
    // layer.
    Qvx::addMask(to, view, 1);
    click(from);
    view->selectItem(SelectionItem(from, 1), 0);
    chooseInRowMenu(from, QStringLiteral("Copy mask"));
    ASSERT_TRUE(runner->shownEnabled);
    click(to);
    chooseInRowMenu(to, QStringLiteral("Paste into content"));
    EXPECT_FALSE(runner->shownEnabled) << "a mask goes into a mask only";
    // Only the target's selected part changes between the two attempts; the clipboard stays as it
    // is. The count and the hash are taken here, after both masks were set up.
    view->selectItem(SelectionItem(to, 1), 0);
    const uint64_t before = contentHash(doc.document);
    const int steps = undo()->count();
    chooseInRowMenu(to, QStringLiteral("Paste into mask"));
    ASSERT_TRUE(runner->shownEnabled);
    ASSERT_EQ(undo()->count(), steps + 1);
    EXPECT_EQ(undo()->text(steps), QStringLiteral("Paste layer content"));
    const Object pasted = to.getObject("maskActions");
    ASSERT_TRUE(pasted.isValid());
    EXPECT_NE(pasted.uid(), from.getObject("maskActions").uid());
    EXPECT_EQ(pasted.getObjectAt("items", 0).typeName(), "DataActionFilterLevels");
    EXPECT_EQ(view->selectedItems(), QVector<SelectionItem> { SelectionItem(to, 1) });
    undoByAction();
    EXPECT_EQ(contentHash(doc.document), before);
    QApplication::clipboard()->clear();
}

// Smart materials and masks go to the shelf as copies, the new preset shown selected, with no undo step; a shelf
// that saves nothing is followed by no selection.
TEST_F(LayerOperations, SmartPresetsAreSavedCopiesShownSelectedWithoutAStep)
{
    auto shelf = std::make_shared<FakeShelf>();
    Qvx::PanelFactories::instance().layerPresetShelf = shelf;
    // The first save is answered with an existing resource, which stands for the stored preset and
    // must be the one shown. Later the answer is null, and the list of shown resources must not
    // grow.
    shelf->answer = byName[QStringLiteral("smart/rusty")];
    QList<Qvx::AbstractResource*> shown;
    const QMetaObject::Connection heard = QObject::connect(state, &Qvx::K7AppState::eventPosted, [&](const Qvx::K7Event* event) {
        if (auto* select = dynamic_cast<const Qvx::SelectResourcesEvent*>(event))
            shown << select->resources;
    });
    // The connection writes into a local list, so it is cut when the test ends, also when an
    // assertion leaves early.
    auto disconnect = qScopeGuard([&] { QObject::disconnect(heard); });
    view->setFocus();
    click(doc.layer(0));
    Object folder = view->addFolder();
    folder.setPrimitive("label", Primitive(std::string("Rust")));
    const int steps = undo()->count();
    click(folder);
    chooseInRowMenu(folder, QStringLiteral("Create smart material"));
    ASSERT_EQ(shelf->saved.size(), 1u);
    EXPECT_EQ(shelf->saved[0].usage, Qvx::AbstractResource::PRESET_LAYERS);
    EXPECT_EQ(shelf->saved[0].name, QStringLiteral("Rust"));
    EXPECT_TRUE(shelf->saved[0].data.is<Qvx::PaintData::DataLayerGroup>());
    // A different uid shows that the shelf received a copy, so later edits of the folder cannot
    // reach the saved preset. The same is checked for the mask further down.
    EXPECT_NE(shelf->saved[0].data.uid(), folder.uid());
    EXPECT_EQ(shown, QList<Qvx::AbstractResource*> { shelf->answer });

    Object layer = doc.layer(0);
    giveMask(layer);
    const int masked = undo()->count();
    click(layer);
    shelf->answer = nullptr;
    chooseInRowMenu(layer, QStringLiteral("Create smart mask"));
    ASSERT_EQ(shelf->saved.size(), 2u);
    EXPECT_EQ(shelf->saved[1].usage, Qvx::AbstractResource::PRESET_MASK);
    EXPECT_EQ(shelf->saved[1].name, QString());
    EXPECT_EQ(shelf->saved[1].data.typeName(), "DataStackActions");
    EXPECT_NE(shelf->saved[1].data.uid(), layer.getObject("maskActions").uid());
    EXPECT_EQ(shown.size(), 1) << "nothing saved, nothing shown";
    EXPECT_EQ(undo()->count(), masked);
    // The one step between the two counts is the mask given to the layer. Saving the material has
    // therefore made none, and the line above shows the same for the smart mask.
    EXPECT_EQ(masked, steps + 1);
}

// "Export mask to file" asks for a name under "Export mask" from the Documents folder with the writable image
// formats, and keeps the chosen folder for the next export; a cancelled dialog keeps the old folder.
TEST_F(LayerOperations, TheMaskExportRemembersTheChosenFolder)
{
    // Without a remembered folder the dialog must start in the Documents folder. Removing the
    // setting first makes that hold whatever an earlier test or run has stored.
    QSettings().remove(QStringLiteral("resource_export/files_location"));
    Object layer = doc.layer(0);
    giveMask(layer);
    click(layer);
    runner->fileName = QDir::temp().filePath(QStringLiteral("exports/mask.png"));
    chooseInRowMenu(layer, QStringLiteral("Export mask to file"));
    ASSERT_EQ(runner->asked.size(), 3);
    EXPECT_EQ(runner->asked[0], QStringLiteral("Export mask"));
    EXPECT_EQ(runner->asked[1], QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0));
    EXPECT_EQ(runner->asked[2], Qvx::SurfaceExporter::writableFilters());
    EXPECT_EQ(QSettings().value(QStringLiteral("resource_export/files_location")).toString(),
        QDir::temp().filePath(QStringLiteral("exports")));
    // An empty name is a cancelled dialog. It was still opened in the remembered "exports" folder,
    // and the setting keeps that folder instead of being overwritten with an empty path.
    runner->fileName.clear();
    runner->asked.clear();
    chooseInRowMenu(layer, QStringLiteral("Export mask to file"));
    EXPECT_EQ(runner->asked.value(1), QDir::temp().filePath(QStringLiteral("exports")));
    EXPECT_EQ(QSettings().value(QStringLiteral("resource_export/files_location")).toString(),
        QDir::temp().filePath(QStringLiteral("exports")));
}

// Renders at once what it is asked for as a white picture of the requested resolution, and keeps the requests.
// The render service owns it.
class WhiteRenders : public Qvx::IRenderServiceDelegate
{
public:
    void render(const Qvx::RenderDescList&, Qvx::TextureRenderCallback) override { }
    void render(const Qvx::RenderDescList& descs, Qvx::SurfaceRenderCallback callback) override
    {
        // Keeps the requests, then answers before returning, so no waiting is needed in the tests.
        // Sizes come as powers of two: 5 and 4 give a picture of 1 << 5 by 1 << 4, that is 32 by
        // 16 pixels. The callback gets one surface for each request, in the same order.
        asked.insert(asked.end(), descs.begin(), descs.end());
        Qvx::RenderSurfaceList surfaces;
        for (const Qvx::RenderDesc& desc : descs) {
            QImage image(1 << desc.resolutionLog2[0], 1 << desc.resolutionLog2[1], QImage::Format_Grayscale8);
            image.fill(Qt::white);
            surfaces.push_back(boost::make_shared<Qvx::Surfaces::Surface>(Qvx::Image::surfaceFromQImage(image)));
        }
        callback(descs, surfaces);
    }
    Qvx::OglUtils::OglAutoTexture fillWithPadding(
        const Qvx::PaintEngine::EnginePaddingOperation&, const Qvx::PaintEngine::EngineRenderOptions&) override
    {
        return {};
    }
    void setRealtimeCallback(Qvx::TextureRenderCallback) override { }
    void requestRealtimeRender(const Qvx::RenderDescList&) override { }

    Qvx::RenderDescList asked;
};

// The export entries ask the render service for the layer's mask at its texture set's resolution and write the
// picture to the chosen file or to the clipboard; a layer without mask asks nothing.
TEST_F(LayerOperations, TheMaskExportsRenderTheMaskAtTheTextureSetsResolution)
{
    auto* white = new WhiteRenders;
    // The service takes the delegate over, so it is never deleted here. The guard takes it out at
    // the end of the test, and the reference below may be used only until then.
    Qvx::RenderService::instance().setDelegate(white);
    auto uninstall = qScopeGuard([] { Qvx::RenderService::instance().setDelegate(nullptr); });
    WhiteRenders& renders = *white;
    // Where local files are written, as start-up mounts it.
    const std::unique_ptr<Qvx::AbstractArchive> files = Qvx::createFileScheme();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Object layer = doc.layer(0);
    Object textureSet = Qvx::LayerPresenter(layer).material();
    ASSERT_TRUE(textureSet.isValid());
    // Width and height differ on purpose: swapped values would give 16 by 32 and fail the checks
    // of both the request and the written file.
    textureSet.setPrimitive("resolutionLog2", Primitive(Qvx::PaintData::Int2(5, 4)));
    click(layer);
    chooseInRowMenu(layer, QStringLiteral("Export mask to clipboard"));
    EXPECT_TRUE(renders.asked.empty()) << "no mask";

    giveMask(layer);
    runner->fileName = dir.filePath(QStringLiteral("mask.png"));
    chooseInRowMenu(layer, QStringLiteral("Export mask to file"));
    ASSERT_EQ(renders.asked.size(), 1u);
    // What is rendered is the mask's stack and not the layer, so the request must carry the mask's
    // own uid.
    EXPECT_EQ(renders.asked[0].uid, layer.getObject("maskActions").uid());
    EXPECT_EQ(renders.asked[0].resolutionLog2, (std::array<int32_t, 2> { { 5, 4 } }));
    QProcess identify;
    // The size is read by a separate program, so the file is judged independently of the code that
    // wrote it. The pixel at (31, 15) is the last one of a 32 by 16 picture and shows that it was
    // filled to the corner.
    identify.start(QStringLiteral("identify"), { QStringLiteral("-format"), QStringLiteral("%w %h"), runner->fileName });
    ASSERT_TRUE(identify.waitForFinished(30000));
    EXPECT_EQ(identify.readAllStandardOutput().trimmed(), QByteArray("32 16"));
    EXPECT_EQ(QImage(runner->fileName).pixelColor(31, 15), QColor(255, 255, 255));

    const QColor copied = Qvx::readOwnCopy([&] { chooseInRowMenu(layer, QStringLiteral("Export mask to clipboard")); },
        [] { return QGuiApplication::clipboard()->image().pixelColor(0, 0); });
    EXPECT_EQ(copied, QColor(255, 255, 255));
    // The clipboard export makes a request of its own for the same mask instead of reusing the
    // picture from the file export.
    EXPECT_EQ(renders.asked.back().uid, layer.getObject("maskActions").uid());
    const QStringList lines = logLines();
    EXPECT_TRUE(lines.filter(QStringLiteral("Map export successful")).size() == 1) << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.filter(QStringLiteral("Map successfully exported to clipboard")).isEmpty());
}

} // namespace
} // namespace ViewsTest
