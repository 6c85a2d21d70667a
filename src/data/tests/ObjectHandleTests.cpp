#include "ContextFixtures.h"
#include "data/src/IDataVisitor.h"

using namespace Fixture;
using Qvx::DataContext;
using Qvx::Object;
using Qvx::Primitive;
using Qvx::Struct;

TEST_F(ContextTest, ChecksComeInTheFixedOrderAndFailuresChangeNothing)
{
    DataContext other;
    Object foreign = other.createObject("FixChild");
    Object attached = newChild(1);
    root.setObject("child", attached);
    Object loose = newChild(2);
    Object wrongClass = context.createObject("FixObject");
    Struct item = newItem("x");
    Object node = context.createObject("FixNode");
    Object innerNode = context.createObject("FixNode");
    node.appendObject("nodes", innerNode);
    Recorder listener(&context);

    struct Case
    {
        const char* expected;
        std::function<void()> operation;
    };
    const Case cases[] = {
        { "Null object access", [&] { Object().setPrimitive("nothing", Primitive(1.f)); } },
        { "Null object access", [&] { Object().setObject("nothing", foreign); } },
        { "The member 'nothing' in 'FixObject' doesn't exist", [&] { root.getPrimitive("nothing"); } },
        { "The member is not a Primitive", [&] { root.getPrimitive("child"); } },
        { "The member is not a Primitive", [&] { root.setPrimitive("child", Primitive(1.f)); } },
        { "Invalid Primitive type affectation", [&] { root.setPrimitive("opacity", Primitive(int32_t(1))); } },
        { "DataPrimitive: type mismatch", [&] { root.getBool("opacity"); } },
        // the value's context is checked before the member lookup
        { "Cannot insert an Object/Struct from another DataContext", [&] { root.setObject("nothing", foreign); } },
        { "Cannot insert an Object/Struct from another DataContext", [&] { root.setObject("link", foreign); } },
        { "Member is not an Object nor a WeakRef", [&] { root.setObject("opacity", loose); } },
        { "Member is not an Object nor a WeakRef", [&] { root.getObject("items"); } },
        { "The given object is already in data", [&] { root.setObject("child", attached); } },
        { "Object doesn't inherit from the right type", [&] { root.setObject("child", wrongClass); } },
        { "Object is an ancestor of container object", [&] { innerNode.appendObject("nodes", node); } },
        { "Member is not a Struct", [&] { root.getStruct("opacity"); } },
        { "Cannot set a null Struct", [&] { root.setStruct("embedded", Struct()); } },
        { "Invalid Struct type", [&] { root.setStruct("embedded", context.createStruct("FixOwningStruct")); } },
        { "Member is not a Struct", [&] { root.setStruct("items", item); } },
        { "The member doesn't exist", [&] { item.getPrimitive("nothing"); } },
        { "Invalid Primitive type affectation", [&] { item.setPrimitive("label", Primitive(1.f)); } },
        { "Null struct access", [&] { Struct().typeName(); } },
        { "Null object access is invalid.", [&] { Object().as<FixObject>(); } },
        { "Bad typed access : invalid type", [&] { root.as<FixChild>(); } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.operation), c.expected);
    EXPECT_TRUE(listener.log.empty());
    EXPECT_EQ(root.getObject("child"), attached);
    EXPECT_EQ(item.getPrimitive("label").stringValue(), "x");
    // A member named by a script may hold '%': it is shown, not parsed.
    EXPECT_EQ(errorOf([&] { root.getPrimitive("50%"); }), "The member '50%' in 'FixObject' doesn't exist");
}

TEST_F(ContextTest, PrimitiveWritesNotifyOnlyRealChanges)
{
    Recorder listener(&context);
    root.setPrimitive("opacity", Primitive(0.f));
    EXPECT_TRUE(listener.log.empty());
    root.setPrimitive("opacity", Primitive(0.25f));
    root.setPrimitive("url", Primitive("resource://a"));
    root.setPrimitive("url", Primitive("resource://a"));
    EXPECT_EQ(listener.log, (std::vector<std::string> { "128:opacity", "128:url" }));
    EXPECT_EQ(root.getPrimitive("opacity").floatValue(), 0.25f);
    EXPECT_EQ(root.getByteArray("url"), "resource://a");
    EXPECT_TRUE(root.memberHasFlag("url", FieldFlag_ResourceUrl));
}

