// The layer panel's actions on the real panel: the menus of each kind, the shortcuts typed in the panel (and
// not outside it, nor in a line edit inside it), which actions a selection and clipboard enable, and each
// gesture being one named undo step that "Edit > Undo" reverses exactly.

#include "views/src/LayerActions.h"

#include "AppDocument.h"
#include "data/src/DataException.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "k7widgets/src/ListView.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataLayers.h"
#include "views/src/LayerOperations.h"
#include "views/src/LayerView.h"
#include "views/src/LayersStackView.h"
#include "views/src/MaskOperations.h"
#include "views/src/ModalRunner.h"
#include "views/src/ObjectMimeData.h"
#include "views/src/StacksSelector.h"
#include "widgets/src/ColorPaletteAction.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <set>
#include <utility>

namespace ViewsTest {
namespace {

using Qvx::LayerActions;
using Qvx::LayersStackView;
using Qvx::SelectionItem;

// The kinds whose menus are collected: 0 and the single bits up to 256. Menus are looked up by
// exact kind, as a combination such as 3 has no entries of its own.
const int kKinds[] = { 0, 1, 2, 4, 8, 16, 32, 64, 128, 256 };

// Gives an action the name the expected lists use. Separators and the colour palette are
// recognised first, because their own text does not identify them.
QString nameOf(QAction* action)
{
    if (action->isSeparator())
        return QStringLiteral("-");
    if (qobject_cast<Qvx::ColorPaletteAction*>(action))
        return QStringLiteral("palette");
    return action->text();
}

// Answers the selector with the stacks a test names, the other pickers as not chosen.
class DialogRunner : public Qvx::ModalRunner
{
public:
    // Stands in for a modal dialog without opening one, so no test blocks on it. A dialog other
    // than the selector, or a selector without a prepared answer, counts as cancelled.
    int execDialog(QDialog& dialog) override
    {
        ++shown;
        auto* selector = qobject_cast<Qvx::StacksSelector*>(&dialog);
        if (!selector || !accept)
            return QDialog::Rejected;
        if (accept)
            accept(*selector);
        return QDialog::Accepted;
    }
    // Run on the selector before Accepted is returned, as a user would set the check marks before
    // pressing OK. A test assigns it before triggering the action.
    std::function<void(Qvx::StacksSelector&)> accept;
    int shown = 0;
};

// Shows the real panel in an active window with a line edit beside it, on a document whose layer 0
// also carries the effect E1. Dialogs are answered by a DialogRunner. The helpers and the document
// are public because the table rows below reach them from free functions and lambdas, not from
// members.
class LayerActionsPanel : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
        // Layers left on the clipboard by an earlier test would enable the paste actions from the
        // start.
        QApplication::clipboard()->clear();
        effect = Qvx::createLevelsFilter(doc.context, 1);
        effect.setPrimitive("label", Primitive(std::string("E1")));
        // The effect is added to the data directly and not through the undo stack. Tests can
        // therefore expect exactly one step after their gesture.
        doc.layer(0).getObject("actions").appendObject("items", effect);
        window.resize(360, 480);
        view = new LayersStackView(&window);
        view->resize(360, 480);
        // A child of the window and not of the panel: the place to put the focus when shortcuts
        // are to be typed outside it.
        outside = new QLineEdit(&window);
        outside->move(0, 460);
        pair(view);
        view->setData(doc.layers);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Focus and shortcuts depend on an active window, so keys sent before this point could go
        // nowhere.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto made = std::make_unique<DialogRunner>();
        runner = made.get();
        // Ownership goes to the ModalRunner. The raw pointer kept in the fixture is valid only
        // until another runner, or none, is installed.
        Qvx::ModalRunner::install(std::move(made));
    }
    void TearDown() override
    {
        Qvx::ModalRunner::install(nullptr);
        // The panel is deleted by hand while the document still exists. Left to the window, a
        // member destroyed after TearDown(), it would outlive the document it shows.
        delete view;
        QApplication::clipboard()->clear();
        AppDocument::TearDown();
    }

public:
    using AppDocument::doc;
    using AppDocument::undo;
    LayerActions* actions() const { return view->layerActions(); }
    // Collects the actions of the listed kinds in the order they are first met. Many actions sit
    // in several menus and are taken once. Separators are actions too and are included, so callers
    // filter them out.
    QList<QAction*> all() const
    {
        QList<QAction*> out;
        for (int kind : kKinds)
            for (QAction* action : actions()->actions(kind))
                if (!out.contains(action))
                    out << action;
        return out;
    }
    // Searches by the current text. The copy and paste actions of a stack change theirs with the
    // selected zone, so "Copy mask" is found only after an update with a mask selected. Null when
    // no action has the name.
    QAction* find(const QString& name) const
    {
        for (QAction* action : all())
            if (nameOf(action) == name)
                return action;
        return nullptr;
    }
    std::set<QString> enabled() const
    {
        // The update runs here, so the states belong to the present selection and clipboard.
        // Several tests call this function for that effect alone and ignore the result.
        actions()->updateActions();
        std::set<QString> out;
        for (QAction* action : all())
            if (!action->isSeparator() && action->isEnabled())
                out.insert(nameOf(action));
        return out;
    }
    QStringList menu(int kind) const
    {
        QStringList out;
        for (QAction* action : actions()->actions(kind))
            out << nameOf(action);
        return out;
    }
    // Finds the widget that shows a layer by comparing its data, or gives null when the list has
    // none for it.
    Qvx::LayerView* row(const Object& layer) const
    {
        Qvx::LayerView* found = nullptr;
        view->listView()->forEachWidget([&](QWidget* widget) {
            auto* candidate = qobject_cast<Qvx::LayerView*>(widget);
            if (candidate && candidate->data() == layer)
                found = candidate;
        });
        return found;
    }
    // Keys typed with the focus in the panel's list.
    void type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The focus decides whether the shortcuts are live, while the selection decides what they
        // act on. The row of layer 1 therefore serves even when layer 0 or 2 is selected.
        QWidget* target = row(doc.layer(1)) ? static_cast<QWidget*>(row(doc.layer(1))) : view->listView();
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    Object giveMask(const Object& layer)
    {
        // This goes through the undo stack and leaves one step named "setup". Tests that count
        // steps afterwards have to start from the count they find.
        Qvx::DataModifier modifier(undo());
        Object mask = Qvx::newMaskStack(doc.context);
        modifier.startMacro(QStringLiteral("setup"));
        modifier.setObject(layer, QStringLiteral("maskActions"), mask);
        modifier.setPrimitive(layer, QStringLiteral("maskEnabled"), Primitive(true));
        modifier.endMacro();
        return mask;
    }

