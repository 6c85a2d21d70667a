// The panel's marker keeper: broken references and instances, instantiated layers.

#include "AppDocument.h"
#include "data/src/DataType.h"
#include "data/src/Struct.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DocumentBuilders.h"
#include "paintdata/src/DataLayers.h"
#include "views/src/LayersStackView.h"
#include "views/src/LayersStackViewUpdater.h"

namespace ViewsTest {
namespace {

using Qvx::LayersStackView;
using Qvx::PaintData::DataWeakRefBase;

// Checks the marks that a view's updater leaves as properties on the document's objects: "broken"
// on effects and layers whose reference names nothing, "instantiated" on layers that an instance
// points to. The fixture builds a chain from a source in a nested layer to an anchor in another
// layer, and the tests cut it or add instances. Edits grouped in a macro are checked once, when it
// ends, which the updater's check counters show. The updater exists only while the view has data,
// and its marks go away with it.
const QString kItems = QStringLiteral("items");

// A property that was never set gives an invalid QVariant, which reads as false here. A test that
// must tell "unset" from "false" asks isValid() instead.
bool broken(const Object& object)
{
    return object.property(QStringLiteral("broken")).toBool();
}

class LayerMarkers : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        // Layer 2 inside a folder, its fill reading a reference source bound to an anchor of layer 1.
        inner = doc.layer(1);
        // The handle in inner keeps the layer usable after its removal, so the same object can go
        // into the folder.
        doc.layers.removeAt("items", 1);
        group = Qvx::createFolder(doc.context);
        group.getObject("subStack").appendObject("items", inner);
        doc.layers.appendObject("items", group);
        anchor = doc.context.createObject("DataActionAnchor");
        doc.layer(0).getObject("actions").appendObject("items", anchor);
        source = doc.context.createObject("DataSourceReference");
        Object reference = doc.context.createObject("DataReference");
        // The reference holds only the anchor's uid, so removing the anchor leaves it in place,
        // naming nothing.
        reference.setPrimitive("source", Primitive(DataWeakRefBase(anchor.uid())));
        source.setObject("reference", reference);
        inner.getObject("actions").getObjectAt("items", 0).appendObject("sources", source);

        // Created once the chain is complete, so the first check finds nothing broken.
        view = std::make_unique<LayersStackView>();
        pair(view.get());
        view->setData(doc.layers);
        ASSERT_NE(view->updater(), nullptr);
    }
    void TearDown() override
    {
        view.reset();
        AppDocument::TearDown();
    }

    Object innerFill() const { return inner.getObject("actions").getObjectAt("items", 0); }
    // The instance is loose: it marks nothing until the caller adds it to a stack.
    Object instanceOf(const Object& model)
    {
        Object made = doc.context.createObject("DataLayerInstance");
        made.setPrimitive("model", Primitive(DataWeakRefBase(model.uid())));
        return made;
    }

    Object inner, group, anchor, source;
    std::unique_ptr<LayersStackView> view;
};

TEST_F(LayerMarkers, DeletingAnAnchorMarksTheFillItsSourceNamesAndEveryLayerAroundItOnceUndoClears)
{
    ASSERT_FALSE(broken(innerFill()));
    Qvx::LayersStackViewUpdater* updater = view->updater();
    const int checks = updater->referencesChecks();

    Qvx::DataModifier modifier(undo());
    modifier.startMacro(QStringLiteral("Delete anchor"));
    const Object actions = doc.layer(0).getObject("actions");
    // The index is looked up because the anchor was appended behind whatever the layer's actions
    // already held.
    modifier.removeObject(actions, kItems, actions.indexOfObject("items", anchor));
    modifier.setPrimitive(doc.layer(0), QStringLiteral("label"), Primitive(std::string("Renamed")));
    modifier.endMacro();

    // Two edits, a removal and a rename, but a single check for the macro.
    EXPECT_EQ(updater->referencesChecks(), checks + 1);
    EXPECT_TRUE(broken(innerFill()));
    EXPECT_TRUE(broken(inner));
    EXPECT_TRUE(broken(group));
    EXPECT_FALSE(source.property(QStringLiteral("broken")).isValid()) << "a source is neither an effect nor a layer";
    // Losing the anchor doesn't break its former owner, only what refers to it.
    EXPECT_FALSE(broken(doc.layer(0)));

    undoByAction();
    EXPECT_FALSE(broken(innerFill()));
    EXPECT_FALSE(broken(inner));
    EXPECT_FALSE(broken(group));
}

