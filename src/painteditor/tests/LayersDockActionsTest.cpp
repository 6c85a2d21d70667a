// The "Layers" dock of the real main window over a project made from a mesh, its panel made as start-up makes
// it: a right click on a layer row opens the row's menu and an entry picked by a key inside the menu's own loop
// edits the document; shortcuts typed in the panel are each one named step of the project's history that the
// Edit menu's Undo takes back to the document's hash; typed with the focus elsewhere in the window they do
// nothing.

#include "PanelsFixture.h"
#include "archive/src/FileSystemArchive.h"
#include "data/src/Primitive.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/MaterialPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7paint/src/LayersStackPanelAdapter.h"
#include "k7paint/src/MeshImport.h"
#include "k7paint/src/SceneDoc.h"
#include "k7paint/tests/CubeObjFixture.h"
#include "k7widgets/src/ListView.h"
#include "paintdata/src/DataLayers.h"
#include "painteditor/src/DocumentEditor.h"
#include "painteditor/src/PaintDocument.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"
#include "views/src/LayerView.h"
#include "views/src/LayersStackView.h"
#include "views/src/PanelFactories.h"
#include "views/src/ViewRegistrations.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <functional>

namespace Qvx::test {
namespace {

using App = K7CoreApplication_;

// Builds a whole project for each test: mesh files in a temporary folder, a project created from
// them, a paint document with one material per mesh material, and the dock's panel showing the
// first material's default stack. The order in SetUp matters, since the handlers must be connected
// before the project is created and the stack must exist before the panel is checked against it.
class LayersDock : public PanelsFixture
{
protected:
    static void SetUpTestSuite() { registerDataViews(); }

    void SetUp() override
    {
        PanelsFixture::SetUp();
        // The clipboard is shared by the whole process, so it is emptied here and again in
        // TearDown to keep one test's content from another.
        QApplication::clipboard()->clear();
        // The factories are installed before the DocumentEditor is made further down, because that
        // is when the dock gets its panel.
        installPanelFactories();
        installLayersStackPanel();
        ASSERT_TRUE(dir.isValid());
        // The archive is read-only, but the files still arrive after mounting: write() puts them
        // into the directory through QFile.
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path() + "/"), AbstractArchive::ReadOnly);
        ASSERT_TRUE(folder->mount());
        write("cube.obj", kCubeObj);
        write("cube.mtl", kCubeMtl);
        meshImport = std::make_unique<MeshImport>();
        // Loads the scene when its URL changes. An empty URL or an unknown resource gives null and
        // is passed over, as is a scene whose write lock cannot be taken.
        QObject::connect(K7AppState::instance(), &K7AppState::sceneUrlChanged, &guard, [](const QString& url) {
            AbstractResource* scene = url.isEmpty() ? nullptr : findResourceByUrl(ResourceUrl(QUrl(url), nullptr));
            if (scene && scene->tryLockForWrite()) {
                scene->load();
                scene->unlock();
            }
        });
        // Runs inside createProject, which is why the paint document can be asserted right after
        // that call.
        QObject::connect(App::instance(), &App::projectOpened, &guard, [this](const ProjectOpenedFlags&) {
            paint = std::make_unique<PaintDocument>(App::instance()->project());
            K7AppState::instance()->setDocument(paint->dataContext()->root());
        });
        // The application state lets go of the document root first, then the paint document goes,
        // so the state never refers to a destroyed document.
        QObject::connect(App::instance(), &App::projectAboutToClose, &guard, [this] {
            K7AppState::instance()->setDocument(Object());
            paint.reset();
        });
        ProjectSettings settings;
        settings.meshUrl = QUrl::fromLocalFile(dir.filePath("cube.obj"));
        App::instance()->setProjectSettings(settings);
        ASSERT_TRUE(App::instance()->createProject(QString()));
        ASSERT_TRUE(paint);
        root = paint->dataContext()->root();
        const QMap<uint64_t, QString> names = meshImport->sceneDocument()->scene()->materialNames();
        // One default material for each name in the mesh, tied to it by the key of the map.
        for (auto it = names.begin(); it != names.end(); ++it)
            root.appendObject("materials", paint->createMaterialFromDefault(it.key(), it.value().toUtf8()));
        ASSERT_GE(root.arraySize("materials"), 1u);
        edited = MaterialPresenter(root.getObjectAt("materials", 0)).defaultStack();
        K7AppState::instance()->setEditedStack(edited);
        // The material stack keeps its layer list in "stack"; the layers themselves are that
        // object's "items".
        layers = edited.getObject("stack");