    QWidget window;
    LayersStackView* view = nullptr;
    QLineEdit* outside = nullptr;
    DialogRunner* runner = nullptr;
    Object effect;
};

// The menus are described by fragments that several kinds share, with "-" for a separator as
// nameOf() gives it. They are joined in the order in which the panel lists them.
const QStringList kMasks { "Add white mask", "Add black mask", "Add bitmap mask", "Add mask with color selection",
    "Add mask with height combination" };
const QStringList kLayerList { "Cut layer(s)", "Copy layer(s)", "Paste layer(s)", "Paste layer as instance",
    "Duplicate layer(s)", "Instantiate across texture sets...", "Remove layer(s)", "Group layer(s)" };
const QStringList kEffects { "Add generator", "Add paint", "Add fill", "Add levels", "Add compare mask", "Add filter",
    "Add color selection", "Add anchor point" };
const QStringList kMaskTools { "Toggle mask", "Invert mask background", "-", "Invert mask", "Clear mask", "Remove mask",
    "-", "Export mask to file", "Export mask to clipboard", "Create smart mask", "-" };
// These are the texts for the content zone. With a mask selected the same two actions name the
// mask instead.
const QStringList kStackParts { "Copy content", "Paste into content", "-" };
const QStringList kPalette { "palette", "-" };

TEST_F(LayerActionsPanel, EachKindListsItsMenuInTableOrder)
{
    // Selecting the content zone first fixes the texts of the copy and paste actions, which the
    // lists below spell out.
    view->selectItem(SelectionItem(doc.layer(1), 0), 0);
    const QStringList sep { "-" };
    // One row for each kind, plus two without a menu: 3 combines the bits of 1 and 2, and 512 lies
    // beyond the last kind. Both must give an empty list and not a mixture of others.
    const std::pair<int, QStringList> rows[] = {
        { 0,
            { "Add layer", "Add group", "Add fill layer", "Add preset layer", "Move up", "Move down", "Move to top",
                "Move to bottom", "-" } },
        { 1, kEffects + sep },
        { 2, kEffects + sep + QStringList { "Remove effect", "-" } },
        { 3, {} },
        { 4, kMasks + sep + kLayerList + sep + kPalette + kStackParts + kEffects + sep },
        { 8, kMasks + sep },
        { 16, kMasks + sep + kMaskTools + kStackParts + kEffects + sep },
        { 32, kMasks + sep + kLayerList + sep + kPalette + QStringList { "Create smart material", "-" } },
        { 64, kMasks + sep + kLayerList + sep + kPalette },
        { 128, kLayerList + sep + kPalette },
        { 256,
            kMasks + sep + kMaskTools + kLayerList + sep + kPalette + kStackParts
                + QStringList { "Create smart material", "-" } + kEffects + sep },
        { 512, {} },
    };
    for (const auto& [kind, expected] : rows)
        EXPECT_EQ(menu(kind), expected) << kind;
    // The object name belongs to the palette widget inside the action; the action itself has none.
    EXPECT_EQ(find("palette")->objectName(), QString());
    auto* palette = qobject_cast<Qvx::ColorPaletteAction*>(find("palette"));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->palette()->objectName(), QStringLiteral("layerStackColorPalette"));
    for (const QString& name : kEffects)
        EXPECT_FALSE(find(name)->icon().isNull()) << name.toStdString();
}

