#pragma once

#include <QObject>
#include <memory>

namespace Qvx {

// An event filter that claims every shortcut-override event, so that no keyboard shortcut of the
// application fires while it is installed on the application object (for example while a context menu
// runs). The application uses one instance; GUI thread only.
class KeyboardShortcutsBlocker : public QObject
{
    Q_OBJECT

public:
    explicit KeyboardShortcutsBlocker(QObject* parent = nullptr);
    ~KeyboardShortcutsBlocker() override;

    // The application-wide instance; null until the GUI application made one.
    static KeyboardShortcutsBlocker* instance();
    // Makes the application-wide instance, owned by the caller (the GUI application); null when one exists
    // already, since the application keeps a single blocker.
    static std::unique_ptr<KeyboardShortcutsBlocker> createInstance();
    // installKeyboardShortcutsBlocker() and removeKeyboardShortcutsBlocker() below.
    static void installOnApplication();
    static void removeFromApplication();

    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Install the application-wide blocker on the application object, and remove it again. Without an
// instance both do nothing.
void installKeyboardShortcutsBlocker();
void removeKeyboardShortcutsBlocker();

// Installs the blocker for the lifetime of the guard (a running context menu).
class ShortcutsBlockedScope
{
public:
    ShortcutsBlockedScope() { installKeyboardShortcutsBlocker(); }
    ~ShortcutsBlockedScope() { removeKeyboardShortcutsBlocker(); }
    ShortcutsBlockedScope(const ShortcutsBlockedScope&) = delete;
    ShortcutsBlockedScope& operator=(const ShortcutsBlockedScope&) = delete;
};

} // namespace Qvx
