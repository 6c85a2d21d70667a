// The texture-set stack selector and the instancing it serves: the dialog's form, the rows made for a project's
// texture sets (pre-checked, mismatched, the source), the check gestures, and "Instantiate layer" as one step
// run once through the real modal dialog.

#include "views/src/StacksSelector.h"

#include "AppDocument.h"
#include "data/src/DataContext.h"
#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "views/src/LayerInstancing.h"
#include "views/src/ModalRunner.h"
#include "views/src/StacksSelectorModel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <functional>

namespace ViewsTest {
namespace {

using Qvx::StacksSelector;
using Qvx::StacksSelectorModel;

// Each row as "text [x] !" (checked, mismatched), children indented.
QStringList rows(const QStandardItemModel& model, const QModelIndex& parent = {}, const QString& indent = {})
{
    // Walks the model depth first: a row's line is followed at once by the lines of its children,
    // each level indented two more spaces. The tests join the list with " | " and compare one
    // string, so order, nesting, checks and marks are all compared together.
    QStringList out;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex at = model.index(r, 0, parent);
        const QStandardItem* item = model.itemFromIndex(at);
        QString line = indent + item->text();
        // A row that cannot be checked gets no bracket at all, which keeps a texture-set heading
        // distinct from an unchecked stack.
        if (item->isCheckable())
            line += item->checkState() == Qt::Checked ? QStringLiteral(" [x]") : QStringLiteral(" [ ]");
        // The mismatch is read from the tooltip of column 1. Where that column has no item or no
        // tooltip, data() gives an invalid variant and the row stays unmarked.
        if (model.data(model.index(r, 1, parent), Qt::ToolTipRole).isValid())
            line += QStringLiteral(" !");
        out << line;
        out << rows(model, at, indent + QStringLiteral("  "));
    }
    return out;
}

// Answers the selector as a test says (rejecting it without an answer) and keeps the rows it showed.
class ScriptedSelector : public Qvx::ModalRunner
{
public:
    // Takes the place of the modal loop: it answers at once, without showing the dialog, and
    // returns the result code the caller would get from a user. A dialog of another class is
    // rejected and leaves shownRows as it was.
    int execDialog(QDialog& dialog) override
    {
        auto* selector = qobject_cast<StacksSelector*>(&dialog);
        if (!selector)
            return QDialog::Rejected;
        // Taken before the answer runs, so shownRows holds the checks the dialog starts with and
        // not those the answer sets.
        shownRows = rows(*qobject_cast<QStandardItemModel*>(selector->findChild<QTreeView*>()->model()));
        // An empty std::function tests false; setting answer to nullptr is how a test presses
        // "Cancel".
        if (!answer)
            return QDialog::Rejected;
        answer(*selector);
        return QDialog::Accepted;
    }
    // Runs on the dialog just before it is accepted. A lambda with an empty body therefore means
    // "OK with the checks as they start".
    std::function<void(StacksSelector&)> answer;
    // Replaced at each run of a selector, so it describes the latest one, and it can be read after
    // that dialog is gone.
    QStringList shownRows;
};

// "Body" holds the layers' stack (colour and height) and a "Mask" stack of opacity; "Arm - left" one unlabelled
// stack given the same channels as the layers' stack.
class StacksSelection : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        // File names with the "style:" prefix are looked up through this search path, here the
        // root of the compiled-in resources.
        QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
        // With its channels matching, Arm's stack carries no mismatch mark and starts checked. The
        // row strings expected below rely on both.
        doc.addChannel(doc.otherStack, 0x2, 5);
        doc.other.setPrimitive("description", Primitive(std::string("left")));
        layer = doc.layer(0);
    }
    // Collected anew at each call, so a stack marked unused in the middle of a test is gone from
    // the next list.
    QList<Object> used() const { return Qvx::DocumentPresenter(doc.document).usedMaterials(true); }
    // Counts the entries standing directly in the stack's own "items"; nothing nested deeper is
    // visited. Each match adds 1 through the bool's conversion to int.
    int instancesIn(const Object& stack) const
    {
        int count = 0;
        const Object layers = stack.getObject("stack");
        for (std::size_t i = 0; i < layers.arraySize("items"); ++i)
            count += layers.getObjectAt("items", int32_t(i)).is<Qvx::PaintData::DataLayerInstance>();
        return count;
    }

    Object layer;
};

