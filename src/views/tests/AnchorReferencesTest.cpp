// The anchor bookkeeping around the layer stack panel's edits, over one fixture stack: layer 0 holds two anchors
// labelled "base" and one labelled "detail"; layer 2's fill references "detail" (into layer 0 from outside) and
// holds two broken references labelled "base" and "detail"; layer 1's fill references an anchor that is gone.

#include "views/src/AnchorReferences.h"

#include "AppDocument.h"
#include "datautils/src/DataModifier.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/InstancesInfo.h"

#include <QSignalSpy>

namespace ViewsTest {
namespace {

using Qvx::ReferencesBackup;
using Qvx::PaintData::DataWeakRefBase;

// Records each edit as "field=value" (the WeakRef's uid, the label's text); applies it unless collecting, as a
// collected macro would not yet.
class RecordingSink : public Qvx::ReferenceEditSink
{
public:
    void setReferencePrimitive(const Object& reference, const QString& field, const Primitive& value) override
    {
        // Two value types are told apart: a weak reference is shown by its uid, so a broken link
        // reads "source=0", and anything else is read as a string.
        const QString shown = value.type() == Qvx::PaintData::DataType_WeakRef
            ? QString::number(value.weakRefValue().uid)
            : QString::fromStdString(value.stringValue());
        // A reference whose uid was not registered in `names` is shown as "?", so an unexpected
        // target stands out in the compared list.
        edits << QStringLiteral("%1 %2=%3").arg(names.value(reference.uid(), QStringLiteral("?")), field, shown);
        // While collecting, the document keeps its old values, and code that reads a reference
        // after requesting a break still sees it linked.
        if (!collecting)
            const_cast<Object&>(reference).setPrimitive(field.toStdString(), value);
    }
    // Hands out the edits gathered since the last call and leaves the list empty, so each check
    // sees only the edits of its own step.
    QStringList take() { return std::exchange(edits, {}); }

    QMap<uint64_t, QString> names;
    QStringList edits;
    bool collecting = false;
};

// The least a view must implement to exist. The tests use it for its request signals, which become
// undo steps once pair() has connected it to the controller.
class RequestingView : public Qvx::AbstractDataView
{
protected:
    void updateFromData(const Object&) override { }
    void clearData() override { }
    int watchMode() const override { return 3; }
};

class AnchorReferences : public AppDocument
{
protected:
    // Anchors come first because toDetail needs the uid of `detail`. brokenBase goes in before
    // brokenDetail, and the first test expects the broken uids in that order.
    void SetUp() override
    {
        AppDocument::SetUp();
        layer0 = doc.layers.getObjectAt("items", 0);
        layer1 = doc.layers.getObjectAt("items", 1);
        layer2 = doc.layers.getObjectAt("items", 2);
        base1 = anchor(layer0, "base");
        base2 = anchor(layer0, "base");
        detail = anchor(layer0, "detail");
        toDetail = reference(layer2, "toDetail", detail.uid(), "");
        brokenBase = reference(layer2, "brokenBase", 0, "base");
        brokenDetail = reference(layer2, "brokenDetail", 0, "detail");
        dangling = reference(layer1, "dangling", 987654, "old");
    }
    Object anchor(const Object& layer, const std::string& label)
    {
        Object made = doc.context.createObject("DataActionAnchor");
        made.setPrimitive("label", Primitive(label));
        layer.getObject("actions").appendObject("items", made);
        return made;
    }
    // Appends a reference source to the first action of the layer, so the layer must already have
    // one. The inner DataReference is returned, not the source around it, because it carries the
    // "source" and "sourceLabel" the tests read. An anchorUid of 0 makes a broken reference.
    Object reference(const Object& layer, const QString& name, uint64_t anchorUid, const std::string& label)
    {
        Object source = doc.context.createObject("DataSourceReference");
        Object made = doc.context.createObject("DataReference");
        made.setPrimitive("source", Primitive(DataWeakRefBase(anchorUid)));
        made.setPrimitive("sourceLabel", Primitive(label));
        source.setObject("reference", made);
        layer.getObject("actions").getObjectAt("items", 0).appendObject("sources", source);
        sink.names.insert(made.uid(), name);
        return made;
    }
    // Built anew from the document on each call, so a test that has edited the stack can ask
    // again.
    Qvx::PaintData::InstancesInfo instances() const
    {
        return Qvx::PaintData::InstancesInfo(*doc.document.as<Qvx::PaintData::DataDocument>());
    }
    static uint64_t sourceOf(const Object& reference) { return reference.getPrimitive("source").weakRefValue().uid; }
    static std::string labelOf(const Object& reference) { return reference.getByteArray("sourceLabel"); }
    QString uid(const Object& object) const { return QString::number(object.uid()); }

