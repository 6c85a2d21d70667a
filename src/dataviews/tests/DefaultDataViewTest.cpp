// The generic tree editor over the fixture document: the rows it shows, the value conversions both ways, the
// requests its edits and array gestures make, the row updates that follow the document (checked by Qt's
// model tester while the document is edited, undone and redone), and the gestures on the shown tree.

#include "dataviews/src/DefaultDataView.h"

#include "ViewFixture.h"
#include "data/src/DataValueMetaTypes.h"
#include "datautils/src/DataModifier.h"
#include "dataviews/src/DataController.h"
#include "dataviews/src/DataViewsMetaTypes.h"
#include "dataviews/src/ExplorerModel.h"
#include "dataviews/src/Item.h"
#include "dataviews/src/ObjectItem.h"
#include "dataviews/src/PrimitiveVariant.h"
#include "dataviews/src/StructItem.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "utils/src/SignalConnections.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace Qvx;
using namespace DataViewsTest;

namespace {

// Every edit in these tests makes a full loop: the view emits a request, the controller carries it
// out on the document through the undo stack, and the model updates its rows from the changed
// document. The tests therefore check the request, the document and the rows separately.
class TreeEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Connected before the data is set. Without the controller the view would just emit
        // requests, and the tests that expect the document to change after a gesture would fail.
        connectSlotsByName(&view, &controller);
        view.setData(doc.root);
    }
    ExplorerModel& model() { return *view.model(); }
    // The index of a row by its name under `parent`.
    QModelIndex row(const QString& name, const QModelIndex& parent = QModelIndex(), int column = 0)
    {
        // Matches on the text shown in column 0, then moves sideways to the column asked for, so a
        // value cell is found by its member's name. The search asks for the rows of this one level
        // and does not descend into them.
        for (int r = 0; r < model().rowCount(parent); ++r) {
            const QModelIndex index = model().index(r, 0, parent);
            if (index.data().toString() == name)
                return index.sibling(r, column);
        }
        // No match gives an invalid index. As a parent that stands for the root, so a nested
        // lookup under a name that was not found searches the top level.
        return QModelIndex();
    }
    QStringList names(const QModelIndex& parent = QModelIndex())
    {
        QStringList out;
        for (int r = 0; r < model().rowCount(parent); ++r)
            out << model().index(r, 0, parent).data().toString();
        return out;
    }
    // The row object behind an index. Tests compare its address to tell a row that moved from one
    // that was made anew.
    Item* item(const QModelIndex& index) { return model().itemAt(index); }
    // Three items appended in one step, then four removed from the top in another.
    void growAndShrinkItems(DataModifier& edit)
    {
        // Index -1 appends. Each macro is one undo step, so the two fixture items become 2 + 3 =
        // 5, and a single undo after this helper goes from 1 back to 5.
        edit.startMacro("Grow");
        for (int i = 0; i < 3; ++i)
            edit.addStruct(doc.root, "items", -1, doc.context.createStruct("DvItem"));
        edit.endMacro();
        EXPECT_EQ(model().rowCount(row("items")), 5);
        edit.startMacro("Shrink");
        // Index 0 each time, because the remaining items move down after each removal. The two
        // original items and the first two new ones go, and the last one added stays.
        for (int i = 0; i < 4; ++i)
            edit.removeStruct(doc.root, "items", 0);
        edit.endMacro();
    }

    // Declared first, so it is built before the controller that takes its undo stack and destroyed
    // after both the controller and the view.
    ViewDocument doc;
    DefaultDataView view;
    DataController controller { &doc.undo };
};

} // namespace

