#pragma once

#include <QDataStream>
#include <QMetaType>
#include <QtGlobal>

// The value of a mouse binding: keyboard modifiers, the mouse button (0: no binding) and a key held during the
// click (0: none). Stored in the settings as the meta-type "MouseShortcut", streamed as three 32-bit integers.
struct MouseShortcut
{
    qint32 modifiers = 0;
    qint32 button = 0;
    qint32 key = 0;

    bool isEmpty() const { return modifiers == 0 && button == 0 && key == 0; }
    bool operator==(const MouseShortcut& other) const
    {
        return modifiers == other.modifiers && button == other.button && key == other.key;
    }
    bool operator!=(const MouseShortcut& other) const { return !(*this == other); }
};
Q_DECLARE_METATYPE(MouseShortcut)
Q_DECLARE_TYPEINFO(MouseShortcut, Q_MOVABLE_TYPE);

QDataStream& operator<<(QDataStream& stream, const MouseShortcut& shortcut);
QDataStream& operator>>(QDataStream& stream, MouseShortcut& shortcut);

namespace Qvx {
// Registers "MouseShortcut" and its stream operators with the meta-type system; once per process, any thread.
void registerMouseShortcutType();
} // namespace Qvx
