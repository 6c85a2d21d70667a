// The tool modifier: its keyboard actions, the drag adjustments of the brush and the colour inversion in masks,
// on a brush tool made in code.
#include "painteditor/src/ToolModifier.h"

#include "PanelsFixture.h"
#include "data/src/BaseListener.h"
#include "data/src/Primitive.h"
#include "datautils/src/PaintToolDefaults.h"
#include "datautils/src/ToolPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "painteditor/src/DefaultToolActions.h"

#include <QAction>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <cmath>

namespace Qvx::test {
namespace {

// Counts the primitive writes of a data context.
class WriteCounter : public BaseListener
{
public:
    explicit WriteCounter(DataContext* context)
        : BaseListener(context)
    {
    }
    // The flags are compared as whole values, so a notification that combines one of these bits
    // with others is not counted.
    void onNotification(uint32_t flags, const Object&, const DataMemberType*) override
    {
        if (flags == DataChange_PrimitiveChanged || flags == DataChange_MemberSet)
            ++writes;
    }
    int writes = 0;
};

// Hands the viewer's presses, moves and releases to the modifier, as the paint viewer does.
class RoutingWidget : public QWidget
{
public:
    // Keeps a reference, so the modifier must outlive the widget.
    explicit RoutingWidget(ToolModifier& modifier)
        : modifier_(modifier)
    {
        resize(400, 300);
    }
    bool taken = false;

protected:
    // `taken` holds the answer to the latest press, for the test to read. Moves and releases are
    // passed on only while a drag is running, so after a refused press they do not reach the
    // modifier.
    void mousePressEvent(QMouseEvent* event) override { taken = modifier_.mousePress(event, 0); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (modifier_.isAdjusting())
            modifier_.mouseMove(event);
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (modifier_.isAdjusting())
            modifier_.mouseRelease();
    }

private:
    ToolModifier& modifier_;
};

// Each test gets a paint tool with its default members and a modifier already pointed at it. No
// shortcuts are registered yet; a test that presses the mouse has to call registerAdjustBindings
// first.
class ToolModifiers : public PanelsFixture
{
protected:
    void SetUp() override
    {
        PanelsFixture::SetUp();
        tool = context->createObject("DataActionPaint");
        initializePaintAction(tool);
        modifier = std::make_unique<ToolModifier>();
        modifier->setTool(tool);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the modifier goes before the tool it was given, and both go
        // before the base fixture is torn down.
        modifier.reset();
        tool = Object();
        PanelsFixture::TearDown();
    }

    // Looked up through the presenter at each call, so it follows a brush that has been replaced.
    Object brush() const { return ToolPresenter(tool).brush(); }
    Object emitter() const { return ToolPresenter(tool).stampsEmitter(); }
    static float value(const Object& object, const char* member) { return getFloatPrimitive(object, member); }
    // `object` is a handle taken by value: the write reaches the shared data, and a later brush()
    // call reads it back.
    static void setValue(Object object, const char* member, float v) { object.setPrimitive(member, Primitive(v)); }

    // Replaces the transparency source by a procedural one holding a "hardness" tweak of `hardness`.
    Object giveHardnessTweak(float hardness)
    {
        // The source array is emptied first, leaving this source as the only one. The tweak is
        // returned so that a test can reach the procedural through its parent.
        Object source = context->createObject("DataSourceProcedural");
        Object procedural = context->createObject("DataProcedural");
        source.setObject("procedural", procedural);
        Object tweak = context->createObject("DataTweakFloat");
        tweak.setPrimitive("identifier", Primitive("hardness"));
        tweak.setPrimitive("value", Primitive(hardness));
        procedural.appendObject("tweaks", tweak);
        tool.clearArray("sourceTransparent");
        tool.appendObject("sourceTransparent", source);
        return tweak;
    }

