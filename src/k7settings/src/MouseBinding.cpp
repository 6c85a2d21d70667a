/*
 * Holds one mouse shortcut with its default and gives it the capture, conflict and row behaviour
 * that ShortcutBinding asks for. Capture, clear and reset all go through setValue, which stores,
 * signals and refreshes the row only when the value differs. Conflict tests against modifier and
 * action bindings are handed to the other side, so only the mouse-to-mouse rule is decided here.
 */
#include "k7settings/src/MouseBinding.h"

#include "k7settings/src/ActionBinding.h"
#include "k7settings/src/ModifierBinding.h"
#include "k7settings/src/ShortcutKeys.h"

#include <QMouseEvent>

namespace Qvx {

MouseBinding::MouseBinding(const QString& identifier, const MouseShortcut& value)
    : identifier_(identifier)
    , value_(value)
{
}

MouseBinding::~MouseBinding() = default;

void MouseBinding::setValue(const MouseShortcut& value)
{
    if (value == value_)
        return;
    value_ = value;
    emit mouseShortcutChanged(identifier_);
    refreshRow();
}

void MouseBinding::setDefaultValue(const MouseShortcut& value)
{
    default_ = value;
    // A new default can change the answer of isModified, which decides whether the row's reset
    // action is enabled.
    refreshRow();
}

bool MouseBinding::conflictsWith(const ShortcutBinding& other) const
{
    return other.checkConflictWithMouse(*this);
}

bool MouseBinding::checkConflictWithModifier(const ModifierBinding& other) const
{
    return other.checkConflictWithMouse(*this);
}

bool MouseBinding::checkConflictWithMouse(const MouseBinding& other) const
{
    // A button of 0 means no binding, so two cleared bindings do not conflict with each other.
    return &other != this && value_.button != 0 && value_ == other.value_;
}

bool MouseBinding::checkConflictWithAction(const ActionBinding& other) const
{
    return other.checkConflictWithMouse(*this);
}

QKeySequence MouseBinding::keySequence() const
{
    return mouseKeySequence(value_);
}

QString MouseBinding::shortcutText() const
{
    return mouseShortcutText(value_);
}

bool MouseBinding::captureKey(QKeyEvent*)
{
    return false;
}

bool MouseBinding::captureMouse(QMouseEvent* event)
{
    // The base event filter keeps lastKey() at the key still held, or 0 after its release, so K
    // held during a click is stored with the button.
    setValue({ qint32(event->modifiers()), qint32(event->button()), qint32(lastKey()) });
    return true;
}

bool MouseBinding::matchesHeldKeys(Qt::KeyboardModifiers modifiers, int heldKey) const
{
    return detail::heldKeysMatch(modifiers, heldKey, value_.modifiers, value_.key, true);
}

bool MouseBinding::isModified() const
{
    return value_ != default_;
}

void MouseBinding::resetShortcutToDefault()
{
    setValue(default_);
}

void MouseBinding::clearShortcut()
{
    setValue(MouseShortcut());
}

} // namespace Qvx
