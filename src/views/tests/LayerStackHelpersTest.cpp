// The layer stack panel's helpers: colour-tag requests for the recognised layers, the item paths and moves of the
// panel's tree, and the walks of the removal and move gestures.

#include "views/src/LayerStackHelpers.h"

#include "AppDocument.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/DocumentBuilders.h"
#include "views/src/LayerListItem.h"
#include "views/src/LayersStackView.h"
#include "views/src/SelectionItem.h"

#include <QSignalSpy>
#include <stdexcept>

namespace ViewsTest {
namespace {

// Tests the functions behind the layer panel one at a time, mostly on objects built by hand and
// without a full panel. Colour tags travel as request signals from a bare view paired with the
// document, so that their undo steps can be checked. Row items are assembled into a tree without a
// model, to test paths and moves. The walkers collect what they meet in folders, and the remaining
// tests put questions to effects, stacks and selections, where null objects or empty lists are
// valid input.
class TagOwner : public Qvx::AbstractDataView
{
protected:
    void updateFromData(const Object&) override { }
    void clearData() override { }
    int watchMode() const override { return 3; }
};

using Qvx::LayerItemPath;
using Qvx::LayerListItem;

// The row's other two members stay null, as these tests only need its object. The caller passes
// ownership on to insertChild.
std::unique_ptr<LayerListItem> item(const Object& object)
{
    return std::make_unique<LayerListItem>(Qvx::LayerListRow { object, nullptr, nullptr });
}

// Adds nothing to the base. The fill used throughout is an effect of the document's first layer.
class LayerStackHelpers : public AppDocument
{
};

TEST_F(LayerStackHelpers, ColourTagsGoToTheRecognisedLayersInListOrderAsOneUndoStep)
{
    TagOwner view;
    pair(&view);
    QSignalSpy requests(&view, &Qvx::AbstractDataView::set_object_primitive_requested);
    // An empty list must request nothing.
    Qvx::setLayersColorTag(&view, 3, {});
    EXPECT_EQ(requests.count(), 0);

    const Object first = doc.layers.getObjectAt("items", 0);
    const Object third = doc.layers.getObjectAt("items", 2);
    // The helper only sends requests; the caller opens and closes the macro that makes them one
    // undo step.
    emit view.startMacro(QStringLiteral("Add color to selected layer(s)"));
    // The fill is an effect, not a layer, so it is skipped: three objects give two requests, in
    // the order of the list.
    Qvx::setLayersColorTag(&view, 3, { third, fill, first });
    emit view.endMacro();
    ASSERT_EQ(requests.count(), 2);
    EXPECT_EQ(requests[0][0].value<Object>(), third);
    EXPECT_EQ(requests[1][0].value<Object>(), first);
    EXPECT_EQ(first.getPrimitive("colorTag").enumValue().value, 3);
    ASSERT_EQ(undo()->count(), 1);
    undo()->undo();
    EXPECT_EQ(third.getPrimitive("colorTag").enumValue().value, 0);
}

TEST_F(LayerStackHelpers, PathsLeadToTheRowOfAnObjectAndMovesCountAfterTheRemoval)
{
    const Object a = doc.layers.getObjectAt("items", 0);
    const Object b = doc.layers.getObjectAt("items", 1);
    const Object c = doc.layers.getObjectAt("items", 2);
    // The tree becomes a, b [fill], c.
    LayerListItem root;
    root.insertChild(0, item(a));
    root.insertChild(1, item(b));
    root.child(1)->insertChild(0, item(fill));
    root.insertChild(2, item(c));

    // Starts with a value in it to show that a failed search leaves the path as it was.
    LayerItemPath path { 9 };
    EXPECT_FALSE(root.pathTo(doc.stack, path));
    EXPECT_EQ(path, LayerItemPath({ 9 })) << "untouched";
    path.clear();
    ASSERT_TRUE(root.pathTo(fill, path));
    // Row 1 of the root is b, and row 0 of b is the fill.
    EXPECT_EQ(path, LayerItemPath({ 1, 0 }));
    EXPECT_EQ(root.itemAtPath(path)->object(), fill);
    EXPECT_EQ(root.itemAtPath({}), &root);
    // b has a single child, so row 1 below it doesn't exist.
    EXPECT_THROW(root.itemAtPath({ 1, 1 }), std::out_of_range);

    // The target row counts after the item is taken out: a leaves b, c and goes in at row 2,
    // giving b, c, a. Qt's rowsMoved would call that same destination 3.
    root.moveChild(0, &root, 2);
    EXPECT_EQ(root.child(0)->object(), b);
    EXPECT_EQ(root.child(2)->object(), a);
    // Moves the fill from b to c, now at rows 0 and 1; the item's parent pointer must change with
    // it.
    root.child(0)->moveChild(0, root.child(1), 0);
    EXPECT_EQ(root.child(1)->child(0)->object(), fill);
    EXPECT_EQ(root.child(1)->child(0)->parent(), root.child(1));
    // The last row is 2, so this throws, and the tree must still have its three children.
    EXPECT_THROW(root.moveChild(3, &root, 0), std::out_of_range);
    EXPECT_EQ(root.childCount(), 3);
}

TEST_F(LayerStackHelpers, TheRemovalWalkRecordsInstanceModelsAndTheMoveWalkHooksThem)
{
    Object folder = doc.context.createObject("DataLayerGroup");
    Object sub = doc.context.createObject("DataStackLayers");
    folder.setObject("subStack", sub);
    Object instance = doc.context.createObject("DataLayerInstance");
    instance.setPrimitive(
        "model", Primitive(Qvx::PaintData::DataWeakRefBase(doc.layers.getObjectAt("items", 0).uid())));
    sub.appendObject("items", instance);
    // With no model set, this instance has nothing to record in the removal walk.
    Object unbound = doc.context.createObject("DataLayerInstance");
    sub.appendObject("items", unbound);
    Object paint = doc.context.createObject("DataLayerColor");
    sub.appendObject("items", paint);

    std::vector<Object> hooked;
    Qvx::RemoveLayersWalker removal;
    removal.hook = [&](const Object& layer) { hooked.push_back(layer); };
    Qvx::walkLayers(folder, removal);
    // The folder itself comes first, then its contents. Instances are not hooked here: the bound
    // one adds its model's uid to the set, the unbound one adds nothing.
    EXPECT_EQ(hooked, std::vector<Object>({ folder, paint }));
    EXPECT_EQ(removal.models, std::set<uint64_t>({ doc.layers.getObjectAt("items", 0).uid() }));

    hooked.clear();
    Qvx::MoveLayersWalker move;
    move.hook = [&](const Object& layer) { hooked.push_back(layer); };
    // Starting at the sub-stack leaves the folder out, and the stack itself is not hooked. Unlike
    // the removal walk, this one hooks instances, bound or not.
    Qvx::walkLayers(sub, move);
    EXPECT_EQ(hooked, std::vector<Object>({ instance, unbound, paint }));
}

TEST_F(LayerStackHelpers, TheWalkGoesDownNestedFoldersOuterFirstAndRepointsInstancesOfInstances)
{
    Object outer = Qvx::createFolder(doc.context);
    Object inner = Qvx::createFolder(doc.context);
    // Made by type name rather than by createFolder, so it has no sub-stack to go down into.
    Object bare = doc.context.createObject("DataLayerGroup");
    Object instance = doc.context.createObject("DataLayerInstance");
    const uint64_t model = doc.layers.getObjectAt("items", 1).uid();
    instance.setPrimitive("model", Primitive(Qvx::PaintData::DataWeakRefBase(model)));
    inner.getObject("subStack").appendObject("items", instance);
    outer.getObject("subStack").appendObject("items", inner);
    outer.getObject("subStack").appendObject("items", bare);

    std::vector<Object> hooked;
    Qvx::RemoveLayersWalker removal;
    removal.hook = [&](const Object& layer) { hooked.push_back(layer); };
    Qvx::walkLayers(outer, removal);
    EXPECT_EQ(hooked, std::vector<Object>({ outer, inner, bare })) << "a folder without sub-stack is a plain layer";
    EXPECT_EQ(removal.models, std::set<uint64_t>({ model }));

    hooked.clear();
    Qvx::MoveLayersWalker move;
    move.hook = [&](const Object& layer) { hooked.push_back(layer); };
    Qvx::walkLayers(outer, move);
    // The walk goes depth first: the instance inside inner comes before bare, which is inner's
    // next sibling.
    EXPECT_EQ(hooked, std::vector<Object>({ outer, inner, instance, bare }));
}

TEST_F(LayerStackHelpers, QueriesMoveBetweenEffectsStacksAndLayersAndAnswerNullOtherwise)
{
    Object layer = doc.layers.getObjectAt("items", 0);
    Object mask = doc.context.createObject("DataStackActions");
    Object maskEffect = doc.context.createObject("DataActionFilterLevels");
    mask.appendObject("items", maskEffect);
    layer.setObject("maskActions", mask);
    // A stack that no layer holds, so the effect inside it has a parent stack but no layer.
    Object node = doc.context.createObject("DataStackActions");
    Object loose = doc.context.createObject("DataActionFilterLevels");
    node.appendObject("items", loose);

    // An effect leads to its layer from the content stack as well as from the mask stack.
    EXPECT_EQ(Qvx::layerOfEffect(fill), layer);
    EXPECT_EQ(Qvx::layerOfEffect(maskEffect), layer);
    EXPECT_EQ(Qvx::layerOfEffect(loose), Object()) << "its stack belongs to no layer";
    EXPECT_EQ(Qvx::layerOfEffect(Object()), Object());
    EXPECT_EQ(Qvx::layerOfStack(mask), layer);
    EXPECT_EQ(Qvx::layerOfStack(node), Object());
    EXPECT_EQ(Qvx::layerListOf(layer), doc.layers);
    EXPECT_EQ(Qvx::layerListOf(fill), Object());

    Object fillLayer = Qvx::createFillLayer(doc.context, 0x1, {});
    // The slot is valid although a new fill layer has no mask stack yet, so it can name the place
    // where one would go. Index 0 is the content, 1 the mask.
    const Qvx::ObjectSlot maskSlot = Qvx::stackSlot(fillLayer, 1);
    EXPECT_TRUE(maskSlot.isValid());
    EXPECT_EQ(maskSlot.memberName(), QStringLiteral("maskActions"));
    EXPECT_EQ(Qvx::stackSlot(fillLayer, 0).memberName(), QStringLiteral("actions"));
    EXPECT_FALSE(Qvx::stackSlot(fill, 0).isValid()) << "not a layer";
    EXPECT_EQ(Qvx::folderSubStack(Qvx::createFolder(doc.context)).typeName(), "DataStackLayers");
    EXPECT_EQ(Qvx::folderSubStack(layer), Object());
}

TEST_F(LayerStackHelpers, ItemsCompareZonesForLayersOnlyAndDuplicatesGoOnlyBetweenNeighbours)
{
    using Qvx::SelectionItem;
    const Object l1 = doc.layers.getObjectAt("items", 0);
    const Object l2 = doc.layers.getObjectAt("items", 1);
    EXPECT_NE(SelectionItem(l1, 0), SelectionItem(l1, 1));
    // The zone is ignored for an effect, so these two are equal.
    EXPECT_EQ(SelectionItem(fill, 0), SelectionItem(fill, 1));
    EXPECT_NE(SelectionItem(l1, 0), SelectionItem(l2, 0));

    QVector<SelectionItem> items { SelectionItem(l1, 0), SelectionItem(l1, 1), SelectionItem(l2, 0),
        SelectionItem(l2, 0), SelectionItem(l1, 0) };
    EXPECT_TRUE(Qvx::selectionContains(items, SelectionItem(l1, 1)));
    EXPECT_FALSE(Qvx::selectionContains(items, SelectionItem(fill)));
    EXPECT_EQ(Qvx::selectionFind(items, l2).object, l2);
    // A search that finds nothing returns a default item.
    EXPECT_EQ(Qvx::selectionFind(items, fill), SelectionItem());
    // Only the two equal l2 items collapse, leaving l1 zone 0, l1 zone 1, l2, l1. Taking the
    // objects then merges the neighbouring l1 entries too, while the last l1 stays because l2
    // stands between.
    Qvx::removeAdjacentDuplicates(items);
    EXPECT_EQ(Qvx::LayersStackView::selectionObjects(items), QVector<Object>({ l1, l2, l1 }));
    std::vector<Object> objects { l1, l1, l2, l2, l1 };
    Qvx::removeAdjacentDuplicateObjects(objects);
    EXPECT_EQ(objects, std::vector<Object>({ l1, l2, l1 }));

    EXPECT_TRUE(Qvx::selectionFirstIsLayer(items));
    EXPECT_FALSE(Qvx::selectionFirstIsAction(items));
    EXPECT_TRUE(Qvx::selectionFirstIsAction({ SelectionItem(fill) }));
    // An empty selection has no first item, and the answer is false rather than an error.
    EXPECT_FALSE(Qvx::selectionFirstIsLayer(QVector<SelectionItem>()));
    EXPECT_TRUE(Qvx::itemIsLayer(SelectionItem(l1, 1)));
    EXPECT_TRUE(Qvx::itemIsAction(SelectionItem(fill)));
    EXPECT_EQ(Qvx::itemZone(SelectionItem(l1, 1)), 1);
    // Asked first, so that the line logged below can only come from the effect.
    EXPECT_TRUE(logLines().isEmpty());
    EXPECT_EQ(Qvx::itemZone(SelectionItem(fill, 1)), 1) << "still the stored zone";
    EXPECT_EQ(logLines(), QStringList { "Layers stack selection Test stack type on an invalid or action item" });
}

// The top layer takes a dropped resource's colours only when it is that layer, masked by a colour selection.
TEST_F(LayerStackHelpers, ATopLayerIsReusedOnlyWhenItIsTheSameLayerEndingWithAColourSelection)
{
    // Builds a fill layer whose mask holds one effect, or none for nullptr. "colour" is not a type
    // name; it picks the builder of colour selections.
    const auto masked = [&](const char* lastMaskEffect) {
        Object layer = Qvx::createFillLayer(doc.context, 0x1, {});
        Object mask = doc.context.createObject("DataStackActions");
        if (lastMaskEffect)
            mask.appendObject("items",
                std::string(lastMaskEffect) == "colour" ? Qvx::createColorSelectionFilter(doc.context, true)
                                                        : doc.context.createObject(lastMaskEffect));
        layer.setObject("maskActions", mask);
        return layer;
    };
    // Has no mask of its own, and the first row still expects reuse: the colour selection is
    // looked for on the existing layer.
    const Object candidate = Qvx::createFillLayer(doc.context, 0x1, {});
    Object labelled = masked("colour");
    labelled.setPrimitive("label", Primitive(std::string("Other")));
    Object tagged = masked("colour");
    tagged.setPrimitive("colorTag", Primitive(Qvx::PaintData::EnumBase(2)));
    const struct
    {
        const char* what;
        Object existing;
        bool reused;
    } rows[] = {
        { "uids and masks differ", masked("colour"), true },
        { "the mask ends with a filter", masked("DataActionFilterLevels"), false },
        { "the mask is empty", masked(nullptr), false },
        { "the label differs", labelled, false },
        { "the colour tag differs", tagged, false },
        { "no layer", Object(), false },
    };
    for (const auto& row : rows)
        EXPECT_EQ(Qvx::sameLayerWithColorSelection(candidate, row.existing), row.reused) << row.what;

    // An empty stack and a missing one both answer null, and neither logs anything.
    EXPECT_EQ(Qvx::lastStackItem(masked(nullptr), "maskActions"), Object());
    EXPECT_EQ(Qvx::lastStackItem(candidate, "maskActions"), Object()) << "no mask stack";
    // Index -1 reads the last item of the list.
    EXPECT_EQ(Qvx::lastStackItem(doc.stack, "stack"), doc.layers.getObjectAt("items", -1));
    EXPECT_TRUE(logLines().isEmpty());
}

} // namespace
} // namespace ViewsTest