TEST_F(LayerActionsPanel, EveryActionIsOnThePanelOnceWithItsShortcutsLiveInsideIt)
{
    const QList<QAction*> onPanel = view->actions();
    int counted = 0;
    for (QAction* action : all()) {
        if (action->isSeparator())
            continue;
        ++counted;
        EXPECT_EQ(onPanel.count(action), 1) << nameOf(action).toStdString();
        if (!action->shortcuts().isEmpty()) {
            EXPECT_EQ(action->shortcutContext(), Qt::WidgetWithChildrenShortcut) << nameOf(action).toStdString();
        }
    }
    // 8 entries for adding and moving layers, 8 effects and "Remove effect", 5 masks, 8 in the
    // layer list, 8 mask tools, 2 for the stack, the palette and the smart material: 8 + 8 + 1 + 5
    // + 8 + 8 + 2 + 1 + 1 = 42. A new action has to be counted in here.
    EXPECT_EQ(counted, 42);
    EXPECT_EQ(find("Remove layer(s)")->shortcuts(),
        QList<QKeySequence>({ QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace) }));
    EXPECT_EQ(find("Instantiate across texture sets...")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+D")));
    EXPECT_EQ(find("Move to bottom")->shortcut(), QKeySequence(QStringLiteral("Alt+Shift+Down")));
    EXPECT_TRUE(find("Toggle mask")->isCheckable());

    const QMetaObject* meta = actions()->metaObject();
    EXPECT_STREQ(meta->className(), "Qvx::LayerActions");
    // Subtracting the offset leaves out the inherited methods, so the class itself adds a single
    // one to its meta-object. A further signal or slot would change this number.
    ASSERT_EQ(meta->methodCount() - meta->methodOffset(), 1);
    EXPECT_EQ(meta->method(meta->methodOffset()).name(), QByteArray("onClipboardDataChanged"));
    EXPECT_EQ(LayerActions::stackZoneName(true), QStringLiteral("mask"));
    EXPECT_EQ(LayerActions::stackZoneName(false), QStringLiteral("content"));
}

// The expected states are put together from these sets. This first one appears in each row of the
// table below, even with nothing selected.
const std::set<QString> kTableA { "Add layer", "Add group", "Add fill layer", "Add preset layer", "palette" };
// Enabled for a selection of layers, be it one or several.
const std::set<QString> kTableB { "Cut layer(s)", "Copy layer(s)", "Duplicate layer(s)", "Group layer(s)",
    "Remove layer(s)" };
// Enabled for exactly one layer. The entries for clearing, removing and exporting a mask are here
// too, so they are expected even for a layer without a mask.
const std::set<QString> kTableC { "Add white mask", "Add black mask", "Add bitmap mask",
    "Add mask with color selection", "Add mask with height combination", "Clear mask", "Remove mask",
    "Invert mask background", "Export mask to file", "Export mask to clipboard", "Toggle mask",
    "Instantiate across texture sets..." };
// Enabled when a single stack is addressed, by one selected layer or by one selected effect.
const std::set<QString> kTableD { "Add filter", "Add levels", "Add fill", "Add generator", "Add paint",
    "Add anchor point", "Invert mask" };
const std::set<QString> kMaskOnly { "Add color selection", "Add compare mask" };
const std::set<QString> kTableE { "Move up", "Move down", "Move to top", "Move to bottom", "Remove effect" };

std::set<QString> join(std::initializer_list<std::set<QString>> parts)
{
    std::set<QString> out;
    for (const auto& part : parts)
        out.insert(part.begin(), part.end());
    return out;
}

// Comparing text and not sets makes a failure readable. A set iterates in sorted order, so equal
// sets give equal strings.
std::string listed(const std::set<QString>& names)
{
    QStringList out;
    for (const QString& name : names)
        out << name;
    return out.join(QStringLiteral(", ")).toStdString();
}

struct Enabling
{
    // Also the suffix of the generated test name, so it must be unique in the table and free of
    // spaces and punctuation.
    const char* name;
    std::function<void(LayerActionsPanel&)> arrange;
    std::set<QString> expected;
};

// Leaves layer 0 selected as well as copied; rows that need another selection must make it after
// this call.
void copyFirstLayer(LayerActionsPanel& f)
{
    f.view->selectItem(SelectionItem(f.doc.layer(0), 0), 0);
    Qvx::copyLayers(f.view);
}

