// The instance family panel on layers of the application's document: a chain of instances under one source, a
// broken source, two folders instancing each other, a loop made only of instances; texts refreshed without a
// rebuild after the outermost batch; the error colour; a row click that edits the row's stack and layer.

#include "views/src/LayerInstanceView.h"

#include "AppDocument.h"
#include "data/src/BaseListener.h"
#include "data/src/DataType.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

namespace ViewsTest {
namespace {

using Qvx::LayerInstanceView;

// The helpers build instances and folders in the fixture's document and flatten the panel's tree
// into strings, so a test can compare a whole hierarchy, error flags included, in one expectation.
class LayerInstanceViews : public AppDocument
{
protected:
    // The model argument is the uid of the source layer, stored as a weak reference. Nothing here
    // checks that such a layer exists, so tests can pass an unknown uid for a broken source, or 0
    // until the real source has been made.
    Object instance(Object stackLayers, const std::string& label, uint64_t model)
    {
        Object made = doc.append(stackLayers, "items", "DataLayerInstance");
        made.setPrimitive("label", Primitive(label));
        made.setPrimitive("model", Primitive(Qvx::PaintData::DataWeakRefBase(model)));
        return made;
    }
    // The folder gets its own subStack object at once, because tests pass that object to
    // instance() as the parent for nested layers.
    Object folder(Object stackLayers, const std::string& label)
    {
        Object made = doc.append(stackLayers, "items", "DataLayerGroup");
        made.setPrimitive("label", Primitive(label));
        made.setObject("subStack", doc.context.createObject("DataStackLayers"));
        return made;
    }
    // Each row as its depth in spaces, its text and "!" for an error flag.
    static QStringList rows(const LayerInstanceView& view)
    {
        QStringList out;
        const QAbstractItemModel* model = view.instancesView()->model();
        // A std::function held by reference lets the lambda call itself. Depth starts at 0 for top
        // rows, so a row two levels down reads "  Body / third", with two leading spaces.
        std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
            for (int r = 0; r < model->rowCount(parent); ++r) {
                const QModelIndex index = model->index(r, 0, parent);
                out << QString(depth, QLatin1Char(' ')) + index.data().toString()
                        + (index.data(LayerInstanceView::ErrorRole).toBool() ? "!" : "");
                walk(index, depth + 1);
            }
        };
        walk(QModelIndex(), 0);
        return out;
    }
    // This reads only the display text, so an error row comes back without the "!" that rows()
    // adds. With no current row the result is an empty string.
    static QString current(const LayerInstanceView& view)
    {
        return view.instancesView()->currentIndex().data().toString();
    }
    // Begin and end flags must be sent in pairs, since batches nest and the panel waits for the
    // last end.
    void batch(uint32_t flag) { doc.context.notify(flag, Object(), nullptr); }
};

TEST_F(LayerInstanceViews, AChainShowsFromItsSourceAndARenameRefreshesTextsOnlyAfterTheBatch)
{
    LayerInstanceView view;
    view.setData(doc.layer(1));
    EXPECT_EQ(rows(view), QStringList { "Body / layer 1" }) << "a plain layer with no instance";
    EXPECT_TRUE(view.errorMessage()->toPlainText().isEmpty());

    const uint64_t source = doc.layer(0).uid();
    instance(doc.layers, "first", source);
    Object second = instance(doc.layers, "second", source);
    Object group = folder(doc.layers, "group");
    // The source of "third" is "second", itself an instance, and it sits inside a folder. The
    // expected rows put it under "second", so depth follows the source links and not the folder
    // nesting.
    Object third = instance(group.getObject("subStack"), "third", second.uid());
    view.setData(third);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.objectName(), QStringLiteral("LayerInstanceView"));
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("Layer instance hierarchy"));
    EXPECT_EQ(rows(view), (QStringList { "Body / layer 0", " Body / first", " Body / second", "  Body / third" }));
    EXPECT_EQ(current(view), QStringLiteral("Body / third"));
    // Row 1 under the root is "second", the parent of the current row. It has to be expanded for
    // "third" to be visible.
    EXPECT_TRUE(view.instancesView()->isExpanded(
        view.instancesView()->model()->index(1, 0, view.instancesView()->model()->index(0, 0))));
    EXPECT_TRUE(view.errorMessage()->toPlainText().isEmpty());
    const QModelIndex top = view.instancesView()->model()->index(0, 0);
    EXPECT_EQ(top.data(LayerInstanceView::UidRole).toULongLong(), source);

    // A rename waits for the outermost batch, then refreshes the texts without rebuilding.
    const int rebuilds = view.rebuildCount();
    batch(Qvx::DataChange_BatchBegin);
    // With two begins open, the first end only brings the nesting from 2 to 1, so the old text
    // must still show although the label has already changed in the document.
    batch(Qvx::DataChange_BatchBegin);
    second.setPrimitive("label", Primitive(std::string("renamed")));
    batch(Qvx::DataChange_BatchEnd);
    EXPECT_EQ(rows(view)[2], QStringLiteral(" Body / second"));
    batch(Qvx::DataChange_BatchEnd);
    EXPECT_EQ(rows(view)[2], QStringLiteral(" Body / renamed"));
    // No batch is open here, so the texts refresh straight away. The material name is the prefix
    // of each row, so all four rows change while the rebuild count stays put.
    doc.material.setPrimitive("sceneMaterialName", Primitive(std::string("Torso")));
    EXPECT_EQ(rows(view), (QStringList { "Torso / layer 0", " Torso / first", " Torso / renamed", "  Torso / third" }));
    EXPECT_EQ(view.rebuildCount(), rebuilds);
    EXPECT_EQ(current(view), QStringLiteral("Torso / third"));

    // A new instance, made in one batch, changes the shape: one rebuild.
    batch(Qvx::DataChange_BatchBegin);
    // instance() appends a layer and then sets two values. The batch folds these changes into a
    // single rebuild, and the new row lands at depth 3, below "third".
    instance(doc.layers, "fourth", third.uid());
    batch(Qvx::DataChange_BatchEnd);
    EXPECT_EQ(view.rebuildCount(), rebuilds + 1);
    EXPECT_EQ(rows(view).last(), QStringLiteral("   Torso / fourth"));
}

