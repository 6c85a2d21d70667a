// The tool selector: the catalogue on the "Tools" bar, tool picks by action and by key, and the memory of tools
// per edition mode and per emitter.

#include "painteditor/src/ToolEditor.h"

#include "PanelsFixture.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/ToolPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/ToolButtonMenu.h"
#include "painteditor/src/DefaultToolActions.h"

#include <QAction>
#include <QActionGroup>
#include <QTest>
#include <QToolBar>
#include <QUndoStack>
#include <ostream>

namespace Qvx {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ToolDesc rather than move into the test namespace below. A failed comparison then prints for
// example {1, 0, 2}: tool type, emitter type, clone mode.
void PrintTo(const ToolDesc& desc, std::ostream* out)
{
    *out << '{' << desc.toolType << ", " << desc.emitterType << ", " << desc.cloneMode << '}';
}
} // namespace Qvx

namespace Qvx::test {
namespace {

// Each test builds the editor itself, after makeShortcuts, because one of them stores a user key
// first. Until then the pointer is null, and action() and checked() must not be called.
class ToolEditorTest : public PanelsFixture
{
protected:
    // Looks the action up by its exact, case-sensitive object name. A miss is recorded as a test
    // failure and gives null; callers use the result directly, so the name has to be one from the
    // catalogue.
    QAction* action(const QString& name) const
    {
        for (QAction* candidate : editor->actionGroup()->actions())
            if (candidate->objectName() == name)
                return candidate;
        ADD_FAILURE() << "no action " << name.toStdString();
        return nullptr;
    }
    // With nothing checked this is an empty string rather than a null access, so a test can
    // compare against "" to say that no tool is picked.
    QString checked() const
    {
        QAction* on = editor->actionGroup()->checkedAction();
        return on ? on->objectName() : QString();
    }
    // Read afresh from the application state on each call, not from the editor, so the tests see
    // what a pick did to the shared state.
    static Object edited() { return K7AppState::instance()->editedAction(); }
    // Compares tools by content where == compares identity: a copied tool differs from its source
    // under == yet has the same hash.
    static uint64_t settingsOf(const Object& tool) { return ToolPresenter(tool).settingsHash(); }

    std::unique_ptr<ToolEditor> editor;
};

TEST_F(ToolEditorTest, TheCatalogueSitsOnTheToolsBarWithItsTextsKeysAndDescriptors)
{
    makeShortcuts();
    editor = std::make_unique<ToolEditor>();
    QToolBar* tools = gui()->toolBar(K7GuiApplication_::TOOLS_TOOLBAR);
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->objectName(), "tools_toolbar");
    QStringList buttons;
    for (auto* button : tools->findChildren<ToolButtonMenu*>())
        buttons << button->objectName();
    // Six buttons stand for the ten actions below: the three physical variants have no button of
    // their own, and both clone actions come under the one named Clone.
    EXPECT_EQ(buttons, (QStringList { "Paint", "Eraser", "PaintProjective", "Geometry", "Smudge", "Clone" }));

