// The tree editor's delegate on a shown DefaultDataView over a document with one member of every value kind:
// the editors each kind gets, the gestures that edit the document in one named undo step each, the values
// that merely opening an editor must not touch, the array menus, and what the cells paint.

#include "dataviews/src/DefaultDataViewDelegate.h"

#include "ViewFixture.h"
#include "data/src/DataTypeRegistry.h"
#include "data/src/DataValueMetaTypes.h"
#include "dataviews/src/DataController.h"
#include "dataviews/src/DefaultDataView.h"
#include "dataviews/src/ExplorerModel.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "utils/src/SignalConnections.h"
#include "widgets/src/MatrixDialogs.h"
#include "widgets/src/MatrixWidgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <climits>
#include <gtest/gtest.h>

using namespace Qvx;
using namespace Qvx::PaintData;

namespace DataViewsTest {

class DvKinds : public DataObjectBase
{
public:
    QVX_DATA_CLASS(DvKinds)
    float f;
    Float2 f2;
    Float3 f3;
    Float4 f4;
    int32_t i;
    Int3 i3;
    uint32_t u;
    uint64_t u64;
    bool flag;
    Matrix3 m3;
    Matrix4 m4;
    DvMode mode;
    DataWeakRef<DvChild> ref;
    ByteArray text;
    DataPointerArray<DvChild> children;
    DataPointerArray<DataLayerBase> layers;
};

QVX_DATA_DESCRIPTOR(DvKinds, DataObjectBase,
    QVX_DATA_FIELD(f) QVX_DATA_FIELD(f2) QVX_DATA_FIELD(f3) QVX_DATA_FIELD(f4) QVX_DATA_FIELD(i) QVX_DATA_FIELD(i3)
        QVX_DATA_FIELD(u) QVX_DATA_FIELD(u64) QVX_DATA_FIELD(flag) QVX_DATA_FIELD(m3) QVX_DATA_FIELD(m4) QVX_DATA_FIELD(
            mode) QVX_DATA_FIELD(ref) QVX_DATA_FIELD(text) QVX_DATA_FIELD(children) QVX_DATA_FIELD(layers))

} // namespace DataViewsTest

using namespace DataViewsTest;

namespace {

class TreeDelegate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerPaintDataClasses();
        registerViewFixtureClasses();
        DataTypeRegistry::registerClass<DvKinds>();
        root = context.createObject("DvKinds");
        context.setRoot(root);
        root.setPrimitive("f", Primitive(350.125f));
        root.setPrimitive("i", Primitive(int32_t(-7)));
        root.setPrimitive("u64", Primitive(uint64_t(UINT64_MAX)));
        Matrix4 m = Matrix4::Identity();
        m(0, 1) = 0.123f;
        root.setPrimitive("m4", Primitive(m));
        root.setPrimitive("f4", Primitive(Float4(1, 0, 0, 0.5f)));
        root.appendObject("children", context.createObject("DvChild"));
        connectSlotsByName(&view, &controller);
        view.setData(root);
        view.resize(700, 900);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    ExplorerModel& model() { return *view.model(); }
    QTreeView* tree() { return view.tree(); }
    QModelIndex row(const QString& name, int column = 1)
    {
        for (int r = 0; r < model().rowCount({}); ++r)
            if (model().index(r, 0).data().toString() == name)
                return model().index(r, column);
        return {};
    }
    // Opens the editor of a member's value, as a double click does.
    QWidget* open(const QString& name)
    {
        const QModelIndex index = row(name);
        tree()->setCurrentIndex(index);
        tree()->edit(index);
        const auto editors = tree()->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        return editors.isEmpty() ? nullptr : editors.last();
    }
    // Leaves the editor by moving to another row, which commits and closes it.
    void leave()
    {
        tree()->setCurrentIndex(row("text", 0));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <typename T> T value(const char* member) { return *root.getPrimitive(member).template getIf<T>(); }
    // Runs `gesture`, which opens a menu, and picks the entry `text` from it.
    void pickFromMenu(const std::function<void()>& gesture, const QString& text)
    {
        QTimer::singleShot(50, [text] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions())
                if (action->text() == text) {
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            ADD_FAILURE() << "no entry " << text.toStdString();
            menu->close();
        });
        gesture();
    }
    void rightClick(const QModelIndex& index)
    {
        QTest::mouseClick(tree()->viewport(), Qt::RightButton, {}, tree()->visualRect(index).center());
    }

