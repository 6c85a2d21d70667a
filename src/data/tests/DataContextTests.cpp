#include "ContextFixtures.h"

using namespace Fixture;
using Qvx::DataContext;
using Qvx::Object;
using Qvx::Primitive;

TEST_F(ContextTest, CreatesObjectsAndStructsOfTheRightKind)
{
    Object a = context.createObject("FixChild");
    Object b = context.createObject("FixChild");
    EXPECT_EQ(b.uid(), a.uid() + 1);
    EXPECT_TRUE(context.createObject("FixStruct").isNull());
    EXPECT_TRUE(context.createObject("Unknown").isNull());
    EXPECT_TRUE(context.createStruct("FixChild").isNull());
    EXPECT_TRUE(context.createStruct("FixStruct").isValid());
    EXPECT_EQ(context.createObjectNoUid("FixChild").uid(), 0u);

    EXPECT_EQ(context.findObject(a.uid()), a);
    EXPECT_TRUE(context.findObject(0).isNull());
    EXPECT_TRUE(context.findObject(999).isNull());
    EXPECT_EQ(context.objectForInstance(a.instance()), a);
}

TEST_F(ContextTest, FindsAttachedObjectsNobodyHasReachedYet)
{
    // Children put into the instance directly, as a decoder does, have no handle until one is asked for.
    auto* object = root.as<FixObject>();
    auto child = std::make_unique<FixChild>();
    child->uid = 500;
    child->count = 5;
    object->children.pushBack(std::move(child));
    context.uidIndex().registerObject(object->children[0]);
    Object found = context.findObject(500);
    ASSERT_TRUE(found.isValid());
    EXPECT_EQ(found.getPrimitive("count").intValue(), 5);
    EXPECT_EQ(found.parent(), root);
    EXPECT_EQ(found.memberName(), "children");
}

TEST_F(ContextTest, ListenerGroupsAndBlocking)
{
    std::vector<std::string> log;
    Recorder late(&context, 1, &log);
    Recorder early(&context, 0, &log);
    late.onCall = [&](uint32_t) { log.push_back("late"); };
    early.onCall = [&](uint32_t) { log.push_back("early"); };
    root.setPrimitive("opacity", Primitive(0.5f));
    EXPECT_EQ(log, (std::vector<std::string> { "128:opacity", "early", "128:opacity", "late" }));

    log.clear();
    context.setNotificationsBlocked(2);
    root.setPrimitive("opacity", Primitive(0.7f));
    context.notifyMemberByName(512, Object(), "");
    context.setNotificationsBlocked(0);
    EXPECT_TRUE(log.empty()); // nothing is replayed either
    context.notifyMemberByName(1024, root, "noSuchMember");
    EXPECT_EQ(log.front(), "1024:");
}

TEST_F(ContextTest, ListenersRemovedOrAddedDuringANotification)
{
    Recorder first(&context, 0);
    Recorder second(&context, 0);
    Recorder third(&context, 1);
    // Whichever group-0 listener runs first removes the other; the removed one is skipped in this pass.
    first.onCall = [&](uint32_t) { context.removeListener(&second); };
    second.onCall = [&](uint32_t) { context.removeListener(&first); };
    std::unique_ptr<Recorder> added;
    third.onCall = [&](uint32_t) {
        context.removeListener(&third); // itself
        if (!added)
            added = std::make_unique<Recorder>(&context, 1);
    };
    root.notifyMember(128, "opacity");
    EXPECT_EQ(first.log.size() + second.log.size(), 1u);
    EXPECT_EQ(third.log.size(), 1u);
    EXPECT_TRUE(added->log.empty());
    root.notifyMember(128, "opacity");
    EXPECT_EQ(third.log.size(), 1u);
    EXPECT_EQ(added->log.size(), 1u);
    EXPECT_EQ(third.context(), nullptr);
}

TEST(DataContextLifetime, DestructionNotifiesOnceAndNullsHandlesAndListeners)
{
    registerFixtures();
    auto context = std::make_unique<DataContext>();
    Object root = context->createObject("FixObject");
    context->setRoot(root);
    Object child = context->createObject("FixChild");
    root.setObject("child", child);
    Qvx::Struct item = context->createStruct("FixStruct");
    Object standalone = context->createObject("FixChild");
    Recorder listener(context.get(), 0);
    auto outlived = std::make_unique<Recorder>(context.get(), 1);
    context.reset();
    EXPECT_EQ(listener.log, (std::vector<std::string> { "64:" }));
    EXPECT_EQ(listener.context(), nullptr);
    for (const Object& handle : { root, child, standalone })
        EXPECT_TRUE(handle.isNull());
    EXPECT_TRUE(item.isNull());
    EXPECT_EQ(errorOf([&] { root.getPrimitive("opacity"); }), "Null object access");
    EXPECT_EQ(errorOf([&] { item.getPrimitive("label"); }), "Null struct access");
    outlived.reset(); // must not touch the destroyed context
}

TEST_F(ContextTest, SettingTheRootSendsNothingAndReleasesThePreviousRoot)
{
    Recorder listener(&context);
    Object previous = context.root();
    const uint64_t previousUid = previous.uid();
    previous = Object();
    root = Object();
    Object next = context.createObject("FixObject");
    context.setRoot(next);
    EXPECT_TRUE(listener.log.empty());
    EXPECT_EQ(context.root(), next);
    EXPECT_TRUE(context.findObject(previousUid).isNull()); // the old tree went with its last handle
}

TEST_F(ContextTest, UserDataIsSetOnce)
{
    int a = 0;
    int b = 0;
    context.setUserData(&a);
    context.setUserData(&b);
    EXPECT_EQ(context.userData(), &a);
}