TEST_F(ContextTest, ReplacingAChildKeepsHeldHandlesUsable)
{
    Object first = newChild(1);
    root.setObject("child", first);
    EXPECT_EQ(first.parent(), root);
    EXPECT_EQ(first.memberName(), "child");
    EXPECT_EQ(root.getObject("child"), root.getObject("child"));

    Object second = newChild(2);
    Recorder listener(&context);
    root.setObject("child", second);
    EXPECT_EQ(listener.log, (std::vector<std::string> { "1:child", "2:child" }));
    EXPECT_TRUE(first.isValid());
    EXPECT_TRUE(first.parent().isNull());
    EXPECT_EQ(first.memberName(), "");
    EXPECT_EQ(first.getPrimitive("count").intValue(), 1);
    root.appendObject("children", first); // re-attaching elsewhere succeeds
    EXPECT_EQ(first.parent(), root);

    // Clearing the member deletes a child nobody holds.
    const uint64_t secondUid = second.uid();
    second = Object();
    root.setObject("child", Object());
    EXPECT_TRUE(root.getObject("child").isNull());
    EXPECT_TRUE(context.findObject(secondUid).isNull());
}

TEST_F(ContextTest, DetachedHandleSetsLikeNull)
{
    root.setObject("child", newChild(1));
    Object dead;
    {
        DataContext gone;
        dead = gone.createObject("FixChild");
    }
    root.setObject("child", dead);
    EXPECT_TRUE(root.getObject("child").isNull());
}

TEST_F(ContextTest, WeakReferenceMembers)
{
    Object target = newChild(3);
    Recorder listener(&context);
    EXPECT_TRUE(root.getObject("link").isNull());
    root.setObject("link", target);
    EXPECT_EQ(root.getObject("link"), target);
    EXPECT_EQ(root.getPrimitive("link").weakRefValue().uid, target.uid());
    root.setObject("link", target);
    root.setObject("link", Object());
    EXPECT_EQ(root.getPrimitive("link").weakRefValue().uid, 0u);
    EXPECT_EQ(listener.log, (std::vector<std::string> { "128:link", "128:link" }));
    root.setPrimitive("link", Primitive(DataWeakRefBase(987654)));
    EXPECT_TRUE(root.getObject("link").isNull()); // names no object
}

TEST_F(ContextTest, StructMembersAndTheirHandles)
{
    Struct before = root.getStruct("embedded");
    before.setPrimitive("label", Primitive("old"));
    EXPECT_EQ(before.owner(), root);
    EXPECT_EQ(before.holdingMemberName(), "embedded");

    Recorder listener(&context);
    before.setPrimitive("label", Primitive("old"));
    before.setPrimitive("value", Primitive(2.f));
    EXPECT_EQ(listener.log, (std::vector<std::string> { "256:embedded" }));

    Struct replacement = newItem("new");
    listener.log.clear();
    root.setStruct("embedded", replacement);
    EXPECT_EQ(listener.log, (std::vector<std::string> { "1:embedded", "2:embedded" }));
    EXPECT_EQ(before.getPrimitive("label").stringValue(), "old"); // the earlier handle keeps the old value
    EXPECT_TRUE(before.owner().isNull());
    EXPECT_EQ(replacement.getPrimitive("label").stringValue(), "new");
    EXPECT_EQ(root.getStruct("embedded"), replacement);
    EXPECT_EQ(root.as<FixObject>()->embedded.label, "new");

    listener.log.clear();
    before.setPrimitive("label", Primitive("standalone")); // no holder: nothing is sent
    EXPECT_TRUE(listener.log.empty());
    EXPECT_EQ(errorOf([&] { root.setStruct("embedded", replacement); }), "The given object is already in data");

    Struct copy = replacement.clone();
    EXPECT_TRUE(copy.owner().isNull());
    EXPECT_EQ(copy.getPrimitive("label").stringValue(), "new");
}

