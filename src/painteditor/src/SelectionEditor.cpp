/*
 * Runs the quick mask as a state machine driven from two sides: the public calls, and the
 * application state's signals about the edition target and the edited stack. Impl_ holds the
 * current node, the edition target to go back to and the state, and its helpers change these
 * together. The public methods check the state first and, except for an inversion, emit
 * selectionStateChanged afterwards. Beginning a node clears the application state's selection
 * node, and finishing it publishes the node there. A change of the edited stack drops everything.
 */
#include "painteditor/src/SelectionEditor.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/Primitive.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/EditionTargetPresenter.h"
#include "datautils/src/PaintToolDefaults.h"
#include "k7applicationstate/src/K7AppState.h"
#include "log/src/LogManager.h"
#include "paintdata/src/PaintDataClasses.h"

namespace Qvx {

namespace {

const LogChannel& channel()
{
    static const LogChannel c = QStringLiteral("Selection editor");
    return c;
}

K7AppState& appState()
{
    return *K7AppState::instance();
}

// A valid presenter is not enough: the target must itself be an action group, so any other object,
// null included, suspends the quick mask.
bool isPaintableTarget(const Object& target)
{
    return EditionTargetPresenter(target).isValid() && target.is<PaintData::DataActionGroup>();
}

// The node's action group: element 0 of its actions' "items".
Object groupOf(const Object& node)
{
    return node.getObject("actions").getObjectAt("items", 0);
}

} // namespace

Object createSelectionNodeObject(DataContext& context)
{
    return context.createObject(PaintData::DataSelectionNode::staticDescriptor()->name);
}

Object createStackActions(DataContext& context)
{
    return context.createObject(PaintData::DataStackActions::staticDescriptor()->name);
}

bool isSelectionNode(const Object& object)
{
    return object.isValid() && object.is<PaintData::DataSelectionNode>();
}

struct SelectionEditor::Impl_
{
    // Null in Idle. It is kept through Unavailable when the quick mask was only suspended, so that
    // it can be published again.
    Object node;
    // Filled by beginNewNode and cleared as soon as it has been used or the user has left for
    // another target.
    Object savedTarget;
    int state = Unavailable;
    // The state to return to from Unavailable. It starts as Idle, so the first paintable target
    // leads there.
    int resumeState = Idle;
    bool ignoreTargetChanges = false;

    // The editor's own changes of the edition target are not reactions to the user.
    void setEditionTarget(const Object& target)
    {
        // The former value is put back instead of false, so a call nested in another one does not
        // lift the guard early.
        const bool previous = ignoreTargetChanges;
        ignoreTargetChanges = true;
        appState().setEditionTarget(target);
        ignoreTargetChanges = previous;
    }

    // Written straight into the document: quick-mask nodes never reach the undo stack.
    static Object createSelectionNode(const Object& parent)
    {
        try {
            DataContext* context = parent.context();
            if (!context)
                throw DataException("Null object access");
            // The node is built completely before it is attached, so an exception in an earlier
            // step leaves the parent unchanged.
            Object node = createSelectionNodeObject(*context);
            Object actions = createStackActions(*context);
            node.setObject("actions", actions);
            actions.appendObject("items", createActionGroup(*context, true, true));
            node.setPrimitive("maskInitial", Primitive(PaintData::EnumBase(1)));
            if (isSelectionNode(parent))
                Object(parent).appendObject("children", node);
            else
                Object(parent).appendObject("selections", node);
            return node;
        } catch (const DataException& e) {
            logError(channel(),
                QStringLiteral("%1:%2: %3")
                    .arg(QLatin1String(__FILE__))
                    .arg(__LINE__)
                    .arg(QString::fromUtf8(e.what())));
            return Object();
        }
    }

    // From Applied the current node becomes the parent; from Idle it is null and the edited stack
    // is used. The node is made before anything else is touched, so a failure returns false with
    // the target, selection node and state unchanged.
    bool beginNewNode()
    {
        const Object parent = node.isValid() ? node : appState().editedStack();
        const Object made = createSelectionNode(parent);
        if (!made.isValid())
            return false;
        node = made;
        appState().setSelectionNode(Object());
        // Must be read before the move below, or the target to return to would be the new node's
        // own group.
        savedTarget = appState().editionTarget();
        setEditionTarget(groupOf(node));
        state = Editing;
        return true;
    }

    void finishNode()
    {
        appState().setSelectionNode(node);
        // On applySelection the target is still the node's group and moves back to the saved one.
        // When the user has picked a target outside any selection node, that choice is kept.
        if (EditionTargetPresenter(appState().editionTarget()).enclosingSelectionNode().isValid())
            setEditionTarget(savedTarget);
        savedTarget = Object();
        state = Applied;
    }