    void registerAdjustBindings()
    {
        // Creates `shortcuts`, so it has to run before the registrations. Control with the right
        // button then drags size or hardness, and with the left button flow or rotation.
        makeShortcuts();
        shortcuts->registerMouseShortcut(
            QStringLiteral("TOOL_SIZE_HARDNESS"), QStringLiteral("size"), Qt::ControlModifier, Qt::RightButton, 0);
        shortcuts->registerMouseShortcut(
            QStringLiteral("TOOL_FLOW_ROTATION"), QStringLiteral("flow"), Qt::ControlModifier, Qt::LeftButton, 0);
    }

    static void send(QWidget& widget, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        // The event carries a global position as well, because the modifier reports its press
        // position in global coordinates. sendEvent returns after the handler has run, so results
        // can be checked straight away.
        QMouseEvent event(type, local, widget.mapToGlobal(local), button, buttons, modifiers);
        QCoreApplication::sendEvent(&widget, &event);
    }

    Object tool;
    std::unique_ptr<ToolModifier> modifier;
};

TEST_F(ToolModifiers, RegistersItsThreeActionsWithTheirDefaultKeys)
{
    makeShortcuts(QStringLiteral("INVERT_TOOL_COLOR"), QStringLiteral("Shift+X"));
    // A new modifier is needed: the fixture's own was built in SetUp, before the stored binding
    // for the invert action existed.
    ToolModifier registered;
    const struct
    {
        QAction* action;
        const char* name;
        const char* text;
        QKeySequence key;
    } rows[] = {
        { registered.increaseAction(), "INCREASE_TOOL_SIZE", "Increase tool size", QKeySequence(Qt::Key_BracketRight) },
        { registered.decreaseAction(), "DECREASE_TOOL_SIZE", "Decrease tool size", QKeySequence(Qt::Key_BracketLeft) },
        { registered.invertAction(), "INVERT_TOOL_COLOR", "Invert grayscale tool",
            QKeySequence(QStringLiteral("Shift+X")) },
    };
    QWidget viewer;
    registered.addActionsTo(&viewer);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.action->objectName(), QLatin1String(row.name));
        EXPECT_EQ(row.action->text(), QLatin1String(row.text));
        EXPECT_EQ(row.action->shortcut(), row.key); // a stored binding replaces the default
        EXPECT_TRUE(viewer.actions().contains(row.action));
    }
}

// Sizes step on their square root, 0.002 per unit: 0.25 with 10 gives (0.5 + 0.02)^2 = 0.2704. The
// other modes are linear, with hardness at 0.005, flow at 0.002 and rotation at 0.01 per unit.
// Size stays in 0.001..1, hardness in 0..1 and flow at 0.01 or above. Rotation wraps at a full
// turn: 6.2 + 0.1 - 6.2832 = 0.0168.
TEST(ToolModifierValues, FollowTheSquareRootFourDecimalsAndTheLimits)
{
    const struct
    {
        ToolModifier::AdjustMode mode;
        float value;
        float amount;
        float expected;
    } rows[] = {
        { ToolModifier::BrushSize, 0.25f, 10.f, 0.2704f },
        { ToolModifier::BrushSize, 0.25f, -10.f, 0.2304f },
        { ToolModifier::BrushSize, 1.f, 10.f, 1.f },
        { ToolModifier::BrushSize, 0.001f, -10.f, 0.001f },
        { ToolModifier::BrushSize, 0.123456f, 0.f, 0.1235f },
        { ToolModifier::Hardness, 0.01f, -10.f, 0.f },
        { ToolModifier::Hardness, 0.5f, 20.f, 0.6f },
        { ToolModifier::Hardness, 0.99f, 20.f, 1.f },
        { ToolModifier::Flow, 0.02f, -100.f, 0.01f },
        { ToolModifier::Flow, 0.5f, 100.f, 0.7f },
        { ToolModifier::Rotation, 6.2f, 10.f, 0.0168147f },
        { ToolModifier::Rotation, 0.05f, -10.f, 6.2331855f },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.mode) << " " << row.value << " " << row.amount);
        EXPECT_NEAR(ToolModifier::adjustedValue(row.mode, row.value, row.amount), row.expected, 1e-5f);
    }
}

