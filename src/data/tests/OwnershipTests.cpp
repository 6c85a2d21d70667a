/*
 * Checks how long objects and structs of a context live once handles, parents and arrays let go of
 * them. A parent keeps its children, while a parentless object lives by its handles. The tests
 * therefore drop a handle by assigning an empty Object and look the uid up in the context
 * afterwards. Uids are read beforehand, because a deleted object can no longer supply its own.
 */
#include "ContextFixtures.h"

using namespace Fixture;
using Qvx::DataContext;
using Qvx::Object;
using Qvx::Primitive;
using Qvx::Struct;

TEST_F(ContextTest, DroppingADetachedSubtreeFreesHeldHandlesBelowIt)
{
    // root.child = top; top.nodes = [kept, dropped]; kept.nodes = [grandchild]; a struct of top is held too.
    Object top = context.createObject("FixNode");
    Object kept = context.createObject("FixNode");
    Object dropped = context.createObject("FixNode");
    Object grandchild = context.createObject("FixNode");
    top.appendObject("nodes", kept);
    top.appendObject("nodes", dropped);
    kept.appendObject("nodes", grandchild);
    // This object lies outside the subtree under `top`, so its child's count of 5 must still be
    // readable at the end.
    Object holder = context.createObject("FixObject");
    holder.setObject("child", newChild(5));
    top.setObject("loop", context.createObject("FixLoop"));
    root.appendObject("children", newChild(1));

    const uint64_t droppedUid = dropped.uid();
    const uint64_t topUid = top.uid();
    const uint64_t loopUid = top.getObject("loop").uid();
    const uint64_t keptUid = kept.uid();
    const uint64_t grandchildUid = grandchild.uid();
    // Nothing is deleted by these two lines, as both nodes still have a parent. They leave `kept`
    // as the one node below `top` with a handle outside the tree.
    dropped = Object();
    grandchild = Object();

    // `top` is parentless: its last handle deletes it and `dropped`, while `kept` (and what it holds) survives.
    top = Object();
    EXPECT_TRUE(context.findObject(topUid).isNull());
    EXPECT_TRUE(context.findObject(droppedUid).isNull());
    EXPECT_TRUE(context.findObject(loopUid).isNull());
    ASSERT_TRUE(kept.isValid());
    EXPECT_TRUE(kept.parent().isNull());
    EXPECT_EQ(kept.memberName(), "");
    EXPECT_EQ(context.findObject(keptUid), kept);
    EXPECT_EQ(kept.arraySize("nodes"), 1u);
    EXPECT_EQ(kept.getObjectAt("nodes", 0).uid(), grandchildUid);
    root.setObject("child", Object()); // unrelated edits still work
    EXPECT_EQ(holder.getObject("child").getPrimitive("count").intValue(), 5);
}

TEST_F(ContextTest, HeldStructsOfADeletedObjectKeepTheirValues)
{
    Object object = context.createObject("FixObject");
    object.appendStruct("items", newItem("element"));
    Struct element = object.getStructAt("items", 0);
    Struct embedded = object.getStruct("embedded");
    embedded.setPrimitive("label", Primitive("embedded"));
    Object child = newChild(3);
    object.setObject("child", child);
    // The object has no parent, so this deletes it while handles to two of its structs and to its
    // child are still out. The structs must carry their values on without the owner's memory, and
    // the child becomes parentless.
    object = Object();
    EXPECT_EQ(element.getPrimitive("label").stringValue(), "element");
    EXPECT_EQ(embedded.getPrimitive("label").stringValue(), "embedded");
    EXPECT_TRUE(element.owner().isNull());
    EXPECT_TRUE(child.parent().isNull());
    EXPECT_EQ(child.getPrimitive("count").intValue(), 3);
}

TEST_F(ContextTest, RemovedObjectsGoWhenNothingHoldsThem)
{
    root.appendObject("children", newChild(1));
    // The handle from getObjectAt is a temporary that ends with this statement, which leaves the
    // array as the sole holder when removeAt runs.
    const uint64_t uid = root.getObjectAt("children", 0).uid();
    root.removeAt("children", 0);
    EXPECT_TRUE(context.findObject(uid).isNull());

    // An owning struct element's object: removed with its element.
    Struct owning = context.createStruct("FixOwningStruct");
    root.appendStruct("owningItems", owning);
    // The owned child is put into the array element directly, not through `owning`. Finding an
    // owned child through `owning` after the clear shows that the handle had been following the
    // element.
    root.as<FixObject>()->owningItems[0].owned.reset(std::make_unique<FixChild>());
    root.clearArray("owningItems");
    // The element's handle keeps a copy of its own, with its own copy of the owned object.
    EXPECT_TRUE(owning.owner().isNull());
    EXPECT_NE(static_cast<FixOwningStruct*>(owning.instance())->owned.get(), nullptr);
}

TEST_F(ContextTest, NullHandleCannotBeCopiedAsAContext)
{
    EXPECT_EQ(errorOf([] { Object().cloneAsContext(); }), "Null object access");
}
