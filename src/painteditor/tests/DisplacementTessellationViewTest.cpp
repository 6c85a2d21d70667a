// The displacement and tessellation panel: each editor value is one named step on the controller's history
// that undo reverses, "Restore defaults" is one step of six sets, and showing a record edits nothing.

#include "painteditor/src/DisplacementTessellationView.h"

#include "GuiFixture.h"
#include "data/src/DataContext.h"
#include "dataviews/src/DataController.h"
#include "k7widgets/src/Slider.h"
#include "painteditor/src/ViewerSettingsDefaults.h"
#include "utils/src/SignalConnections.h"

#include <QComboBox>
#include <QGroupBox>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <functional>
#include <memory>

namespace Qvx::test {
namespace {

// Joins a record, an undo stack, a controller and the panel the way an editor would. Widget edits
// travel from the view through the controller into the record and leave a step on history, while
// direct writes to the record bypass the stack.
class DisplacementTessellationViewTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // The record is created by class name, so its class has to be registered first.
        registerViewerSettingsClasses();
        context = std::make_unique<DataContext>();
        record = context->createObject("DisplacementTessellationData");
        context->setRoot(record);
        controller = std::make_unique<DataController>(&history);
        view = std::make_unique<DisplacementTessellationView>();
        // Connected before setData, so an edit sent out while the panel merely fills its widgets
        // would reach the controller and show up as an unwanted step.
        connectSlotsByName(view.get(), controller.get());
        view->setData(record);
        view->show();
    }
    void TearDown() override
    {
        // Taken down from the user of the data to its owner: the view, the controller, the
        // recorded steps, the record handle and last the context that the record lives in.
        view.reset();
        controller.reset();
        history.clear();
        record = Object();
        context.reset();
        GuiFixture::TearDown();
    }
    // Looks a widget up by object name and type. It gives null if either does not match, and the
    // callers dereference the result directly.
    template <typename T> T* child(const char* name) const { return view->findChild<T*>(QLatin1String(name)); }

    std::unique_ptr<DataContext> context;
    Object record;
    // Declared before the controller, which is given its address, so the stack also outlives it in
    // member destruction order.
    QUndoStack history;
    std::unique_ptr<DataController> controller;
    std::unique_ptr<DisplacementTessellationView> view;
};

TEST_F(DisplacementTessellationViewTest, EachEditIsOneNamedStepThatUndoReverses)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // A widget gesture with the step text, the record member and the stored value it must produce.
    // Widget and member names may differ: "subdivision_count" writes "subdiv_count".
    struct Case
    {
        const char* step;
        const char* member;
        std::function<void()> gesture;
        Primitive stored;
    };
    // Each gesture must move away from the value the record starts with, because a setter called
    // with the current value changes nothing and would leave no step.
    const std::vector<Case> cases {
        { "Change displacement enable", "enable", [&] { child<QGroupBox>("enable")->setChecked(false); },
            Primitive(false) },
        { "Change displacement source channel", "source_channel",
            [&] { child<QComboBox>("source_channel")->setCurrentIndex(1); }, Primitive(PaintData::EnumBase(1)) },
        { "Change displacement scale", "scale", [&] { child<Slider>("scale")->setValue(0.25); }, Primitive(0.25f) },
        { "Change tessellation method", "subdiv_mode",
            [&] { child<QComboBox>("subdivision_mode")->setCurrentIndex(1); }, Primitive(PaintData::EnumBase(1)) },
        { "Change tessellation subdivision count", "subdiv_count",
            [&] { child<Slider>("subdivision_count")->setValue(7.5); }, Primitive(7.5f) },
        { "Change tessellation max length", "max_length", [&] { child<Slider>("max_length")->setValue(512); },
            Primitive(512.f) },
    };
    for (const Case& c : cases) {
        const Primitive before = record.getPrimitive(c.member);
        c.gesture();
        EXPECT_EQ(record.getPrimitive(c.member), c.stored) << c.step;
        // Fatal, because the undo below needs a step. A count of 1 also shows that one gesture is
        // not split into several.
        ASSERT_EQ(history.count(), 1) << c.step;
        EXPECT_EQ(history.undoText(), QLatin1String(c.step));
        history.undo();
        EXPECT_EQ(record.getPrimitive(c.member), before) << c.step;
        // Undo leaves the step on the stack for redo, so the count would still be 1. Clearing
        // brings it to 0 for the next case.
        history.clear();
    }
}

TEST_F(DisplacementTessellationViewTest, RestoreDefaultsIsOneStepAndShowingARecordEditsNothing)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // Edited outside the panel: the panel follows without a request.
    record.setPrimitive("subdiv_mode", Primitive(PaintData::EnumBase(1)));
    record.setPrimitive("max_length", Primitive(1024.f));
    record.setPrimitive("enable", Primitive(false));
    // The panel catches up later through the event loop, hence the wait of up to two seconds. The
    // unchanged count afterwards shows that following the record is not taken for an edit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return child<Slider>("max_length")->value() == 1024.0; }, 2000));
    EXPECT_EQ(history.count(), 0);
    // With "enable" false the controls inside go grey, but the group box itself stays enabled,
    // otherwise it could not be switched on again.
    EXPECT_FALSE(child<Slider>("subdivision_count")->isEnabled());
    EXPECT_FALSE(child<QToolButton>("restore_button")->isEnabled());
    EXPECT_TRUE(child<QGroupBox>("enable")->isEnabled());
    // The prefix makes the stored 1024 read as one over 1024.
    EXPECT_EQ(child<Slider>("max_length")->prefix(), QStringLiteral("1 / "));

    record.setPrimitive("enable", Primitive(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return child<QToolButton>("restore_button")->isEnabled(); }, 2000));
    QTest::mouseClick(child<QToolButton>("restore_button"), Qt::LeftButton);
    ASSERT_EQ(history.count(), 1);
    EXPECT_EQ(history.undoText(), QStringLiteral("Restore default"));
    EXPECT_EQ(record.getPrimitive("subdiv_mode"), Primitive(PaintData::EnumBase(0)));
    EXPECT_EQ(record.getPrimitive("max_length"), Primitive(64.f));
    // A single undo brings max_length back from 64 to 1024, so the button's several sets really
    // form one step.
    history.undo();
    EXPECT_EQ(record.getPrimitive("max_length"), Primitive(1024.f));
    // On defaults already, the button still makes its step.
    history.redo();
    // The redo has just put the defaults back, so this click changes no value, yet the count goes
    // from 1 to 2.
    QTest::mouseClick(child<QToolButton>("restore_button"), Qt::LeftButton);
    EXPECT_EQ(history.count(), 2);
}

} // namespace
} // namespace Qvx::test