TEST_F(TreeEditor, RowsShowTheMembersInNameOrder)
{
    EXPECT_TRUE(view.isEnabled());
    EXPECT_EQ(model().headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(model().headerData(1, Qt::Horizontal).toString(), "Value");
    EXPECT_EQ(names(), QStringList({ "a", "b", "children", "items", "mode", "nothing", "single", "uid" }));

    // The expectations for one top-level row. The editable flag is that of the value column, and
    // the row count is that of the children directly below.
    struct Case
    {
        const char* name;
        QString toolTip;
        bool editable;
        int rows;
    };
    // The tool tip is the type name for a primitive, the element class for an array, and empty for
    // the single struct and the null member. Editable does not follow from being a primitive:
    // "uid" is one and is locked, while "nothing" holds no value and still carries the flag.
    const Case cases[] = {
        { "a", "DataType_ByteArray", true, 0 },
        { "b", "DataType_Int", true, 0 },
        { "children", "DvChild", false, 3 },
        { "items", "DvItem", false, 2 },
        { "mode", "DataType_Enum", true, 0 },
        { "nothing", "", true, 0 },
        { "single", "", false, 2 },
        { "uid", "DataType_UInt64", false, 0 },
    };
    for (const Case& c : cases) {
        const QModelIndex index = row(c.name);
        ASSERT_TRUE(index.isValid()) << c.name;
        EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), c.toolTip) << c.name;
        // Roles the model does not serve give an invalid variant. The edit role on the next line
        // is one of them, so an editor cannot take its starting value from there.
        EXPECT_FALSE(index.data(Qt::ToolTipRole + 100).isValid()) << c.name;
        EXPECT_FALSE(index.data(Qt::EditRole).isValid()) << c.name;
        // The flag is read in column 1 of the same row; the name in column 0 must stay locked even
        // where the value can be edited.
        EXPECT_EQ(bool(model().flags(index.sibling(index.row(), 1)) & Qt::ItemIsEditable), c.editable) << c.name;
        EXPECT_FALSE(model().flags(index) & Qt::ItemIsEditable) << c.name;
        EXPECT_EQ(model().rowCount(index), c.rows) << c.name;
    }

    EXPECT_EQ(row("a", {}, 1).data().value<PaintData::ByteArray>(), "first");
    EXPECT_EQ(row("b", {}, 1).data().userType(), int(QMetaType::Int));
    EXPECT_EQ(row("nothing", {}, 1).data().toString(), "NULL");
    EXPECT_EQ(row("children", {}, 1).data().toString(), "");
    EXPECT_EQ(names(row("children")), QStringList({ "[ 0 ]", "[ 1 ]", "[ 2 ]" }));
    EXPECT_EQ(names(row("items")), QStringList({ "[ 0 ]", "[ 1 ]" }));
    EXPECT_EQ(names(model().index(1, 0, row("children"))), QStringList({ "count", "name", "uid" }));
    // The lookups resolve from the inside out: first the "items" row, then its element "[ 1 ]",
    // then the value cell of that element's "weight".
    EXPECT_EQ(row("weight", row("[ 1 ]", row("items")), 1).data().toFloat(), 1.5f);
    EXPECT_FALSE(model().flags(row("[ 1 ]", row("children"), 1)) & Qt::ItemIsEditable);

    // A blank row, made where an element cannot be read.
    Item blank(model().root(), &model());
    // The fallback answers of a row with nothing behind it. It reports itself as editable but
    // refuses the value, so the flag alone does not promise that an edit is accepted.
    EXPECT_EQ(blank.name(), "Undefined name");
    EXPECT_EQ(blank.value().toString(), "");
    EXPECT_TRUE(blank.isEditable());
    EXPECT_FALSE(blank.setValue(QVariant(1)));

    // An emptied array says so.
    doc.root.clearArray("children");
    // The array was cleared directly on the document, without an undo step, and the row still
    // follows: the model listens to the document, not to the undo stack. Before the clear the same
    // cell was blank, as the array had three elements.
    EXPECT_EQ(row("children", {}, 1).data().toString(), "Empty");
    EXPECT_EQ(model().rowCount(row("children")), 0);
}

