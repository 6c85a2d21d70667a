/*
 * Keeps an action's key in two places: the live QAction holds it while it exists, and shortcut_
 * holds the copy that is used once the action is gone. Edits, captured keys, resets and clears go
 * through setShortcut(), which writes both and refreshes the row. setAction() carries the key from
 * one action to the next.
 */
#include "k7settings/src/ActionBinding.h"

#include "k7settings/src/ModifierBinding.h"
#include "k7settings/src/MouseBinding.h"
#include "k7settings/src/SettingsConstants.h"
#include "k7settings/src/ShortcutKeys.h"

#include <QKeyEvent>

namespace Qvx {

ActionBinding::ActionBinding(QAction* action)
{
    setAction(action);
}

ActionBinding::~ActionBinding() = default;

void ActionBinding::setAction(QAction* action)
{
    // The key is read from the old action before that action is cleared or deleted below. A first
    // action brings its own key; once a value is held, a later action takes that one instead.
    if (action_)
        shortcut_ = action_->shortcut();
    else if (!hasValue_ && action)
        shortcut_ = action->shortcut();
    hasValue_ = true;
    if (action_ && action_ != action) {
        // A placeholder only held the stored value until the real action came; an action taken over by another
        // gives the key up, so that one press does not reach two actions.
        if (action_->text() == kTemporaryActionText)
            delete action_.data();
        else
            action_->setShortcut(QKeySequence());
    }
    action_ = action;
    if (action)
        action->setShortcut(shortcut_);
}

QKeySequence ActionBinding::shortcut() const
{
    return action_ ? action_->shortcut() : shortcut_;
}

void ActionBinding::setShortcut(const QKeySequence& sequence)
{
    shortcut_ = sequence;
    if (action_)
        action_->setShortcut(sequence);
    refreshRow();
}

void ActionBinding::setDefaultShortcut(const QKeySequence& sequence)
{
    default_ = sequence;
    refreshRow();
}

bool ActionBinding::conflictsWith(const ShortcutBinding& other) const
{
    // Double dispatch: `other` picks the check for its own type, with this binding passed as an
    // action.
    return other.checkConflictWithAction(*this);
}

bool ActionBinding::checkConflictWithModifier(const ModifierBinding& other) const
{
    return other.key() != 0 && shortcut() == QKeySequence(other.key());
}

bool ActionBinding::checkConflictWithMouse(const MouseBinding& other) const
{
    return other.value().key != 0 && shortcut() == mouseKeySequence(other.value());
}

bool ActionBinding::checkConflictWithAction(const ActionBinding& other) const
{
    // Two actions without a key do not clash, nor does an action with itself.
    return &other != this && !shortcut().isEmpty() && shortcut() == other.shortcut();
}

QKeySequence ActionBinding::keySequence() const
{
    return shortcut();
}

QString ActionBinding::shortcutText() const
{
    return keySequenceText(shortcut());
}

bool ActionBinding::captureKey(QKeyEvent* event)
{
    setShortcut(QKeySequence(event->key() | int(event->modifiers())));
    return true;
}

bool ActionBinding::captureMouse(QMouseEvent*)
{
    return false;
}

bool ActionBinding::matchesHeldKeys(Qt::KeyboardModifiers modifiers, int heldKey) const
{
    const QKeySequence sequence = shortcut();
    // Only the first chord of a sequence counts. Ctrl+Shift+S, 0x06000053, splits into modifiers
    // 0x06000000 and key 0x53.
    const int chord = sequence.isEmpty() ? 0 : sequence[0];
    return detail::heldKeysMatch(
        modifiers, heldKey, chord & int(Qt::KeyboardModifierMask), chord & ~int(Qt::KeyboardModifierMask), false);
}

bool ActionBinding::isModified() const
{
    return shortcut() != default_;
}

void ActionBinding::resetShortcutToDefault()
{
    setShortcut(default_);
}

void ActionBinding::clearShortcut()
{
    setShortcut(QKeySequence());
}

} // namespace Qvx
