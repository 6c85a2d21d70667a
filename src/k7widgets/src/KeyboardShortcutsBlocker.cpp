/*
 * Keeps one registered event filter in a global pointer and puts it on, or takes it off, the
 * application object. The constructor registers the object, the destructor unregisters it, and the
 * free functions act on whatever is registered.
 */
#include "k7widgets/src/KeyboardShortcutsBlocker.h"

#include <QCoreApplication>
#include <QEvent>

namespace Qvx {

namespace {
KeyboardShortcutsBlocker* g_instance = nullptr;
}

KeyboardShortcutsBlocker::KeyboardShortcutsBlocker(QObject* parent)
    : QObject(parent)
{
    // The first object built registers itself; a later one leaves the registration alone, and its
    // destructor then does not clear it.
    if (!g_instance)
        g_instance = this;
}

KeyboardShortcutsBlocker::~KeyboardShortcutsBlocker()
{
    if (g_instance == this)
        g_instance = nullptr;
}

KeyboardShortcutsBlocker* KeyboardShortcutsBlocker::instance()
{
    return g_instance;
}

std::unique_ptr<KeyboardShortcutsBlocker> KeyboardShortcutsBlocker::createInstance()
{
    if (g_instance)
        return nullptr;
    return std::make_unique<KeyboardShortcutsBlocker>();
}

void KeyboardShortcutsBlocker::installOnApplication()
{
    installKeyboardShortcutsBlocker();
}

void KeyboardShortcutsBlocker::removeFromApplication()
{
    removeKeyboardShortcutsBlocker();
}

bool KeyboardShortcutsBlocker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Acceptance tells Qt that the key is claimed, so it does not look for a matching
        // shortcut.
        event->accept(); // the key goes to the focus widget as a plain key press
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void installKeyboardShortcutsBlocker()
{
    // Installs are not counted: Qt keeps a filter once per object, so a single removal ends the
    // blocking however often it was installed.
    if (g_instance && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(g_instance);
}

void removeKeyboardShortcutsBlocker()
{
    if (g_instance && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(g_instance);
}

} // namespace Qvx