    // In Applied the saved target is already null, so only leaving from Editing moves the edition
    // target.
    void leaveSelection()
    {
        if (savedTarget.isValid()) {
            setEditionTarget(savedTarget);
            savedTarget = Object();
        }
        appState().setSelectionNode(Object());
        node = Object();
        state = Idle;
    }
};

SelectionEditor::SelectionEditor()
    : impl_(std::make_unique<Impl_>())
{
    K7AppState* state = K7AppState::instance();
    connect(state, &K7AppState::editionTargetChanged, this, &SelectionEditor::onEditionTargetChanged);
    connect(state, &K7AppState::selectionNodeChanged, this, &SelectionEditor::onSelectionNodeChanged);
    connect(state, &K7AppState::editedStackAboutToChange, this, &SelectionEditor::onEditedStackAboutToChange);
}

SelectionEditor::~SelectionEditor() = default;

void SelectionEditor::startSelection()
{
    if (impl_->state != Idle && impl_->state != Applied)
        return;
    // A node that could not be made leaves the state as it was; the error is logged.
    if (impl_->beginNewNode())
        emit selectionStateChanged(impl_->state);
}

void SelectionEditor::applySelection()
{
    if (impl_->state != Editing)
        return;
    impl_->finishNode();
    emit selectionStateChanged(impl_->state);
}

void SelectionEditor::disableSelection()
{
    if (impl_->state != Editing && impl_->state != Applied)
        return;
    impl_->leaveSelection();
    emit selectionStateChanged(impl_->state);
}

// The saved target is left alone, so applying after several inversions still returns to the target
// from before startSelection.
void SelectionEditor::invertSelection()
{
    if (impl_->state != Editing || !impl_->node.isValid())
        return;
    try {
        DataModifier modifier; // no undo stack: applied at once
        invertMask(impl_->node.getObject("actions"), modifier);
    } catch (const DataException& e) {
        logError(channel(), QString::fromUtf8(e.what()));
        return;
    }
    const Object child = Impl_::createSelectionNode(impl_->node);
    if (!child.isValid())
        return;
    impl_->node = child;
    impl_->setEditionTarget(groupOf(child));
}

int SelectionEditor::state() const
{
    return impl_->state;
}

int SelectionEditor::resumeState() const
{
    return impl_->resumeState;
}

bool SelectionEditor::isEditing() const
{
    return impl_->state == Editing;
}

Object SelectionEditor::appliedSelectionNode() const
{
    return impl_->state == Applied ? impl_->node : Object();
}

Object SelectionEditor::node() const
{
    return impl_->node;
}

// For example, Applied with a null target becomes Unavailable with resumeState Applied; the next
// paintable target publishes the node again and gives Applied with resumeState Idle. A paintable
// target in Idle or Applied changes nothing and emits nothing.
void SelectionEditor::onEditionTargetChanged(Object target)
{
    if (impl_->ignoreTargetChanges)
        return;
    Impl_& d = *impl_;
    if (isPaintableTarget(target)) {
        switch (d.state) {
        case Unavailable:
            if (d.node.isValid())
                appState().setSelectionNode(d.node);
            d.state = d.resumeState;
            d.resumeState = Idle;
            break;
        // Picking another paintable target while painting the mask counts as applying it.
        case Editing:
            d.finishNode();
            break;
        default:
            return;
        }
    } else {
        switch (d.state) {
        case Unavailable:
            return;
        case Editing:
            // The node stays; it is applied when a paintable target returns.
            d.savedTarget = Object();
            // Applied and not Editing: the target that returns will be the user's choice, not the
            // node's group, so painting into the node does not go on.
            d.resumeState = Applied;
            d.state = Unavailable;
            break;
        default:
            d.resumeState = d.state;
            d.state = Unavailable;
            break;
        }
    }
    emit selectionStateChanged(d.state);
}

void SelectionEditor::onSelectionNodeChanged(Object) { }

// The node and the saved target belong to the stack being left, so they are dropped without moving
// the edition target back. The signal is emitted even if the state was Unavailable already.
void SelectionEditor::onEditedStackAboutToChange()
{
    impl_->node = Object();
    impl_->savedTarget = Object();
    impl_->state = Unavailable;
    impl_->resumeState = Idle;
    appState().setSelectionNode(Object());
    emit selectionStateChanged(Unavailable);
}

} // namespace Qvx