// An empty model is enough: none of the texts, sizes or layout positions checked here comes from a
// row, and having no row to check is what must leave OK disabled.
TEST_F(StacksSelection, TheFormHasItsNamesTextsSizeAndTabOrder)
{
    StacksSelectorModel model;
    StacksSelector dialog(&model, nullptr);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("StacksSelector"));
    EXPECT_EQ(dialog.size(), QSize(300, 350));
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Instantiate across Texture Sets"));
    const auto* help = dialog.findChild<QLabel*>(QStringLiteral("labelHelp"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->wordWrap());
    EXPECT_EQ(help->margin(), 9);
    EXPECT_EQ(
        help->text(), QStringLiteral("Select Texture Sets in which you want to instantiate the selected layer(s)."));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("labelSelect"))->text(), QStringLiteral("Select"));
    const std::pair<const char*, const char*> buttons[]
        = { { "btnAll", "All" }, { "btnNone", "None" }, { "btnInstantiate", "OK" }, { "btnCancel", "Cancel" } };
    for (const auto& [name, text] : buttons) {
        const auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->text(), QString::fromLatin1(text));
    }
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("btnInstantiate"));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_FALSE(ok->isEnabled()) << "nothing is checked";
    const auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Without branch handles or expandable items a user cannot fold a texture set and lose sight
    // of a checked stack below it.
    EXPECT_FALSE(tree->rootIsDecorated());
    EXPECT_FALSE(tree->itemsExpandable());
    EXPECT_TRUE(tree->isHeaderHidden());
    // Otherwise the header would give the spare width to the last column, which holds the warning
    // icon.
    EXPECT_FALSE(tree->header()->stretchLastSection());
    // Positions 0 to 3 fix the order from top to bottom: the help text, a row of widgets, the
    // tree, and the closing row with its own margins.
    const auto* vertical = dialog.findChild<QVBoxLayout*>(QStringLiteral("verticalLayout"));
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->spacing(), 6);
    EXPECT_EQ(vertical->itemAt(0)->widget(), help);
    EXPECT_EQ(vertical->itemAt(1)->layout()->objectName(), QStringLiteral("horizontalLayout"));
    EXPECT_EQ(vertical->itemAt(2)->widget(), tree);
    EXPECT_EQ(vertical->itemAt(3)->layout()->objectName(), QStringLiteral("buttonLayout"));
    EXPECT_EQ(vertical->itemAt(3)->layout()->contentsMargins(), QMargins(9, 0, 9, 9));

    // Follows the focus chain from OK. The chain is a ring that also passes through widgets Tab
    // does not stop at, so those are filtered out and the walk ends at the fifth name.
    QStringList chain;
    QWidget* at = ok;
    while (chain.size() < 5) {
        if (at->focusPolicy() & Qt::TabFocus)
            chain << at->objectName();
        at = at->nextInFocusChain();
    }
    EXPECT_EQ(chain, QStringList({ "btnInstantiate", "btnCancel", "btnAll", "btnNone", "treeView" }));
}

TEST_F(StacksSelection, TheRowsListEachUsedTextureSetWithTheSourceMismatchesAndPreChecks)
{
    // Body has two stacks, so it becomes a heading with a child row for each; Arm has one and is a
    // single checkable row. The first child has no label of its own, so its text is just "
    // (source)", which explains the four spaces after the bar: one from the separator, two of
    // indent, one from the text.
    const auto model = Qvx::stacksSelectorModelFor(used(), layer);
    EXPECT_EQ(rows(*model).join(QStringLiteral(" | ")).toStdString(),
        "Body |    (source) [ ] |   Mask [ ] ! | Arm - left [x]");
    const QStandardItem* body = model->item(0);
    EXPECT_FALSE(body->isCheckable());
    EXPECT_EQ(body->columnCount(), 2);
    // Both items sit in row 1 under Body: column 0 has the name and the check, column 1 only the
    // warning.
    const QStandardItem* mask = body->child(1, 0);
    const QStandardItem* warning = body->child(1, 1);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->toolTip(), QStringLiteral("Channels mismatch"));
    EXPECT_EQ(warning->sizeHint(), QSize(16, 16));
    EXPECT_FALSE(warning->icon().isNull());
    // The type is checked as well as the value, because the uid has to be stored as an unsigned
    // 64-bit number; a narrower type could cut it short.
    EXPECT_EQ(mask->data(Qt::UserRole + 1).userType(), int(QMetaType::ULongLong));
    EXPECT_EQ(mask->data(Qt::UserRole + 1).value<quint64>(), doc.second.uid());
    // Qt::UserRole is 256, so 257 is the same role as Qt::UserRole + 1 above.
    EXPECT_EQ(model->item(1)->data(257).value<quint64>(), doc.otherStack.uid());

    // Every texture set of one unnamed stack: a flat list.
    Qvx::MaterialStackPresenter(doc.second).setUsed(false);
    // Body is left with one unlabelled stack, so heading and stack merge into one checkable row,
    // and " (source)" now follows the texture set's name.
    EXPECT_EQ(rows(*Qvx::stacksSelectorModelFor(used(), layer)).join(QStringLiteral(" | ")).toStdString(),
        "Body (source) [ ] | Arm - left [x]");
}

