/*
 * Holds one key and its default, and answers conflict, capture and display queries about them.
 * Capturing, resetting and clearing all go through setKey, which refreshes the row only on a real
 * change. Key 0 means unbound and conflicts with nothing in the modifier and mouse checks.
 */
#include "k7settings/src/ModifierBinding.h"

#include "k7settings/src/ActionBinding.h"
#include "k7settings/src/MouseBinding.h"
#include "k7settings/src/ShortcutKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace Qvx {

ModifierBinding::ModifierBinding(const QString& identifier, int key)
    : identifier_(identifier)
    , key_(key)
{
}

ModifierBinding::~ModifierBinding() = default;

void ModifierBinding::setKey(int key)
{
    if (key == key_)
        return;
    key_ = key;
    refreshRow();
}

void ModifierBinding::setDefaultKey(int key)
{
    default_ = key;
    // The row is refreshed even though the key stays the same, because isModified compares against
    // the default.
    refreshRow();
}

bool ModifierBinding::conflictsWith(const ShortcutBinding& other) const
{
    // Double dispatch: the other binding knows its own kind and is handed this one as a modifier.
    return other.checkConflictWithModifier(*this);
}

bool ModifierBinding::checkConflictWithModifier(const ModifierBinding& other) const
{
    // The identity test keeps a binding from conflicting with itself.
    return &other != this && key_ != 0 && key_ == other.key_;
}

bool ModifierBinding::checkConflictWithMouse(const MouseBinding& other) const
{
    return key_ != 0 && QKeySequence(key_) == mouseKeySequence(other.value());
}

bool ModifierBinding::checkConflictWithAction(const ActionBinding& other) const
{
    return other.checkConflictWithModifier(*this);
}

QKeySequence ModifierBinding::keySequence() const
{
    return QKeySequence(key_);
}

QString ModifierBinding::shortcutText() const
{
    const QString text = keySequenceText(keySequence());
    return text.isEmpty() ? text : QCoreApplication::translate("Qvx::ModifierBinding", text.toUtf8().constData());
}

bool ModifierBinding::captureKey(QKeyEvent* event)
{
    // Takes only the key code; modifier flags in the event are dropped.
    setKey(event->key());
    return true;
}

bool ModifierBinding::captureMouse(QMouseEvent*)
{
    return false;
}

bool ModifierBinding::matchesHeldKeys(Qt::KeyboardModifiers modifiers, int heldKey) const
{
    return detail::heldKeysMatch(modifiers, heldKey, 0, key_, false);
}

bool ModifierBinding::isModified() const
{
    return key_ != default_;
}

void ModifierBinding::resetShortcutToDefault()
{
    setKey(default_);
}

void ModifierBinding::clearShortcut()
{
    setKey(0);
}

} // namespace Qvx
