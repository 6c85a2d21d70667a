#pragma once

#include "k7settings/src/ActionBinding.h"
#include "k7settings/src/ModifierBinding.h"
#include "k7settings/src/MouseBinding.h"
#include "k7settings/src/ShortcutSettings.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <map>
#include <memory>

class QVBoxLayout;

namespace Qvx {

// The registry's private part: the three maps of bindings (ordered by identifier), the notices for the log, the
// host widget with the actions waiting for it, the three sections of the page, and the upgrade chain.
class ShortcutSettings_::Impl_ : public QObject
{
    Q_OBJECT

public:
    template <typename Binding> using Map = std::map<QString, std::unique_ptr<Binding>>;

    explicit Impl_(ShortcutSettings_& owner);
    ~Impl_() override;

    // Connects a new binding as the registry needs and keeps it under `identifier`.
    template <typename Binding>
    Binding* insert(Map<Binding>& map, const QString& identifier, std::unique_ptr<Binding> binding);
    // Defined here: the upgrade steps in another file call it too.
    template <typename Binding> static Binding* find(const Map<Binding>& map, const QString& identifier)
    {
        const auto it = map.find(identifier);
        return it == map.end() ? nullptr : it->second.get();
    }
    // Every binding: actions, then mouse bindings, then modifiers, each in identifier order.
    QList<ShortcutBinding*> allBindings() const;

    void addNotice(const QString& text) { notices << text; }
    void discardConflictingShortcuts(const QKeySequence& sequence, const QString& label);
    void discardConflictingMouseShortcuts(const MouseShortcut& value, const QString& label);
    template <typename Binding>
    bool updateDefaultShortcut(const Map<Binding>& map, const QKeySequence& oldSequence,
        const QKeySequence& newSequence, const QString& identifier, const QString& label);
    void upgradeFromVersion(int version);
    void checkStoredConflicts();

    ShortcutSettings_& owner;
    Map<ActionBinding> actions;
    Map<MouseBinding> mouse;
    Map<ModifierBinding> modifiers;
    QStringList notices;
    QPointer<QWidget> hostWidget;
    QList<QPointer<QAction>> pendingActions;
    QPointer<QVBoxLayout> actionsSection;
    QPointer<QVBoxLayout> mouseSection;
    QPointer<QVBoxLayout> modifiersSection;

public slots:
    void checkConflicts(ShortcutBinding* changed);
    void checkContrariness();
    void resetAllShortcuts();

private:
    // The upgrade steps, one per stored version.
    void upgradeMouseScheme();
    void renameToolMouseShortcuts();
    void reassignActionKey(const QString& identifier, int key, const QString& label);
    void clearObsoleteActions(const QStringList& identifiers);
    struct NewDefault
    {
        const char* identifier;
        int key;
        const char* label;
    };
    // Discards the bindings on the key of each entry that the store had no value for.
    void discardForNewActions(std::initializer_list<NewDefault> entries);
    void moveMouseBinding(const QString& from, const QString& to);
};

} // namespace Qvx
