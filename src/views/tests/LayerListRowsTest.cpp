// The layer rows of the panel follow the stack's "items" by single inserts, moves and removals, never a reset.

#include "AppDocument.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DocumentBuilders.h"
#include "k7widgets/src/ListView.h"
#include "k7widgets/src/ListViewModel.h"
#include "paintdata/src/DataLayers.h"
#include "views/src/LayerListItem.h"
#include "views/src/LayersStackView.h"

#include <QAbstractItemModelTester>
#include <QUndoCommand>
#include <algorithm>
#include <functional>

namespace ViewsTest {
namespace {

using Qvx::LayersStackView;

// Checks that a layers view's model turns edits of the document's layer stack into row signals
// that keep the existing rows. The fixture puts three labelled layers in a stack, shows it in a
// view and logs what the model emits. The table cases edit the stack through a DataModifier macro,
// then compare the log and the final rows with what they expect; the signals match the net result
// of a macro, not its single steps. The other tests use the same fixture for row paths, the
// show/hide drag and clearing the data.
class LayerRows : public AppDocument
{
public:
    using AppDocument::doc;

protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        doc.layers.clearArray("items");
        for (int i = 0; i < 3; ++i)
            doc.layers.appendObject("items", layer("Layer " + std::to_string(i + 1)));
        view = std::make_unique<LayersStackView>();
        pair(view.get());
        view->setData(doc.layers);
        model = view->listView()->model();
        tester
            = std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Connected last, so the rows that setData creates are not in the log.
        record();
    }
    void TearDown() override
    {
        // The tester watches a model obtained from the view, so it goes first; the view in turn
        // goes before the document it shows.
        tester.reset();
        view.reset();
        AppDocument::TearDown();
    }

public:
    Object layer(const std::string& label)
    {
        Object made = Qvx::createPaintLayer(doc.context);
        made.setPrimitive("label", Primitive(label));
        return made;
    }
    Object folder(const std::string& label)
    {
        Object made = Qvx::createFolder(doc.context);
        made.setPrimitive("label", Primitive(label));
        return made;
    }

protected:
    // "<what> <parent's label or top> <rows>", one line per model signal.
    void record()
    {
        const auto where = [this](const QModelIndex& parent) {
            if (!parent.isValid())
                return std::string("top");
            return labelAt(parent);
        };
        QObject::connect(model, &QAbstractItemModel::rowsInserted, [this, where](const QModelIndex& p, int a, int) {
            events.push_back("insert " + where(p) + " " + std::to_string(a));
        });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, [this, where](const QModelIndex& p, int a, int) {
            events.push_back("remove " + where(p) + " " + std::to_string(a));
        });
        // Qt counts the destination before the row is taken out. A move up such as "2->0" ends at
        // row 0, but moving row 0 just below row 1 would read "0->2".
        QObject::connect(model, &QAbstractItemModel::rowsMoved,
            [this, where](const QModelIndex& p, int a, int, const QModelIndex&, int to) {
                events.push_back("move " + where(p) + " " + std::to_string(a) + "->" + std::to_string(to));
            });
        // No case lists this line, so a reset makes the comparison of events fail.
        QObject::connect(model, &QAbstractItemModel::modelReset, [this] { events.push_back("reset"); });
    }
    // Read from the model's own node: while a batch is synchronised the rows and the document may differ.
    static std::string labelAt(const QModelIndex& index)
    {
        // The cast holds only for valid indexes of this model, whose internal pointer is the row's
        // LayerListItem.
        return static_cast<Qvx::LayerListItem*>(index.internalPointer())->object().getByteArray("label");
    }
    // The rows as labels, a folder's rows in brackets.
    std::string rows(const QModelIndex& parent = QModelIndex()) const
    {
        // Recurses into rows that have children: a folder holding Layer 1 reads "Folder [Layer
        // 1]", an empty one just "Folder".
        std::string out;
        for (int i = 0; i < model->rowCount(parent); ++i) {
            const QModelIndex at = model->index(i, 0, parent);
            out += (out.empty() ? "" : ", ") + labelAt(at);
            if (model->rowCount(at) > 0)
                out += " [" + rows(at) + "]";
        }
        return out;
    }
    // Runs the steps inside one undo macro. They may end it and start another, but must leave one
    // open for the endMacro here.
    void edit(const std::function<void(Qvx::DataModifier&)>& steps)
    {
        Qvx::DataModifier modifier(undo());
        modifier.startMacro(QStringLiteral("edit"));
        steps(modifier);
        modifier.endMacro();
    }