TEST_F(StacksSelection, AllNoneAndARightPressSetTheChecksAndOkFollowsThem)
{
    // Declared before the dialog, so it is destroyed after it; the dialog only gets a plain
    // pointer to the model.
    const auto model = Qvx::stacksSelectorModelFor(used(), layer);
    StacksSelector dialog(model.get(), nullptr);
    dialog.show();
    // The presses below are aimed at positions on screen, which need a window that is shown and
    // laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("btnInstantiate"));
    EXPECT_TRUE(ok->isEnabled()) << "Arm starts checked";
    EXPECT_EQ(dialog.selectedStacks(), QList<QVariant>({ QVariant::fromValue<quint64>(doc.otherStack.uid()) }));

    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnNone")), Qt::LeftButton);
    EXPECT_TRUE(dialog.selectedStacks().isEmpty());
    EXPECT_FALSE(ok->isEnabled());
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnAll")), Qt::LeftButton);
    // "All" takes in the source stack and the mismatched one too: both marks inform and neither
    // excludes a stack.
    EXPECT_EQ(dialog.selectedStacks(),
        QList<QVariant>({ QVariant::fromValue<quint64>(doc.stack.uid()), QVariant::fromValue<quint64>(doc.second.uid()),
            QVariant::fromValue<quint64>(doc.otherStack.uid()) }))
        << "parents before children, top to bottom";
    // Clears the checks again, so that the first right press on Arm turns its check on.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnNone")), Qt::LeftButton);

    // Right presses through the window system, as the pointer makes them.
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    // visualRect() is in viewport coordinates while the event is sent to the window, so the point
    // is mapped to the dialog, whose origin is the window's.
    const auto rightPress = [&](const QModelIndex& index) {
        const QPoint at = tree->viewport()->mapTo(&dialog, tree->visualRect(index).center());
        QTest::mouseClick(dialog.windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    };
    rightPress(model->index(1, 0));
    EXPECT_EQ(model->item(1)->checkState(), Qt::Checked);
    EXPECT_TRUE(ok->isEnabled());
    // Arm keeps the check from the press before; the press on Body's heading must change nothing.
    rightPress(model->index(0, 0));
    EXPECT_EQ(rows(*model).join(QStringLiteral(" | ")).toStdString(),
        "Body |    (source) [ ] |   Mask [ ] ! | Arm - left [x]")
        << "a texture-set row has no check";
    rightPress(model->index(1, 0, model->index(0, 0)));
    EXPECT_EQ(model->item(0)->child(1)->checkState(), Qt::Checked) << "a mismatched stack can be chosen";
    // The second press on the same row takes its check off, so the gesture toggles.
    rightPress(model->index(1, 0));
    EXPECT_EQ(model->item(1)->checkState(), Qt::Unchecked);
}

// Through the real modal dialog: Arm's row is checked with the right button and "OK" clicked.
TEST_F(StacksSelection, InstancingIsOneStepThatAddsAnInstancePerChosenStackAndUndoRemoves)
{
    // Compared at the very end, after both runs have been undone.
    const uint64_t before = documentHash(doc.document);
    bool answered = false;
    // instantiateAcrossTextureSets() blocks until the dialog closes, so the answer is queued first
    // and runs from the dialog's own event loop. A failed ASSERT in here only leaves the lambda;
    // the flag tells the test body that the answer ran to its end.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(
            QTest::qWaitFor([] { return qobject_cast<StacksSelector*>(QApplication::activeModalWidget()); }, 5000));
        auto* dialog = qobject_cast<StacksSelector*>(QApplication::activeModalWidget());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        auto* model = qobject_cast<QStandardItemModel*>(tree->model());
        // Body's "Mask" is mismatched, so unchecked: check it too.
        const QModelIndex mask = model->index(1, 0, model->index(0, 0));
        const QPoint at = tree->viewport()->mapTo(dialog, tree->visualRect(mask).center());
        QTest::mouseClick(dialog->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnInstantiate")), Qt::LeftButton);
        answered = true;
    });
    Qvx::instantiateAcrossTextureSets(used(), layer);
    ASSERT_TRUE(answered);
    // Arm was checked from the start, Mask by the press, and the source stack was left alone.
    EXPECT_EQ(instancesIn(doc.otherStack), 1);
    EXPECT_EQ(instancesIn(doc.second), 1);
    EXPECT_EQ(instancesIn(doc.stack), 0);
    const Object instance = doc.otherStack.getObject("stack").getObjectAt("items", 0);
    // The instance points at the layer by uid through a weak reference; it holds no copy of it.
    EXPECT_EQ(instance.getPrimitive("model").weakRefValue().uid, layer.uid());
    EXPECT_EQ(instance.getByteArray("label"), "layer 0 instance");
    // Two stacks got an instance, yet there is one entry to undo.
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Instantiate layer"));

    // Next time the stacks holding an instance start unchecked; a second instance may still be added.
    auto runner = std::make_unique<ScriptedSelector>();
    // The plain pointer is taken before ownership moves into install(), so the test can still
    // change the answer between runs.
    ScriptedSelector* scripted = runner.get();
    Qvx::ModalRunner::install(std::move(runner));
    // The guard also runs when an ASSERT leaves the test early, so later tests do not meet the
    // scripted runner.
    auto restore = qScopeGuard([] { Qvx::ModalRunner::install(nullptr); });
    scripted->answer = [](StacksSelector& dialog) { dialog.setAllCheckStates(Qt::Checked); };
    Qvx::instantiateAcrossTextureSets(used(), layer);
    EXPECT_EQ(scripted->shownRows.join(QStringLiteral(" | ")).toStdString(),
        "Body |    (source) [ ] |   Mask [ ] ! | Arm - left [ ]");
    EXPECT_EQ(instancesIn(doc.otherStack), 2);
    EXPECT_EQ(instancesIn(doc.stack), 1) << "the source stack can take one too";
    ASSERT_EQ(undo()->count(), 2);

    // Two runs are in the document by now; the cancelled third must leave exactly this state and
    // add no undo entry.
    const uint64_t twice = documentHash(doc.document);
    scripted->answer = nullptr;
    Qvx::instantiateAcrossTextureSets(used(), layer);
    EXPECT_EQ(documentHash(doc.document), twice) << "cancelled";
    EXPECT_EQ(undo()->count(), 2);

    undoByAction();
    undoByAction();
    EXPECT_EQ(documentHash(doc.document), before);
}