TEST_F(LayerInstanceViews, ABrokenSourceIsTheRootInTheErrorColour)
{
    Object broken = instance(doc.layers, "broken", 987654321);
    LayerInstanceView view;
    view.setData(broken);
    // With no source to stand above it, the instance itself becomes the only row and carries the
    // error flag.
    EXPECT_EQ(rows(view), QStringList { "Body / broken!" });
    EXPECT_EQ(view.errorMessage()->toPlainText(),
        QStringLiteral("This instance is broken because its source no longer exists."));
    const QModelIndex root = view.instancesView()->model()->index(0, 0);
    EXPECT_EQ(root.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));

    // The spy is attached after setData, so it counts only the resets caused by colour changes.
    QSignalSpy resets(view.instancesView()->model(), &QAbstractItemModel::modelReset);
    view.setErrorColor(QColor("#ef4e35"));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(root.data(Qt::ForegroundRole).value<QColor>(), QColor("#ef4e35"));
    // This goes through the Qt property instead of the setter; an equal colour must not reset the
    // model again, so the count stays at 1.
    view.setProperty("errorColor", QColor("#ef4e35"));
    EXPECT_EQ(resets.count(), 1) << "the same colour again";
}

TEST_F(LayerInstanceViews, TwoFoldersInstancingEachOtherShowTheCycleText)
{
    Object a = folder(doc.layers, "A");
    Object b = folder(doc.layers, "B");
    // Folder A holds an instance of B and B holds an instance of A, so following sources and
    // contents from either one leads back to it.
    instance(a.getObject("subStack"), "of B", b.uid());
    Object ofA = instance(b.getObject("subStack"), "of A", a.uid());
    LayerInstanceView view;
    view.setData(ofA);
    EXPECT_EQ(rows(view), (QStringList { "Body / A", " Body / of A!" }));
    const QString text = view.errorMessage()->toPlainText();
    const QString head = QStringLiteral("This instance belongs to a cycle and hence can't be rendered properly:\n\n");
    ASSERT_TRUE(text.startsWith(head)) << text.toStdString();
    const QStringList chain = text.mid(head.size()).split(QLatin1Char('\n'));
    ASSERT_EQ(chain.size(), 3) << text.toStdString();
    EXPECT_TRUE(chain[0].endsWith(QStringLiteral(" uses"))) << text.toStdString();
    EXPECT_TRUE(chain[1].endsWith(QStringLiteral(" which uses"))) << text.toStdString();
    // Cutting " uses" off the first line leaves the bare layer description, which must equal the
    // last line and so closes the loop.
    EXPECT_EQ(chain[2], chain[0].chopped(QStringLiteral(" uses").size())) << "the chain ends with its first entry";
    EXPECT_TRUE(chain[0].startsWith(QStringLiteral("'of A' in source '"))) << text.toStdString();
}

