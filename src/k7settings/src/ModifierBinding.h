/*
 * Declares the shortcut binding for a lone key, which plugs into the conflict checks between
 * binding kinds by overriding one check for each kind.
 */
#pragma once

#include "k7settings/src/ShortcutBinding.h"

namespace Qvx {

// A single key held down while painting; no modifier flags.
class ModifierBinding : public ShortcutBinding
{
    Q_OBJECT

public:
    ModifierBinding(const QString& identifier, int key);
    ~ModifierBinding() override;

    QString identifier() const { return identifier_; }
    int key() const { return key_; }
    void setKey(int key);
    int defaultKey() const { return default_; }
    // The constructor leaves the default at 0, so a binding built with a nonzero key counts as
    // modified until its default is set to that key.
    void setDefaultKey(int key);

    bool conflictsWith(const ShortcutBinding& other) const override;
    bool checkConflictWithModifier(const ModifierBinding& other) const override;
    bool checkConflictWithMouse(const MouseBinding& other) const override;
    bool checkConflictWithAction(const ActionBinding& other) const override;
    QKeySequence keySequence() const override;
    QString shortcutText() const override;
    // Accepts every key event it is given, whereas captureMouse refuses every mouse event.
    bool captureKey(QKeyEvent* event) override;
    bool captureMouse(QMouseEvent* event) override;
    bool matchesHeldKeys(Qt::KeyboardModifiers modifiers, int heldKey) const override;
    bool isModified() const override;

public slots:
    void resetShortcutToDefault() override;
    void clearShortcut() override;

private:
    QString identifier_;
    int key_ = 0;
    int default_ = 0;
};

} // namespace Qvx