// The rows are built from the sets above when the program starts. Within one source file such
// constants are initialised in order of definition, so the table has to stay below them.
const Enabling kEnabling[] = {
    { "NothingSelectedACopiedLayer",
        [](LayerActionsPanel& f) {
            copyFirstLayer(f);
            f.view->clearSelection();
        },
        join({ kTableA, { "Paste layer(s)", "Paste layer as instance" } }) },
    { "TwoLayersACopiedLayer",
        [](LayerActionsPanel& f) {
            copyFirstLayer(f);
            f.view->select({ f.doc.layer(0), f.doc.layer(2) }, 0);
        },
        join({ kTableA, kTableB, { "Paste layer(s)", "Paste layer as instance" } }) },
    { "OneEffectACopiedLayer",
        [](LayerActionsPanel& f) {
            // A copied layer is on the clipboard here as well, yet neither paste action is
            // expected: with an effect selected, layers have no place to go.
            copyFirstLayer(f);
            f.view->selectItem(SelectionItem(f.effect, 0), 0);
        },
        join({ kTableA, kTableD, kTableE }) },
    { "OneLayersMask",
        [](LayerActionsPanel& f) {
            f.giveMask(f.doc.layer(1));
            f.view->selectItem(SelectionItem(f.doc.layer(1), 1), 0);
        },
        join({ kTableA, kTableB, kTableC, kTableD, kMaskOnly, { "Copy mask" } }) },
    { "AFillLayerAPaintLayersContent",
        [](LayerActionsPanel& f) {
            // The fixture's layers hold one fill each: fill layers.
            Object paintLayer = Qvx::createPaintLayer(f.doc.context);
            // The new paint layer goes into the document before its content is copied. Its content
            // does not fit a fill layer, so "Paste into content" is missing from the expected set,
            // unlike in the next row.
            Qvx::DataModifier(f.undo()).addObject(f.doc.layers, QStringLiteral("items"), -1, paintLayer);
            Qvx::copyStackContent(SelectionItem(paintLayer, 0), f.view);
            f.view->selectItem(SelectionItem(f.doc.layer(1), 0), 0);
        },
        join({ kTableA, kTableB, kTableC, kTableD, { "Copy content" } }) },
    { "AFillLayerAFillLayersContent",
        [](LayerActionsPanel& f) {
            Qvx::copyStackContent(SelectionItem(f.doc.layer(0), 0), f.view);
            f.view->selectItem(SelectionItem(f.doc.layer(1), 0), 0);
        },
        join({ kTableA, kTableB, kTableC, kTableD, { "Copy content", "Paste into content" } }) },
    { "OneLayerCutLayers",
        [](LayerActionsPanel& f) {
            // Layer 2 is cut, so layer 1 keeps its index and can be selected afterwards. Cut
            // layers can be pasted but not as an instance, since the original has left the
            // document.
            f.view->selectItem(SelectionItem(f.doc.layer(2), 0), 0);
            Qvx::cutLayers(f.view);
            f.view->selectItem(SelectionItem(f.doc.layer(1), 0), 0);
        },
        join({ kTableA, kTableB, kTableC, kTableD, { "Copy content", "Paste layer(s)" } }) },
    { "OneTextureSetOfTwoStacks",
        [](LayerActionsPanel& f) {
            // One texture set is left in use, but it has two stacks, so the selected layer can
            // still be instantiated in the other one.
            Qvx::MaterialPresenter(f.doc.other).setUsed(false);
            f.view->selectItem(SelectionItem(f.doc.layer(1), 0), 0);
        },
        join({ kTableA, kTableB, kTableC, kTableD, { "Copy content" } }) },
    { "OneTextureSetOfOneStack",
        [](LayerActionsPanel& f) {
            // With the second stack out of use as well, the layer's own stack is the only one left
            // and instantiating has no target. The expected set is the same as before without that
            // one entry.
            Qvx::MaterialPresenter(f.doc.other).setUsed(false);
            Qvx::MaterialStackPresenter(f.doc.second).setUsed(false);
            f.view->selectItem(SelectionItem(f.doc.layer(1), 0), 0);
        },
        [] {
            std::set<QString> out = join({ kTableA, kTableB, kTableC, kTableD, { "Copy content" } });
            out.erase("Instantiate across texture sets...");
            return out;
        }() },
};

// GoogleTest finds this overload by its argument type and prints the row's name; otherwise it
// would dump the bytes of the struct.
void PrintTo(const Enabling& row, std::ostream* out)
{
    *out << row.name;
}

class ActionEnabling : public LayerActionsPanel, public ::testing::WithParamInterface<Enabling>
{
};

