/*
 * Drives a Dispatcher through connect, disconnect and publish and checks which handlers ran and in
 * what order. Handlers append a line to the vector behind g_log, and a test compares that vector
 * with the expected sequence. The fixture points g_log at its own log before the test body and
 * clears the pointer afterwards, so handlers may run only in between. Listeners are passed by
 * address and must outlive the publishes that reach them.
 */
#include "engines/ecs/src/Dispatcher.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Qvx::ecs;

namespace {

struct PingEvent
{
    int value = 0;
};
struct UnheardEvent
{
};

std::vector<std::string>* g_log = nullptr;

struct Listener
{
    std::string name;
    Dispatcher* dispatcher = nullptr;
    Listener* victim = nullptr; // disconnected from inside onPing when set

    void onPing(const PingEvent& event) { g_log->push_back(name + ":" + std::to_string(event.value)); }
    void onOther(const PingEvent&) { g_log->push_back(name + ":other"); }
    // Changes the handler list while publish is walking it. Both dispatcher and victim must be set
    // first, as dispatcher is dereferenced unchecked.
    void onPingDisconnectVictim(const PingEvent& event)
    {
        g_log->push_back(name + ":" + std::to_string(event.value));
        dispatcher->sink<PingEvent>().disconnect<&Listener::onPing>(victim);
        dispatcher->sink<PingEvent>().connect<&Listener::onPing>(this); // added during the walk: not reached
    }
};

void freePing(const PingEvent& event)
{
    g_log->push_back("free:" + std::to_string(event.value));
}

class DispatcherTest : public ::testing::Test
{
protected:
    void SetUp() override { g_log = &log; }
    void TearDown() override { g_log = nullptr; }
    std::vector<std::string> log;
    Dispatcher dispatcher;
};

TEST_F(DispatcherTest, PublishCallsMostRecentlyConnectedFirst)
{
    Listener a { "a" }, b { "b" }, c { "c" };
    dispatcher.sink<PingEvent>().connect<&Listener::onPing>(&a);
    dispatcher.sink<PingEvent>().connect<&Listener::onPing>(&b);
    dispatcher.sink<PingEvent>().connect<&freePing>();
    dispatcher.sink<PingEvent>().connect<&Listener::onOther>(&a); // another handler of the same instance
    dispatcher.sink<PingEvent>().connect<&Listener::onPing>(&c);
    dispatcher.publish(PingEvent { 1 });
    // The connection order read backwards; a appears twice because its two methods are separate
    // connections.
    EXPECT_EQ(log, (std::vector<std::string> { "c:1", "a:other", "free:1", "b:1", "a:1" }));
}

TEST_F(DispatcherTest, ConnectingTwiceDeliversOnceAndMovesToTheFront)
{
    Listener a { "a" }, b { "b" };
    dispatcher.sink<PingEvent>().connect<&Listener::onPing>(&a);
    dispatcher.sink<PingEvent>().connect<&Listener::onPing>(&b);
    dispatcher.sink<PingEvent>().connect<&Listener::onPing>(&a);
    // trigger takes the event's value instead of a finished event: 2 ends up in PingEvent::value.
    dispatcher.trigger<PingEvent>(2);
    EXPECT_EQ(log, (std::vector<std::string> { "a:2", "b:2" }));
    // Three connects leave two connections: the repeated pair gave up its old place and became the
    // newest, so a now runs before b.
    EXPECT_EQ(dispatcher.signal<PingEvent>().size(), 2u);
}

TEST_F(DispatcherTest, DisconnectRemovesOnlyThatPair)
{
    Listener a { "a" }, b { "b" };
    dispatcher.sink<PingEvent>().connect<&Listener::onPing>(&a);
    dispatcher.sink<PingEvent>().connect<&Listener::onOther>(&a);
    dispatcher.sink<PingEvent>().connect<&Listener::onPing>(&b);
    // A connection is identified by method and instance together, so a's onOther and b's onPing
    // both stay.
    dispatcher.sink<PingEvent>().disconnect<&Listener::onPing>(&a);
    dispatcher.sink<PingEvent>().disconnect<&Listener::onPing>(&a); // nothing left to remove
    dispatcher.publish(PingEvent { 3 });
    EXPECT_EQ(log, (std::vector<std::string> { "b:3", "a:other" }));
}

TEST_F(DispatcherTest, PublishingWithoutHandlersDoesNothingAndMakesTheSignal)
{
    // Checked before publishing, so that the signal found afterwards can be put down to publish.
    EXPECT_FALSE(dispatcher.hasSignal<UnheardEvent>());
    dispatcher.publish(UnheardEvent {});
    EXPECT_TRUE(dispatcher.hasSignal<UnheardEvent>());
    EXPECT_TRUE(dispatcher.signal<UnheardEvent>().empty());
    EXPECT_TRUE(log.empty());
}

TEST_F(DispatcherTest, HandlerEndingAnotherConnectionMidPublishSkipsItAndCallsEachOnce)
{
    Listener victim { "victim" }, killer { "killer" }, last { "last" };
    killer.dispatcher = &dispatcher;
    killer.victim = &victim;
    dispatcher.sink<PingEvent>().connect<&Listener::onPing>(&victim);
    dispatcher.sink<PingEvent>().connect<&Listener::onPing>(&last);
    dispatcher.sink<PingEvent>().connect<&Listener::onPingDisconnectVictim>(&killer);
    dispatcher.publish(PingEvent { 4 });
    // killer runs first, ends victim's connection and adds one of its own, which this walk does not reach.
    EXPECT_EQ(log, (std::vector<std::string> { "killer:4", "last:4" }));

    log.clear();
    // Without this the second publish would run the disconnecting handler again. Left are last and
    // the onPing that killer connected during the first walk, which is newer and so runs first.
    dispatcher.sink<PingEvent>().disconnect<&Listener::onPingDisconnectVictim>(&killer);
    dispatcher.publish(PingEvent { 5 });
    EXPECT_EQ(log, (std::vector<std::string> { "killer:5", "last:5" }));
    EXPECT_EQ(dispatcher.signal<PingEvent>().size(), 2u);
}

} // namespace