    struct Row
    {
        const char* name;
        const char* text;
        const char* key;
        ToolDesc desc;
    };
    // Rows are matched to the group's actions by position, so a new tool needs its row at the same
    // place. In the descriptors the middle number is 1 for the plain variant and 0 for the
    // physical one, with 2 for the polygon fill; the last is 2 except for the clone tools, where 0
    // is relative and 1 absolute.
    const Row rows[] = {
        { "Paint", "Paint", "1", { 1, 1, 2 } },
        { "Paint_Physics", "Physical paint", "Ctrl+1", { 1, 0, 2 } },
        { "Eraser", "Eraser", "2", { 0, 1, 2 } },
        { "Eraser_Physics", "Physical eraser", "Ctrl+2", { 0, 0, 2 } },
        { "PaintProjective", "Projection", "3", { 2, 1, 2 } },
        { "PaintProjective_Physics", "Physical projection", "Ctrl+3", { 2, 0, 2 } },
        { "Geometry", "Polygon Fill", "4", { 5, 2, 2 } },
        { "Smudge", "Smudge", "5", { 3, 1, 2 } },
        { "clone_relative", "Clone (relative source)", "6", { 4, 1, 0 } },
        { "clone_absolute", "Clone (absolute source)", "Ctrl+6", { 4, 1, 1 } },
    };
    const QList<QAction*> actions = editor->actionGroup()->actions();
    // Fatal on purpose: the loop indexes rows by action number, and a longer action list would
    // read past the array.
    ASSERT_EQ(actions.size(), static_cast<int>(std::size(rows)));
    for (int i = 0; i < actions.size(); ++i) {
        const Row& row = rows[i];
        QAction* made = actions[i];
        EXPECT_EQ(made->objectName(), row.name);
        EXPECT_EQ(made->text(), row.text) << row.name;
        EXPECT_EQ(made->shortcut().toString(), row.key) << row.name;
        EXPECT_EQ(ToolDesc::fromVariant(made->data()), row.desc) << row.name;
        EXPECT_TRUE(made->isCheckable()) << row.name;
        EXPECT_FALSE(made->icon().isNull()) << row.name;
        // Qt delivers a shortcut to an action through a widget it has been added to; sitting in
        // the action group alone would not make the key work.
        EXPECT_TRUE(window()->actions().contains(made)) << row.name << " answers keys on the main window";
    }
    EXPECT_FALSE(editor->actionGroup()->isEnabled()) << "no edited action yet";
    // A variant holding something else, here a string, converts to a default descriptor.
    EXPECT_EQ(ToolDesc::fromVariant(QVariant(QStringLiteral("Paint"))), ToolDesc());
    EXPECT_EQ(QMetaType::type("ToolDesc"), qMetaTypeId<ToolDesc>());
}

TEST_F(ToolEditorTest, AStoredUserKeyReplacesTheDefault)
{
    // The user key is in place before the editor is built, and the check right after construction
    // expects it. Eraser, for which nothing was stored, keeps its default 2.
    makeShortcuts(QStringLiteral("Paint"), QStringLiteral("7"));
    editor = std::make_unique<ToolEditor>();
    EXPECT_EQ(action("Paint")->shortcut().toString(), "7");
    EXPECT_EQ(action("Eraser")->shortcut().toString(), "2");
}

// Each gesture in turn on one document, starting with the layer's content as edition target (which selects
// the paint tool): the descriptor of the edited action, whether it is the object edited before, and the
// checked action.
TEST_F(ToolEditorTest, PicksByActionAndKeyGiveTheToolAndRememberItsSettings)
{
    makeShortcuts();
    editor = std::make_unique<ToolEditor>();
    // Key clicks are sent to this window further down, and Qt matches a window shortcut only while
    // its window is active.
    showWindow();
    openDocument();
    K7AppState::instance()->setEditionTarget(group);
    ASSERT_EQ(ToolDesc::of(edited()), (ToolDesc { 1, 1, 2 }));
    EXPECT_EQ(checked(), "Paint");
    EXPECT_TRUE(editor->actionGroup()->isEnabled());
    const Object firstPaint = edited();
    const Object strokeEmitter = ToolPresenter(firstPaint).stampsEmitter();

    // Same is expected where the first number of the descriptor stays, as from {1, 1, 2} to {1, 0,
    // 2}; a change of tool type, as from {1, 1, 2} to {0, 1, 2}, gives another object.
    enum Identity
    {
        Same,
        Other
    };
    struct Row
    {
        const char* action; // null: the key below
        int key;
        ToolDesc desc;
        Identity identity;
        const char* checked;
    };
    // The order matters, since every row starts from the tool the row before it left. Key 1 in the
    // fifth row, for instance, leaves the physical eraser and must still bring the paint tool back
    // with its stroke emitter.
    const Row rows[] = {
        { "Paint_Physics", 0, { 1, 0, 2 }, Same, "Paint_Physics" },
        { "Paint", 0, { 1, 1, 2 }, Same, "Paint" },
        { nullptr, Qt::Key_2, { 0, 1, 2 }, Other, "Eraser" },
        { "Eraser_Physics", 0, { 0, 0, 2 }, Same, "Eraser_Physics" },
        { nullptr, Qt::Key_1, { 1, 1, 2 }, Other, "Paint" },
        { "clone_relative", 0, { 4, 1, 0 }, Other, "clone_relative" },
        { "clone_absolute", 0, { 4, 1, 1 }, Same, "clone_absolute" },
        { nullptr, Qt::Key_4, { 5, 2, 2 }, Other, "Geometry" },
        { "Smudge", 0, { 3, 1, 2 }, Other, "Smudge" },
        { nullptr, Qt::Key_3, { 2, 1, 2 }, Other, "PaintProjective" },
    };
    for (const Row& row : rows) {
        const QString gesture = row.action ? QString::fromLatin1(row.action) : QKeySequence(row.key).toString();
        const Object before = edited();
        if (row.action)
            action(QString::fromLatin1(row.action))->trigger();
        else
            QTest::keyClick(window(), static_cast<Qt::Key>(row.key));
        EXPECT_EQ(ToolDesc::of(edited()), row.desc) << gesture.toStdString();
        EXPECT_EQ(edited() == before, row.identity == Same) << gesture.toStdString();
        EXPECT_EQ(checked(), row.checked) << gesture.toStdString();
    }
    EXPECT_EQ(ToolPresenter(edited()).alignment(), ToolPresenter::NoAlignment);

    // Back to the paint tool: a copy of the one left, with the stroke emitter it had.
    QTest::keyClick(window(), Qt::Key_1);
    EXPECT_NE(edited(), firstPaint);
    // Paint was left twice on the way, for the eraser and for the relative clone, and no gesture
    // altered its settings, so the hash still matches the first paint tool although the object is
    // a later copy.
    EXPECT_EQ(settingsOf(edited()), settingsOf(firstPaint));
    EXPECT_EQ(ToolPresenter(edited()).emitterType(), ToolPresenter::StrokeEmitter);
    EXPECT_NE(ToolPresenter(edited()).stampsEmitter().uid(), strokeEmitter.uid());
    EXPECT_EQ(K7AppState::instance()->undoStack()->count(), 0) << "a tool switch is no undo step";
}

TEST_F(ToolEditorTest, ThePhysicalVariantKeepsTheActionAndSwapsOnlyTheEmitter)
{
    makeShortcuts();
    editor = std::make_unique<ToolEditor>();
    openDocument();
    K7AppState::instance()->setEditionTarget(group);
    const Object paint = edited();
    // The presenter is made once and keeps reading the same paint object, so the checks after each
    // trigger see its current emitter. This works because the variants change the tool in place.
    const ToolPresenter tool(paint);
    const auto sourcesBefore = paint.arraySize("sourceColor");
    const Object brush = tool.brush();
    action("Paint_Physics")->trigger();
    EXPECT_EQ(edited(), paint);
    EXPECT_EQ(tool.brush(), brush) << "the brush shape stays";
    EXPECT_EQ(paint.arraySize("sourceColor"), sourcesBefore);
    EXPECT_EQ(tool.emitterType(), ToolPresenter::PhysicsEmitter);
    const uint64_t firstPhysics = tool.stampsEmitter().uid();
    action("Paint")->trigger();
    EXPECT_EQ(tool.emitterType(), ToolPresenter::StrokeEmitter);
    action("Paint_Physics")->trigger();
    EXPECT_EQ(tool.emitterType(), ToolPresenter::PhysicsEmitter);
    // The uid noted at the first switch tells the two physics emitters apart; the type alone would
    // be equal for both.
    EXPECT_NE(tool.stampsEmitter().uid(), firstPhysics) << "a copy of the physics emitter used before";
    EXPECT_EQ(checked(), "Paint_Physics");
}

TEST_F(ToolEditorTest, ABrushReplacedElsewhereMovesTheCheckAndKeepsTheEmitterItHad)
{
    makeShortcuts();
    editor = std::make_unique<ToolEditor>();
    openDocument();
    K7AppState::instance()->setEditionTarget(group);
    Object paint = edited();
    // The spacing of 0.7 marks this emitter, so that the last check can recognise its settings
    // after the brush has been replaced.
    ToolPresenter(paint).stampsEmitter().setPrimitive("spacing", 0.7f);
    // A preset gives the tool another brush, one with particles.
    Object brush = ToolPresenter(paint).brush().clone();
    // The clone alone receives the particles. The brush being replaced keeps its stroke emitter,
    // the one the tool has to return to.
    brush.setObject("stampsEmitter", createPhysicsEmitter(*context, nullptr, nullptr));
    paint.setObject("brush", brush);
    // No action was triggered here: the check has to follow from the change to the paint object
    // itself.
    EXPECT_EQ(checked(), "Paint_Physics");

    // The stroke variant brings back the emitter of the brush that was replaced.
    action("Paint")->trigger();
    EXPECT_EQ(edited(), paint);
    EXPECT_FLOAT_EQ(ToolPresenter(paint).stampsEmitter().getPrimitive("spacing").floatValue(), 0.7f);
}

TEST_F(ToolEditorTest, EachEditionModeHasItsOwnMemory)
{
    makeShortcuts();
    editor = std::make_unique<ToolEditor>();
    openDocument();
    K7AppState* state = K7AppState::instance();
    state->setEditionTarget(group);
    action("Eraser")->trigger();
    const Object eraser = edited();

    // Another layer's content is the same mode: the tool stays.
    state->setEditionTarget(otherGroup);
    // Plain equality, so not even a copy is made. Coming back from the mask further down does make
    // one.
    EXPECT_EQ(edited(), eraser);

    // The mask, first visited: the paint tool with the mask defaults.
    state->setEditionTarget(maskGroup);
    EXPECT_EQ(ToolDesc::of(edited()), (ToolDesc { 1, 1, 2 }));
    EXPECT_EQ(settingsOf(edited()), settingsOf(createDefaultPaint(*context, 0)));
    // Shows that the two defaults really differ; without it the check above would also pass if the
    // mask were given the content defaults, which the second argument 1 selects.
    EXPECT_NE(settingsOf(edited()), settingsOf(createDefaultPaint(*context, 1)));

    // Back in the content: a copy of the eraser last used there.
    state->setEditionTarget(group);
    EXPECT_EQ(ToolDesc::of(edited()), (ToolDesc { 0, 1, 2 }));
    EXPECT_NE(edited(), eraser);
    EXPECT_EQ(settingsOf(edited()), settingsOf(eraser));
    EXPECT_EQ(checked(), "Eraser");
}

TEST_F(ToolEditorTest, AnEffectTargetOrNoTargetLeavesNothingToPick)
{
    makeShortcuts();
    editor = std::make_unique<ToolEditor>();
    openDocument();
    K7AppState* state = K7AppState::instance();

    // No edition target: picking changes nothing.
    action("Eraser")->trigger();
    EXPECT_TRUE(edited().isNull());

    state->setEditionTarget(group);
    // Makes sure a tool is checked beforehand, so that the empty name below shows the check being
    // cleared.
    ASSERT_EQ(checked(), "Paint");
    state->setEditedActionAndTarget(fill);
    EXPECT_FALSE(editor->actionGroup()->isEnabled());
    EXPECT_EQ(checked(), "");
    EXPECT_EQ(edited(), fill) << "the effect itself is edited";
}

TEST_F(ToolEditorTest, ADocumentChangeForgetsEveryTool)
{
    makeShortcuts();
    editor = std::make_unique<ToolEditor>();
    openDocument();
    K7AppState* state = K7AppState::instance();
    state->setEditionTarget(group);
    action("Smudge")->trigger();
    // The target is cleared before the document goes, and both are null when the next document
    // opens. The memory of the smudge tool must not outlive this.
    state->setEditionTarget(Object());
    state->setDocument(Object());
    openDocument();
    state->setEditionTarget(group);
    // A remembered smudge tool would show here as {3, 1, 2}.
    EXPECT_EQ(ToolDesc::of(edited()), (ToolDesc { 1, 1, 2 })) << "not the smudge tool remembered before";
    EXPECT_EQ(settingsOf(edited()), settingsOf(createDefaultPaint(*context, 1)));
}

TEST_F(ToolEditorTest, APaintToolWithoutSourceForTheStackGetsOne)
{
    makeShortcuts();
    editor = std::make_unique<ToolEditor>();
    openDocument();
    Object paint = createDefaultPaint(*context, 1);
    paint.clearArray("sourceColor");
    Object foreign = context->createObject("DataSourceUniform");
    // The mask 0x100 shares no bit with 0x1, the channel checked below, so neither of the two
    // sources put into the tool serves it.
    foreign.setPrimitive("channelTypes", uint32_t(0x100));
    paint.appendObject("sourceColor", foreign);
    paint.appendObject("sourceColor", foreign.clone());
    K7AppState::instance()->setEditedAction(paint);
    // Two sources went in and the added one is appended, which puts it at index 2. The assertion
    // stops the test before that index is read from a shorter array.
    ASSERT_EQ(paint.arraySize("sourceColor"), 3u);
    EXPECT_EQ(paint.getObjectAt("sourceColor", 2).getIntegerMember("channelTypes"), 0x1u)
        << "a uniform source for the stack's first channel";

    // A single source is left alone while a mask is edited.
    Object masked = createDefaultPaint(*context, 0);
    masked.clearArray("sourceColor");
    masked.appendObject("sourceColor", foreign.clone());
    K7AppState::instance()->setEditionTarget(maskGroup);
    K7AppState::instance()->setEditedAction(masked);
    // The lone source again carries 0x100, yet nothing is appended: with the mask as target the
    // count stays at 1, where the same channels made the paint tool above grow from 2 to 3.
    EXPECT_EQ(masked.arraySize("sourceColor"), 1u);
}

} // namespace
} // namespace Qvx::test
