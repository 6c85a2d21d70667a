// Application events: posted synchronously to every receiver, told apart by their exact type.

#include "TestResource.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7Event.h"

#include <gtest/gtest.h>
#include <typeinfo>

namespace Qvx::test {
namespace {

// Each test gets its own K7AppState. The receivers are lambdas that refer to locals of a test, and
// the reset keeps a later test from posting to them after those locals are gone.
class EventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        K7AppState::resetInstance();
        state = K7AppState::instance();
    }
    void TearDown() override { K7AppState::resetInstance(); }

    K7AppState* state = nullptr;
};

TEST_F(EventsTest, SelectedResourcesArriveInTheOrderTheyWereAdded)
{
    NamedResource first(QStringLiteral("first"), "1");
    NamedResource second(QStringLiteral("second"), "2");
    NamedResource third(QStringLiteral("third"), "3");
    QList<AbstractResource*> received;
    // The type is checked before the cast because every kind of event comes through this one
    // signal, and a static_cast to the wrong kind would be undefined behaviour.
    QObject::connect(state, &K7AppState::eventPosted, [&received](const K7Event* event) {
        if (typeid(*event) == typeid(SelectResourcesEvent))
            received = static_cast<const SelectResourcesEvent*>(event)->resources;
    });
    {
        SelectResourcesEvent event(&first);
        event.add(&second);
        // add() returns the event's own list, not a copy, as the address comparison below checks.
        const QList<AbstractResource*>& list = event.add(&third);
        EXPECT_EQ(&list, &event.resources);
        state->postEvent(&event);
    }
    // The receiver ran before postEvent returned and kept its own copy.
    EXPECT_EQ(received, (QList<AbstractResource*> { &first, &second, &third }));
}

// Counts only the kinds it handles, by exact type.
struct Receiver
{
    int masks = 0;
    int restores = 0;
    // typeid on the reference gives the type of the object itself, and the comparison holds for
    // that type alone. A dynamic_cast would also accept derived events and count SpecialMaskEvent
    // as a mask.
    void onEventPosted(const K7Event* event)
    {
        if (typeid(*event) == typeid(DisplayLayerMaskEvent))
            ++masks;
        else if (typeid(*event) == typeid(RestorePreviousDisplayEvent))
            ++restores;
    }
};

// A kind of its own, though it derives from a handled one.
class SpecialMaskEvent : public DisplayLayerMaskEvent
{
};

TEST_F(EventsTest, ReceiversReactOnlyToTheExactTypesTheyHandle)
{
    // Nobody listens yet: posting is legal and reaches no one.
    {
        DisplayLayerMaskEvent unheard;
        state->postEvent(&unheard);
    }
    Receiver receiver;
    QObject::connect(
        state, &K7AppState::eventPosted, [&receiver](const K7Event* event) { receiver.onEventPosted(event); });

    struct Row
    {
        // Each closure builds its event on its own stack, so the event is gone once the closure
        // returns. That works because the receivers run inside postEvent.
        std::function<void()> post;
        int masks;
        int restores;
    };
    const Row rows[] = {
        { [this] {
             DisplayLayerMaskEvent e;
             state->postEvent(&e);
         },
            1, 0 },
        { [this] {
             RestorePreviousDisplayEvent e;
             state->postEvent(&e);
         },
            0, 1 },
        { [this] {
             // Derives from a counted kind but is a type of its own, so neither counter may move.
             SpecialMaskEvent e;
             state->postEvent(&e);
         },
            0, 0 },
        { [this] {
             PickColorEvent e;
             state->postEvent(&e);
         },
            0, 0 },
        { [this] {
             PaintEngineStatusEvent e(true);
             state->postEvent(&e);
         },
            0, 0 },
        { [this] {
             DisplayAdditionalMapEvent e(QStringLiteral("resource://project/ao.png"));
             state->postEvent(&e);
         },
            0, 0 },
    };
    for (const Row& row : rows) {
        // Assigning over the same object sets the counters to zero and keeps the reference held by
        // the connected lambda valid.
        receiver = Receiver();
        row.post();
        EXPECT_EQ(receiver.masks, row.masks);
        EXPECT_EQ(receiver.restores, row.restores);
    }
}

TEST_F(EventsTest, PayloadsAreReadThroughTheExactType)
{
    // The starting values differ from the expected ones, so the checks can pass only if the
    // receiver really ran.
    float u = -1.f;
    bool valid = true;
    QString url;
    QObject::connect(state, &K7AppState::eventPosted, [&](const K7Event* event) {
        if (typeid(*event) == typeid(ColorPickedEvent)) {
            const auto* picked = static_cast<const ColorPickedEvent*>(event);
            u = picked->u;
            valid = picked->valid;
        } else if (typeid(*event) == typeid(DisplayAdditionalMapEvent)) {
            url = static_cast<const DisplayAdditionalMapEvent*>(event)->url;
        }
    });
    // Only u is set. The event is not valid by default, which is how a cancelled pick reaches the
    // receiver, and u is delivered all the same.
    ColorPickedEvent cancelled;
    cancelled.u = 0.25f;
    state->postEvent(&cancelled);
    EXPECT_EQ(u, 0.25f);
    EXPECT_FALSE(valid);
    DisplayAdditionalMapEvent map(QStringLiteral("resource://project/curvature.png"));
    state->postEvent(&map);
    EXPECT_EQ(url, QStringLiteral("resource://project/curvature.png"));
}

} // namespace
} // namespace Qvx::test
