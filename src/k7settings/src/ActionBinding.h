#pragma once

#include "k7settings/src/ShortcutBinding.h"

#include <QAction>
#include <QPointer>

namespace Qvx {

// The keyboard shortcut of an action (not owned). Its identifier is the key the registry holds it under, the
// action's object name. The last shortcut is kept when the action goes before the registry, so it is still saved.
class ActionBinding : public ShortcutBinding
{
    Q_OBJECT

public:
    explicit ActionBinding(QAction* action);
    ~ActionBinding() override;

    QAction* action() const { return action_; }
    // Takes `action` over and gives it the current shortcut; a placeholder before it is deleted, a real action
    // loses its key.
    void setAction(QAction* action);
    QKeySequence shortcut() const;
    void setShortcut(const QKeySequence& sequence);
    QKeySequence defaultShortcut() const { return default_; }
    void setDefaultShortcut(const QKeySequence& sequence);

    bool conflictsWith(const ShortcutBinding& other) const override;
    bool checkConflictWithModifier(const ModifierBinding& other) const override;
    bool checkConflictWithMouse(const MouseBinding& other) const override;
    bool checkConflictWithAction(const ActionBinding& other) const override;
    QKeySequence keySequence() const override;
    QString shortcutText() const override;
    bool captureKey(QKeyEvent* event) override;
    bool captureMouse(QMouseEvent* event) override;
    bool matchesHeldKeys(Qt::KeyboardModifiers modifiers, int heldKey) const override;
    bool isModified() const override;

public slots:
    void resetShortcutToDefault() override;
    void clearShortcut() override;

private:
    QPointer<QAction> action_;
    QKeySequence shortcut_;
    QKeySequence default_;
    bool hasValue_ = false;
};

} // namespace Qvx