TEST_F(ToolModifiers, KeyboardStepsWriteTheBrushSizeWithoutUndoAndOnlyWhenItChanges)
{
    WriteCounter writes(context.get());
    setValue(brush(), "brushSize", 0.25f);
    // Setting the start value is itself a counted write, so the counter is cleared before the step
    // under test.
    writes.writes = 0;
    modifier->increaseAction()->trigger();
    EXPECT_FLOAT_EQ(value(brush(), "brushSize"), 0.2704f);
    EXPECT_EQ(writes.writes, 1);
    setValue(brush(), "brushSize", 0.25f);
    // One keyboard step is worth 10 units: 0.5 - 0.02 = 0.48 on the square root, and 0.48^2 =
    // 0.2304.
    modifier->onDecreaseToolSize();
    EXPECT_FLOAT_EQ(value(brush(), "brushSize"), 0.2304f);

    setValue(brush(), "brushSize", 1.f);
    writes.writes = 0;
    // At the upper limit the new value equals the old one, and the write is skipped altogether.
    modifier->onIncreaseToolSize();
    EXPECT_EQ(value(brush(), "brushSize"), 1.f);
    EXPECT_EQ(writes.writes, 0);

    // The wheel's step: one notch of 120 gives -30.
    setValue(brush(), "brushSize", 0.25f);
    // An amount of -30 lowers the root from 0.5 to 0.44, and 0.44^2 = 0.1936.
    modifier->changeBrushSize(120 * -0.25f);
    EXPECT_FLOAT_EQ(value(brush(), "brushSize"), 0.1936f);

    // A tool without brush does not qualify: nothing is written.
    Object fill = context->createObject("DataActionFill");
    modifier->setTool(fill);
    // Cleared after the fill tool has been created and set, so that only writes made by the step
    // would count.
    writes.writes = 0;
    modifier->onIncreaseToolSize();
    EXPECT_EQ(writes.writes, 0);
}

