/*
 * Turns key sequences and mouse shortcuts into display text, and decides which keys can be bound
 * and which bindings fit the keys held down. mouseShortcutText() packs modifiers and held key into
 * one chord with mouseKeySequence(), lets keySequenceText() write it and appends the button name.
 * The functions keep no state, so they can be called in any order.
 */
#include "k7settings/src/ShortcutKeys.h"

#include <QCoreApplication>

namespace Qvx {

bool isBindableKey(int key)
{
    // Tab is 0x01000001 in Qt, above the character range and outside F1 to F35, so it needs its
    // own test; Escape and Shift fail all three.
    return (key >= 0x20 && key <= 0xFFFFFF) || (key >= Qt::Key_F1 && key <= Qt::Key_F35) || key == Qt::Key_Tab;
}

QString keySequenceText(const QKeySequence& sequence)
{
    QStringList chords;
    for (int i = 0; i < sequence.count(); ++i) {
        const int chord = sequence[uint(i)];
        // The keypad flag is left out here because it gets its own prefix below.
        const int modifiers = chord & int(Qt::KeyboardModifierMask) & ~int(Qt::KeypadModifier);
        QString text;
        if (modifiers != 0)
            text += QKeySequence(modifiers).toString(QKeySequence::NativeText);
        if (chord & Qt::KeypadModifier)
            text += QCoreApplication::translate("QObject", "NP_");
        const int key = chord & ~int(Qt::KeyboardModifierMask);
        if (key != 0)
            text += QKeySequence(key).toString(QKeySequence::NativeText);
        chords << text;
    }
    return chords.join(QStringLiteral(", "));
}

QKeySequence mouseKeySequence(const MouseShortcut& shortcut)
{
    return QKeySequence(shortcut.key | shortcut.modifiers);
}

QString mouseShortcutText(const MouseShortcut& shortcut)
{
    if (shortcut.button == 0)
        return QString();
    QString button;
    switch (shortcut.button) {
    case Qt::LeftButton:
        button = QCoreApplication::translate("Qvx::MouseBinding", "Left");
        break;
    case Qt::RightButton:
        button = QCoreApplication::translate("Qvx::MouseBinding", "Right");
        break;
    case Qt::MiddleButton:
        button = QCoreApplication::translate("Qvx::MouseBinding", "Middle");
        break;
    case Qt::XButton1:
        button = QCoreApplication::translate("Qvx::MouseBinding", "Button 1");
        break;
    case Qt::XButton2:
        button = QCoreApplication::translate("Qvx::MouseBinding", "Button 2");
        break;
    default:
        break;
    }
    const QString keys = keySequenceText(mouseKeySequence(shortcut));
    if (keys.isEmpty())
        return button;
    // Modifiers alone already end in a plus, so "Ctrl+" gives "Ctrl+Left", while "Ctrl+S" needs
    // one put in between.
    return keys.endsWith(QLatin1Char('+')) ? keys + button : keys + QLatin1Char('+') + button;
}

} // namespace Qvx

namespace Qvx::detail {

bool heldKeysMatch(Qt::KeyboardModifiers held, int heldKey, int bindingModifiers, int bindingKey, bool mouse)
{
    const int flags = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const int h = int(held) & flags;
    const int b = bindingModifiers & flags;
    if ((h & ~b) != 0)
        return false;
    const bool proper = h != b;
    if (heldKey != 0)
        return heldKey == bindingKey && (proper || mouse);
    // With Ctrl held, the action Ctrl+S passes because S is still to be pressed; with S down too,
    // the test above refuses it.
    return proper || mouse || bindingKey != 0;
}

} // namespace Qvx::detail
