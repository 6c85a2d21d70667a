#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <memory>

class QAction;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QToolButton;
class QWidget;

namespace Qvx {

class ActionBinding;
class ModifierBinding;
class MouseBinding;

// The widgets of a binding's row in the shortcuts page ("ShortcutBinding"). The row widget belongs to the
// page's layout; the binding keeps this structure.
struct ShortcutBindingForm
{
    QPointer<QWidget> widget;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* description = nullptr;
    QLabel* binding = nullptr;
    QLineEdit* lineEdit = nullptr;
    QToolButton* edit = nullptr;
    QLabel* warning = nullptr;
};

// One binding of the shortcut registry: an action's key, a mouse shortcut or a hold key. It knows its value and
// default, the other bindings it conflicts with, and, once it has a row in the page, edits itself in place: the
// edit button starts a capture in the row's line edit, which this binding filters. Bindings without a row (a
// stored value nothing registered) take part in nothing visible. Private to the settings module; GUI thread.
class ShortcutBinding : public QObject
{
    Q_OBJECT

public:
    ShortcutBinding();
    ~ShortcutBinding() override;

    // Double dispatch of the conflict table: asks `other` the test for this binding's kind.
    virtual bool conflictsWith(const ShortcutBinding& other) const = 0;
    virtual bool checkConflictWithModifier(const ModifierBinding& other) const = 0;
    virtual bool checkConflictWithMouse(const MouseBinding& other) const = 0;
    virtual bool checkConflictWithAction(const ActionBinding& other) const = 0;
    virtual QKeySequence keySequence() const = 0;
    virtual QString shortcutText() const = 0;
    // Capture while editing; true when the capture is done.
    virtual bool captureKey(QKeyEvent* event) = 0;
    virtual bool captureMouse(QMouseEvent* event) = 0;
    virtual bool matchesHeldKeys(Qt::KeyboardModifiers modifiers, int heldKey) const = 0;
    virtual bool isModified() const = 0;

    // Builds the row (replacing an earlier one) with `label` as its description.
    QWidget* createRowWidget(const QString& label);
    bool hasRow() const;
    const ShortcutBindingForm* form() const { return form_.get(); }
    QAction* clearAction() const { return clearAction_; }
    QAction* resetAction() const { return resetAction_; }
    // The row's description, empty without a row.
    QString description() const;

    // Records the verdict of the conflict test with `other`; only between bindings that both have rows.
    void setConflict(ShortcutBinding* other, bool conflict);
    bool hasConflicts() const { return !conflicts_.isEmpty(); }
    const QSet<ShortcutBinding*>& conflicts() const { return conflicts_; }

    // Registered by a component this run (else a stored value kept as it is).
    bool isRegistered() const { return registered_; }
    void setRegistered() { registered_ = true; }
    // Cleared by an upgrade step because its identifier is no longer used: its stored entry goes at the next save.
    bool isObsolete() const { return obsolete_; }
    void setObsolete() { obsolete_ = true; }

    // The binding being edited in the whole application, or null.
    static ShortcutBinding* editedBinding();

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void bindingChanged(ShortcutBinding* binding);
    void conflictStateChanged();

public slots:
    virtual void resetShortcutToDefault() = 0;
    virtual void clearShortcut() = 0;
    void onEditClicked();

protected:
    // After every change of the value: the row shows it and the registry re-checks conflicts.
    void refreshRow();
    int lastKey() const { return lastKey_; }

private:
    void addConflict(ShortcutBinding* other);
    void removeConflict(ShortcutBinding* other);
    void endEditing();

    std::unique_ptr<ShortcutBindingForm> form_;
    QAction* clearAction_ = nullptr;
    QAction* resetAction_ = nullptr;
    int lastKey_ = 0;
    QSet<ShortcutBinding*> conflicts_;
    bool registered_ = false;
    bool obsolete_ = false;
};

} // namespace Qvx