TEST(TreeValues, PrimitivesBecomeVariantsByKind)
{
    // Repeated in each of the two conversion tests, so that either can run on its own.
    registerDataValueMetaTypes();
    using namespace PaintData;
    struct Case
    {
        Primitive primitive;
        const char* typeName;
    };
    // The names are those Qt reports, compared as exact text, so int32_t is expected as "int" and
    // uint64_t as "qulonglong". The value 1 << 40 is 1099511627776, which needs more than 32 bits:
    // a conversion that narrowed it would give 0 and fail the way back.
    const Case cases[] = {
        { Primitive(1.5f), "float" },
        { Primitive(Float2(1, 2)), "Qvx::PaintData::Float2" },
        { Primitive(Float3(1, 2, 3)), "Qvx::PaintData::Float3" },
        { Primitive(Float4(1, 2, 3, 4)), "Qvx::PaintData::Float4" },
        { Primitive(int32_t(-3)), "int" },
        { Primitive(Int2(1, 2)), "Qvx::PaintData::Int2" },
        { Primitive(Int3(1, 2, 3)), "Qvx::PaintData::Int3" },
        { Primitive(Int4(1, 2, 3, 4)), "Qvx::PaintData::Int4" },
        { Primitive(EnumBase(7)), "Qvx::PaintData::EnumBase" },
        { Primitive(true), "bool" },
        { Primitive(uint32_t(9)), "uint" },
        { Primitive(uint64_t(1) << 40), "qulonglong" },
        { Primitive(Matrix3(Matrix3::Identity())), "Qvx::PaintData::Matrix3" },
        { Primitive(Matrix4(Matrix4::Identity())), "Qvx::PaintData::Matrix4" },
        { Primitive(DataWeakRefBase { 77 }), "Qvx::PaintData::DataWeakRefBase" },
        { Primitive("text"), "Qvx::PaintData::ByteArray" },
    };
    for (const Case& c : cases) {
        const QVariant value = primitiveToVariant(c.primitive);
        EXPECT_STREQ(QMetaType::typeName(value.userType()), c.typeName);
        // And back to the same primitive.
        EXPECT_TRUE(variantToPrimitive(value) == c.primitive) << c.typeName;
    }
    // A primitive without a kind turns into a readable text instead of an invalid variant. It is
    // kept out of the table because it is not expected to convert back to itself.
    EXPECT_EQ(primitiveToVariant(Primitive()).toString(), "unsupported format");
}

TEST(TreeValues, EditedValuesBecomePrimitivesInTestOrder)
{
    registerDataValueMetaTypes();
    using namespace PaintData;
    struct Case
    {
        QVariant value;
        DataType kind;
    };
    // The variant's own type decides the kind, not what it could be converted to. The number 4
    // gives three different kinds as int, uint and qulonglong, and the double 2.5 gives none
    // although Qt could turn it into a float.
    const Case cases[] = {
        { QVariant::fromValue(Int3(1, 2, 3)), DataType_Int3 },
        { QVariant::fromValue(Matrix4(Matrix4::Identity())), DataType_Matrix4 },
        { QVariant::fromValue(EnumBase(2)), DataType_Enum },
        { QVariant::fromValue(DataWeakRefBase { 5 }), DataType_WeakRef },
        { QVariant::fromValue(ByteArray("bytes")), DataType_ByteArray },
        { QVariant(QString::fromUtf8("é")), DataType_ByteArray },
        { QVariant(true), DataType_Bool },
        { QVariant(2.5f), DataType_Float },
        { QVariant(4), DataType_Int },
        { QVariant(4u), DataType_UInt },
        { QVariant(qulonglong(4)), DataType_UInt64 },
        { QVariant(2.5), DataType_Void }, // a double fits no kind
        { QVariant(), DataType_Void },
    };
    for (const Case& c : cases)
        EXPECT_EQ(variantToPrimitive(c.value).type(), c.kind) << c.value.typeName();
    // Text is stored as UTF-8: the one character U+00E9 becomes the two bytes c3 a9, where Latin-1
    // would have given the single byte e9.
    EXPECT_EQ(variantToPrimitive(QVariant(QString::fromUtf8("é"))).stringValue(), "\xc3\xa9");
}