    DataContext context;
    Object root;
    QUndoStack undo;
    DefaultDataView view;
    DataController controller { &undo };
};

TEST_F(TreeDelegate, IsTheViewsDelegate)
{
    EXPECT_EQ(tree()->itemDelegate(), view.delegate());
}

// Opening an editor and leaving it unchanged writes nothing, also where the editor cannot hold the value
// exactly (two decimals in a matrix cell) or by default (a plain spin box's 0..99).
TEST_F(TreeDelegate, OpeningAndLeavingAnEditorChangesNothing)
{
    const char* members[] = { "f", "i", "u64", "m4", "f4", "flag", "ref", "mode", "u", "f3", "i3", "text" };
    for (const char* member : members) {
        QWidget* editor = open(member);
        EXPECT_NE(editor, nullptr) << member;
        leave();
        EXPECT_EQ(undo.count(), 0) << member;
    }
    EXPECT_EQ(value<float>("f"), 350.125f);
    EXPECT_EQ(value<int32_t>("i"), -7);
    EXPECT_EQ(value<uint64_t>("u64"), UINT64_MAX);
    EXPECT_EQ(value<Matrix4>("m4")(0, 1), 0.123f);
}

TEST_F(TreeDelegate, EditorsByKindWithTheirRanges)
{
    struct Case
    {
        const char* member;
        const char* editorClass;
    };
    const Case cases[]
        = { { "f", "QDoubleSpinBox" }, { "i", "QSpinBox" }, { "u", "QDoubleSpinBox" }, { "mode", "QDoubleSpinBox" },
              { "flag", "QCheckBox" }, { "u64", "QLineEdit" }, { "ref", "QLineEdit" }, { "text", "QLineEdit" },
              { "i3", "Qvx::VectorIntDialog" }, { "f2", "Qvx::MatrixFloatDialog" }, { "m3", "Qvx::MatrixFloatDialog" },
              { "m4", "Qvx::MatrixFloatDialog" }, { "f3", "Qvx::ColorDialog" }, { "f4", "QColorDialog" } };
    auto* delegate = view.delegate();
    QStyleOptionViewItem option;
    QWidget parent;
    for (const Case& c : cases) {
        std::unique_ptr<QWidget> editor(delegate->createEditor(&parent, option, row(c.member)));
        ASSERT_NE(editor, nullptr) << c.member;
        EXPECT_STREQ(editor->metaObject()->className(), c.editorClass) << c.member;
        if (auto* box = qobject_cast<QDoubleSpinBox*>(editor.get()); box && std::string(c.member) == "f") {
            EXPECT_EQ(box->maximum(), double(FLT_MAX));
            EXPECT_EQ(box->minimum(), -double(FLT_MAX));
            EXPECT_EQ(box->decimals(), 6);
        } else if (box) {
            EXPECT_EQ(box->decimals(), 0) << c.member;
            EXPECT_EQ(box->maximum(), 4294967295.0) << c.member;
        }
        if (auto* box = qobject_cast<QSpinBox*>(editor.get())) {
            EXPECT_EQ(box->minimum(), INT_MIN);
            EXPECT_EQ(box->maximum(), INT_MAX);
        }
        if (auto* dialog = qobject_cast<QColorDialog*>(editor.get())) {
            EXPECT_TRUE(dialog->testOption(QColorDialog::ShowAlphaChannel));
        }
    }
}