TEST_P(ActionEnabling, FollowsTheSelectionAndTheClipboard)
{
    GetParam().arrange(*this);
    const std::set<QString> shown = enabled();
    EXPECT_EQ(listed(shown), listed(GetParam().expected));
    // The clipboard's own notice, however it arrives, reaches the same state.
    actions()->onClipboardDataChanged();
    // The slot must not change anything when selection and clipboard are unchanged, however often
    // it runs.
    EXPECT_EQ(enabled(), shown);
}

INSTANTIATE_TEST_SUITE_P(Selections, ActionEnabling, ::testing::ValuesIn(kEnabling),
    [](const ::testing::TestParamInfo<Enabling>& info) { return std::string(info.param.name); });

TEST_F(LayerActionsPanel, ThePalettesTagGoesToTheSelectedLayersInOneStep)
{
    // Layers 0 and 2 are not neighbours. Both must get the tag, and the two changes together must
    // make one undo step.
    view->select({ doc.layer(0), doc.layer(2) }, 0);
    auto* palette = qobject_cast<Qvx::ColorPaletteAction*>(find("palette"));
    ASSERT_TRUE(palette->isEnabled());
    emit palette->palette()->triggered(Qvx::PaintData::DataLayerColorTag(3));
    EXPECT_EQ(doc.layer(0).getPrimitive("colorTag").enumValue().value, 3);
    EXPECT_EQ(doc.layer(2).getPrimitive("colorTag").enumValue().value, 3);
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Add color to selected layer(s)"));
}

TEST_F(LayerActionsPanel, OnlyAUniformColourIsAUniformSource)
{
    EXPECT_TRUE(Qvx::isUniformSource(doc.context.createObject("DataSourceUniform")));
    EXPECT_FALSE(Qvx::isUniformSource(doc.context.createObject("DataSourceBitmap")));
    EXPECT_FALSE(Qvx::isUniformSource(Object()));
}

// The clipboard's notice runs the update by itself, at once or later from the event loop.
TEST_F(LayerActionsPanel, TheClipboardsOwnNoticeEnablesAndDisablesThePaste)
{
    view->selectItem(SelectionItem(doc.layer(0), 0), 0);
    QAction* paste = find("Paste layer(s)");
    // SetUp() emptied the clipboard, so the action starts disabled.
    ASSERT_FALSE(paste->isEnabled());
    Qvx::copyLayers(view);
    // enabled() is not used here, because it would run the update itself and hide a missing notice
    // from the clipboard. The action is watched directly for up to three seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return paste->isEnabled(); }, 3000));
    QApplication::clipboard()->clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !paste->isEnabled(); }, 3000));
    EXPECT_FALSE(find("Paste layer as instance")->isEnabled());
}

TEST_F(LayerActionsPanel, TheStackActionsNameTheSelectedZoneAndKeepItOverSeveralItems)
{
    giveMask(doc.layer(1));
    view->selectItem(SelectionItem(doc.layer(1), 1), 0);
    enabled();
    // The stack's copy action follows 5 mask entries, one separator and 11 mask tools, so it is
    // entry 17, counted from 0. It is looked up by position to show that its text has changed in
    // place.
    EXPECT_EQ(actions()->actions(LayerActions::LayerMask).at(kMasks.size() + 1 + kMaskTools.size())->text(),
        QStringLiteral("Copy mask"));
    EXPECT_NE(find("Paste into mask"), nullptr);
    view->select({ doc.layer(0), doc.layer(2) }, 0);
    enabled();
    ASSERT_NE(find("Copy mask"), nullptr) << "the last single selection's texts stay";
    EXPECT_FALSE(find("Copy mask")->isEnabled());
    view->selectItem(SelectionItem(doc.layer(0), 0), 0);
    enabled();
    EXPECT_NE(find("Copy content"), nullptr);
}

TEST_F(LayerActionsPanel, ToggleMaskShowsTheLayersStateWithoutAStepAndTogglesInOne)
{
    giveMask(doc.layer(1));
    // giveMask() has already made a step, so the checks count from here.
    const int steps = undo()->count();
    view->selectItem(SelectionItem(doc.layer(1), 0), 0);
    // The update sets the check mark from the layer's data. If that ran the action's own handler,
    // merely selecting a layer would disable its mask and add a step.
    enabled();
    QAction* toggle = find("Toggle mask");
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(undo()->count(), steps) << "showing the state is no edit";
    toggle->trigger();
    EXPECT_FALSE(doc.layer(1).getPrimitive("maskEnabled").boolValue());
    ASSERT_EQ(undo()->count(), steps + 1);
    EXPECT_EQ(undo()->text(steps), QStringLiteral("Disable mask"));
}

