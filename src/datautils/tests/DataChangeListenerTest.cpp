// The data change listener over a small reflected tree: what it records, when it signals, and what it ignores.

#include "datautils/src/DataChangeListener.h"

#include "data/src/DataContext.h"
#include "data/src/DataObjectModel.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace Qvx;
using namespace Qvx::PaintData;

namespace ListenerTest {

// Tree node the tests edit. Its array takes any class derived from it, which is how a ListenLeaf
// can sit below a plain node.
class ListenNode : public DataObjectBase
{
public:
    QVX_DATA_CLASS(ListenNode)
    float value;
    DataPointerArray<ListenNode> children;
};
// The order of the fields fixes their position: value is 0 and children is 1. The position test
// checks these numbers, so a field added in front would shift them.
QVX_DATA_DESCRIPTOR(ListenNode, DataObjectBase, QVX_DATA_FIELD(value) QVX_DATA_FIELD(children))

class ListenLeaf : public ListenNode
{
public:
    QVX_DATA_CLASS(ListenLeaf)
    int count;
    float weight;
};
// Positions start again at 0 in each declaring class. The own members count is 0 and weight is 1,
// while the inherited value stays position 0 of ListenNode.
QVX_DATA_DESCRIPTOR(ListenLeaf, ListenNode, QVX_DATA_FIELD(count) QVX_DATA_FIELD(weight))

} // namespace ListenerTest

using namespace ListenerTest;

namespace {

// root -> middle -> leaf (a ListenLeaf), and one loose node that is not attached anywhere.
struct SmallTree
{
    // Both classes are registered first because the objects are created by class name. A new tree
    // is built for each scenario, so the registration runs repeatedly in one process.
    SmallTree()
    {
        DataTypeRegistry::registerClass<ListenNode>();
        DataTypeRegistry::registerClass<ListenLeaf>();
        root = context.createObject("ListenNode");
        context.setRoot(root);
        middle = context.createObject("ListenNode");
        root.appendObject("children", middle);
        leaf = context.createObject("ListenLeaf");
        middle.appendObject("children", leaf);
        // Created in the same context but never appended, so it has a valid owner context without
        // being reachable from the root.
        loose = context.createObject("ListenNode");
    }
    // Batch marks concern the whole context, hence the null object and null member.
    void begin() { context.notify(DataChange_BatchBegin, Object(), nullptr); }
    void end() { context.notify(DataChange_BatchEnd, Object(), nullptr); }
    void set(Object o, const char* member, float v) { o.setPrimitive(member, Primitive(v)); }

    // Declared before the handles, so it is destroyed after them.
    DataContext context;
    Object root, middle, leaf, loose;
};

// One row of the table: edits to run on a new tree, then the expected size of changes() and number
// of newChangesAvailable signals. The two numbers are separate because a batch gives many records
// with one signal, and a property change a signal with no record.
struct Scenario
{
    const char* name;
    std::function<void(SmallTree&)> edits;
    size_t records;
    int signalCount;
};

} // namespace

TEST(DataChangeListener, RecordsAndSignalsPerScenario)
{
    const Scenario scenarios[] = {
        { "one set outside a batch", [](SmallTree& t) { t.set(t.leaf, "value", 1.f); }, 1, 1 },
        { "three sets outside a batch",
            [](SmallTree& t) {
                // The same member is set three times and still gives three records, so repeated
                // edits are not folded together.
                for (int i = 0; i < 3; ++i)
                    t.set(t.middle, "value", float(i + 1));
            },
            3, 3 },
        { "ten sets in one batch",
            [](SmallTree& t) {
                t.begin();
                for (int i = 0; i < 10; ++i)
                    t.set(t.leaf, "weight", float(i + 1));
                t.end();
            },
            10, 1 },
        { "nested batches signal at the outermost close",
            [](SmallTree& t) {
                t.begin();
                t.set(t.root, "value", 1.f);
                t.begin();
                t.set(t.leaf, "value", 2.f);
                // This close only takes the depth from 2 to 1, so it stays silent. The close after
                // the next edit reaches 0 and signals once for all three records.
                t.end();
                t.set(t.middle, "value", 3.f);
                t.end();
            },
            3, 1 },
        { "a batch with only before-flags",
            [](SmallTree& t) {
                t.begin();
                // The flags are sent by hand with no real edit behind them. They leave no record,
                // so the close has nothing to signal.
                t.context.notify(DataChange_MemberAboutToBeSet, t.leaf, t.leaf.findMember("value"));
                t.context.notify(DataChange_ElementAboutToBeInserted, t.root, t.root.findMember("children"));
                t.context.notify(DataChange_ElementsAboutToBeRemoved, t.root, t.root.findMember("children"));
                t.end();
            },
            0, 0 },
        { "a detached object is ignored",
            [](SmallTree& t) {
                t.set(t.loose, "value", 1.f);
                // The same edit again in a batch: a close that holds no records must stay silent
                // too.
                t.begin();
                t.set(t.loose, "value", 2.f);
                t.end();
            },
            0, 0 },
        { "an object cut loose from the tree is ignored",
            [](SmallTree& t) {
                Object leaf = t.leaf;
                leaf.setPrimitive("value", Primitive(4.f));
                // The removal is recorded on middle, which is still attached. From here the leaf
                // cannot be reached from the root, so the total is 1 + 1 + 0 = 2.
                t.middle.removeAt("children", 0);
                leaf.setPrimitive("value", Primitive(5.f));
            },
            2, 2 }, // the first edit and the removal are recorded, the edit of the loose leaf is not
        { "an insert into the tree is recorded on its parent",
            [](SmallTree& t) { t.root.appendObject("children", t.loose); }, 1, 1 },
        { "a property change signals without a record", [](SmallTree& t) { t.leaf.setProperty("tag", 3); }, 0, 1 },
        { "a property change inside a batch is silent",
            [](SmallTree& t) {
                t.begin();
                // Outside a batch this change signals directly. Here the signal is held back, and
                // as no record is kept the close does not make up for it.
                t.leaf.setProperty("tag", 3);
                t.end();
            },
            0, 0 },
        { "a batch end without its begin keeps the depth at 0",
            [](SmallTree& t) {
                // If the depth fell to -2 here, the two edits below would no longer count as being
                // outside a batch. Each must still signal by itself.
                t.end();
                t.end();
                t.set(t.leaf, "value", 1.f);
                t.set(t.leaf, "value", 2.f);
            },
            2, 2 },
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        SmallTree tree;
        // Made after the tree is complete, so the edits that built it are not counted.
        DataChangeListener listener(&tree.context);
        QSignalSpy spy(&listener, &DataChangeListener::newChangesAvailable);
        s.edits(tree);
        EXPECT_EQ(listener.changes().size(), s.records);
        EXPECT_EQ(spy.count(), s.signalCount);
        // Pending follows the records and not the signals: the property scenario signals once and
        // still has nothing pending.
        EXPECT_EQ(listener.hasPendingChanges(), s.records > 0);
    }
}