    std::unique_ptr<LayersStackView> view;
    QAbstractItemModel* model = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::vector<std::string> events;
};

struct RowsCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::function<void(LayerRows&, Qvx::DataModifier&)> edit;
    std::vector<std::string> events;
    const char* rows;
    // Set when the order of the signals doesn't matter; both lists are then sorted before they are
    // compared.
    bool anyOrder = false;
};

const QString kItems = QStringLiteral("items");

class RowsFollowTheStack : public LayerRows, public ::testing::WithParamInterface<RowsCase>
{
};

// The edits start from Layer 1, Layer 2, Layer 3, Folder at rows 0 to 3.
const RowsCase kRowsCases[] = {
    { "AnItemAddedAtZero",
        [](LayerRows& f, Qvx::DataModifier& m) { m.addObject(f.doc.layers, kItems, 0, f.layer("New")); },
        { "insert top 0" }, "New, Layer 1, Layer 2, Layer 3, Folder" },
    { "AReversedStackOfThree",
        [](LayerRows& f, Qvx::DataModifier& m) {
            // Both handles are taken before the removals shift the rows. The stack goes 1 2 3,
            // then 1 2, then 2, then 3 2, then 3 2 1, with Folder last throughout. The model gets
            // there with two moves: 2->0 gives 3 1 2, and 2->1 gives 3 2 1.
            const Object a = f.doc.layer(0), c = f.doc.layer(2);
            m.removeObject(f.doc.layers, kItems, 2);
            m.removeObject(f.doc.layers, kItems, 0);
            m.addObject(f.doc.layers, kItems, 0, c);
            m.addObject(f.doc.layers, kItems, 2, a);
        },
        { "move top 2->0", "move top 2->1" }, "Layer 3, Layer 2, Layer 1, Folder" },
    { "TwoRemovalsInOneMacro",
        [](LayerRows& f, Qvx::DataModifier& m) {
            m.removeObject(f.doc.layers, kItems, 0);
            // Row 1 is now Layer 3, which was at row 2 before the macro. The signals use the rows
            // from before the macro and run from the bottom up, so the first removal doesn't shift
            // the second.
            m.removeObject(f.doc.layers, kItems, 1);
        },
        { "remove top 2", "remove top 0" }, "Layer 2, Folder" },
    { "ALayerMovedIntoAFolder",
        [](LayerRows& f, Qvx::DataModifier& m) {
            // The folder's sub-stack is fetched first too, since the removal moves the folder from
            // row 3 to row 2. A change of parent shows up as an insert and a removal, not as a
            // move.
            const Object moved = f.doc.layer(0);
            const Object sub = f.doc.layer(3).getObject("subStack");
            m.removeObject(f.doc.layers, kItems, 0);
            m.addObject(sub, kItems, 0, moved);
        },
        { "insert Folder 0", "remove top 0" }, "Layer 2, Layer 3, Folder [Layer 1]", true },
    { "ANewFoldersLaterChildren",
        [](LayerRows& f, Qvx::DataModifier& m) {
            const Object later = f.folder("Later");
            m.addObject(f.doc.layers, kItems, 4, later);
            // Ending the macro here lets the model show the folder while it is still empty, so the
            // child must arrive as an insert of its own under "Later".
            m.endMacro();
            m.startMacro(QStringLiteral("child"));
            m.addObject(later.getObject("subStack"), kItems, 0, f.layer("Inside"));
        },
        { "insert top 4", "insert Later 0" }, "Layer 1, Layer 2, Layer 3, Folder, Later [Inside]" },
};