TEST_F(TreeEditor, ValueEditsBecomeRequestsOfTheirOwner)
{
    // One signal for members of an object and one for members of a struct. In both, argument 0 is
    // the owner of the edited member.
    QSignalSpy objectRequests(&view, &AbstractDataView::set_object_primitive_requested);
    QSignalSpy structRequests(&view, &AbstractDataView::set_struct_primitive_requested);
    QSignalSpy changed(&model(), &QAbstractItemModel::dataChanged);

    EXPECT_TRUE(model().setData(row("b", {}, 1), QVariant(int(21))));
    ASSERT_EQ(objectRequests.count(), 1);
    EXPECT_EQ(objectRequests[0][0].value<Object>(), doc.root);
    EXPECT_EQ(objectRequests[0][1].toString(), "b");
    EXPECT_EQ(doc.root.getIntMember("b"), 21); // applied before the cell repaints
    // The undo step carries the name of the edited member as its text.
    EXPECT_EQ(doc.undo.text(doc.undo.count() - 1), "b");
    EXPECT_GE(changed.count(), 1);

    // The owner in this request is the struct element itself, not the root that holds the array. A
    // request naming the root could not tell which element's "weight" is meant.
    const QModelIndex weight = row("weight", row("[ 1 ]", row("items")), 1);
    EXPECT_TRUE(model().setData(weight, QVariant(8.f)));
    ASSERT_EQ(structRequests.count(), 1);
    EXPECT_EQ(structRequests[0][0].value<Struct>(), doc.root.getStructAt("items", 1));
    EXPECT_EQ(doc.root.getStructAt("items", 1).getPrimitive("weight").floatValue(), 8.f);

    // Column 0, a row that is no primitive, and a value of no kind request nothing.
    CapturedLog log;
    // Column 0 alone is refused through the return value. The other two attempts return true
    // although no request goes out, so the unchanged request count and the document's value are
    // what prove it. The three attempts together leave one log line from the view.
    EXPECT_FALSE(model().setData(row("b"), QVariant(1)));
    EXPECT_TRUE(model().setData(row("nothing", {}, 1), QVariant(QStringLiteral("x"))));
    EXPECT_TRUE(model().setData(row("b", {}, 1), QVariant(2.5)));
    EXPECT_EQ(objectRequests.count(), 1);
    EXPECT_EQ(log.linesWith("[DefaultDataView]").size(), 1) << log.lines().join("\n").toStdString();
    EXPECT_EQ(doc.root.getIntMember("b"), 21);
}

TEST_F(TreeEditor, ArrayGesturesRequestAtTheEndAndAtTheRow)
{
    // The arguments are the owner, the member name and the index, and for the add signals also the
    // new element.
    QSignalSpy added(&view, &AbstractDataView::add_object_requested);
    QSignalSpy addedStructs(&view, &AbstractDataView::add_struct_requested);
    QSignalSpy removed(&view, &AbstractDataView::remove_object_requested);
    QSignalSpy removedStructs(&view, &AbstractDataView::remove_struct_requested);

    // No current row: nothing.
    view.emit_add_object_or_struct_requested(MemberKind_Object, "DvChild");
    view.emit_remove_object_or_struct_requested();
    EXPECT_EQ(added.count() + removed.count(), 0);

    // The current row selects the target of the gesture: an array row for adding, an element row
    // for removing.
    view.tree()->setCurrentIndex(row("children"));
    view.emit_add_object_or_struct_requested(MemberKind_Object, "DvChild");
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added[0][1].toString(), "children");
    // The fixture has three children at 0 to 2, so the end is index 3, the size before the new one
    // is added.
    EXPECT_EQ(added[0][2].toInt(), 3);
    EXPECT_EQ(added[0][3].value<Object>().typeName(), "DvChild");
    EXPECT_EQ(doc.root.arraySize("children"), 4u);
    EXPECT_EQ(doc.undo.text(doc.undo.count() - 1), "Add to children");

    view.tree()->setCurrentIndex(row("items"));
    view.emit_add_object_or_struct_requested(MemberKind_Struct, "DvItem");
    ASSERT_EQ(addedStructs.count(), 1);
    EXPECT_EQ(addedStructs[0][2].toInt(), 2);
    view.emit_add_object_or_struct_requested(MemberKind_Object, "DvChild"); // a struct array takes no object
    EXPECT_EQ(added.count(), 1);

    // Four children by now. Removing index 1 moves "child 2" from 2 to 1, which the check on the
    // child's name confirms.
    view.tree()->setCurrentIndex(row("[ 1 ]", row("children")));
    view.emit_remove_object_or_struct_requested();
    ASSERT_EQ(removed.count(), 1);
    // The request names the object that owns the array together with the position, not the element
    // that is to go.
    EXPECT_EQ(removed[0][0].value<Object>(), doc.root);
    EXPECT_EQ(removed[0][2].toInt(), 1);
    EXPECT_EQ(doc.childName(1), "child 2");

    view.tree()->setCurrentIndex(row("[ 0 ]", row("items")));
    view.emit_remove_object_or_struct_requested();
    ASSERT_EQ(removedStructs.count(), 1);
    EXPECT_EQ(removedStructs[0][2].toInt(), 0);

    // A member row is no element.
    view.tree()->setCurrentIndex(row("b"));
    view.emit_remove_object_or_struct_requested();
    // One object and one struct removal from above; the gesture on "b" must not add a third.
    EXPECT_EQ(removed.count() + removedStructs.count(), 2);
}

