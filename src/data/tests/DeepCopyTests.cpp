#include "ContextFixtures.h"

using namespace Fixture;
using Qvx::DataContext;
using Qvx::Object;
using Qvx::Primitive;
using Qvx::Struct;

class DeepCopyTest : public ContextTest
{
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        top = context.createObject("FixObject");
        outside = newChild(99);
        root.setObject("child", outside);
        a = newChild(1);
        b = newChild(2);
        top.appendObject("children", a);
        top.appendObject("children", b);
        // Weak references: `top` refers to itself (inside any copy of it), `other` to an object outside the
        // copies, and a plain struct element to b.
        top.setObject("link", top);
        auto* instance = top.as<FixObject>();
        FixOwningStruct owning;
        owning.owned.reset(std::make_unique<FixChild>());
        owning.owned->uid = 0;
        owning.link.uid = b.uid();
        instance->owningItems.push_back(owning);
        instance->embedded.label = "plain";
        other = context.createObject("FixObject");
        other.setObject("link", outside);
    }

    Object top, a, b, outside, other;
};

TEST_F(DeepCopyTest, CloneIntoTheSameContextRenewsUidsAndRemapsInnerReferences)
{
    std::map<uint64_t, uint64_t> map;
    Object copy = top.clone(&map);
    ASSERT_TRUE(copy.isValid());
    EXPECT_TRUE(copy.parent().isNull());
    EXPECT_EQ(copy.memberName(), "");
    EXPECT_NE(copy.uid(), top.uid());
    EXPECT_EQ(map.size(), 3u); // top, a, b; the struct's object had uid 0
    EXPECT_EQ(map.at(top.uid()), copy.uid());
    EXPECT_EQ(copy.getObject("link"), copy); // a reference inside the copy points at the copy
    Object a2 = copy.getObjectAt("children", 0);
    EXPECT_EQ(a2.uid(), map.at(a.uid()));
    EXPECT_EQ(a2.parent(), copy);
    EXPECT_EQ(context.findObject(a2.uid()), a2);
    // A weak reference inside a plain struct element is copied as it stands.
    EXPECT_EQ(copy.as<FixObject>()->owningItems[0].link.uid, b.uid());
    // The object held by a struct element's pointer belongs to the enclosing object, under the pointer's name.
    Object owned = context.objectForInstance(copy.as<FixObject>()->owningItems[0].owned.get());
    ASSERT_TRUE(owned.isValid());
    EXPECT_EQ(owned.parent(), copy);
    EXPECT_EQ(owned.memberName(), "owned");
    EXPECT_NE(owned.uid(), 0u);

    Object outer = other.clone();
    EXPECT_EQ(outer.getObject("link"), outside); // outside the copy, same context: kept

    Object again = top.clone();
    std::set<uint64_t> first { copy.uid(), a2.uid() };
    EXPECT_EQ(first.count(again.uid()), 0u);
    EXPECT_EQ(first.count(again.getObjectAt("children", 0).uid()), 0u);
}

TEST_F(DeepCopyTest, CloneIntoAnotherContextClearsOutsideReferences)
{
    DataContext target;
    Object copy = other.clone(&target);
    EXPECT_EQ(copy.context(), &target);
    EXPECT_EQ(copy.getPrimitive("link").weakRefValue().uid, 0u);
    Object inner = top.clone(&target);
    EXPECT_EQ(inner.getObject("link"), inner);
}

TEST_F(DeepCopyTest, CloneAsContextKeepsUids)
{
    std::unique_ptr<DataContext> copied = top.cloneAsContext();
    Object root2 = copied->root();
    EXPECT_EQ(root2.uid(), top.uid());
    EXPECT_EQ(copied->findObject(a.uid()).getPrimitive("count").intValue(), 1);
    EXPECT_EQ(root2.getObject("link"), root2);
    std::unique_ptr<DataContext> outer = other.cloneAsContext();
    EXPECT_EQ(outer->root().getPrimitive("link").weakRefValue().uid, 0u);
    EXPECT_EQ(Object().clone().isNull(), true);
}

TEST_F(DeepCopyTest, CopiesAreIndependent)
{
    Object copy = top.clone();
    copy.getObjectAt("children", 0).setPrimitive("count", Primitive(int32_t(50)));
    EXPECT_EQ(a.getPrimitive("count").intValue(), 1);
    copy = Object();
    EXPECT_EQ(a.getPrimitive("count").intValue(), 1);
    EXPECT_EQ(top.arraySize("children"), 2u);
}
