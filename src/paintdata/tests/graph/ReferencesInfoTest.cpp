// References leaving, entering and unbound in a part of a material stack, and the stack-wide list kept in a
// handle between queries.

#include "paintdata/src/ReferencesInfo.h"

#include "LayerDocument.h"
#include "paintdata/src/DataBrushActions.h"

#include <gtest/gtest.h>
#include <vector>

namespace GraphTest {

using Refs = std::vector<const DataReference*>;

// A stack with two paint layers: `below` (first item) holds an anchor and, in its mask, an unbound reference;
// `above` holds a fill referencing the anchor. A third stack with its own unbound reference stands apart.
struct TwoLayers
{
    LayerDocument d;
    DataMaterialStack& stack = d.addMaterialStack();
    DataLayerColor& below = d.color(*stack.stack);
    DataLayerColor& above = d.color(*stack.stack);
    DataActionAnchor& anchor = d.addAction<DataActionAnchor>(d.actionsOf(below));
    DataActionFill& maskFill = d.addAction<DataActionFill>(d.maskOf(below));
    DataReference& unboundInMask = d.referTo(maskFill, 0);
    DataActionFill& fill = d.addAction<DataActionFill>(d.actionsOf(above));
    DataReference& toAnchor = d.referTo(fill, anchor.uid);
};

TEST(StackReferences, FillReferencingElsewhereIsOutgoingOnly)
{
    TwoLayers t;
    ReferencesInfoState state;
    const ReferencesInfo info = referencesInfo(t.fill, t.stack, state);
    EXPECT_EQ(info.outgoing, Refs { &t.toAnchor });
    EXPECT_TRUE(info.incoming.empty());
    EXPECT_TRUE(info.unbound.empty());
    EXPECT_FALSE(state); // no anchor in the fill: nothing collected
}

TEST(StackReferences, AnchorGetsTheStacksReferencesToItAndTheHandleKeepsThem)
{
    TwoLayers t;
    ReferencesInfoState state;
    const ReferencesInfo info = referencesInfo(t.anchor, t.stack, state);
    EXPECT_TRUE(info.outgoing.empty());
    EXPECT_EQ(info.incoming, Refs { &t.toAnchor });
    EXPECT_EQ(info.unbound, Refs { &t.unboundInMask });
    ASSERT_TRUE(state);
    EXPECT_EQ(state->stackUid, t.stack.uid);
    EXPECT_EQ(state->references.size(), 2u);

    // The same layer seen as a whole: its unbound mask reference and, through the record, the incoming one.
    const ReferencesInfo layer = referencesInfo(t.below, t.stack, state);
    EXPECT_EQ(layer.incoming, Refs { &t.toAnchor });
    EXPECT_EQ(layer.unbound, Refs { &t.unboundInMask });

    // Without stack and handle, an object holding an anchor has no incoming and no unbound references.
    const ReferencesInfo alone = referencesInfo(t.below);
    EXPECT_TRUE(alone.incoming.empty());
    EXPECT_TRUE(alone.unbound.empty());
    EXPECT_TRUE(alone.outgoing.empty());
}

TEST(StackReferences, ReferenceToAnAnchorOfTheSameObjectIsIncomingNotOutgoing)
{
    TwoLayers t;
    DataActionFill& inner = t.d.addAction<DataActionFill>(t.d.actionsOf(t.below));
    DataReference& local = t.d.referTo(inner, t.anchor.uid);
    ReferencesInfoState state;
    const ReferencesInfo info = referencesInfo(*t.below.actions, t.stack, state);
    EXPECT_TRUE(info.outgoing.empty());
    EXPECT_EQ(info.incoming, (Refs { &t.toAnchor, &local }));
}

TEST(StackReferences, WhatTheWalkFindsAndWhereItDoesNotLook)
{
    LayerDocument d;
    DataMaterialStack& stack = d.addMaterialStack();
    DataLayerColor& layer = d.color(*stack.stack);
    DataStackActions& actions = d.actionsOf(layer);
    DataActionFill& fill = d.addAction<DataActionFill>(actions);
    fill.sources.pushBack(d.make<DataSourceReference>()); // no DataReference: nothing
    DataReference& nested = d.referThroughProcedural(fill, 0);
    DataActionFilterProcedural& filter = d.addAction<DataActionFilterProcedural>(actions);
    DataReference& fromFilter = d.referFromFilter(filter, 77);
    DataActionGroup& group = d.addAction<DataActionGroup>(actions);
    DataActionFill& grouped = d.addAction<DataActionFill>(d.subStackOf(group));
    DataReference& inGroup = d.referTo(grouped, 78);
    // The sources of a brush action are never searched.
    DataActionPaint& paint = d.addAction<DataActionPaint>(actions);
    DataActionFill scratch;
    d.referTo(scratch, 79);
    paint.sourceColor.pushBack(scratch.sources.release(0));
    // An instance of the layer contributes only its (empty) mask, not its source's references.
    DataLayerInstance& instance = d.instance(*stack.stack, layer.uid);

    // Items are walked from the last to the first.
    EXPECT_EQ(collectReferences(layer), (Refs { &inGroup, &fromFilter, &nested }));
    EXPECT_TRUE(collectReferences(instance).empty());
    const ReferencesInfo info = referencesInfo(layer);
    EXPECT_EQ(info.outgoing, (Refs { &inGroup, &fromFilter }));
    EXPECT_EQ(info.unbound, Refs { &nested });
    EXPECT_TRUE(collectReferences(DataMaterialStack()).empty());
}

TEST(StackReferences, CollectionOrderIsLastLayerFirstAndMaskBeforeContent)
{
    TwoLayers t;
    EXPECT_EQ(collectReferences(t.stack), (Refs { &t.toAnchor, &t.unboundInMask }));
    EXPECT_EQ(collectReferences(*t.stack.stack), (Refs { &t.toAnchor, &t.unboundInMask }));
    DataActionFill& content = t.d.addAction<DataActionFill>(*t.below.actions);
    DataReference& contentReference = t.d.referTo(content, 5);
    EXPECT_EQ(collectReferences(t.below), (Refs { &t.unboundInMask, &contentReference }));
}

TEST(StackReferences, HandleIsRefreshedForAnotherStackOnlyByObjectsWithAnchors)
{
    TwoLayers first;
    TwoLayers second;
    ReferencesInfoState state;
    referencesInfo(first.anchor, first.stack, state);
    ASSERT_TRUE(state);
    const ReferencesInfoState_* record = state.get();

    // Without an anchor the record of the first stack stays, and its unbound references are the answer's.
    const ReferencesInfo stale = referencesInfo(second.fill, second.stack, state);
    EXPECT_EQ(state->stackUid, first.stack.uid);
    EXPECT_TRUE(stale.incoming.empty());
    EXPECT_EQ(stale.unbound, Refs { &first.unboundInMask });

    // With an anchor the same record is filled again from the second stack.
    second.d.document->uid = 0; // the uids of the two documents overlap; give the second stack its own
    second.stack.uid = 9999;
    const ReferencesInfo fresh = referencesInfo(second.anchor, second.stack, state);
    EXPECT_EQ(state.get(), record);
    EXPECT_EQ(state->stackUid, 9999u);
    EXPECT_EQ(fresh.incoming, Refs { &second.toAnchor });
}

} // namespace GraphTest