TEST(TreeLayers, NewLayersComeWithTheirSubObjects)
{
    // The classes must be registered before an object can be created by its class name.
    PaintData::registerPaintDataClasses();
    DataContext context;
    Object stack = context.createObject("DataStackLayers");
    context.setRoot(stack);
    // No controller is connected here, so the requests are recorded but not carried out. The stack
    // stays empty, and "items" stays the current row through all the cases.
    DefaultDataView view;
    QSignalSpy added(&view, &AbstractDataView::add_object_requested);
    view.setData(stack);
    view.tree()->setCurrentIndex(view.model()->index(0, 0));
    ASSERT_EQ(view.model()->index(0, 0).data().toString(), "items");
    struct Case
    {
        const char* className;
        const char* member;
    };
    // An empty member name means that no sub-object is looked for; those cases check just that the
    // request carries an object of the class asked for.
    const Case cases[] = { { "DataLayerColor", "actions" }, { "DataLayerGroup", "subStack" },
        { "DataLayerInstance", "" }, { "DataStackActions", "" } };
    for (const Case& c : cases) {
        view.emit_add_object_or_struct_requested(MemberKind_Object, c.className);
        ASSERT_EQ(added.count(), 1) << c.className;
        // Taking the entry out empties the spy, so the count is 1 again in the next case.
        const Object layer = added.takeFirst()[3].value<Object>();
        EXPECT_EQ(layer.typeName(), c.className);
        if (*c.member) {
            EXPECT_TRUE(layer.getObject(c.member).isValid()) << c.className;
        }
    }
}

namespace {

// The model tester's complaints. Element rows are named after their position ("[ n ]"), so the rows after an
// insertion or a removal inside an array change their names, which the tester reports when it compares the
// row next to the range before and after; every other complaint is a fault.
QStringList g_testerFailures;

// Installed as Qt's message handler, which has to be a plain function without captures, hence the
// list at file scope. Messages that are not failures of the model tester are dropped while it is
// in place.
void collectTesterFailures(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (qstrcmp(context.category, "qt.modeltest") != 0 || !text.startsWith("FAIL!"))
        return;
    // After a removal the tester looks at the row now at the start of the range, and after an
    // insertion at the row just past its end. Removing "[ 1 ]" of four, for example, it remembers
    // "[ 2 ]" as the next row and then finds it named "[ 1 ]".
    if (text.contains("Actual (model->data(model->index(start, 0, c.parent)))")
        || text.contains("Actual (model->data(model->index(end + 1, 0, c.parent)))")) {
        // The exception holds just for values that are position names. A mismatch in the same
        // place with another text is still collected. The match depends on how Qt words the
        // message and prints the variant.
        if (text.contains("QVariant(QString,[ "))
            return;
    }
    g_testerFailures << text;
}

} // namespace