TEST_F(LayerInstanceViews, ALoopOfInstancesOnlyEndsAtItsFirstRepeatedLayer)
{
    // "pong" needs the uid of "ping" and the reverse, so "ping" starts with source 0 and is
    // pointed at "pong" once that exists.
    Object first = instance(doc.layers, "ping", 0);
    Object second = instance(doc.layers, "pong", first.uid());
    first.setPrimitive("model", Primitive(Qvx::PaintData::DataWeakRefBase(second.uid())));
    LayerInstanceView view;
    view.setData(first);
    // Below "pong" the next row would be "ping" again, so the tree stops after two rows, both
    // flagged.
    EXPECT_EQ(rows(view), (QStringList { "Body / ping!", " Body / pong!" }));
    EXPECT_EQ(current(view), QStringLiteral("Body / ping"));
    EXPECT_TRUE(view.errorMessage()->toPlainText().startsWith(QStringLiteral("This instance belongs to a cycle")));
}

TEST_F(LayerInstanceViews, ARowClickEditsItsStackAndLayerAndANewDocumentClearsThePanel)
{
    // The instance lives in the second stack while its source is in the first, so clicking its row
    // has to switch the edited stack as well as the layer.
    Object elsewhere = instance(doc.second.getObject("stack"), "far", doc.layer(0).uid());
    LayerInstanceView view;
    view.setData(doc.layer(0));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(rows(view), (QStringList { "Body / layer 0", " Body / Mask / far" }));
    EXPECT_EQ(state->editedStack(), doc.stack);

    QTreeView* tree = view.instancesView();
    const QModelIndex far = tree->model()->index(0, 0, tree->model()->index(0, 0));
    // Mouse events go to the viewport, whose coordinates visualRect() uses; the window was shown
    // first so that the row has a real position.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(far).center());
    EXPECT_EQ(state->editedStack(), doc.stack) << "the jump is queued";
    // The queued jump runs only when the event loop does, so events are processed before the new
    // stack and layer are checked.
    QTest::qWait(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(state->editedStack(), doc.second);
    EXPECT_EQ(state->editionTarget(), elsewhere);
    EXPECT_EQ(undo()->count(), 0) << "the panel never edits";

    // The signal is emitted by hand with the layers still in place, so the empty tree comes from
    // the panel's reaction to it and not from missing data.
    emit state->documentChanged();
    EXPECT_EQ(tree->model()->rowCount(), 0);
    EXPECT_TRUE(view.errorMessage()->toPlainText().isEmpty());
}

} // namespace
} // namespace ViewsTest
