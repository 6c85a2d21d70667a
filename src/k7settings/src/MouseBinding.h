#pragma once

#include "k7settings/src/MouseShortcut.h"
#include "k7settings/src/ShortcutBinding.h"

namespace Qvx {

// A mouse button with keyboard modifiers and optionally one key held during the click.
class MouseBinding : public ShortcutBinding
{
    Q_OBJECT

public:
    MouseBinding(const QString& identifier, const MouseShortcut& value);
    ~MouseBinding() override;

    QString identifier() const { return identifier_; }
    // Moves the binding under another identifier (an upgrade renaming it).
    void setIdentifier(const QString& identifier) { identifier_ = identifier; }
    MouseShortcut value() const { return value_; }
    // Emits mouseShortcutChanged and refreshes the row when the value differs.
    void setValue(const MouseShortcut& value);
    MouseShortcut defaultValue() const { return default_; }
    void setDefaultValue(const MouseShortcut& value);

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

signals:
    void mouseShortcutChanged(const QString& identifier);

public slots:
    void resetShortcutToDefault() override;
    void clearShortcut() override;

private:
    QString identifier_;
    MouseShortcut value_;
    MouseShortcut default_;
};

} // namespace Qvx