    Object layer0, layer1, layer2, base1, base2, detail, toDetail, brokenBase, brokenDetail, dangling;
    RecordingSink sink;
    Qvx::DataGraphHolder holder;
};

// Follows one link through a backup and a restore. The break writes the label and then clears the
// source; the restore sets the source and then empties the label. In between, the label is what
// still tells which anchor was meant.
TEST_F(AnchorReferences, AMoveBreaksLabelFirstAndRelinksSourceFirstOnOneGraph)
{
    Qvx::StackReferencesCache cache;
    const ReferencesBackup backup = Qvx::backupReferences(layer0, sink, cache);
    EXPECT_EQ(backup.stack, doc.stack);
    ASSERT_EQ(backup.inward.size(), 1u);
    // toDetail sits in layer 2 but points to an anchor in layer 0, so a backup of layer 0 records
    // it as inward.
    EXPECT_EQ(backup.inward[0].reference, toDetail);
    EXPECT_EQ(backup.inward[0].anchorUid, detail.uid());
    EXPECT_TRUE(backup.outward.empty());
    EXPECT_EQ(backup.broken, std::vector<uint64_t>({ brokenBase.uid(), brokenDetail.uid() }))
        << "the stack's broken references, in walk order";
    EXPECT_EQ(sink.take(), QStringList({ "toDetail sourceLabel=detail", "toDetail source=0" }));
    EXPECT_EQ(labelOf(toDetail), "detail");

    const auto info = instances();
    Qvx::restoreReferences(backup, sink, holder, info);
    ASSERT_TRUE(holder);
    const QStringList restored = sink.take();
    EXPECT_EQ(restored.mid(0, 2), QStringList({ "toDetail source=" + uid(detail), "toDetail sourceLabel=" }));
    // The restore also tries the recorded broken references. "detail" is on one anchor, so
    // brokenDetail is linked; "base" is on base1 and base2, so brokenBase stays at 0 with its
    // label.
    EXPECT_EQ(restored.mid(2), QStringList({ "brokenDetail source=" + uid(detail), "brokenDetail sourceLabel=" }))
        << "by label: only the label one anchor alone carries";
    EXPECT_EQ(sourceOf(toDetail), detail.uid());
    EXPECT_EQ(sourceOf(brokenBase), 0u);
    EXPECT_EQ(labelOf(brokenBase), "base");
    EXPECT_EQ(sourceOf(dangling), 987654u) << "recorded only by uid, not touched";

    // The raw pointer is kept only to compare identity: a second restore for the same stack must
    // reuse the graph, not build another.
    const Qvx::PaintData::DataGraph_* graph = holder.get();
    Qvx::restoreReferences(Qvx::backupReferences(layer2, sink, cache), sink, holder, info);
    EXPECT_EQ(holder.get(), graph) << "the same stack keeps the graph";
}

TEST_F(AnchorReferences, EmptyBackupsTouchNothingAndBackupsWithoutStackRelinkNothing)
{
    const auto info = instances();
    Qvx::StackReferencesCache cache;
    // A full round trip that fills the holder, so the next check has a graph that could be lost.
    // Its edits are dropped by the take() below.
    Qvx::restoreReferences(Qvx::backupReferences(layer0, sink, cache), sink, holder, info);
    sink.take();
    ASSERT_TRUE(holder);
    const Qvx::PaintData::DataGraph_* graph = holder.get();
    // A default backup records no reference and no stack, and returns before the holder is
    // changed. The stackless backup further down differs by one broken uid, and that one does
    // empty the holder.
    Qvx::restoreReferences(ReferencesBackup(), sink, holder, info);
    EXPECT_EQ(holder.get(), graph);

    // Layer 1's reference points at nothing: recorded, never requested.
    const ReferencesBackup dangled = Qvx::backupLayerReferences(layer1, sink);
    // The link is recorded although uid 987654 leads to no anchor, but no break is requested for
    // it, so the sink stays empty.
    ASSERT_EQ(dangled.outward.size(), 1u);
    EXPECT_EQ(dangled.outward[0].reference, dangling);
    EXPECT_TRUE(sink.take().isEmpty());

    // The round trip above linked brokenDetail by its label. Its source goes back to 0 so that the
    // last check can tell whether the restore wrote to it.
    brokenDetail.setPrimitive("source", Primitive(DataWeakRefBase(0)));
    ReferencesBackup stackless;
    stackless.broken = { brokenDetail.uid() };
    Qvx::restoreReferences(stackless, sink, holder, info);
    EXPECT_FALSE(holder) << "no stack empties the holder";
    EXPECT_TRUE(sink.take().isEmpty());
    EXPECT_EQ(sourceOf(brokenDetail), 0u);
}

TEST_F(AnchorReferences, ARepairLinksByUniqueLabelAndIsOneUndoStepOfTheView)
{
    RequestingView view;
    // Must come before the first request: without the connection the view's signals would reach no
    // controller and nothing would be edited.
    pair(&view);
    Qvx::ViewReferenceSink viewSink(&view);
    emit view.startImmediateMacro(QStringLiteral("Remove layer(s)"), &doc.context);
    // A repair needs no backup; it finds the broken references of the layer itself. It requests
    // two edits for brokenDetail, source and label, and the macro around them makes them one undo
    // step.
    Qvx::repairLayerReferences(layer2, viewSink, holder, instances());
    emit view.endMacro();
    EXPECT_EQ(sourceOf(brokenDetail), detail.uid());
    EXPECT_EQ(labelOf(brokenDetail), "");
    EXPECT_EQ(sourceOf(brokenBase), 0u) << "two anchors carry \"base\"";
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Remove layer(s)"));
    undo()->undo();
    EXPECT_EQ(sourceOf(brokenDetail), 0u);
    EXPECT_EQ(labelOf(brokenDetail), "detail");

    // The undo has broken brokenDetail again, so the repair of the whole stack finds the same
    // work. toDetail is intact and brokenBase ambiguous, so neither appears among the edits.
    Qvx::repairStackReferences(doc.layers, sink, holder, instances());
    EXPECT_EQ(sink.take(), QStringList({ "brokenDetail source=" + uid(detail), "brokenDetail sourceLabel=" }));
}

TEST_F(AnchorReferences, AClonedReferenceKeepsTheLabelItsBreakRequested)
{
    // The panel's macro collects: the break is requested but not yet applied when the clones are remapped.
    sink.collecting = true;
    Qvx::StackReferencesCache cache;
    ReferencesBackup backup = Qvx::backupReferences(layer0, sink, cache);
    EXPECT_EQ(labelOf(toDetail), "") << "still as before the break";

    // Filled by clone() with the uid of each original as key and that of its copy as value; the
    // remapping relies on it to move the backup over to the clones.
    std::map<uint64_t, uint64_t> uidMap;
    const Object clone = layer2.clone(&uidMap);
    doc.layers.appendObject("items", clone);
    // The original still has its old values here, since the break was only collected. After the
    // remapping the backup points to the clone, and the clone holds what the break asked for:
    // source 0 and label "detail".
    Qvx::remapReferencesBackup(backup, uidMap);
    const Object cloned = backup.inward.at(0).reference;
    ASSERT_NE(cloned, toDetail);
    EXPECT_EQ(cloned.uid(), uidMap.at(toDetail.uid()));
    EXPECT_EQ(sourceOf(cloned), 0u);
    EXPECT_EQ(labelOf(cloned), "detail");
    EXPECT_NE(std::find(backup.broken.begin(), backup.broken.end(), uidMap.at(brokenBase.uid())), backup.broken.end())
        << "broken uids follow the clones";
}

TEST_F(AnchorReferences, ARemovedAnchorLeavesItsLabelAndOneUndoBringsBothBack)
{
    RequestingView view;
    pair(&view);
    const Object actions = layer0.getObject("actions");
    emit view.startImmediateMacro(QStringLiteral("Remove effect"), &doc.context);
    // Detaching comes before the removal, while the anchor is still in the stack, and both share
    // one macro, so a single undo brings back the anchor and the link.
    const Qvx::DetachedLinks detached = Qvx::detachEffectLinks(detail, &view);
    // The index is looked up because other actions, base1 and base2 among them, come before
    // `detail`.
    emit view.remove_object_requested(actions, QStringLiteral("items"), actions.indexOfObject("items", detail));
    emit view.endMacro();
    ASSERT_EQ(detached.inward.size(), 1u);
    EXPECT_EQ(detached.inward[0].reference, toDetail);
    EXPECT_EQ(sourceOf(toDetail), 0u);
    EXPECT_EQ(labelOf(toDetail), "detail");
    ASSERT_EQ(undo()->count(), 1);
    undoByAction();
    EXPECT_EQ(sourceOf(toDetail), detail.uid());
    EXPECT_EQ(labelOf(toDetail), "");

    // A layer leaving for other texture sets keeps its outward links through the modifier, and gets them back.
    Qvx::DataModifier modifier(undo());
    modifier.startImmediateMacro(QStringLiteral("Instantiate layer"), &doc.context);
    const Qvx::DetachedLinks leaving = Qvx::detachLayerLinks(layer2, &modifier);
    // Layer 2 holds no anchor, so nothing can point into it; its one live link, toDetail, goes out
    // to layer 0.
    EXPECT_TRUE(leaving.inward.empty());
    ASSERT_EQ(leaving.outward.size(), 1u);
    EXPECT_EQ(sourceOf(toDetail), 0u);
    Qvx::restoreLinks(leaving, &modifier, holder, instances());
    modifier.endMacro();
    EXPECT_EQ(sourceOf(toDetail), detail.uid());
    EXPECT_EQ(labelOf(toDetail), "");

    // A mask stack without anchors records only its own broken references and requests nothing.
    Object mask = doc.context.createObject("DataStackActions");
    // The mask is attached to layer 1 before it is detached from, and the record is expected to
    // name the document's stack.
    layer1.setObject("maskActions", mask);
    const Qvx::DetachedLinks none = Qvx::detachStackLinks(mask, &view);
    EXPECT_EQ(none.stack, doc.stack);
    EXPECT_TRUE(none.inward.empty() && none.outward.empty() && none.broken.empty());
    // A holder of its own, because the shared one was already passed to the restore above and
    // could not show that no graph is built.
    Qvx::DataGraphHolder untouched;
    Qvx::restoreLinks(none, &view, untouched, instances());
    EXPECT_FALSE(untouched) << "an empty record builds no graph";
}

} // namespace
} // namespace ViewsTest