        editor = std::make_unique<DocumentEditor>();
        panel = qobject_cast<LayersStackView*>(editor->layersDockContent());
        ASSERT_NE(panel, nullptr);
        history = K7AppState::instance()->undoStack();
        // Makes the Edit menu's Undo act on the document's history, which undoFromTheMenu relies
        // on.
        gui()->addUndoStack(history, true);
        // A child of the window but not of the panel, so it can hold the focus where the panel's
        // shortcuts must not reach.
        outside = new QLineEdit(window());
        outside->setObjectName(QStringLiteral("outsideThePanel"));
        outside->move(10, 10);
        ASSERT_NO_FATAL_FAILURE(showWindow());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
        ASSERT_TRUE(panel->isVisible()) << "the dock shows in the edition mode";
        ASSERT_EQ(panel->data(), layers);
        // The mesh importer's own notice on the fixture's cube belongs to the opening, not to the gestures.
        if (debug_)
            debug_->taken();
    }
    void TearDown() override
    {
        // Nothing the gestures ran failed on the way.
        if (debug_) {
            // Only entries marked as errors count; other output gathered during the test is
            // ignored.
            const QStringList errors = debug_->taken().filter(QStringLiteral("[DBG ERROR]"));
            EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        }
        delete outside;
        // The views go before the project is closed, while the document they show still exists.
        editor.reset();
        App* core = App::existingInstance();
        // SetUp may have stopped at a failed assertion, so neither the application nor its project
        // is taken for granted.
        if (core && core->project()) {
            core->doAction(App::LOCK_PROJECT);
            // Closing runs the projectAboutToClose handler above, which releases the paint
            // document.
            core->doAction(App::CLOSE_PROJECT);
        }
        meshImport.reset();
        // The factories are global, so they are cleared for whatever test follows.
        PanelFactories::instance().reset();
        setLayersStackPanelFactory(nullptr);
        QApplication::clipboard()->clear();
        PanelsFixture::TearDown();
        folder.reset();
    }

    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A snapshot of the document as one number. The tests compare it before an edit and after Undo
    // instead of checking each member.
    uint64_t documentHash() const { return root.hash({}, 1); }
    // Finds the row that shows a layer by comparing the data of the list's widgets. The answer is
    // null when the layer has no row.
    LayerView* row(const Object& layer) const
    {
        LayerView* found = nullptr;
        panel->listView()->forEachWidget([&](QWidget* widget) {
            auto* candidate = qobject_cast<LayerView*>(widget);
            if (candidate && candidate->data() == layer)
                found = candidate;
        });
        return found;
    }
    // Keys typed with the focus on a row of the panel.
    void type(const Object& layer, int key, Qt::KeyboardModifiers modifiers)
    {
        // Without a row for the layer, the keys go to the list itself, which is still inside the
        // panel.
        QWidget* target = row(layer) ? static_cast<QWidget*>(row(layer)) : panel->listView();
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    // The Edit menu's Undo, triggered as the user would.
    void undoFromTheMenu()
    {
        QAction* undo = undoAction();
        ASSERT_NE(undo, nullptr);
        ASSERT_TRUE(undo->isEnabled());
        // Triggering the action goes through the menu's own wiring, which a direct call to the
        // history would bypass.
        undo->trigger();
    }

    QTemporaryDir dir;
    QObject guard;
    std::unique_ptr<FileSystemArchive> folder;
    std::unique_ptr<MeshImport> meshImport;
    std::unique_ptr<PaintDocument> paint;
    std::unique_ptr<DocumentEditor> editor;
    // The document root, the edited material stack and the stack's layer list, in that order.
    Object root, edited, layers;
    LayersStackView* panel = nullptr;
    QUndoStack* history = nullptr;
    QLineEdit* outside = nullptr;
};

// The menu runs its own event loop, so the right click may not return until the menu has closed.
// The part that reads the menu and picks the entry is therefore queued on a timer before the
// click.
TEST_F(LayersDock, ARightClickOnALayerRowOpensItsMenuAndAnEntryChosenInItEditsTheDocument)
{
    const Object layer = layers.getObjectAt("items", 0);
    LayerView* target = row(layer);
    ASSERT_NE(target, nullptr);
    // The window lays its docks out once shown: the point is taken where the row has come to lie.
    QPoint at;
    // Recomputes the point on each poll, since the layout may still move the row. It lies 10
    // pixels from the right edge at half height, so (190, 20) in a row of 200 x 40, and counts
    // only if the widget found there is the row or lies within it.
    const auto onTheRow = [&] {
        at = target->mapTo(window(), QPoint(target->width() - 10, target->height() / 2));
        QWidget* under = window()->childAt(at);
        return under && (under == target || target->isAncestorOf(under));
    };
    ASSERT_TRUE(QTest::qWaitFor(onTheRow, 3000));
    // The click goes to the native window and not to the row, so Qt has to find the widget under
    // the point as it does for real input.
    QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(panel->selectedObjects(), std::vector<Object> { layer });
    // Asked again because selecting the row may have changed the layout.
    ASSERT_TRUE(QTest::qWaitFor(onTheRow, 3000));
    // Taken after the left click, so nothing the selection does can be mistaken for the menu's
    // edit.
    const uint64_t before = documentHash();
    // The count before the edit is also the index of the step to come: with 3 steps in the
    // history, the new one is text(3).
    const int steps = history->count();
    QStringList shown;
    bool done = false;
    QTimer::singleShot(0, [&] {
        // A failed assertion here leaves only the lambda. done then stays false, and the wait
        // after the click reports the failure.
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 3000));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        for (QAction* action : menu->actions()) {
            shown << action->text();
            // The loop goes on after the match so that shown holds the complete menu for the
            // checks below.
            if (action->text() == QStringLiteral("Add black mask"))
                menu->setActiveAction(action);
        }
        // Return picks the active action and closes the menu, which lets the right click come
        // back.
        QTest::keyClick(menu, Qt::Key_Return);
        done = true;
    });
    QTest::mouseClick(window()->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    // The first five entries are compared in order; the two below may stand anywhere in the menu.
    EXPECT_EQ(shown.mid(0, 5),
        (QStringList { "Add white mask", "Add black mask", "Add bitmap mask", "Add mask with color selection",
            "Add mask with height combination" }));
    EXPECT_TRUE(shown.contains(QStringLiteral("Group layer(s)")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Add anchor point")));
    // Waits for exactly one new step, as the edit may land after the menu has closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return history->count() == steps + 1; }, 3000));
    EXPECT_EQ(history->text(steps), QStringLiteral("Add mask"));
    EXPECT_TRUE(layer.getObject("maskActions").isValid());
    EXPECT_EQ(layer.getPrimitive("maskInitial").enumValue().value, 0) << "black";
    undoFromTheMenu();
    EXPECT_EQ(documentHash(), before);
}

// Declared ahead because the functions in Typed take the fixture by reference, while the fixture
// itself needs Typed as its parameter.
class TypedInTheDock;

// A shortcut typed in the panel: what it leaves in the document, its one step and Undo bringing back the hash.
struct Typed
{
    // Also becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    // Arranges the document and the selection; answers the layer whose row takes the keys.
    std::function<Object(TypedInTheDock&)> arrange;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* undoText;
    // Asked after the key and before Undo, with the layer that arrange returned.
    std::function<bool(TypedInTheDock&, const Object&)> after;
};

int itemsOf(const Object& list)
{
    return int(list.arraySize("items"));
}

// The using declarations make the protected members public, because the lambdas in kTyped are not
// members of the fixture and could not reach them otherwise.
class TypedInTheDock : public LayersDock, public ::testing::WithParamInterface<Typed>
{
public:
    using LayersDock::layers;
    using LayersDock::panel;

    // Two levels on top of the first layer's content, the lower one selected: [..., E1, E2].
    Object selectLowerOfTwoEffects()
    {
        const Object layer = layers.getObjectAt("items", 0);
        Object actions = layer.getObject("actions");
        for (const char* label : { "E1", "E2" }) {
            Object made = createLevelsFilter(*paint->dataContext(), 1);
            made.setPrimitive("label", Primitive(std::string(label)));
            actions.appendObject("items", made);
        }
        // An index of -2 counts from the end, so it picks E1, which has E2 above it and therefore
        // room to move up.
        panel->selectItem(SelectionItem(actions.getObjectAt("items", -2), 0), 0);
        return layer;
    }
    std::string topLabels(const Object& layer) const
    {
        // Joins the labels of the last two effects from the lower to the upper: "E1E2" as
        // arranged, "E2E1" once E1 has moved up.
        const Object actions = layer.getObject("actions");
        return actions.getObjectAt("items", -2).getByteArray("label")
            + actions.getObjectAt("items", -1).getByteArray("label");
    }
    Object selectFirstLayer()
    {
        const Object layer = layers.getObjectAt("items", 0);
        panel->selectItem(SelectionItem(layer, 0), 0);
        return layer;
    }
    // Set by the test body once the document is arranged, then read by the after checks.
    int layersBefore = 0;
};

const Typed kTyped[] = {
    { "CtrlShiftN", [](TypedInTheDock& f) { return f.selectFirstLayer(); }, Qt::Key_N,
        Qt::ControlModifier | Qt::ShiftModifier, "Add layer",
        [](TypedInTheDock& f, const Object&) {
            // The new layer must be the whole selection and a colour layer, not merely one more
            // item in the list.
            return itemsOf(f.layers) == f.layersBefore + 1 && f.panel->selectedObjects().size() == 1
                && f.panel->selectedObjects().front().is<PaintData::DataLayerColor>();
        } },
    { "AltUpOnAnEffect", [](TypedInTheDock& f) { return f.selectLowerOfTwoEffects(); }, Qt::Key_Up, Qt::AltModifier,
        "Move effect up", [](TypedInTheDock& f, const Object& layer) { return f.topLabels(layer) == "E2E1"; } },
    { "Delete", [](TypedInTheDock& f) { return f.selectFirstLayer(); }, Qt::Key_Delete, Qt::NoModifier,
        "Remove layer(s)",
        [](TypedInTheDock& f, const Object& layer) {
            // The handle still refers to the removed layer, and its missing parent shows that this
            // very layer went and not a neighbour.
            return itemsOf(f.layers) == f.layersBefore - 1 && !layer.parent().isValid();
        } },
};

// Lets GoogleTest print a case by its name. It is found by argument lookup, so it has to stay in
// the namespace of Typed.
void PrintTo(const Typed& row, std::ostream* out)
{
    *out << row.name;
}

// The document is arranged first and measured second, so effects added by arrange are part of the
// state that Undo must restore.
TEST_P(TypedInTheDock, IsOneNamedStepThatEditUndoReverses)
{
    const Typed& typed = GetParam();
    const Object layer = typed.arrange(*this);
    layersBefore = itemsOf(layers);
    const uint64_t before = documentHash();
    const int steps = history->count();
    type(layer, typed.key, typed.modifiers);
    EXPECT_TRUE(typed.after(*this, layer));
    // Stops here if the key made no step or several, since a single Undo would then reverse
    // something other than the whole edit.
    ASSERT_EQ(history->count(), steps + 1);
    EXPECT_EQ(history->text(steps), QString::fromLatin1(typed.undoText));
    undoFromTheMenu();
    EXPECT_EQ(documentHash(), before);
    EXPECT_EQ(itemsOf(layers), layersBefore);
}

INSTANTIATE_TEST_SUITE_P(Shortcuts, TypedInTheDock, ::testing::ValuesIn(kTyped),
    [](const ::testing::TestParamInfo<Typed>& info) { return std::string(info.param.name); });

// A layer is selected first, so Delete would have something to remove if it reached the panel.
TEST_F(LayersDock, TheShortcutsDoNothingWithTheFocusElsewhereInTheWindow)
{
    panel->selectItem(SelectionItem(layers.getObjectAt("items", 0), 0), 0);
    const uint64_t before = documentHash();
    const int steps = history->count();
    outside->setFocus();
    // Focus can arrive with a delay, and the keys prove something only once the line edit really
    // has it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return outside->hasFocus(); }, 2000));
    QTest::keyClick(outside, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(outside, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(outside, Qt::Key_Delete);
    EXPECT_EQ(history->count(), steps);
    EXPECT_EQ(documentHash(), before);
    // The same keys on a row do edit: the panel's shortcuts are live in this window.
    type(layers.getObjectAt("items", 0), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    // Without this control the test would also pass if the shortcuts were not connected at all.
    EXPECT_EQ(history->count(), steps + 1);
}

} // namespace
} // namespace Qvx::test
