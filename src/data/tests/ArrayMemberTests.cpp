#include "ContextFixtures.h"

using namespace Fixture;
using Qvx::Object;
using Qvx::Primitive;
using Qvx::Struct;

namespace {

std::vector<std::string> labelsOf(const Object& object)
{
    std::vector<std::string> out;
    for (const FixStruct& s : object.as<FixObject>()->items)
        out.push_back(s.label);
    return out;
}

} // namespace

TEST_F(ContextTest, ObjectArrayAccessAndInsertion)
{
    Object a = newChild(1), b = newChild(2), c = newChild(3);
    Object node = context.createObject("FixNode");
    Object innerNode = context.createObject("FixNode");
    node.appendObject("nodes", innerNode);
    std::vector<Object> spare;
    for (int i = 0; i < 4; ++i)
        spare.push_back(newChild(9));
    Recorder listener(&context);
    root.appendObject("children", a);
    root.insertObject("children", 0, b);
    root.insertObject("children", 2, c); // at size: appends
    EXPECT_EQ(root.arraySize("children"), 3u);
    EXPECT_EQ(root.getObjectAt("children", 0), b);
    EXPECT_EQ(root.getObjectAt("children", -1), c);
    EXPECT_EQ(a.parent(), root);
    EXPECT_EQ(a.memberName(), "children");
    EXPECT_EQ(listener.log,
        (std::vector<std::string> {
            "4:children", "8:children", "4:children", "8:children", "4:children", "8:children" }));
    listener.log.clear();

    struct Case
    {
        const char* expected;
        std::function<void()> operation;
    };
    const Case cases[] = {
        { "Out of bounds into array", [&] { root.getObjectAt("children", 3); } },
        { "Out of bounds into array", [&] { root.getObjectAt("children", -4); } },
        { "Out of bounds into array", [&] { root.insertObject("children", 5, spare[0]); } },
        { "Member is not an Array", [&] { root.appendObject("child", spare[1]); } },
        { "Member is not an array of Object", [&] { root.insertObject("child", 0, spare[2]); } },
        { "Member is not an array of Object", [&] { root.getObjectAt("items", 0); } },
        { "Member is not an array of Struct", [&] { root.getStructAt("children", 0); } },
        { "Null object access", [&] { root.appendObject("children", Object()); } },
        { "The given object is already in data", [&] { root.appendObject("children", a); } },
        { "Object is an ancestor of container object", [&] { innerNode.insertObject("nodes", 0, node); } },
        { "Member is not an array of object", [&] { root.removeAt("opacity", 0); } },
        { "Member is not an array of object", [&] { root.reserve("child", 4); } },
    };
    for (const Case& k : cases)
        EXPECT_EQ(errorOf(k.operation), k.expected);
    EXPECT_TRUE(listener.log.empty());
    EXPECT_EQ(root.arraySize("children"), 3u);

    EXPECT_EQ(root.indexOfObject("children", a), 1);
    root.setObject("child", spare[3]);
    Object single = spare[3];
    EXPECT_EQ(root.indexOfObject("children", single), -1); // held by another member
}

TEST_F(ContextTest, RemovalAndClearing)
{
    Object a = newChild(1), b = newChild(2);
    root.appendObject("children", a);
    root.appendObject("children", b);
    root.appendObject("children", newChild(3));
    Recorder listener(&context);

    EXPECT_EQ(errorOf([&] { root.removeAt("children", 3); }), "Out of bounds removal");
    EXPECT_EQ(listener.log, (std::vector<std::string> { "16:children" })); // the before flag was already sent
    listener.log.clear();

    root.removeAt("children", 0);
    EXPECT_EQ(listener.log, (std::vector<std::string> { "16:children", "32:children" }));
    EXPECT_TRUE(a.isValid());
    EXPECT_TRUE(a.parent().isNull());
    EXPECT_EQ(root.getObjectAt("children", 0), b);

    Object popped = root.popObject("children");
    EXPECT_EQ(popped.getPrimitive("count").intValue(), 3);
    EXPECT_TRUE(popped.parent().isNull());

    listener.log.clear();
    root.clearArray("items");
    EXPECT_TRUE(listener.log.empty()); // an empty array sends nothing
    for (const char* l : { "x", "y", "z" })
        root.appendStruct("items", newItem(l));
    listener.log.clear();
    root.clearArray("items");
    EXPECT_EQ(listener.log, (std::vector<std::string> { "16:items", "32:items" }));
    EXPECT_EQ(root.arraySize("items"), 0u);
}