TEST(DataChangeListener, RecordNamesObjectDeclaringClassAndPosition)
{
    SmallTree tree;
    DataChangeListener listener(&tree.context);
    tree.set(tree.leaf, "weight", 1.f); // second member of ListenLeaf
    tree.set(tree.leaf, "value", 1.f); // first member of ListenNode, inherited
    tree.root.appendObject("children", tree.loose); // second member of ListenNode
    // An assert, not an expectation, because the lines below index three elements.
    ASSERT_EQ(listener.changes().size(), 3u);
    const auto& c = listener.changes();
    EXPECT_EQ(c[0].uid, tree.leaf.uid());
    EXPECT_EQ(c[0].declaringClass, ListenLeaf::staticDescriptor());
    EXPECT_EQ(c[0].position, 1u);
    // The uid is that of the edited leaf, while the class is the one that declares the member.
    // Position 0 only has a meaning together with that class.
    EXPECT_EQ(c[1].uid, tree.leaf.uid());
    EXPECT_EQ(c[1].declaringClass, ListenNode::staticDescriptor());
    EXPECT_EQ(c[1].position, 0u);
    // An insert names the parent that holds the array, not the object put into it.
    EXPECT_EQ(c[2].uid, tree.root.uid());
    EXPECT_EQ(c[2].declaringClass, ListenNode::staticDescriptor());
    EXPECT_EQ(c[2].position, 1u);
}

TEST(DataChangeListener, PendingOnlyAfterTheBatchClosesAndUntilCleared)
{
    SmallTree tree;
    DataChangeListener listener(&tree.context);
    QSignalSpy spy(&listener, &DataChangeListener::newChangesAvailable);
    tree.begin();
    tree.set(tree.leaf, "value", 1.f);
    // The depth is still 1, so the edit must not show as pending before the batch closes.
    EXPECT_FALSE(listener.hasPendingChanges());
    EXPECT_EQ(spy.count(), 0);
    tree.end();
    EXPECT_TRUE(listener.hasPendingChanges());
    EXPECT_EQ(spy.count(), 1);
    listener.clearChanges();
    EXPECT_FALSE(listener.hasPendingChanges());
    EXPECT_TRUE(listener.changes().empty());
    tree.set(tree.leaf, "value", 2.f);
    EXPECT_TRUE(listener.hasPendingChanges());
    // One signal from the close and one from the last edit. Clearing the changes sends none.
    EXPECT_EQ(spy.count(), 2);
}

TEST(DataChangeListener, MadeInsideAnOpenBatchStillSignalsAfterIt)
{
    SmallTree tree;
    tree.begin();
    DataChangeListener listener(&tree.context);
    QSignalSpy spy(&listener, &DataChangeListener::newChangesAvailable);
    tree.set(tree.leaf, "value", 1.f);
    tree.end(); // its begin came before the listener: the depth stays at 0
    tree.set(tree.leaf, "value", 2.f);
    EXPECT_EQ(listener.changes().size(), 2u);
    // Traced: the first edit signals at depth 0, the unmatched end signals because one record is
    // held, and the second edit signals again.
    EXPECT_EQ(spy.count(), 3); // two changes outside any batch it knows of, and the close with records held
    EXPECT_TRUE(listener.hasPendingChanges());
}

TEST(DataChangeListener, UnregistersWhenDestroyedAndSurvivesItsContext)
{
    // Held by pointer so that the test can end the context while a listener is still alive.
    auto tree = std::make_unique<SmallTree>();
    {
        DataChangeListener listener(&tree->context);
    }
    tree->set(tree->leaf, "value", 1.f); // a destroyed listener is not called
    DataChangeListener survivor(&tree->context);
    tree.reset(); // the context's end (64, null object) records nothing
    EXPECT_TRUE(survivor.changes().empty());
    // The listener has to drop its pointer when the context ends, as it goes on living until the
    // end of the test.
    EXPECT_EQ(survivor.context(), nullptr);
}
