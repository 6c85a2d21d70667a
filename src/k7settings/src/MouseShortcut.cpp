/*
 * Streams a mouse shortcut and registers its meta-type. Both operators must keep the same field
 * order, or stored values would be read into the wrong fields.
 */
#include "k7settings/src/MouseShortcut.h"

#include <mutex>

QDataStream& operator<<(QDataStream& stream, const MouseShortcut& shortcut)
{
    return stream << shortcut.modifiers << shortcut.button << shortcut.key;
}

QDataStream& operator>>(QDataStream& stream, MouseShortcut& shortcut)
{
    return stream >> shortcut.modifiers >> shortcut.button >> shortcut.key;
}

namespace Qvx {

void registerMouseShortcutType()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<MouseShortcut>("MouseShortcut");
        // QVariant needs these operators to save and load the type.
        qRegisterMetaTypeStreamOperators<MouseShortcut>("MouseShortcut");
    });
}

} // namespace Qvx