TEST_F(TreeEditor, RowsFollowTheDocumentUnderTheModelTester)
{
    // The list outlives a single test run, so entries from an earlier run must not count here.
    g_testerFailures.clear();
    // Installed before the tester is made, as the tester already checks the model while it is
    // constructed.
    const QtMessageHandler previous = qInstallMessageHandler(&collectTesterFailures);
    // Declared before the tester, so the tester is destroyed first and its messages reach the
    // collector to the end. The guard also restores the handler when the test leaves early.
    const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    // Warning mode sends failures through the message handler, where the known renames can be
    // filtered out; fatal mode would end the program at the first of them.
    QAbstractItemModelTester tester(&model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    // This plain index is used across all the edits below. That works because they change rows
    // under "children" and "items" and none at the top level.
    const QModelIndex children = row("children");
    view.tree()->expand(children);
    // The row objects of elements 0 and 2 are remembered here, so that later checks can see them
    // at new positions.
    Item* array = item(children);
    Item* first = array->child(0);
    Item* last = array->child(2);
    DataModifier edit(&doc.undo);

    // Append: one placeholder row at the end.
    edit.addObject(doc.root, "children", -1, doc.makeChild(3, "child 3"));
    EXPECT_EQ(names(children), QStringList({ "[ 0 ]", "[ 1 ]", "[ 2 ]", "[ 3 ]" }));
    EXPECT_EQ(array->createdChild(2), last);

    // Remove the middle: the last element's row moves up and is named after its new position.
    edit.removeObject(doc.root, "children", 1);
    EXPECT_EQ(names(children), QStringList({ "[ 0 ]", "[ 1 ]", "[ 2 ]" }));
    EXPECT_EQ(array->createdChild(0), first);
    EXPECT_EQ(array->createdChild(1), last);
    // The members of a child are sorted as count, name, uid, so row 1, column 1 is the value of
    // its name.
    EXPECT_EQ(model().index(1, 1, model().index(1, 0, children)).data().value<PaintData::ByteArray>(), "child 2");

    // Swap the first two: the rows that were made move, not rebuilt.
    edit.startMacro("Swap");
    // Held before the removal, so the same object can be put back. The children go from 0, 2, 3 to
    // 2, 0, 3. Inside one macro the rows are matched against the end result, which is why the row
    // of the removed child survives.
    const Object zero = doc.child(0);
    edit.removeObject(doc.root, "children", 0);
    edit.addObject(doc.root, "children", 1, zero);
    edit.endMacro();
    EXPECT_EQ(array->createdChild(0), last);
    EXPECT_EQ(array->createdChild(1), first);

    // Undone and redone, the rows follow each step.
    for (int i = 0; i < 3; ++i)
        doc.undo.undo();
    // The three steps undone are the swap macro, the removal and the append, which leaves the
    // fixture's own three children.
    EXPECT_EQ(model().rowCount(children), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(
            model().index(1, 1, model().index(r, 0, children)).data().value<PaintData::ByteArray>(), doc.childName(r));
    for (int i = 0; i < 3; ++i)
        doc.undo.redo();
    EXPECT_EQ(model().rowCount(children), 3);
    // After all three redone the order is 2, 0, 3 again, so the first row shows "child 2".
    EXPECT_EQ(model().index(1, 1, model().index(0, 0, children)).data().value<PaintData::ByteArray>(), "child 2");

    // A collapsed struct array grows 2 -> 5 and shrinks to 1 (the tester has walked its rows).
    const QModelIndex items = row("items");
    growAndShrinkItems(edit);
    EXPECT_EQ(model().rowCount(items), 1);
    // Takes back the shrinking macro alone; the growing one stays, hence 5 and not 2.
    doc.undo.undo();
    EXPECT_EQ(model().rowCount(items), 5);

    // A struct array whose rows were made reconciles like an object array.
    const Struct kept = doc.root.getStructAt("items", 4);
    // The row of the last of five items. Removing item 0 moves it from 4 to 3: the row object and
    // its struct stay the same, and just the name changes.
    Item* keptRow = item(items)->child(4);
    edit.removeStruct(doc.root, "items", 0);
    EXPECT_EQ(model().rowCount(items), 4);
    EXPECT_EQ(item(items)->createdChild(3), keptRow);
    EXPECT_EQ(model().index(3, 0, items).data().toString(), "[ 3 ]");
    EXPECT_EQ(static_cast<StructItem*>(keptRow)->structure(), kept);
    // Checked last, so that it covers the complaints from all the edits above.
    EXPECT_TRUE(g_testerFailures.isEmpty()) << g_testerFailures.join("\n").toStdString();
}

TEST_F(TreeEditor, RowsNeverMadeOnlyChangeInNumber)
{
    // The index is found by searching the top level, which leaves the rows below "items" unmade.
    // With no tester and no expanding here, nothing else asks for them.
    const QModelIndex items = row("items");
    QSignalSpy inserted(&model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model(), &QAbstractItemModel::rowsRemoved);
    DataModifier edit(&doc.undo);
    growAndShrinkItems(edit);
    EXPECT_FALSE(item(items)->hasCreatedChild());
    // The three additions arrive as one insertion, since the rows are brought up to date once per
    // macro.
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][0].toModelIndex(), items);
    // The signal gives the first and last row, both included, so the number is last - first + 1.
    EXPECT_EQ(inserted[0][2].toInt() - inserted[0][1].toInt() + 1, 3);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 0);
    // Rows 0 to 3 are the four removed items, again in one signal.
    EXPECT_EQ(removed[0][2].toInt(), 3);
    EXPECT_EQ(model().rowCount(items), 1);
}

