/*
 * Offers the painting tools as checkable actions in one exclusive group and replaces the
 * application state's edited action when one is triggered. Tool settings are remembered as clones
 * by edition mode and tool type, with the emitters stored apart, so that returning to a tool
 * brings them back. Control runs in a circle: select() sets the edited action, and the state's
 * signal leads to onEditedActionChanged(), which stores the outgoing action, adopts the new one
 * and updates the check marks. A data listener catches brush changes made within the same action.
 */
#include "painteditor/src/ToolEditor.h"

#include "data/src/BaseListener.h"
#include "data/src/DataClassType.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/EditionTargetPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/src/PreviewsUtils.h"
#include "datautils/src/SourceBuilders.h"
#include "datautils/src/SourcePresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7settings/src/ShortcutSettings.h"
#include "k7widgets/src/ToolButtonMenu.h"
#include "log/src/LogManager.h"
#include "painteditor/src/DefaultToolActions.h"
#include "painteditor/src/DefaultToolResources.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QMap>
#include <QPointer>
#include <QSignalBlocker>
#include <QVector>
#include <iterator>

namespace Qvx {

namespace {

enum EditionMode : int
{
    MaskMode = 0,
    ContentMode = 1,
    NoMode = 2,
};

struct CatalogueAction
{
    const char* objectName;
    ToolDesc desc;
    // Null: the tool-type label of the descriptor.
    const char* text;
    const char* icon;
    int key;
};

struct CatalogueButton
{
    const char* objectName;
    CatalogueAction actions[2];
    // The array has room for two; a button with one action leaves the second entry empty, so loops
    // must stop at this count.
    int actionCount;
};

// The two rows of a button differ in one descriptor number: Paint has { 1, 1, 2 } and
// Paint_Physics { 1, 0, 2 }, while the clone rows differ in the last. refresh() needs these to
// agree with what ToolDesc::of() reads from an action, or the button is not checked.
const CatalogueButton kCatalogue[] = {
    { "Paint",
        { { "Paint", { 1, 1, 2 }, nullptr, "tool_brush", Qt::Key_1 },
            { "Paint_Physics", { 1, 0, 2 }, nullptr, "tool_brush_phy", Qt::CTRL + Qt::Key_1 } },
        2 },
    { "Eraser",
        { { "Eraser", { 0, 1, 2 }, nullptr, "tool_eraser", Qt::Key_2 },
            { "Eraser_Physics", { 0, 0, 2 }, nullptr, "tool_eraser_phy", Qt::CTRL + Qt::Key_2 } },
        2 },
    { "PaintProjective",
        { { "PaintProjective", { 2, 1, 2 }, nullptr, "tool_paint_proj", Qt::Key_3 },
            { "PaintProjective_Physics", { 2, 0, 2 }, nullptr, "tool_paint_proj_phy", Qt::CTRL + Qt::Key_3 } },
        2 },
    { "Geometry", { { "Geometry", { 5, 2, 2 }, nullptr, "tool_geometry", Qt::Key_4 } }, 1 },
    { "Smudge", { { "Smudge", { 3, 1, 2 }, nullptr, "tool_smudge", Qt::Key_5 } }, 1 },
    { "Clone",
        { { "clone_relative", { 4, 1, 0 }, QT_TRANSLATE_NOOP("Qvx::ToolEditor", "Clone (relative source)"),
              "tool_clone", Qt::Key_6 },
            { "clone_absolute", { 4, 1, 1 }, QT_TRANSLATE_NOOP("Qvx::ToolEditor", "Clone (absolute source)"),
                "tool_clone_absolute", Qt::CTRL + Qt::Key_6 } },
        2 },
};

// The particle variants of a tool share one action with the stroke variant: only the brush's emitter differs.
struct ToolMemoryEntry
{
    Object action;
    // Clones by emitter type, so the settings of one variant survive while the other is in use.
    QMap<int, Object> emitters;
};

struct ModeToolMemory
{
    QMap<int, ToolMemoryEntry> tools;
    // Stays InvalidTool until a tool is remembered in this mode; entering the mode then falls back
    // to Paint.
    int lastToolType = ToolPresenter::InvalidTool;
};

struct ToolMemory
{
    QMap<int, ModeToolMemory> modes;
    int currentMode = NoMode;
    // The live edited action while it is hostable.
    Object currentAction;
};

// An action that fails this test is not remembered and leaves the group disabled.
bool isHostable(const ToolPresenter& tool)
{
    return tool.isValid() && tool.isBrushOrDecalTool();
}

// An invalid target, or one that is no action group, gives NoMode, in which tools are neither
// selected nor remembered.
int editionModeOf(const Object& target)
{
    const EditionTargetPresenter presenter(target);
    if (!presenter.isValid() || !presenter.isActionGroup())
        return NoMode;
    return presenter.isInMask() ? MaskMode : ContentMode;
}

Object createDefaultAction(int toolType, DataContext& context, int mode)
{
    switch (toolType) {
    case ToolPresenter::Eraser:
        return createDefaultEraser(context);
    case ToolPresenter::Paint:
        return createDefaultPaint(context, mode);
    case ToolPresenter::Projection:
        return createDefaultProjection(context, mode);
    case ToolPresenter::Smudge:
        return createDefaultSmudge(context);
    case ToolPresenter::Clone:
        return createDefaultClone(context);
    case ToolPresenter::Decal:
        return createDefaultDecal(context, mode);
    // Other types give an empty object instead of an exception, and the callers hand it to
    // setEditedAction() as it is.
    default:
        return Object();
    }
}

void logFailure(const DataException& error)
{
    logDebugError(toolEditorChannel()) << error.what();
}

} // namespace

ToolDesc ToolDesc::of(const Object& action)
{
    const ToolPresenter tool(action);
    ToolDesc desc;
    desc.toolType = tool.toolType();
    desc.emitterType = tool.emitterType();
    desc.cloneMode = tool.alignment();
    return desc;
}

ToolDesc ToolDesc::fromVariant(const QVariant& value)
{
    // Registering here as well makes the conversion work before a ToolEditor exists. A variant of
    // another kind gives a default descriptor.
    registerToolDescMetaType();
    if (value.canConvert<ToolDesc>())
        return value.value<ToolDesc>();
    return ToolDesc();
}

void registerToolDescMetaType()
{
    static const int id = qRegisterMetaType<ToolDesc>("ToolDesc");
    (void)id;
}

class ToolEditor::Impl_ : public BaseListener
{
public:
    explicit Impl_(ToolEditor* owner)
        : owner_(owner)
    {
    }
    ~Impl_() override
    {
        // The context must not keep a pointer to a destroyed listener.
        if (DataContext* listened = context())
            listened->removeListener(this);
        // The group is a child of the ToolEditor; deleting it here also takes it out of the
        // parent's children, so it is not deleted twice.
        delete group;
    }