TEST_F(LayerActionsPanel, AStaleEffectBindingDoesNothingOnceTheEffectLeftItsStack)
{
    view->selectItem(SelectionItem(effect, 0), 0);
    // This update binds the effect actions to the stack that holds the effect now.
    enabled();
    QAction* up = find("Move up");
    QAction* remove = find("Remove effect");
    ASSERT_TRUE(up->isEnabled());
    // The effect goes to another layer behind the panel's back: the bindings still hold the old stack.
    const QSignalBlocker blocker(view);
    Object stack = doc.layer(0).getObject("actions");
    // The effect is removed from its old stack before it joins the new one, and the undo stack is
    // not involved. The hash is taken after the move, so it shows only what the two triggers do.
    stack.removeAt("items", std::size_t(stack.indexOfObject("items", effect)));
    doc.layer(2).getObject("actions").appendObject("items", effect);
    const uint64_t before = documentHash(doc.document);
    up->trigger();
    remove->trigger();
    EXPECT_EQ(documentHash(doc.document), before);
    EXPECT_EQ(undo()->count(), 0);
}

TEST_F(LayerActionsPanel, ADataErrorInsideAnAddIsLoggedWithItsMacroClosed)
{
    view->selectItem(SelectionItem(doc.layer(1), 0), 0);
    enabled();
    // A listener of the first insertion request fails after the controller has taken it.
    bool refuse = true;
    // Qt calls the receivers of a signal in the order they were connected, so this one runs after
    // the controller has handled the request. The exchange makes the first request throw and lets
    // later ones through.
    QObject::connect(view, &LayersStackView::add_object_requested, view, [&refuse] {
        if (std::exchange(refuse, false))
            throw Qvx::DataException("Bad typed access : invalid type");
    });
    find("Add fill")->trigger();
    EXPECT_EQ(logLines().filter(QStringLiteral("Layer actions")).size(), 1) << logLines().join('\n').toStdString();
    ASSERT_EQ(undo()->count(), 1) << "what was requested is one step";
    EXPECT_EQ(undo()->text(0), QStringLiteral("Add fill"));
    find("Add levels")->trigger();
    // With a macro still open the second addition would become part of it, and the count would
    // stay at 1.
    ASSERT_EQ(undo()->count(), 2) << "no macro left open";
    EXPECT_EQ(undo()->text(1), QStringLiteral("Add levels"));
}