TEST_F(ToolModifiers, TheFirstMoveChoosesTheAxisAndARecentClearDirectionSwitchesIt)
{
    registerAdjustBindings();
    // With a hardness tweak present both parameters of the size drag are available, so the size
    // chosen further down comes from the direction and not from the fallback.
    giveHardnessTweak(0.5f);
    // Local and global positions are the same here. The presses built with this carry NoButton as
    // their button, so they can match a binding only through the set of held buttons.
    const auto event = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        return QMouseEvent(type, global, global, Qt::NoButton, buttons, Qt::ControlModifier);
    };
    const auto move = [&](QPoint global, Qt::MouseButtons buttons) {
        const QMouseEvent moved = event(QEvent::MouseMove, global, buttons);
        modifier->mouseMove(&moved);
    };

    // Flow and rotation: an exact diagonal first move takes the vertical parameter.
    const QMouseEvent press = event(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
    ASSERT_TRUE(modifier->mousePress(&press, 0));
    EXPECT_EQ(modifier->mode(), ToolModifier::FlowOrRotation);
    setValue(emitter(), "rotation", 1.f);
    // The move is 3 right and 3 up, as screen y runs down. Upward motion counts as positive: 3 *
    // 0.01 raises the rotation from 1 to 1.03. The start value was set after the press, so the
    // drag works from the current value.
    move(QPoint(103, 97), Qt::LeftButton);
    EXPECT_EQ(modifier->mode(), ToolModifier::Rotation);
    EXPECT_NEAR(value(emitter(), "rotation"), 1.03f, 1e-6f); // up increases
    // A second press during the drag is taken and changes nothing.
    const QMouseEvent again = event(QEvent::MouseButtonPress, QPoint(0, 0), Qt::LeftButton);
    EXPECT_TRUE(modifier->mousePress(&again, 0));
    EXPECT_EQ(modifier->pressPosition(), QPoint(100, 100));
    // Horizontal motion of more than twice the vertical over the history switches to flow.
    setValue(brush(), "flow", 0.5f);
    // Five moves with y fixed at 97 fill the history with purely horizontal motion, which
    // outweighs the first diagonal step.
    for (int x = 106; x <= 118; x += 3)
        move(QPoint(x, 97), Qt::LeftButton);
    EXPECT_EQ(modifier->mode(), ToolModifier::Flow);
    // Only growth is checked, since the exact value depends on the move at which the history tips
    // over to flow.
    EXPECT_GT(value(brush(), "flow"), 0.5f);
    modifier->mouseRelease();
    EXPECT_FALSE(modifier->isAdjusting());

    // Size and hardness, first move horizontal.
    const QMouseEvent sizePress = event(QEvent::MouseButtonPress, QPoint(50, 50), Qt::RightButton);
    ASSERT_TRUE(modifier->mousePress(&sizePress, 0));
    EXPECT_EQ(modifier->mode(), ToolModifier::SizeOrHardness);
    // 4 across against 1 down: the horizontal parameter, the size, wins clearly.
    move(QPoint(54, 51), Qt::RightButton);
    EXPECT_EQ(modifier->mode(), ToolModifier::BrushSize);
    modifier->mouseRelease();

    // A press matching no binding is not taken.
    const QMouseEvent plain(
        QEvent::MouseButtonPress, QPoint(1, 1), QPoint(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Same button as the flow binding but without Control, so the modifiers must match too.
    EXPECT_FALSE(modifier->mousePress(&plain, 0));
    EXPECT_FALSE(modifier->isAdjusting());
}

// The first move goes straight up and would pick hardness. With no such tweak the mode becomes
// size, which follows horizontal motion: the first move changes nothing, and the next, 10 to the
// right, gives (0.5 + 0.02)^2 = 0.2704.
TEST_F(ToolModifiers, WithoutAHardnessTweakAVerticalDragFallsBackToTheSize)
{
    registerAdjustBindings();
    setValue(brush(), "brushSize", 0.25f);
    const QMouseEvent press(QEvent::MouseButtonPress, QPoint(10, 10), QPoint(10, 10), Qt::RightButton, Qt::RightButton,
        Qt::ControlModifier);
    ASSERT_TRUE(modifier->mousePress(&press, 0));
    const QMouseEvent up(
        QEvent::MouseMove, QPoint(10, 0), QPoint(10, 0), Qt::NoButton, Qt::RightButton, Qt::ControlModifier);
    modifier->mouseMove(&up);
    EXPECT_EQ(modifier->mode(), ToolModifier::BrushSize);
    EXPECT_FLOAT_EQ(value(brush(), "brushSize"), 0.25f); // dx is 0
    const QMouseEvent right(
        QEvent::MouseMove, QPoint(20, 0), QPoint(20, 0), Qt::NoButton, Qt::RightButton, Qt::ControlModifier);
    modifier->mouseMove(&right);
    EXPECT_FLOAT_EQ(value(brush(), "brushSize"), 0.2704f);
    modifier->mouseRelease();
}

// The integer tweak has the identifier the modifier looks for, so hardness is still chosen as the
// mode. The mismatch shows only when its value is used as a float; it must then stay 3, with a
// single message logged.
TEST_F(ToolModifiers, AMemberOfAnotherKindIsLoggedAndLeftAlone)
{
    registerAdjustBindings();
    Object tweak = giveHardnessTweak(0.5f);
    Object intTweak = context->createObject("DataTweakInt");
    intTweak.setPrimitive("identifier", Primitive("hardness"));
    intTweak.setPrimitive("value", Primitive(int32_t(3)));
    Object procedural = tweak.parent();
    procedural.clearArray("tweaks");
    procedural.appendObject("tweaks", intTweak);
    // Empties the log, so that the count below covers the drag alone.
    debug_->taken();

    const QMouseEvent press(QEvent::MouseButtonPress, QPoint(10, 10), QPoint(10, 10), Qt::RightButton, Qt::RightButton,
        Qt::ControlModifier);
    ASSERT_TRUE(modifier->mousePress(&press, 0));
    const QMouseEvent up(
        QEvent::MouseMove, QPoint(10, 0), QPoint(10, 0), Qt::NoButton, Qt::RightButton, Qt::ControlModifier);
    modifier->mouseMove(&up);
    EXPECT_EQ(modifier->mode(), ToolModifier::Hardness);
    EXPECT_EQ(intTweak.getIntValue("value"), 3);
    const QStringList messages = debug_->taken();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("[DBG ERROR][Tool Modifier]")) << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains("DataPrimitive: type mismatch")) << messages.first().toStdString();
    modifier->mouseRelease();
}