TEST_P(RowsFollowTheStack, BySingleInsertsMovesAndRemovals)
{
    const RowsCase& c = GetParam();
    // Every case starts with an empty folder on top, before recording.
    doc.layers.appendObject("items", folder("Folder"));
    ASSERT_EQ(model->rowCount(), 4);
    // Drops the insert of the folder appended above.
    events.clear();

    edit([&](Qvx::DataModifier& m) { c.edit(*this, m); });
    std::vector<std::string> got = events, wanted = c.events;
    if (c.anyOrder) {
        std::sort(got.begin(), got.end());
        std::sort(wanted.begin(), wanted.end());
    }
    EXPECT_EQ(got, wanted);
    EXPECT_EQ(rows(), c.rows);
}

INSTANTIATE_TEST_SUITE_P(Model, RowsFollowTheStack, ::testing::ValuesIn(kRowsCases),
    [](const ::testing::TestParamInfo<RowsCase>& info) { return std::string(info.param.name); });

TEST_F(LayerRows, ARowPathListsTheRowNumbersTopLevelFirst)
{
    Object group = folder("Folder");
    group.getObject("subStack").appendObject("items", layer("Inside 1"));
    group.getObject("subStack").appendObject("items", layer("Inside 2"));
    // The folder is filled while loose and added whole, so its two rows must be there without any
    // later edit of its sub-stack.
    edit([&](Qvx::DataModifier& m) { m.addObject(doc.layers, kItems, 2, group); });

    const QModelIndex third = model->index(2, 0);
    ASSERT_EQ(model->rowCount(third), 2);
    const QModelIndex second = model->index(1, 0, third);
    EXPECT_EQ(view->rowPath(second), (QVector<int> { 2, 1 }));
    EXPECT_EQ(labelAt(second), "Inside 2");
    EXPECT_EQ(view->rowPath(third), QVector<int> { 2 });
    EXPECT_TRUE(view->rowPath(QModelIndex()).isEmpty());
}

TEST_F(LayerRows, AShowHideDragWritesOnlyTheLayersThatChange)
{
    // Written directly to the object, so it leaves no command on the undo stack.
    doc.layer(1).setPrimitive("enabled", Primitive(false));
    auto* delegate = dynamic_cast<Qvx::ListViewItemDelegate*>(model);
    ASSERT_NE(delegate, nullptr);
    // The drag starts on Layer 3, which is shown, so the value it spreads to the rows it passes is
    // "hidden".
    delegate->beginEnabledToggle(model->index(2, 0));
    delegate->applyEnabledToggle(model->index(1, 0));
    delegate->applyEnabledToggle(model->index(0, 0));
    delegate->endEnabledToggle();

    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Show/Hide layer(s)"));
    // Layer 2 was hidden already: two commands, not three.
    EXPECT_EQ(undo()->command(0)->childCount(), 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(doc.layer(i).getBool("enabled")) << i;
    // Layer 2 stays hidden because the drag recorded no command for it.
    undoByAction();
    EXPECT_TRUE(doc.layer(0).getBool("enabled"));
    EXPECT_FALSE(doc.layer(1).getBool("enabled"));
    EXPECT_TRUE(doc.layer(2).getBool("enabled"));
}

TEST_F(LayerRows, ClearingTheDataLeavesNoRowAndNoSelection)
{
    view->select(std::vector<Object> { doc.layer(0) }, 0);
    ASSERT_EQ(view->selectedObjects().size(), 1u);
    view->setData(Object());
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_TRUE(view->selectedObjects().empty());
    // The same stack set again must bring all its rows back.
    view->setData(doc.layers);
    EXPECT_EQ(rows(), "Layer 1, Layer 2, Layer 3");
}

} // namespace
} // namespace ViewsTest