TEST_F(ContextTest, StructHandlesFollowTheirElements)
{
    for (const char* l : { "a", "b", "c" })
        root.appendStruct("items", newItem(l));
    Struct a = root.getStructAt("items", 0);
    Struct c = root.getStructAt("items", -1);
    Struct front = newItem("front");
    root.insertStruct("items", 0, front);
    EXPECT_EQ(labelsOf(root), (std::vector<std::string> { "front", "a", "b", "c" }));
    EXPECT_EQ(a.getPrimitive("label").stringValue(), "a");
    EXPECT_EQ(c.getPrimitive("label").stringValue(), "c");
    EXPECT_EQ(front.getPrimitive("label").stringValue(), "front");
    EXPECT_EQ(root.indexOfStruct("items", a), 1);
    EXPECT_EQ(front.owner(), root);

    // Appending past the capacity moves every element.
    root.reserve("items", 4);
    for (int i = 0; i < 20; ++i)
        root.appendStruct("items", newItem("more"));
    EXPECT_EQ(a.getPrimitive("label").stringValue(), "a");
    EXPECT_EQ(root.indexOfStruct("items", c), 3);

    // Removing element 0: the handle of element 1 follows it; the removed handle keeps its values.
    root.removeAt("items", 0);
    EXPECT_EQ(a.getPrimitive("label").stringValue(), "a");
    EXPECT_EQ(root.indexOfStruct("items", a), 0);
    EXPECT_EQ(front.getPrimitive("label").stringValue(), "front");
    EXPECT_TRUE(front.owner().isNull());
    a.setPrimitive("label", Primitive("A"));
    EXPECT_EQ(labelsOf(root).front(), "A");

    Struct last = root.popStruct("items");
    EXPECT_EQ(last.getPrimitive("label").stringValue(), "more");
    EXPECT_EQ(errorOf([&] { root.insertStruct("items", 99, newItem("far")); }), "Out of bounds into array");
}

TEST_F(ContextTest, ObjectArrayIterator)
{
    for (int i = 0; i < 2; ++i)
        root.appendObject("children", newChild(i));
    auto [it, end] = root.objects("children");
    std::vector<int32_t> counts;
    for (; it != end; ++it)
        counts.push_back(it->getPrimitive("count").intValue());
    EXPECT_EQ(counts, (std::vector<int32_t> { 0, 1 }));
    EXPECT_TRUE((*it).isNull());
    EXPECT_THROW(it.increment(), std::out_of_range);
    auto [first, unused] = root.objects("children");
    first.decrement();
    EXPECT_EQ(first.index(), -1);
    EXPECT_TRUE((*first).isNull());
    try {
        first.decrement();
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "ObjectArrayConstIterator::decrement()");
    }
    EXPECT_EQ(unused.distanceTo(first), -3);
}

TEST_F(ContextTest, SwappedElementsKeepTheirHandles)
{
    root.appendStruct("items", newItem("first"));
    root.appendStruct("items", newItem("second"));
    Struct first = root.getStructAt("items", 0);
    Struct second = root.getStructAt("items", 1);
    auto& items = root.as<FixObject>()->items;
    std::swap(items[0].label, items[1].label); // the values trade places in memory...
    void* a = &items[0];
    void* b = &items[1];
    context.relocateStructs({ { a, b }, { b, a } }); // ...and so are reported, in one call
    EXPECT_EQ(first.getPrimitive("label").stringValue(), "first");
    EXPECT_EQ(second.getPrimitive("label").stringValue(), "second");
    EXPECT_EQ(root.indexOfStruct("items", first), 1);
}