TEST_F(TreeEditor, ObjectMembersAndPrimitivesRefreshTheirRows)
{
    QSignalSpy changed(&model(), &QAbstractItemModel::dataChanged);
    const QModelIndex b = row("b");
    doc.root.setPrimitive("b", Primitive(int32_t(33)));
    // A single signal spans both columns of the row, from the name to the value.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), b);
    EXPECT_EQ(changed[0][1].toModelIndex(), b.sibling(b.row(), 1));
    EXPECT_EQ(b.sibling(b.row(), 1).data().toInt(), 33);

    // A replaced object member's row is made anew, collapsed; a member whose row was never made is unwatched.
    const QModelIndex nothing = row("nothing");
    view.tree()->expand(nothing);
    QSignalSpy removed(&model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model(), &QAbstractItemModel::rowsInserted);
    DataModifier edit(&doc.undo);
    edit.setObject(doc.root, "nothing", doc.makeChild(8, "held"));
    ASSERT_EQ(removed.count(), 1);
    ASSERT_EQ(inserted.count(), 1);
    // The row number stored in the old index is still readable, but the row behind it has been
    // replaced. That is why it is looked up again before the tree or the names are asked.
    EXPECT_EQ(removed[0][1].toInt(), nothing.row());
    EXPECT_EQ(inserted[0][1].toInt(), nothing.row());
    const QModelIndex rebuilt = row("nothing");
    EXPECT_FALSE(view.tree()->isExpanded(rebuilt));
    EXPECT_EQ(names(rebuilt), QStringList({ "count", "name", "uid" }));
    doc.undo.undo();
    EXPECT_EQ(row("nothing", {}, 1).data().toString(), "NULL");

    // A reload builds the tree anew; the same Object set again keeps it.
    ExplorerModel* shown = view.model();
    view.setData(doc.root);
    EXPECT_EQ(view.model(), shown);
    view.reloadData();
    // The earlier model is compared by address alone and must not be used after the reload.
    EXPECT_NE(view.model(), shown);
}

TEST_F(TreeEditor, OnlyTheNameHeaderFitsItsContents)
{
    QHeaderView* header = view.tree()->header();
    // Made far wider than the names need, so that a fit to the contents shows as a shrink.
    header->resizeSection(0, 400);
    view.adjustHeaderColumn(1);
    EXPECT_EQ(header->sectionSize(0), 400);
    view.adjustHeaderColumn(0);
    EXPECT_LT(header->sectionSize(0), 400);
    // The fit is done once and leaves the mode alone, so the user can still drag the column
    // afterwards.
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Interactive);
}

