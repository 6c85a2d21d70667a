#pragma once

#include "k7settings/src/MouseShortcut.h"

#include <QKeySequence>
#include <QString>

// How bindings are shown and which keys may be bound. GUI thread (the texts are translated).
namespace Qvx {

// True for character keys (0x20 to 0xFFFFFF), the function keys F1 to F35 and Tab: the keys a binding may take
// and the viewport keeps as its held key.
bool isBindableKey(int key);

// The chords of `sequence` joined by ", ", each as its modifiers ("Ctrl+"), "NP_" for a keypad key, then the key:
// Ctrl with the keypad 5 gives "Ctrl+NP_5".
QString keySequenceText(const QKeySequence& sequence);

// "Alt+Left", "S+Left", "Ctrl+S+Right"; empty without a button.
QString mouseShortcutText(const MouseShortcut& shortcut);

// The one-chord sequence of the held key plus the modifiers of `shortcut`.
QKeySequence mouseKeySequence(const MouseShortcut& shortcut);

} // namespace Qvx

namespace Qvx::detail {
// The keyboard helper's rule: the held modifiers are a subset of the binding's (Shift, Control, Alt and Meta
// only), a proper one unless the binding is a mouse binding or, with no key held, has a key of its own; a held
// key must equal the binding's key.
bool heldKeysMatch(Qt::KeyboardModifiers held, int heldKey, int bindingModifiers, int bindingKey, bool mouse);
} // namespace Qvx::detail