TEST_F(ToolModifiers, ADragOverAShownWidgetPutsTheCursorBackAtThePress)
{
    registerAdjustBindings();
    RoutingWidget viewer(*modifier);
    viewer.show();
    // Positions are mapped to global ones and compared with the real cursor, so the window has to
    // be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    setValue(brush(), "brushSize", 0.25f);

    send(viewer, QEvent::MouseButtonPress, QPoint(100, 100), Qt::RightButton, Qt::RightButton);
    ASSERT_TRUE(viewer.taken);
    const QPoint press = viewer.mapToGlobal(QPoint(100, 100));
    EXPECT_EQ(modifier->pressPosition(), press);
    for (int x = 110; x <= 160; x += 10) {
        // A sent event does not move the system cursor, so it is moved along by hand. Otherwise
        // finding it at the press position at the end would prove nothing.
        QCursor::setPos(viewer.mapToGlobal(QPoint(x, 100)));
        send(viewer, QEvent::MouseMove, QPoint(x, 100), Qt::NoButton, Qt::RightButton);
    }
    // Only growth is checked: moving the real cursor can make the window system deliver move
    // events of its own.
    EXPECT_GT(value(brush(), "brushSize"), 0.25f);
    send(viewer, QEvent::MouseButtonRelease, QPoint(160, 100), Qt::RightButton, Qt::NoButton);
    EXPECT_FALSE(modifier->isAdjusting());
    // The window system may apply a cursor change with a delay, so the position is polled for up
    // to five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == press; }, 5000));
}

TEST_F(ToolModifiers, InvertsAUniformColourOnlyInAMask)
{
    openDocument();
    addColorSource(tool, *context, 0x3, 0.25f, 0.5f, 1.f);
    // A handle to the uniform source itself, kept so that its colour can still be read after the
    // tool's source array is cleared.
    Object source = *ToolPresenter(tool).sources().first;
    const auto color = [&] {
        const PaintData::Float3 c = source.getFloat3Member("color");
        return std::vector<float> { c[0], c[1], c[2] };
    };

    K7AppState::instance()->setEditionTarget(group); // layer content
    modifier->invertAction()->trigger();
    EXPECT_EQ(color(), (std::vector<float> { 0.25f, 0.5f, 1.f }));

    K7AppState::instance()->setEditionTarget(maskGroup);
    modifier->onInvertToolColor();
    // Each component becomes 1 - c. The values 0.25, 0.5 and 1 and their inverses are exact in
    // binary, so the vectors can be compared with ==.
    EXPECT_EQ(color(), (std::vector<float> { 0.75f, 0.5f, 0.f }));

    // A non-uniform first source is left alone.
    tool.clearArray("sourceColor");
    tool.appendObject("sourceColor", context->createObject("DataSourceProcedural"));
    modifier->onInvertToolColor();
    // `source` is no longer in the tool's array. Had it been inverted once more, it would read
    // 0.25, 0.5, 1 again.
    EXPECT_EQ(color(), (std::vector<float> { 0.75f, 0.5f, 0.f }));
}

} // namespace
} // namespace Qvx::test