TEST_F(ContextTest, RuntimePropertiesAreSharedAndNotifyOnChange)
{
    Object child = newChild(1);
    root.setObject("child", child);
    Recorder listener(&context);
    root.getObject("child").setProperty("hover", true);
    root.getObject("child").setProperty("hover", true);
    root.getObject("child").setProperty("quiet", 1, false);
    EXPECT_EQ(listener.log, (std::vector<std::string> { "2048:" }));
    EXPECT_TRUE(child.property("hover").toBool());
    EXPECT_TRUE(child.hasProperty("quiet"));
    EXPECT_EQ(child.property("missing", 5).toInt(), 5);
}

TEST_F(ContextTest, AncestorTest)
{
    Object child = newChild(1);
    root.setObject("child", child);
    EXPECT_TRUE(root.isAncestorOf(child));
    EXPECT_TRUE(child.isAncestorOf(child));
    EXPECT_FALSE(child.isAncestorOf(root));
    EXPECT_FALSE(Object().isAncestorOf(child));
}

namespace {

struct Trace : Qvx::IDataVisitor
{
    std::vector<std::string> calls;
    bool skipMembers = false;
    bool beginMember(const Qvx::DataMemberType& m) override
    {
        calls.push_back("<" + m.name);
        return !skipMembers;
    }
    void endMember(const Qvx::DataMemberType& m) override { calls.push_back(m.name + ">"); }
    bool beginObject(const Object& o) override
    {
        calls.push_back(o.isNull() ? "{null" : "{" + o.typeName());
        return true;
    }
    void endObject(const Object&) override { calls.push_back("}"); }
    bool beginStruct(const Struct&) override
    {
        calls.push_back("[");
        return true;
    }
    void endStruct(const Struct&) override { calls.push_back("]"); }
    void visitInt(int32_t v) override { calls.push_back("i" + std::to_string(v)); }
    void visitBool(bool v) override { calls.push_back(v ? "true" : "false"); }
};

} // namespace

TEST_F(ContextTest, AcceptWalksMembersInNameOrder)
{
    Trace nullTrace;
    Object().accept(nullTrace);
    EXPECT_EQ(nullTrace.calls, (std::vector<std::string> { "{null", "}" }));

    Object child = context.createObject("FixChildDerived");
    child.setPrimitive("count", Primitive(int32_t(4)));
    Trace trace;
    child.accept(trace);
    EXPECT_EQ(trace.calls,
        (std::vector<std::string> { "{FixChildDerived", "<count", "i4", "count>", "<flag", "false", "flag>", "<name",
            "name>", "<uid", "uid>", "}" }));
    Trace skipping;
    skipping.skipMembers = true;
    root.accept(skipping);
    EXPECT_EQ(skipping.calls.size(), 2u + 2u * root.members().size()); // end-member follows every begin

    Trace objectTrace;
    root.accept(objectTrace);
    const auto& calls = objectTrace.calls;
    const auto childAt = std::find(calls.begin(), calls.end(), "<child");
    ASSERT_NE(childAt, calls.end());
    EXPECT_EQ(*(childAt + 1), "{null"); // an empty Object member is visited as a null object
}

TEST_F(ContextTest, StructAcceptEndsWhatItBegins)
{
    Struct item = newItem("x");
    Trace all;
    item.accept(all);
    EXPECT_EQ(
        all.calls, (std::vector<std::string> { "[", "<cell", "cell>", "<label", "label>", "<value", "value>", "]" }));
    Trace skipping;
    skipping.skipMembers = true;
    item.accept(skipping);
    EXPECT_EQ(skipping.calls, all.calls); // endMember follows a refused beginMember too
    Trace none;
    Struct().accept(none);
    EXPECT_EQ(none.calls, (std::vector<std::string> { "[", "]" }));
}

TEST_F(ContextTest, ListenerWithoutContextHearsNothingUntilAdded)
{
    Recorder listener(nullptr);
    root.setPrimitive("opacity", Primitive(0.1f));
    EXPECT_TRUE(listener.log.empty());
    context.addListener(&listener);
    context.addListener(&listener); // once only
    root.setPrimitive("opacity", Primitive(0.2f));
    EXPECT_EQ(listener.log, (std::vector<std::string> { "128:opacity" }));
    EXPECT_EQ(listener.context(), &context);
}