TEST_F(LayerActionsPanel, ShortcutsWorkOnlyWithTheFocusInThePanelAndNotInItsLineEdits)
{
    view->selectItem(SelectionItem(doc.layer(1), 0), 0);
    outside->setFocus();
    QTest::keyClick(outside, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(outside, Qt::Key_Delete);
    EXPECT_EQ(undo()->count(), 0);

    auto* inside = new QLineEdit(view);
    inside->setText(QStringLiteral("abc"));
    inside->show();
    inside->setFocus();
    inside->setCursorPosition(1);
    // The cursor stands after "a": Delete takes the "b", Backspace then takes the "a", and "c" is
    // left. The same two keys are the shortcuts for removing layers, so the three layers must
    // still be there afterwards.
    QTest::keyClick(inside, Qt::Key_Delete);
    QTest::keyClick(inside, Qt::Key_Backspace);
    inside->selectAll();
    QTest::keyClick(inside, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(inside->text(), QStringLiteral("c"));
    EXPECT_EQ(undo()->count(), 0);
    EXPECT_EQ(doc.layers.arraySize("items"), 3u);
    // Ctrl+C copied the selected text. Had the panel taken the key, the clipboard would hold
    // layers instead.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("c"));
    delete inside;
}

// A gesture typed in the panel: its document after, its one step, and Edit > Undo bringing back the hash.
struct Typed
{
    const char* name;
    // Runs before the hash is taken and must not add undo steps, because the test expects exactly
    // one after the gesture.
    std::function<void(LayerActionsPanel&)> arrange;
    // The gesture itself, sent as key presses through LayerActionsPanel::type().
    std::function<void(LayerActionsPanel&)> type;
    const char* undoText;
    std::function<bool(LayerActionsPanel&)> after;
};

int itemsOf(const Object& stack)
{
    return int(stack.arraySize("items"));
}

void selectLayer1(LayerActionsPanel& f)
{
    f.view->selectItem(SelectionItem(f.doc.layer(1), 0), 0);
}

// Two more levels above E1 in layer 0: E1, E2, E3.
void selectMiddleEffect(LayerActionsPanel& f)
{
    Object stack = f.doc.layer(0).getObject("actions");
    for (const char* label : { "E2", "E3" }) {
        Object made = Qvx::createLevelsFilter(f.doc.context, 1);
        made.setPrimitive("label", Primitive(std::string(label)));
        stack.appendObject("items", made);
    }
    // Item 0 is the layer's own fill, so E1, E2 and E3 are items 1 to 3 and index 2 picks E2.
    f.view->selectItem(SelectionItem(stack.getObjectAt("items", 2), 0), 0);
}

std::string effectOrder(LayerActionsPanel& f)
{
    const Object stack = f.doc.layer(0).getObject("actions");
    std::string out;
    // Starts at 1 to leave out the fill, and joins the labels from the bottom of the stack to its
    // top. E2 moved up one place gives "E1E3E2".
    for (int i = 1; i < itemsOf(stack); ++i)
        out += stack.getObjectAt("items", i).getByteArray("label");
    return out;
}

// The document starts with three layers, so 4 items mean one added and 2 mean one cut. With E2 in
// the middle of three effects, one step up and a move to the top end in the same order; the undo
// text tells the two apart.
const Typed kTyped[] = {
    { "CtrlShiftG", selectLayer1,
        [](LayerActionsPanel& f) { f.type(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier); }, "Add folder",
        [](LayerActionsPanel& f) { return f.doc.layer(2).is<Qvx::PaintData::DataLayerGroup>(); } },
    { "CtrlShiftF", selectLayer1,
        [](LayerActionsPanel& f) { f.type(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier); }, "Add fill layer",
        [](LayerActionsPanel& f) { return itemsOf(f.doc.layers) == 4; } },
    { "CtrlX", selectLayer1, [](LayerActionsPanel& f) { f.type(Qt::Key_X, Qt::ControlModifier); }, "Cut layer(s)",
        [](LayerActionsPanel& f) { return itemsOf(f.doc.layers) == 2 && Qvx::clipboardHoldsLayers(); } },
    { "CtrlShiftD", selectLayer1,
        [](LayerActionsPanel& f) {
            // Checking all stacks puts an instance into the layer's own stack too. That is why the
            // check expects 4 items there, one in each of the two other stacks, and the original
            // layer still selected.
            f.runner->accept = [](Qvx::StacksSelector& selector) { selector.setAllCheckStates(Qt::Checked); };
            f.type(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        },
        "Instantiate layer",
        [](LayerActionsPanel& f) {
            return itemsOf(f.doc.layers) == 4 && itemsOf(f.doc.second.getObject("stack")) == 1
                && itemsOf(f.doc.otherStack.getObject("stack")) == 1
                && f.view->selectedObjects() == std::vector<Object> { f.doc.layer(1) };
        } },
    { "CtrlAltCThenCtrlAltV", [](LayerActionsPanel& f) { f.view->selectItem(SelectionItem(f.doc.layer(0), 0), 0); },
        [](LayerActionsPanel& f) {
            // Layer 0 holds its fill and E1, and layer 2 holds one fill. Two items in layer 2
            // afterwards mean that pasting replaced its content; adding to it would give three.
            f.type(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
            f.view->selectItem(SelectionItem(f.doc.layer(2), 0), 0);
            f.type(Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
        },
        "Paste layer content", [](LayerActionsPanel& f) { return itemsOf(f.doc.layer(2).getObject("actions")) == 2; } },
    { "AltUp", selectMiddleEffect, [](LayerActionsPanel& f) { f.type(Qt::Key_Up, Qt::AltModifier); }, "Move effect up",
        [](LayerActionsPanel& f) { return effectOrder(f) == "E1E3E2"; } },
    { "AltDown", selectMiddleEffect, [](LayerActionsPanel& f) { f.type(Qt::Key_Down, Qt::AltModifier); },
        "Move effect down", [](LayerActionsPanel& f) { return effectOrder(f) == "E2E1E3"; } },
    { "AltShiftUp", selectMiddleEffect,
        [](LayerActionsPanel& f) { f.type(Qt::Key_Up, Qt::AltModifier | Qt::ShiftModifier); }, "Move effect to top",
        [](LayerActionsPanel& f) { return effectOrder(f) == "E1E3E2"; } },
    { "AltShiftDown", selectMiddleEffect,
        [](LayerActionsPanel& f) { f.type(Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier); },
        "Move effect to bottom", [](LayerActionsPanel& f) { return effectOrder(f) == "E2E1E3"; } },
};

void PrintTo(const Typed& row, std::ostream* out)
{
    *out << row.name;
}

class TypedInThePanel : public LayerActionsPanel, public ::testing::WithParamInterface<Typed>
{
};

TEST_P(TypedInThePanel, IsOneNamedStepThatEditUndoReverses)
{
    const Typed& typed = GetParam();
    typed.arrange(*this);
    // Taken after the arrangement, which may itself change the document, so undoing the gesture
    // must lead back to exactly this state.
    const uint64_t before = documentHash(doc.document);
    typed.type(*this);
    EXPECT_TRUE(typed.after(*this));
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QString::fromLatin1(typed.undoText));
    undoByAction();
    EXPECT_EQ(documentHash(doc.document), before);
}

INSTANTIATE_TEST_SUITE_P(Shortcuts, TypedInThePanel, ::testing::ValuesIn(kTyped),
    [](const ::testing::TestParamInfo<Typed>& info) { return std::string(info.param.name); });

// The panel's context menu, opened by a right press on a row through the window system, an entry chosen by a
// key press queued into the menu's own loop.
TEST_F(LayerActionsPanel, ARightPressOnARowOpensTheMenuAndAKeyInItRunsTheEntry)
{
    // The scripted runner is taken out so that the menu really opens and runs its own loop.
    // Installing none releases it, so the fixture's pointer is cleared with it.
    Qvx::ModalRunner::install(nullptr);
    runner = nullptr;
    Qvx::LayerView* target = row(doc.layer(1));
    ASSERT_NE(target, nullptr);
    // The events go through the native window, so the point is given in the window's coordinates.
    // It lies near the right end of the row at half its height.
    const QPoint at = target->mapTo(&window, QPoint(target->width() - 10, target->height() / 2));
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(view->selectedObjects(), std::vector<Object> { doc.layer(1) });
    const uint64_t before = documentHash(doc.document);
    QStringList shown;
    bool done = false;
    // Queued before the right press, because the open menu holds up the code after it; the timer
    // fires inside the menu's loop. A failed assertion leaves just this lambda, and the wait for
    // done below then reports it.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 3000));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        for (QAction* action : menu->actions())
            shown << nameOf(action);
        // The entry is made active and Return pressed, the path a keyboard user takes, instead of
        // triggering the action directly.
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Add black mask"))
                menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
        done = true;
    });
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    EXPECT_EQ(shown.mid(0, 5), kMasks);
    EXPECT_TRUE(shown.contains(QStringLiteral("Copy content")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Add anchor point")));
    // The step is waited for and not read at once, since the chosen action may finish after the
    // menu has closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return undo()->count() == 1; }, 3000));
    EXPECT_EQ(undo()->text(0), QStringLiteral("Add mask"));
    // The black mask is recorded as an initial value of 0.
    EXPECT_EQ(doc.layer(1).getPrimitive("maskInitial").enumValue().value, 0);
    undoByAction();
    EXPECT_EQ(documentHash(doc.document), before);
}

TEST_F(LayerActionsPanel, TheEffectMenuOfAKindAddsToTheSelectedEffectsStack)
{
    auto* scripted = runner;
    (void)scripted;
    view->selectItem(SelectionItem(effect, 0), 0);
    // As in the test above, the key press is queued first and runs once the menu has its own loop.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 3000));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Add paint"))
                menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    Qvx::ModalRunner::install(nullptr);
    // Calls the panel's handler directly with the kind of an effect row, so no click on a row is
    // needed to reach this menu.
    view->onContextMenuRequested(window.mapToGlobal(QPoint(20, 20)), LayerActions::EffectRow);
    const Object stack = doc.layer(0).getObject("actions");
    ASSERT_TRUE(QTest::qWaitFor([&] { return undo()->count() == 1; }, 3000));
    EXPECT_EQ(undo()->text(0), QStringLiteral("Add Paint"));
    // The stack held the fill and E1 as items 0 and 1, so the new one at index 2 lies right above
    // the selected effect.
    EXPECT_TRUE(stack.getObjectAt("items", 2).is<Qvx::PaintData::DataActionGroup>()) << "directly above E1";
}

// The translators' file of the module lists the contexts of the panel's texts.
TEST(LayerActionsTranslations, LupdateFindsTheContexts)
{
    const QString lupdate = QStandardPaths::findExecutable(QStringLiteral("lupdate"));
    // The tool comes with Qt's developer packages and may be absent; the test is then skipped and
    // does not fail.
    if (lupdate.isEmpty())
        GTEST_SKIP() << "lupdate is not installed";
    QTemporaryDir dir;
    const QString ts = dir.filePath(QStringLiteral("views.ts"));
    QProcess process;
    process.start(lupdate,
        { QStringLiteral(LIMNEX_SOURCE_DIR "/src/views/src"), QStringLiteral("-ts"), ts, QStringLiteral("-silent") });
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QFile file(ts);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // lupdate groups texts under the context they are translated in, a class name for tr() inside
    // a class. A text whose context differs from the one used at run time would stay untranslated,
    // so the names are checked along with the texts.
    for (const char* context : { "Qvx::LayerActions", "StacksSelector", "QStandardItemModel", "QObject" })
        EXPECT_TRUE(text.contains(QByteArray("<name>") + context + "</name>")) << context;
    EXPECT_TRUE(text.contains("Instantiate across texture sets..."));
    EXPECT_TRUE(text.contains("Move effect to bottom"));
    EXPECT_TRUE(text.contains("Channels mismatch"));
}

} // namespace
} // namespace ViewsTest
