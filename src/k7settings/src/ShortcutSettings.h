#pragma once

#include "k7settings/src/AbstractSettings.h"

#include <QKeySequence>
#include <QStringList>
#include <memory>

class QAction;
class QMouseEvent;
class QWheelEvent;

namespace Qvx {

// The shortcut registry and the "Shortcuts" page of the preferences dialog. Components register their actions,
// mouse shortcuts and hold keys with a default; the registry applies the user's stored value, keeps the values in
// the group "Shortcuts" of the settings store, adapts values stored by older versions, shows conflicts while the
// user edits, and answers the viewport whether a mouse binding is pressed and which shortcuts continue the keys
// held now. The single instance is made by start-up before the main window and lives until the end; it does
// not own the registered actions. GUI thread only.
class ShortcutSettings_ : public AbstractSettings
{
    Q_OBJECT

public:
    ShortcutSettings_();
    ~ShortcutSettings_() override;

    // The registry start-up made; null before and after.
    static ShortcutSettings_* instance();

    // The identifier is the action's object name; a null label means the action's own text; `host` 1 also
    // adds the action to the host widget.
    void registerAction(
        QAction* action, const QKeySequence& defaultKey, const QString& label = QString(), int host = 0);
    void registerModifier(const QString& identifier, int defaultKey, const QString& label);
    void registerMouseShortcut(
        const QString& identifier, const QString& label, Qt::KeyboardModifiers modifiers, int button, int key);
    // The widget that receives the actions registered with the host flag (the main window).
    void setHostWidget(QWidget* widget);

    // Queries of the viewport; false (or zeros) for an identifier that is not held.
    bool mouseShortcut(const QString& identifier, int& key, Qt::KeyboardModifiers& modifiers, int& button) const;
    bool mouseBindingMatches(const QString& identifier, const QMouseEvent* event, int heldKey) const;
    bool wheelBindingMatches(const QString& identifier, const QWheelEvent* event, int heldKey) const;
    bool mouseModifiersMatch(const QString& identifier, Qt::KeyboardModifiers modifiers, int heldKey) const;
    bool modifierBindingMatches(const QString& identifier, int key) const;
    // The key of a registered hold key; -1 for an identifier that is not held.
    int modifierKey(const QString& identifier) const;
    // "binding\tlabel" lines of the keyboard helper: actions, an empty line, mouse shortcuts.
    QStringList shortcutsForHeldKeys(Qt::KeyboardModifiers modifiers, int heldKey) const;

    // What the loads found to tell the user (upgrades, stored conflicts); logged once the application started.
    QStringList notices() const;

    QString title() const override;
    QString name() const override;
    QIcon icon() const override;
    QIcon warningIcon() const override;
    bool isValid() const override;
    void load(QSettings& settings) override;
    bool save(QSettings& settings) override;
    QWidget* createWidget() override;

    class Impl_;

signals:
    void mouseShortcutChanged(const QString& identifier);
    void allActionBindingsChanged();

public slots:
    void onApplicationStarted();

private:
    std::unique_ptr<Impl_> impl_;
};

// Registers `action` with the registry of the run, or gives it `defaultKey` itself when there is none (a
// component built on its own, as in its tests).
void registerShortcutAction(
    QAction* action, const QKeySequence& defaultKey, const QString& label = QString(), int host = 0);

// The queries of the viewport through the registry of the run, or against the table of defaults when there is
// none (a component built on its own): a mouse binding's value, whether a mouse or wheel event matches it, and
// a hold key's key (-1 when unknown).
bool currentMouseShortcut(const QString& identifier, int& key, Qt::KeyboardModifiers& modifiers, int& button);
bool mouseBindingMatches(const QString& identifier, const QMouseEvent* event, int heldKey);
bool wheelBindingMatches(const QString& identifier, const QWheelEvent* event, int heldKey);
int currentModifierKey(const QString& identifier);

} // namespace Qvx