TEST_F(TreeEditor, AShownTreeEditsThroughGesturesAndUndo)
{
    view.resize(500, 400);
    view.show();
    // The clicks and the grabbed images below need the window on screen with its rows laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTreeView* tree = view.tree();

    // A click on the branch indicator expands the array.
    const QModelIndex children = row("children");
    // The rectangle of an item starts right of its branch indicator. Going back half an
    // indentation from the left edge hits the middle of the indicator.
    const QRect rect = tree->visualRect(children);
    QTest::mouseClick(
        tree->viewport(), Qt::LeftButton, {}, QPoint(rect.left() - tree->indentation() / 2, rect.center().y()));
    EXPECT_TRUE(tree->isExpanded(children));

    // A double click on the value of "a", typing and Return: one step named after the member.
    const QModelIndex value = row("a", {}, 1);
    const QRect cell = tree->visualRect(value);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
    const QImage before = tree->viewport()->grab(cell).toImage(); // the row selected, as after the edit
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
    auto* editor = tree->viewport()->findChild<QLineEdit*>();
    // Checked at once, as the steps below would otherwise use a null editor.
    ASSERT_NE(editor, nullptr);
    // Typing has to replace the old text, not add to it.
    editor->selectAll();
    QTest::keyClicks(editor, "second");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits from a queued call
    ASSERT_EQ(doc.undo.count(), 1);
    EXPECT_EQ(doc.undo.text(0), "a");
    EXPECT_EQ(doc.root.getByteArray("a"), "second");
    EXPECT_EQ(row("a", {}, 1).data().toString(), "second");
    // Gives the view time to repaint before its pixels are compared.
    QTest::qWait(10);
    const QImage edited = tree->viewport()->grab(cell).toImage();
    EXPECT_NE(edited, before);

    // Edit > Undo.
    QSignalSpy repaint(&model(), &QAbstractItemModel::dataChanged);
    QAction* undo = doc.undo.createUndoAction(&view);
    undo->trigger();
    EXPECT_EQ(doc.root.getByteArray("a"), "first");
    ASSERT_EQ(repaint.count(), 1);
    EXPECT_EQ(repaint[0][1].toModelIndex(), row("a", {}, 1));
    QTest::qWait(10);
    // Compares pixels, which works because the row was already selected when the first image was
    // taken.
    EXPECT_EQ(tree->viewport()->grab(cell).toImage(), before);
}

// A closed project's document goes while its tree stays shown, disabled: its rows read empty and log nothing,
// as a repaint of the kept tree would otherwise fill the log with errors.
TEST(TreeOfAClosedDocument, KeepsItsRowsEmptyAndLogsNothing)
{
    // Declared before the document and not taken from the fixture, because here the document has
    // to go first, in the middle of the test.
    DefaultDataView view;
    auto doc = std::make_unique<ViewDocument>();
    view.setData(doc->root);
    ExplorerModel& model = *view.model();
    const auto rowNamed = [&model](const QString& name, const QModelIndex& parent) {
        for (int r = 0; r < model.rowCount(parent); ++r)
            if (model.index(r, 0, parent).data().toString() == name)
                return model.index(r, 0, parent);
        return QModelIndex();
    };
    const QModelIndex b = rowNamed("b", QModelIndex());
    const QModelIndex children = rowNamed("children", QModelIndex());
    ASSERT_TRUE(b.isValid() && children.isValid());
    const QModelIndex firstChild = model.index(0, 0, children);
    ASSERT_TRUE(firstChild.isValid());
    // Searching for this row makes the first child and its members while the document still
    // exists, so a nested row is among those checked after the document is gone.
    const QModelIndex childName = rowNamed("name", firstChild);
    ASSERT_TRUE(childName.isValid());
    EXPECT_FALSE(childName.sibling(childName.row(), 1).data().toString().isEmpty());

    // Captured from just before the document goes, so that its destruction and the reads after it
    // are all covered.
    CapturedLog log;
    doc.reset();
    for (const QModelIndex& index : { b, children, childName }) {
        EXPECT_TRUE(index.sibling(index.row(), 1).data().toString().isEmpty()) << index.data().toString().toStdString();
    }
    // A row never made before (the last child) is made empty too.
    const QModelIndex lastChild = model.index(model.rowCount(children) - 1, 1, children);
    ASSERT_TRUE(lastChild.isValid());
    EXPECT_TRUE(lastChild.data().toString().isEmpty());
    EXPECT_EQ(log.lines(), QStringList());
}