TEST_F(TreeDelegate, GesturesEditInOneNamedStepThatUndoRestores)
{
    QAction* undoAction = undo.createUndoAction(&view);

    // Three clicks on the float spin box's up arrow: each step is a request.
    auto* spin = qobject_cast<QDoubleSpinBox*>(open("f"));
    ASSERT_NE(spin, nullptr);
    for (int n = 0; n < 3; ++n)
        QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(spin->width() - 5, 4));
    QCoreApplication::processEvents();
    EXPECT_EQ(value<float>("f"), 353.125f);
    // The steps of one member in a row merge into one undo step.
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.text(0), "f");
    leave();
    undoAction->trigger();
    EXPECT_EQ(value<float>("f"), 350.125f);
    EXPECT_EQ(row("f").data().toFloat(), 350.125f);
    undo.clear();

    // A toggle.
    auto* box = qobject_cast<QCheckBox*>(open("flag"));
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_TRUE(value<bool>("flag"));
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.text(0), "flag");
    leave();
    undoAction->trigger();
    EXPECT_FALSE(value<bool>("flag"));
    undo.clear();

    // Typed numbers: a uid, letters in a uid (0), the largest 64-bit number exactly.
    struct Typed
    {
        const char* member;
        const char* text;
    };
    for (const Typed& t : { Typed { "ref", "42" }, Typed { "u64", "18446744073709551614" } }) {
        auto* line = qobject_cast<QLineEdit*>(open(t.member));
        ASSERT_NE(line, nullptr) << t.member;
        line->selectAll();
        QTest::keyClicks(line, t.text);
        QTest::keyClick(line, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(value<DataWeakRefBase>("ref").uid, 42u);
    EXPECT_EQ(value<uint64_t>("u64"), UINT64_MAX - 1);
    EXPECT_EQ(row("ref").data().value<DataWeakRefBase>().uid, 42u);
    ASSERT_EQ(undo.count(), 2);
    EXPECT_EQ(undo.text(0), "ref");
    EXPECT_EQ(undo.text(1), "u64");
    auto* line = qobject_cast<QLineEdit*>(open("ref"));
    ASSERT_NE(line, nullptr);
    line->selectAll();
    QTest::keyClicks(line, "abc");
    QTest::keyClick(line, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(value<DataWeakRefBase>("ref").uid, 0u);
    undoAction->trigger();
    undoAction->trigger();
    EXPECT_EQ(value<uint64_t>("u64"), UINT64_MAX);
    undo.clear();

    // A cell of the matrix dialog, one arrow step.
    auto* dialog = qobject_cast<MatrixFloatDialog*>(open("m4"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    dialog->table()->editItem(dialog->table()->item(2, 3));
    auto* cell = dialog->table()->findChild<QDoubleSpinBox*>();
    ASSERT_NE(cell, nullptr);
    QTest::keyClick(cell, Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(value<Matrix4>("m4")(2, 3), 1.0f);
    EXPECT_EQ(value<Matrix4>("m4")(0, 1), 0.123f);
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.text(0), "m4");

    // "Apply transform" on the Translate tab.
    dialog->tabs()->setCurrentIndex(0);
    dialog->tabs()->widget(0)->findChildren<QDoubleSpinBox*>().value(0)->setValue(4);
    QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(value<Matrix4>("m4")(0, 3), 4.0f);
    EXPECT_EQ(undo.count(), 1);

    // A projection with its zero fields has non-finite elements: shown in the dialog, not written.
    CapturedLog log;
    dialog->tabs()->setCurrentIndex(4);
    QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog->currentMatrix().allFinite());
    EXPECT_TRUE(value<Matrix4>("m4").allFinite());
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(log.linesWith("non-finite").size(), 1);
    leave();
    undoAction->trigger();
    EXPECT_EQ(value<Matrix4>("m4")(0, 3), 0.0f);
    EXPECT_EQ(value<Matrix4>("m4")(2, 3), 0.0f);
    undo.clear();

    // A colour with alpha picked in the colour dialog.
    auto* colors = qobject_cast<QColorDialog*>(open("f4"));
    ASSERT_NE(colors, nullptr);
    colors->setCurrentColor(QColor(0, 255, 0, 255));
    QCoreApplication::processEvents();
    EXPECT_EQ(value<Float4>("f4"), Float4(0, 1, 0, 1));
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.text(0), "f4");
    leave();
    undoAction->trigger();
    EXPECT_EQ(value<Float4>("f4"), Float4(1, 0, 0, 0.5f));
}

TEST_F(TreeDelegate, ArrayMenusAddAndDeleteElements)
{
    QAction* undoAction = undo.createUndoAction(&view);
    const DataClassType* layer = DataTypeRegistry::instance().findClass("DataLayerBase");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(DefaultDataViewDelegate::concreteClassNames(*layer),
        QStringList({ "DataLayerColor", "DataLayerGroup", "DataLayerInstance" }));
    EXPECT_EQ(DefaultDataViewDelegate::concreteClassNames(*DataTypeRegistry::instance().findClass("DvChild")),
        QStringList({ "DvChild" }));
    // Intermediate classes give way to their derived classes, except the separator, which is offered too.
    QStringList actions
        = DefaultDataViewDelegate::concreteClassNames(*DataTypeRegistry::instance().findClass("DataActionBase"));
    EXPECT_TRUE(actions.contains("DataActionSeparator"));
    EXPECT_TRUE(actions.contains("DataActionFill"));
    for (const QString& name : actions) {
        if (name != "DataActionSeparator") {
            EXPECT_TRUE(DataTypeRegistry::instance().derivedClasses(name.toStdString()).empty()) << name.toStdString();
        }
    }
    EXPECT_EQ(actions.removeDuplicates(), 0);

    pickFromMenu([&] { rightClick(row("layers", 0)); }, "Add DataLayerColor");
    QCoreApplication::processEvents();
    ASSERT_EQ(root.arraySize("layers"), 1u);
    EXPECT_EQ(root.getObjectAt("layers", 0).typeName(), "DataLayerColor");
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.text(0), "Add to layers");

    // The element row's menu.
    tree()->expand(row("children", 0));
    const QModelIndex element = model().index(0, 0, row("children", 0));
    ASSERT_TRUE(element.isValid());
    pickFromMenu([&] { rightClick(element); }, "Delete");
    QCoreApplication::processEvents();
    EXPECT_EQ(root.arraySize("children"), 0u);
    ASSERT_EQ(undo.count(), 2);
    EXPECT_EQ(undo.text(1), "Remove from children");
    undoAction->trigger();
    EXPECT_EQ(root.arraySize("children"), 1u);
    undoAction->trigger();
    EXPECT_EQ(root.arraySize("layers"), 0u);

    // No menu on column 1, nor on a primitive row.
    QStyleOptionViewItem option;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), Qt::RightButton, Qt::RightButton, {});
    EXPECT_FALSE(view.delegate()->editorEvent(&press, &model(), option, row("layers", 1)));
    EXPECT_FALSE(view.delegate()->editorEvent(&press, &model(), option, row("f", 0)));
}