    void onNotification(uint32_t flags, const Object& object, const DataMemberType* member) override;

    void select(const ToolDesc& desc, int mode);
    void selectType(int toolType, int mode);
    Object takeOrCreate(int toolType, int mode);
    void swapEmitter(const Object& action, int emitterType, ModeToolMemory& memory);
    void remember(const Object& action, ModeToolMemory& memory);
    void rememberCurrent();
    void refresh();
    void ensureColorSource(const Object& action);
    void listenTo(const Object& action);

    ToolEditor* owner_;
    ToolMemory memory;
    QActionGroup* group = nullptr;
    // Shown by the "Tools" bar, which owns them; they list the actions, so they go first.
    QList<QPointer<ToolButtonMenu>> buttons;
    DefaultToolResources resources;
};

// Alters the live action in place if the tool type stays the same, and otherwise takes a
// remembered clone or a new default. From Paint to Paint_Physics only the emitter is exchanged and
// the other settings remain; from Paint to Eraser the whole action is replaced.
void ToolEditor::Impl_::select(const ToolDesc& desc, int mode)
{
    if (mode == NoMode)
        return;
    Object candidate;
    if (ToolPresenter(memory.currentAction).toolType() == desc.toolType)
        candidate = memory.currentAction;
    else
        candidate = takeOrCreate(desc.toolType, mode);
    const ToolPresenter tool(candidate);
    if (candidate.isValid() && desc.emitterType != tool.emitterType())
        swapEmitter(candidate, desc.emitterType, memory.modes[mode]);
    // Any clone mode but Aligned, including one that a descriptor leaves unset, becomes
    // NotAligned.
    if (tool.toolType() == ToolPresenter::Clone)
        ToolPresenter(candidate).setAlignment(
            desc.cloneMode == ToolPresenter::Aligned ? ToolPresenter::Aligned : ToolPresenter::NotAligned);
    K7AppState::instance()->setEditedAction(candidate);
}

// Unlike select(), this does not reuse the live action even when the type is the current one: it
// puts in a clone from memory or a new default.
void ToolEditor::Impl_::selectType(int toolType, int mode)
{
    if (mode == NoMode)
        return;
    K7AppState::instance()->setEditedAction(takeOrCreate(toolType, mode));
}

Object ToolEditor::Impl_::takeOrCreate(int toolType, int mode)
{
    // constFind() keeps a mere lookup from adding empty entries to the memory.
    const auto modeMemory = memory.modes.constFind(mode);
    if (modeMemory != memory.modes.cend()) {
        const auto entry = modeMemory->tools.constFind(toolType);
        // Handing out a clone keeps later edits of the live action from changing the remembered
        // one.
        if (entry != modeMemory->tools.cend() && entry->action.isValid())
            return entry->action.clone();
    }
    K7AppState* state = K7AppState::instance();
    if (!state->hasDocument())
        return Object();
    // A new action is a free object of its own already: it needs no further copy.
    return createDefaultAction(toolType, *state->documentRoot(), mode);
}

// Gives the action an emitter of the wanted type, from memory if there is one and otherwise a new
// default, and stores the one it had.
void ToolEditor::Impl_::swapEmitter(const Object& action, int emitterType, ModeToolMemory& modeMemory)
{
    const ToolPresenter tool(action);
    ToolMemoryEntry& entry = modeMemory.tools[tool.toolType()];
    // For a type not seen before, operator[] adds an empty object, which isValid() then tells from
    // a stored one.
    const Object stored = entry.emitters[emitterType];
    Object emitter;
    if (stored.isValid()) {
        emitter = stored.clone();
    } else if (K7AppState::instance()->hasDocument()) {
        DataContext& context = *K7AppState::instance()->documentRoot();
        if (emitterType == ToolPresenter::StrokeEmitter)
            emitter = createStrokeEmitter(context);
        else if (emitterType == ToolPresenter::PhysicsEmitter)
            emitter = createPhysicsEmitter(context, defaultEmitter(), defaultReceiver());
    }
    // The old emitter is saved while the action still holds it and reports its type. The
    // setObject() below can come back through onNotification() into rememberCurrent(), which
    // writes this same memory, so entry is not used after it.
    entry.emitters[tool.emitterType()] = tool.stampsEmitter().clone();
    const ObjectSlot slot = tool.stampsEmitterSlot();
    if (slot.isValid() && slot.object() != emitter)
        Object(slot.owner()).setObject(slot.memberName().toStdString(), emitter);
}

// Takes a snapshot of the action and makes its type the one to return to in this mode. The emitter
// is stored a second time by its type, because the next snapshot of the other variant overwrites
// entry.action.
void ToolEditor::Impl_::remember(const Object& action, ModeToolMemory& modeMemory)
{
    const ToolPresenter tool(action);
    if (!isHostable(tool))
        return;
    modeMemory.lastToolType = tool.toolType();
    ToolMemoryEntry& entry = modeMemory.tools[tool.toolType()];
    entry.action = action.clone();
    if (tool.emitterType() != ToolPresenter::NoEmitter)
        entry.emitters[tool.emitterType()] = tool.stampsEmitter().clone();
}

void ToolEditor::Impl_::rememberCurrent()
{
    if (memory.currentMode != NoMode)
        remember(memory.currentAction, memory.modes[memory.currentMode]);
}

// Makes the group mirror the edited action. It is disabled when that action is no brush or decal
// tool, or when it is itself the edition target.
void ToolEditor::Impl_::refresh()
{
    K7AppState* state = K7AppState::instance();
    const Object edited = state->editedAction();
    const bool enabled = isHostable(ToolPresenter(edited)) && !state->isEditionTargetEditedAction();
    group->setEnabled(enabled);
    if (enabled) {
        const ToolDesc desc = ToolDesc::of(edited);
        const QList<QAction*> actions = group->actions();
        for (QAction* action : actions) {
            if (ToolDesc::fromVariant(action->data()) == desc) {
                // While blocked the group emits nothing, so moving the check mark cannot come back
                // as a choice of tool.
                const QSignalBlocker blocker(group);
                action->setChecked(true);
                return;
            }
        }
    }
    // Disabled, or a tool none of the actions stands for (a smudge carrying particles): nothing checked. The
    // action's own signals stay on: the group learns of the change through them, and nothing here listens to
    // toggled.
    if (QAction* checked = group->checkedAction()) {
        const QSignalBlocker blocker(group);
        checked->setChecked(false);
    }
}

// Appends a uniform source when a brush action has none for the edited stack's channels. With
// stack bits 0110, a source with 0100 overlaps and nothing is added; one with 1001 gives 0, so a
// source with the first channel's default value is appended. An action without sources gets one as
// well.
void ToolEditor::Impl_::ensureColorSource(const Object& action)
{
    K7AppState* state = K7AppState::instance();
    const MaterialStackPresenter stack(state->editedStack());
    const ToolPresenter tool(action);
    if (!stack.isValid() || !tool.isValid() || !tool.isBrushTool())
        return;
    const ObjectSlot sources = tool.sourcesSlot();
    if (!sources.isValid())
        return;
    const int channelTypes = stack.channelTypes();
    if (channelTypes == 0)
        return;
    const auto range = sources.objectArray();
    QVector<Object> present;
    for (auto it = range.first; it != range.second; ++it)
        present << *it;
    // A single source is kept whatever its channel types if it is procedural or the edition target
    // lies in a mask. With two or more sources only the channel test below decides.
    if (present.size() == 1) {
        if (SourcePresenter(present.front()).sourceType() == SourcePresenter::ProceduralSource)
            return;
        const Object target = state->editionTarget();
        if (target.isValid() && isInMask(target))
            return;
    }
    for (const Object& source : present) {
        if (source.getIntegerMember("channelTypes") & static_cast<uint32_t>(channelTypes))
            return;
    }
    const QList<Object> channels = stack.channels();
    if (channels.isEmpty())
        return;
    const int firstType = channels.front().getIntValue("type");
    const Object source = createUniformSource(*action.context(), UniformValue::channelDefault(firstType));
    Object(action).appendObject(sources.memberName().toStdString(), source);
}

// Listens to one data context at a time, that of the edited action. An invalid action leaves the
// present listening as it is.
void ToolEditor::Impl_::listenTo(const Object& action)
{
    if (!action.isValid() || context() == action.context())
        return;
    if (DataContext* previous = context())
        previous->removeListener(this);
    action.context()->addListener(this);
}

// Reacts only to the brush member of the edited action. Before the change the old emitter is still
// in place and can be remembered; after it another variant's button may have to be checked. The
// flags are compared as a whole, so a value with further bits set is ignored.
void ToolEditor::Impl_::onNotification(uint32_t flags, const Object& object, const DataMemberType* member)
{
    if (!member || member->name != "brush" || object.isNull())
        return;
    if (object.uid() != K7AppState::instance()->editedAction().uid())
        return;
    if (flags == DataChange_MemberAboutToBeSet)
        rememberCurrent();
    else if (flags == DataChange_MemberSet)
        refresh();
}

ToolEditor::ToolEditor()
    : impl_(new Impl_(this))
{
    registerToolDescMetaType();
    impl_->group = new QActionGroup(this);
    impl_->group->setExclusive(true);
    connect(impl_->group, &QActionGroup::triggered, this, &ToolEditor::onToolSelected);

    K7GuiApplication_* gui = K7GuiApplication_::instance();
    for (const CatalogueButton& entry : kCatalogue) {
        // Without a GUI application the button joins no tool bar and lives until the destructor
        // deletes it.
        auto* button = new ToolButtonMenu();
        button->setObjectName(QString::fromLatin1(entry.objectName));
        impl_->buttons << button;
        if (gui)
            gui->addWidgetToToolBar(K7GuiApplication_::TOOLS_TOOLBAR, button);
        for (int i = 0; i < entry.actionCount; ++i) {
            const CatalogueAction& row = entry.actions[i];
            const QString text = row.text ? tr(row.text)
                                          : toolTitle(static_cast<ToolPresenter::ToolType>(row.desc.toolType),
                                              static_cast<ToolPresenter::EmitterType>(row.desc.emitterType));
            const QIcon icon(QStringLiteral("style:painteditor/icons/%1.svg").arg(QLatin1String(row.icon)));
            auto* action = new QAction(icon, text, nullptr);
            button->addAction(action);
            action->setCheckable(true);
            // The descriptor travels with the action, and onToolSelected() and refresh() read it
            // back from there.
            action->setData(QVariant::fromValue(row.desc));
            action->setObjectName(QString::fromLatin1(row.objectName));
            const QString description
                = (row.desc.toolType == ToolPresenter::Clone ? tr("Select %1") : tr("Select %1 tool")).arg(text);
            registerShortcutAction(action, QKeySequence(row.key), description, 1);
            impl_->group->addAction(action);
        }
    }
    impl_->group->setEnabled(false);

    K7AppState* state = K7AppState::instance();
    connect(state, &K7AppState::editedActionChanged, this, &ToolEditor::onEditedActionChanged);
    connect(state, &K7AppState::editionTargetChanged, this, &ToolEditor::onEditionTargetChanged);
    connect(state, &K7AppState::documentChanged, this, &ToolEditor::onDocumentChanged);
    // Takes up an action that was being edited before the connections existed, for which no signal
    // will come.
    impl_->refresh();
}

ToolEditor::~ToolEditor()
{
    // The actions have no parent: they go with the group's owner, after the buttons that list them.
    const QList<QAction*> actions = impl_->group->actions();
    // A button that its tool bar has destroyed already reads as null here, and deleting null does
    // nothing.
    for (const QPointer<ToolButtonMenu>& button : qAsConst(impl_->buttons))
        delete button.data();
    // The group goes with impl_, so its actions had to be listed beforehand.
    delete impl_;
    qDeleteAll(actions);
}

QActionGroup* ToolEditor::actionGroup() const
{
    return impl_->group;
}

void ToolEditor::selectTool(ToolPresenter::ToolType type)
{
    try {
        impl_->selectType(type, impl_->memory.currentMode);
    } catch (const DataException& error) {
        logFailure(error);
    }
}

void ToolEditor::onToolSelected(QAction* action)
{
    try {
        impl_->select(ToolDesc::fromVariant(action->data()), impl_->memory.currentMode);
    } catch (const DataException& error) {
        logFailure(error);
    }
}

// rememberCurrent() has to run while currentAction is still the outgoing action, so the assignment
// comes last. refresh() stands outside the try block, so the check marks follow the application
// state after a failure too.
void ToolEditor::onEditedActionChanged(Object action)
{
    try {
        impl_->listenTo(action);
        impl_->ensureColorSource(action);
        impl_->rememberCurrent();
        impl_->memory.currentAction = isHostable(ToolPresenter(action)) ? action : Object();
    } catch (const DataException& error) {
        logFailure(error);
    }
    impl_->refresh();
}

// Brings back the tool last used in the mode being entered. Leaving content with the eraser for a
// mask not yet visited selects Paint; going back finds Eraser as the last type and restores its
// clone. A new target in the same mode leaves the tool alone.
void ToolEditor::onEditionTargetChanged(Object target)
{
    const int mode = editionModeOf(target);
    ToolMemory& memory = impl_->memory;
    if (mode == memory.currentMode)
        return;
    try {
        impl_->rememberCurrent();
        int toolType = ToolPresenter::Paint;
        if (mode != NoMode && memory.modes[mode].lastToolType != ToolPresenter::InvalidTool)
            toolType = memory.modes[mode].lastToolType;
        // With NoMode this returns at once, and the edited action stays as it is.
        impl_->selectType(toolType, mode);
    } catch (const DataException& error) {
        logFailure(error);
    }
    // Only now: the edited-action change above is remembered under the mode being left.
    memory.currentMode = mode;
}

void ToolEditor::onDocumentChanged()
{
    // Drops the remembered tools and sets the mode back to NoMode, so the next target that is an
    // action group counts as a change of mode and brings up Paint.
    impl_->memory = ToolMemory();
}

} // namespace Qvx