// Layer 0's fill follows an anchor of layer 1: a link leaving the layer that its instances elsewhere could
// not follow.
TEST_F(StacksSelection, AFirstInstancingBreaksTheLinksLeavingTheLayerAndASecondTouchesNone)
{
    // Built from the inside out: the anchor first, since its uid goes into the reference, then the
    // source that holds the reference, and last the fill that takes the source.
    Object anchor = doc.context.createObject("DataActionAnchor");
    anchor.setPrimitive("label", Primitive(std::string("detail")));
    doc.layer(1).getObject("actions").appendObject("items", anchor);
    Object source = doc.context.createObject("DataSourceReference");
    Object reference = doc.context.createObject("DataReference");
    reference.setPrimitive("source", Primitive(Qvx::PaintData::DataWeakRefBase(anchor.uid())));
    source.setObject("reference", reference);
    doc.fill(0).appendObject("sources", source);
    const uint64_t before = documentHash(doc.document);

    auto runner = std::make_unique<ScriptedSelector>();
    ScriptedSelector* scripted = runner.get();
    // Accepts the starting checks, which means Arm alone.
    scripted->answer = [](StacksSelector&) {};
    Qvx::ModalRunner::install(std::move(runner));
    auto restore = qScopeGuard([] { Qvx::ModalRunner::install(nullptr); });
    Qvx::instantiateAcrossTextureSets(used(), layer);
    ASSERT_EQ(instancesIn(doc.otherStack), 1);
    // The direct link is cleared to uid 0 and the anchor's label is kept in its place.
    EXPECT_EQ(reference.getPrimitive("source").weakRefValue().uid, 0u);
    EXPECT_EQ(reference.getByteArray("sourceLabel"), "detail") << "waiting on the anchor's label";
    ASSERT_EQ(undo()->count(), 1);

    // Nothing starts checked now; an accepted dialog without a choice changes nothing.
    Qvx::instantiateAcrossTextureSets(used(), layer);
    // Arm holds an instance now and so starts unchecked; accepting an empty choice must not push
    // an empty step.
    EXPECT_EQ(undo()->count(), 1);
    // The layer is a source already: nothing of its links is touched again.
    const uint64_t once = documentHash(reference);
    scripted->answer = [](StacksSelector& dialog) { dialog.setAllCheckStates(Qt::Checked); };
    Qvx::instantiateAcrossTextureSets(used(), layer);
    EXPECT_EQ(instancesIn(doc.otherStack), 2);
    // Only the reference is hashed, because the document as a whole does change: it gains
    // instances.
    EXPECT_EQ(documentHash(reference), once);
    ASSERT_EQ(undo()->count(), 2);
    undoByAction();
    undoByAction();
    EXPECT_EQ(documentHash(doc.document), before) << "one undo a run, the link back with the first";
    EXPECT_EQ(reference.getPrimitive("source").weakRefValue().uid, anchor.uid());
}

} // namespace
} // namespace ViewsTest