TEST_F(TreeDelegate, AColourWithAlphaPaintsOverTheCheckerboardInABlackFrame)
{
    const QRect cell = tree()->visualRect(row("f4"));
    QTest::qWait(20);
    const QImage grab = tree()->viewport()->grab(cell).toImage().convertToFormat(QImage::Format_RGB32);
    const int x0 = 0;
    // The frame: black at the swatch's left edge, and at its right edge 50 pixels on.
    EXPECT_EQ(QColor(grab.pixel(x0, cell.height() / 2)), QColor(Qt::black));
    EXPECT_EQ(QColor(grab.pixel(x0 + 49, cell.height() / 2)), QColor(Qt::black));
    // Half-transparent red over a white (255, 128, 128) or gray (208, 80, 82) square of the checkerboard.
    const QColor inside(grab.pixel(x0 + 5, cell.height() / 2));
    EXPECT_TRUE(inside == QColor(255, 128, 128) || inside == QColor(208, 80, 82)) << inside.name().toStdString();
    bool both = false;
    for (int y = 3; y < cell.height() - 3; ++y)
        both |= QColor(grab.pixel(x0 + 5, y)) != inside && QColor(grab.pixel(x0 + 5, y)).red() > 200;
    EXPECT_TRUE(both); // the checkerboard shows through
    // Past the 50-pixel swatch the row's background shows.
    EXPECT_NE(QColor(grab.pixel(x0 + 60, cell.height() / 2)), inside);

    // A vector cell paints as the matrix widget does at the cell's size, from the first paint on.
    root.setPrimitive("f2", Primitive(Float2(1.5f, -2)));
    QTest::qWait(20);
    const QRect vectorCell = tree()->visualRect(row("f2"));
    MatrixFloatWidget reference(Eigen::Vector2f(1.5f, -2));
    reference.setFont(tree()->font());
    reference.setPalette(tree()->palette());
    reference.resize(vectorCell.size());
    EXPECT_EQ(tree()->viewport()->grab(vectorCell).toImage().convertToFormat(QImage::Format_RGB32),
        reference.grab().toImage().convertToFormat(QImage::Format_RGB32));

    // An edit through another modifier repaints the cell.
    root.setPrimitive("f4", Primitive(Float4(0, 0, 1, 1)));
    QTest::qWait(20);
    const QImage repainted = tree()->viewport()->grab(cell).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(QColor(repainted.pixel(x0 + 5, cell.height() / 2)), QColor(Qt::blue));
}

} // namespace
