// The layer stack panel's helpers: colour-tag requests for the recognised layers, the item paths and moves of the
// panel's tree, and the walks of the removal and move gestures.

#include "views/src/LayerStackHelpers.h"

#include "AppDocument.h"
#include "views/src/LayerListItem.h"

#include <QSignalSpy>
#include <stdexcept>

namespace ViewsTest {
namespace {

class TagOwner : public Qvx::AbstractDataView
{
protected:
    void updateFromData(const Object&) override { }
    void clearData() override { }
    int watchMode() const override { return 3; }
};

using Qvx::LayerItemPath;
using Qvx::LayerListItem;

std::unique_ptr<LayerListItem> item(const Object& object)
{
    return std::make_unique<LayerListItem>(Qvx::LayerListRow { object, nullptr, nullptr });
}

class LayerStackHelpers : public AppDocument
{
};

TEST_F(LayerStackHelpers, ColourTagsGoToTheRecognisedLayersInListOrderAsOneUndoStep)
{
    TagOwner view;
    pair(&view);
    QSignalSpy requests(&view, &Qvx::AbstractDataView::set_object_primitive_requested);
    Qvx::setLayersColorTag(&view, 3, {});
    EXPECT_EQ(requests.count(), 0);

    const Object first = doc.layers.getObjectAt("items", 0);
    const Object third = doc.layers.getObjectAt("items", 2);
    emit view.startMacro(QStringLiteral("Add color to selected layer(s)"));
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
    LayerListItem root;
    root.insertChild(0, item(a));
    root.insertChild(1, item(b));
    root.child(1)->insertChild(0, item(fill));
    root.insertChild(2, item(c));

    LayerItemPath path { 9 };
    EXPECT_FALSE(root.pathTo(doc.stack, path));
    EXPECT_EQ(path, LayerItemPath({ 9 })) << "untouched";
    path.clear();
    ASSERT_TRUE(root.pathTo(fill, path));
    EXPECT_EQ(path, LayerItemPath({ 1, 0 }));
    EXPECT_EQ(root.itemAtPath(path)->object(), fill);
    EXPECT_EQ(root.itemAtPath({}), &root);
    EXPECT_THROW(root.itemAtPath({ 1, 1 }), std::out_of_range);

    root.moveChild(0, &root, 2);
    EXPECT_EQ(root.child(0)->object(), b);
    EXPECT_EQ(root.child(2)->object(), a);
    root.child(0)->moveChild(0, root.child(1), 0);
    EXPECT_EQ(root.child(1)->child(0)->object(), fill);
    EXPECT_EQ(root.child(1)->child(0)->parent(), root.child(1));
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
    Object unbound = doc.context.createObject("DataLayerInstance");
    sub.appendObject("items", unbound);
    Object paint = doc.context.createObject("DataLayerColor");
    sub.appendObject("items", paint);

    std::vector<Object> hooked;
    Qvx::RemoveLayersWalker removal;
    removal.hook = [&](const Object& layer) { hooked.push_back(layer); };
    Qvx::walkLayers(folder, removal);
    EXPECT_EQ(hooked, std::vector<Object>({ folder, paint }));
    EXPECT_EQ(removal.models, std::set<uint64_t>({ doc.layers.getObjectAt("items", 0).uid() }));

    hooked.clear();
    Qvx::MoveLayersWalker move;
    move.hook = [&](const Object& layer) { hooked.push_back(layer); };
    Qvx::walkLayers(sub, move);
    EXPECT_EQ(hooked, std::vector<Object>({ instance, unbound, paint }));
}

} // namespace
} // namespace ViewsTest
