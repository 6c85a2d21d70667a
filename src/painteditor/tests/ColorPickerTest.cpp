// The colour picker's round trip through the application state: a request starts picking once, the next press
// is taken, the next frame posts the picked coordinates (fractional parts) before picking ends, a miss and
// Escape post an event that is not valid; presses while idle and requests of other classes are left alone.
#include "painteditor/src/ColorPicker.h"

#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7Event.h"
#include "renderer/src/MeshHit.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <string>
#include <typeinfo>
#include <vector>

namespace Qvx {
namespace {

// Differs from its base in dynamic type alone: a dynamic_cast to PickColorEvent would accept it,
// an exact type comparison does not.
class DerivedPickColorEvent : public PickColorEvent
{
};

class OtherEvent : public K7Event
{
};

// Signals of the picker and events posted to the application state go into one trace, so a test
// can check their relative order; the events' values are kept separately.
class ColorPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The reset comes first, because the picker and the connection below must both use the
        // instance that request() will post to.
        K7AppState::resetInstance();
        picker = std::make_unique<ColorPicker>();
        QObject::connect(picker.get(), &ColorPicker::colorPickerEnter, [this] { trace.push_back("enter"); });
        QObject::connect(picker.get(), &ColorPicker::colorPickerExit, [this] { trace.push_back("exit"); });
        QObject::connect(K7AppState::instance(), &K7AppState::eventPosted, [this](const K7Event* event) {
            // The signal also carries the requests the tests post. The exact type check drops
            // those and makes the static_cast below valid.
            if (typeid(*event) != typeid(ColorPickedEvent))
                return;
            const auto* picked = static_cast<const ColorPickedEvent*>(event);
            events.push_back(*picked);
            trace.push_back(picked->valid ? "picked" : "cancelled");
        });
    }
    void TearDown() override
    {
        picker.reset();
        K7AppState::resetInstance();
    }

    void request()
    {
        // The event lives on the stack for this call alone, so it has to be handled before
        // postEvent returns; the tests read the result straight afterwards.
        const PickColorEvent event;
        K7AppState::instance()->postEvent(&event);
    }

    static MeshHit hitAt(float u, float v)
    {
        MeshHit hit;
        hit.valid = true;
        hit.u = u;
        hit.v = v;
        return hit;
    }

    // What a posted event says, without its non-copyable base.
    struct Seen
    {
        // Not explicit, so that push_back can take a ColorPickedEvent directly.
        Seen(const ColorPickedEvent& e)
            : u(e.u)
            , v(e.v)
            , valid(e.valid)
        {
        }
        float u;
        float v;
        bool valid;
    };

    std::unique_ptr<ColorPicker> picker;
    std::vector<std::string> trace;
    std::vector<Seen> events;
};

TEST_F(ColorPickerTest, ARequestTakesTheNextPressAndTheNextFramePostsTheFractionalCoordinatesBeforeExiting)
{
    EXPECT_FALSE(picker->onMousePress()) << "idle: the press goes on to the camera and the stroke";
    picker->onFrame(hitAt(0.5f, 0.5f));
    EXPECT_TRUE(events.empty());

    request();
    request(); // a second request while waiting
    EXPECT_TRUE(picker->isActive());
    EXPECT_EQ(trace, std::vector<std::string>({ "enter" }));

    EXPECT_TRUE(picker->onMousePress());
    EXPECT_TRUE(events.empty()) << "the pick waits for the next frame";
    // The fractional part is taken towards the lower integer: 2.25 − 2 = 0.25 and -0.25 − (-1) =
    // 0.75.
    picker->onFrame(hitAt(2.25f, -0.25f));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].valid);
    EXPECT_FLOAT_EQ(events[0].u, 0.25f);
    EXPECT_FLOAT_EQ(events[0].v, 0.75f);
    EXPECT_EQ(trace, std::vector<std::string>({ "enter", "picked", "exit" }));
    EXPECT_FALSE(picker->isActive());

    // Picking is over: later frames and presses post nothing.
    picker->onFrame(hitAt(0.5f, 0.5f));
    EXPECT_FALSE(picker->onMousePress());
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(ColorPickerTest, TextureCoordinatesAreWrappedIntoTheUnitInterval)
{
    struct Case
    {
        float in;
        float out;
    };
    // The interval is half open, so 1 wraps to 0. For -1e-9 the plain x − floor(x) rounds to
    // exactly 1 in float, which is outside it; the expected result is 0.
    for (const Case c : { Case { 2.25f, 0.25f }, Case { -0.25f, 0.75f }, Case { 0.f, 0.f }, Case { 1.f, 0.f },
             Case { -1e-9f, 0.f }, Case { 0.999f, 0.999f } }) {
        SCOPED_TRACE(c.in);
        const float wrapped = ColorPicker::wrapCoordinate(c.in);
        EXPECT_FLOAT_EQ(wrapped, c.out);
        // EXPECT_FLOAT_EQ accepts a few units in the last place, so a tiny negative value would
        // pass as 0; these bounds are exact.
        EXPECT_GE(wrapped, 0.f);
        EXPECT_LT(wrapped, 1.f);
    }
}

TEST_F(ColorPickerTest, AClickBesideTheMeshAndEscapeEndPickingWithAnEventThatIsNotValid)
{
    request();
    ASSERT_TRUE(picker->onMousePress());
    // A default hit is not valid. The press has already been taken, so the miss uses up the
    // request and picking ends without a second try.
    picker->onFrame(MeshHit());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].valid);
    EXPECT_EQ(events[0].u, 0.f);
    EXPECT_FALSE(picker->isActive());

    // Only the trace is cleared; the miss stays in the events, which is why two are expected at
    // the end.
    trace.clear();
    request();
    picker->onKeyPress(Qt::Key_A);
    EXPECT_TRUE(picker->isActive()) << "other keys do nothing";
    picker->onKeyPress(Qt::Key_Escape);
    picker->onKeyPress(Qt::Key_Escape); // while idle
    // Cancelling exits before it posts, the reverse of a completed pick, and the second Escape
    // adds no entry.
    EXPECT_EQ(trace, std::vector<std::string>({ "enter", "exit", "cancelled" }));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[1].valid);
    EXPECT_FALSE(picker->onMousePress());
}

TEST_F(ColorPickerTest, OnlyARequestOfExactlyThePickColorClassStartsPicking)
{
    const DerivedPickColorEvent derived;
    K7AppState::instance()->postEvent(&derived);
    const OtherEvent other;
    K7AppState::instance()->postEvent(&other);
    EXPECT_FALSE(picker->isActive());
    EXPECT_TRUE(trace.empty());
    // An exact request still works on the same picker, so the two events before it were ignored
    // because of their class and not because nothing was listening.
    request();
    EXPECT_TRUE(picker->isActive());
}

} // namespace
} // namespace Qvx