TEST_F(LayerMarkers, ALayerInstancedFromTwoTextureSetsIsMarkedOnce)
{
    const Object model = doc.layer(0);
    const Object here = instanceOf(model), there = instanceOf(model);
    Qvx::DataModifier modifier(undo());
    modifier.startMacro(QStringLiteral("Instantiate"));
    modifier.addObject(doc.layers, kItems, 0, here);
    // This stack is not the one the view shows, yet its instance counts as well.
    modifier.addObject(doc.otherStack.getObject("stack"), kItems, 0, there);
    modifier.endMacro();

    EXPECT_TRUE(model.property(QStringLiteral("instantiated")).toBool());
    // Comparing the whole vector proves that two instances give one entry for the model.
    EXPECT_EQ(view->updater()->instantiated(), std::vector<Object> { model });

    undoByAction();
    EXPECT_FALSE(model.property(QStringLiteral("instantiated")).toBool());
    EXPECT_TRUE(view->updater()->instantiated().empty());
}

TEST_F(LayerMarkers, AMacroOfTenEditsRunsEachCheckOnceAtItsEnd)
{
    Qvx::LayersStackViewUpdater* updater = view->updater();
    const Object reference = source.getObject("reference");

    // Made before the macro: edits of loose objects are not part of it.
    std::vector<Object> made;
    for (int i = 0; i < 4; ++i)
        made.push_back(Qvx::createPaintLayer(doc.context));
    // Both instances name the first layer as it is now, before the macro inserts rows above it.
    made.push_back(instanceOf(doc.layer(0)));
    made.push_back(instanceOf(doc.layer(0)));
    const int references = updater->referencesChecks();
    const int instances = updater->instancesChecks();

    Qvx::DataModifier modifier(undo());
    modifier.startMacro(QStringLiteral("Ten edits"));
    for (int i = 0; i < 4; ++i)
        modifier.addObject(doc.layers, kItems, 0, made[i]);
    // Sets the source to 12345, then 12346, then 0, so only the last value is there when the check
    // runs.
    for (int i = 0; i < 3; ++i)
        modifier.setPrimitive(reference, QStringLiteral("source"), Primitive(DataWeakRefBase(i == 2 ? 0 : 12345 + i)));
    modifier.addObject(doc.layers, kItems, 0, made[4]);
    // Takes out the instance added just above, at row 0; of the two instances, only made[5]
    // remains.
    modifier.removeObject(doc.layers, kItems, 0);
    modifier.addObject(doc.layers, kItems, 0, made[5]);
    modifier.endMacro();

    EXPECT_EQ(updater->referencesChecks(), references + 1);
    EXPECT_EQ(updater->instancesChecks(), instances + 1);
    EXPECT_TRUE(broken(innerFill())) << "the source names nothing at the end";
    EXPECT_TRUE(broken(group));
}

TEST_F(LayerMarkers, TheMarkersGoWithTheKeeper)
{
    Object reference = source.getObject("reference");
    // These edits go straight to the objects, with no macro, and the marks must follow all the
    // same.
    reference.setPrimitive("source", Primitive(DataWeakRefBase(0)));
    doc.layers.appendObject("items", instanceOf(doc.layer(0)));
    ASSERT_TRUE(broken(group));
    ASSERT_TRUE(doc.layer(0).property(QStringLiteral("instantiated")).toBool());

    // Null data removes the updater, so a pointer to it must not be kept across this call. The
    // marks sit on the document's objects, which live on, so they have to be cleared explicitly.
    view->setData(Object());
    EXPECT_EQ(view->updater(), nullptr);
    EXPECT_FALSE(broken(group));
    EXPECT_FALSE(broken(innerFill()));
    EXPECT_FALSE(doc.layer(0).property(QStringLiteral("instantiated")).toBool());
}

} // namespace
} // namespace ViewsTest
