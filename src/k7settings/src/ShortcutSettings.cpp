/*
 * Keeps the user's key, mouse and hold-key bindings, moves them between the settings store and the
 * running program, and answers whether an input event matches one. load() and the register
 * functions may come in either order: whichever is first creates the binding, and the other finds
 * it by identifier and completes it. Impl_ owns the bindings in three maps and listens to their
 * change signals to keep conflicts up to date. The free functions at the end go through the
 * current registry, or use the built-in defaults while there is none.
 */
#include "k7settings/src/ShortcutSettings.h"

#include "k7settings/src/DefaultShortcuts.h"
#include "k7settings/src/SettingsConstants.h"
#include "k7settings/src/ShortcutKeys.h"
#include "k7settings/src/ShortcutSettingsImpl.h"
#include "k7widgets/src/MessageBox.h"
#include "log/src/LogManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace Qvx {

namespace {
// Set by the constructor and cleared by the destructor; while it is null the free functions below
// answer from the tables of defaults.
ShortcutSettings_* g_instance = nullptr;

// Chooses the map a stored entry goes to. An entry of kind Other goes to none and does not count
// as stored.
enum class StoredKind
{
    Action,
    Mouse,
    Modifier,
    Other,
};

// The INI store of Linux gives every value back as text: two or more digits are a hold key's code, a typed
// "MouseShortcut" comes back as such, any other text is a key sequence. Stores that keep types give them.
StoredKind storedKind(const QVariant& value)
{
    // Tested before the switch, because a custom type has no case there and would end up as Other.
    if (value.userType() == qMetaTypeId<MouseShortcut>())
        return StoredKind::Mouse;
    switch (int(value.type())) {
    case QVariant::KeySequence:
    case QVariant::StringList:
        return StoredKind::Action;
    case QVariant::Int:
    case QVariant::UInt:
    case QVariant::LongLong:
    case QVariant::ULongLong:
        return StoredKind::Modifier;
    case QVariant::String: {
        const QString text = value.toString();
        // One digit is left to the key sequences, since "5" is the shortcut on the 5 key; "87" is
        // read as the code of W (0x57).
        const bool digits
            = text.size() >= 2 && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
        return digits ? StoredKind::Modifier : StoredKind::Action;
    }
    default:
        return StoredKind::Other;
    }
}

QKeySequence storedSequence(const QVariant& value)
{
    if (value.type() == QVariant::KeySequence)
        return value.value<QKeySequence>();
    // An unquoted "Ctrl+K, Ctrl+S" written by hand comes back as a list.
    const QString text
        = value.type() == QVariant::StringList ? value.toStringList().join(QStringLiteral(", ")) : value.toString();
    // Portable text does not depend on the language or platform, so a stored sequence reads back
    // the same after either changes.
    return QKeySequence::fromString(text, QKeySequence::PortableText);
}

int storedKey(const QVariant& value)
{
    const int key = value.toInt();
    // Undoes what save() does for a cleared hold key: the unknown key in the store becomes 0 in
    // memory.
    return key == Qt::Key_unknown ? 0 : key;
}

// The section label of the page; the style sheet finds it by its property.
QLabel* headerLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("header", true);
    return label;
}

// The label goes in first, so rows added later to the returned layout line up beneath it.
QVBoxLayout* addSection(QVBoxLayout* page, const QString& title, QWidget* parent)
{
    auto* section = new QVBoxLayout();
    section->addWidget(headerLabel(title, parent));
    page->addLayout(section);
    return section;
}

// A cleared binding keeps an empty entry while its default is not empty, so that it stays cleared at the next
// start; its entry goes when there is nothing to come back to, or when an upgrade retired the identifier.
bool dropsEmptyEntry(const ShortcutBinding& binding, bool defaultIsEmpty)
{
    // A binding known only from the store has no registered default to compare with, so its empty
    // entry stays unless it is obsolete.
    return binding.isObsolete() || (binding.isRegistered() && defaultIsEmpty);
}

bool isClearedKey(int key)
{
    return key == 0 || key == Qt::Key_unknown;
}
} // namespace

// ---- private part

ShortcutSettings_::Impl_::Impl_(ShortcutSettings_& owner)
    : owner(owner)
{
}

ShortcutSettings_::Impl_::~Impl_() = default;

// Callers look the identifier up first: storing under one that is already held would destroy the
// old binding and leave pointers to it dangling.
template <typename Binding>
Binding* ShortcutSettings_::Impl_::insert(
    Map<Binding>& map, const QString& identifier, std::unique_ptr<Binding> binding)
{
    // Taken before the move below, which leaves `binding` empty; the map owns the object from then
    // on.
    Binding* raw = binding.get();
    // The signal passes the binding that changed, so one edit compares that binding with the
    // others instead of checking every pair.
    connect(raw, &ShortcutBinding::bindingChanged, this, &Impl_::checkConflicts);
    connect(raw, &ShortcutBinding::bindingChanged, this, &Impl_::checkContrariness);
    connect(raw, &ShortcutBinding::conflictStateChanged, &owner, &AbstractSettings::validStateChanged);
    // The test is made at compile time because the other binding types need not have this signal.
    if constexpr (std::is_same_v<Binding, MouseBinding>)
        connect(raw, &MouseBinding::mouseShortcutChanged, &owner, &ShortcutSettings_::mouseShortcutChanged);
    map[identifier] = std::move(binding);
    return raw;
}

// The pointers are borrowed from the maps and become invalid once an entry is erased, so the list
// is built afresh for each use and not kept.
QList<ShortcutBinding*> ShortcutSettings_::Impl_::allBindings() const
{
    QList<ShortcutBinding*> all;
    for (const auto& entry : actions)
        all << entry.second.get();
    for (const auto& entry : mouse)
        all << entry.second.get();
    for (const auto& entry : modifiers)
        all << entry.second.get();
    return all;
}

// Hands over the result for each pair whether true or false, so that a conflict caused by the
// earlier value is withdrawn when the new value no longer clashes. A null argument is ignored.
void ShortcutSettings_::Impl_::checkConflicts(ShortcutBinding* changed)
{
    if (!changed)
        return;
    for (ShortcutBinding* other : allBindings())
        if (other != changed)
            changed->setConflict(other, changed->conflictsWith(*other));
}

// Runs after any binding change but looks at the actions alone: a single action without a row, or
// one that is not modified, stops the signal.
void ShortcutSettings_::Impl_::checkContrariness()
{
    for (const auto& entry : actions)
        if (!entry.second->hasRow() || !entry.second->isModified())
            return;
    emit owner.allActionBindingsChanged();
}

void ShortcutSettings_::Impl_::resetAllShortcuts()
{
    const QMessageBox::StandardButton answer = showMessageBox(MessageBoxKind::Question, owner.widget(),
        QStringLiteral("shortcuts_message_box"), QStringLiteral("Tavrel Limnex"),
        QCoreApplication::translate("Qvx::ShortcutSettings_::Impl_",
            "Are you sure you want to reset all the action and mouse shortcuts to their default value?"),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    // Any answer other than Ok leaves all the bindings as they are.
    if (answer != QMessageBox::Ok)
        return;
    for (ShortcutBinding* binding : allBindings())
        binding->resetShortcutToDefault();
}

// Looks for equal values among the actions and then, separately, among the mouse bindings. The
// first duplicate ends the search, so one call adds at most one notice, however many conflicts
// there are.
void ShortcutSettings_::Impl_::checkStoredConflicts()
{
    const QString notice = QCoreApplication::translate("Qvx::ShortcutSettings_::Impl_",
        "Conflicts have been detected in your shortcut settings.Please consult your settings to solve the issue.");
    QSet<QKeySequence> sequences;
    for (const auto& entry : actions) {
        const QKeySequence sequence = entry.second->shortcut();
        // Cleared bindings all share the empty sequence and would otherwise count as duplicates of
        // one another.
        if (sequence.isEmpty())
            continue;
        if (sequences.contains(sequence)) {
            addNotice(notice);
            return;
        }
        sequences.insert(sequence);
    }
    // A list needs no more than equality for its lookup, where a set would also need a hash of
    // MouseShortcut.
    QList<MouseShortcut> values;
    for (const auto& entry : mouse) {
        const MouseShortcut value = entry.second->value();
        if (value.isEmpty())
            continue;
        if (values.contains(value)) {
            addNotice(notice);
            return;
        }
        values << value;
    }
}

// ---- registry

ShortcutSettings_::ShortcutSettings_()
{
    // Comes before any load() can meet a stored value of this type.
    registerMouseShortcutType();
    impl_ = std::make_unique<Impl_>(*this);
    // Published last, so that instance() hands out a registry whose private part already exists.
    g_instance = this;
}

ShortcutSettings_::~ShortcutSettings_()
{
    // If a second registry has since taken the pointer over, that one stays current.
    if (g_instance == this)
        g_instance = nullptr;
    // Destroys the bindings while the placeholder actions made by load() still exist: those are
    // children of this object and are deleted later, by the QObject destructor.
    impl_.reset();
}

ShortcutSettings_* ShortcutSettings_::instance()
{
    return g_instance;
}

// Joins an action to its binding. If load() already made one, the binding swaps its placeholder
// for the real action and the user's stored sequence counts; otherwise the action starts with the
// default. With Ctrl+K stored and Ctrl+S as default, the binding keeps Ctrl+K and remembers Ctrl+S
// for a reset.
void ShortcutSettings_::registerAction(QAction* action, const QKeySequence& defaultKey, const QString& label, int host)
{
    if (!action)
        return;
    widget(); // the sections the row joins
    // The test is for null, not for empty, so a caller can pass "" to get a row without a label.
    const QString text = label.isNull() ? action->text() : label;
    // The object name has to be set and unique before registration: two actions with the same name
    // would share one binding.
    const QString identifier = action->objectName();
    ActionBinding* binding = Impl_::find(impl_->actions, identifier);
    if (binding) {
        binding->setAction(action);
    } else {
        // Set before the binding is made, because the binding is given nothing but the action and
        // has no other source for its first value.
        action->setShortcut(defaultKey);
        binding = impl_->insert(impl_->actions, identifier, std::make_unique<ActionBinding>(action));
    }
    // Lets the shortcut work in whichever window of the application is active, not just the one
    // the action belongs to.
    action->setShortcutContext(Qt::ApplicationShortcut);
    if (host == 1) {
        if (impl_->hostWidget)
            impl_->hostWidget->addAction(action);
        else
            impl_->pendingActions << action;
    }
    binding->setRegistered();
    binding->setDefaultShortcut(defaultKey);
    QWidget* row = binding->createRowWidget(text);
    if (impl_->actionsSection)
        impl_->actionsSection->addWidget(row);
}

// The default serves as the current key only when the binding is new; a key that load() put there
// stays, and the default is merely recorded beside it.
void ShortcutSettings_::registerModifier(const QString& identifier, int defaultKey, const QString& label)
{
    widget();
    ModifierBinding* binding = Impl_::find(impl_->modifiers, identifier);
    if (!binding)
        binding
            = impl_->insert(impl_->modifiers, identifier, std::make_unique<ModifierBinding>(identifier, defaultKey));
    binding->setRegistered();
    binding->setDefaultKey(defaultKey);
    QWidget* row = binding->createRowWidget(label);
    if (impl_->modifiersSection)
        impl_->modifiersSection->addWidget(row);
}

void ShortcutSettings_::registerMouseShortcut(
    const QString& identifier, const QString& label, Qt::KeyboardModifiers modifiers, int button, int key)
{
    widget();
    // The fields are ordered modifiers, button, key, unlike the arguments of mouseShortcut().
    const MouseShortcut value { qint32(modifiers), qint32(button), qint32(key) };
    MouseBinding* binding = Impl_::find(impl_->mouse, identifier);
    if (!binding)
        binding = impl_->insert(impl_->mouse, identifier, std::make_unique<MouseBinding>(identifier, value));
    binding->setRegistered();
    binding->setDefaultValue(value);
    QWidget* row = binding->createRowWidget(label);
    if (impl_->mouseSection)
        impl_->mouseSection->addWidget(row);
    // Sent even when the stored value was kept, so that listeners read the binding again once it
    // is registered.
    emit mouseShortcutChanged(identifier);
}

void ShortcutSettings_::setHostWidget(QWidget* widget)
{
    impl_->hostWidget = widget;
    if (!widget)
        return;
    // An action deleted while it waited has become null here and is skipped. The list is not
    // emptied, so a host set later receives the same actions.
    for (const QPointer<QAction>& action : qAsConst(impl_->pendingActions))
        if (action)
            widget->addAction(action);
}

bool ShortcutSettings_::mouseShortcut(
    const QString& identifier, int& key, Qt::KeyboardModifiers& modifiers, int& button) const
{
    const MouseBinding* binding = Impl_::find(impl_->mouse, identifier);
    const MouseShortcut value = binding ? binding->value() : MouseShortcut();
    key = value.key;
    modifiers = Qt::KeyboardModifiers(value.modifiers);
    button = value.button;
    return binding != nullptr;
}

bool ShortcutSettings_::mouseBindingMatches(const QString& identifier, const QMouseEvent* event, int heldKey) const
{
    const MouseBinding* binding = Impl_::find(impl_->mouse, identifier);
    if (!binding || !event)
        return false;
    const MouseShortcut value = binding->value();
    // Everything must be equal, not just contained: Alt+Left does not match while Shift or the
    // right button is also down. buttons() is the state after the event, so a release no longer
    // includes the released button.
    return int(event->modifiers()) == value.modifiers && int(event->buttons()) == value.button && heldKey == value.key;
}

bool ShortcutSettings_::wheelBindingMatches(const QString& identifier, const QWheelEvent* event, int heldKey) const
{
    // A wheel turn has no button of its own, so the button of the binding is left out of the
    // comparison.
    return event && mouseModifiersMatch(identifier, event->modifiers(), heldKey);
}

bool ShortcutSettings_::mouseModifiersMatch(
    const QString& identifier, Qt::KeyboardModifiers modifiers, int heldKey) const
{
    const MouseBinding* binding = Impl_::find(impl_->mouse, identifier);
    return binding && int(modifiers) == binding->value().modifiers && heldKey == binding->value().key;
}

bool ShortcutSettings_::modifierBindingMatches(const QString& identifier, int key) const
{
    const ModifierBinding* binding = Impl_::find(impl_->modifiers, identifier);
    return binding && binding->key() == key;
}

int ShortcutSettings_::modifierKey(const QString& identifier) const
{
    const ModifierBinding* binding = Impl_::find(impl_->modifiers, identifier);
    // The -1 separates an unknown identifier from a known hold key that was cleared, whose key can
    // be 0.
    return binding ? binding->key() : -1;
}

QStringList ShortcutSettings_::shortcutsForHeldKeys(Qt::KeyboardModifiers modifiers, int heldKey) const
{
    QStringList lines;
    const auto addLines = [&](const auto& map) {
        for (const auto& entry : map) {
            const ShortcutBinding& binding = *entry.second;
            // The row is tested first because the line takes its text from the row's form.
            if (binding.hasRow() && binding.matchesHeldKeys(modifiers, heldKey))
                lines << QStringLiteral("%1\t%2").arg(binding.form()->binding->text(), binding.description());
        }
    };
    addLines(impl_->actions);
    // Separates the two groups; without a matching action there is no leading empty line.
    if (!lines.isEmpty())
        lines << QString();
    addLines(impl_->mouse);
    return lines;
}

QStringList ShortcutSettings_::notices() const
{
    return impl_->notices;
}

QString ShortcutSettings_::title() const
{
    return tr("Shortcuts");
}

QString ShortcutSettings_::name() const
{
    return QStringLiteral("Shortcuts");
}

QIcon ShortcutSettings_::icon() const
{
    return QIcon(QStringLiteral("style:k7settings/icons/shortcuts.svg"));
}

QIcon ShortcutSettings_::warningIcon() const
{
    return QIcon(QStringLiteral("style:k7settings/icons/shortcuts_warning.svg"));
}

bool ShortcutSettings_::isValid() const
{
    const QList<ShortcutBinding*> all = impl_->allBindings();
    // Reads the conflict marks that checkConflicts() maintains; insert() forwards their changes as
    // validStateChanged, which tells the dialog to ask again.
    return std::none_of(all.begin(), all.end(), [](const ShortcutBinding* b) { return b->hasConflicts(); });
}

// Reads in a fixed order: stored values into bindings, defaults for registered bindings without an
// entry, the upgrade steps, then the conflict check. The upgrade has to see all the values, since
// its steps decide by which identifiers are held and which keys are taken.
void ShortcutSettings_::load(QSettings& settings)
{
    QSet<QString> stored;
    for (const QString& identifier : settings.allKeys()) {
        // These entries share the group with the bindings but are not bindings themselves.
        if (kShortcutReservedKeys.contains(identifier))
            continue;
        const QVariant value = settings.value(identifier);
        switch (storedKind(value)) {
        case StoredKind::Action: {
            const QKeySequence sequence = storedSequence(value);
            if (ActionBinding* binding = Impl_::find(impl_->actions, identifier)) {
                binding->setShortcut(sequence);
            } else {
                auto* placeholder = new QAction(kTemporaryActionText, this);
                placeholder->setObjectName(identifier);
                placeholder->setShortcut(sequence);
                impl_->insert(impl_->actions, identifier, std::make_unique<ActionBinding>(placeholder));
            }
            break;
        }
        case StoredKind::Mouse: {
            const MouseShortcut shortcut = value.value<MouseShortcut>();
            if (MouseBinding* binding = Impl_::find(impl_->mouse, identifier))
                binding->setValue(shortcut);
            else
                impl_->insert(impl_->mouse, identifier, std::make_unique<MouseBinding>(identifier, shortcut));
            break;
        }
        case StoredKind::Modifier: {
            const int key = storedKey(value);
            if (ModifierBinding* binding = Impl_::find(impl_->modifiers, identifier))
                binding->setKey(key);
            else
                impl_->insert(impl_->modifiers, identifier, std::make_unique<ModifierBinding>(identifier, key));
            break;
        }
        case StoredKind::Other:
            // Continues the outer loop and so skips the insert below: a registered binding with an
            // unusable entry goes back to its default.
            continue;
        }
        stored.insert(identifier);
    }
    // A registered binding the store holds nothing for has its default at the next start: a Cancel after an
    // edit brings that back too, rather than keeping the cancelled value for this run only.
    const auto resetUnstored = [&stored](const auto& map) {
        for (const auto& [identifier, binding] : map)
            if (binding->isRegistered() && !stored.contains(identifier))
                binding->resetShortcutToDefault();
    };
    resetUnstored(impl_->actions);
    resetUnstored(impl_->mouse);
    resetUnstored(impl_->modifiers);

    const QString versionKey = QLatin1String(kShortcutSettingsVersionKey);
    // A store without a version, such as a new one, counts as current and runs no upgrade step.
    const int version = settings.contains(versionKey) ? settings.value(versionKey).toInt() : kShortcutSettingsVersion;
    impl_->upgradeFromVersion(version);
    // Writes the adapted values and the new version at once, so the next load does not repeat the
    // steps or their notices.
    if (version < kShortcutSettingsVersion)
        save(settings);
    // Comes after the upgrade, which clears many duplicates itself; only those still left are
    // reported.
    impl_->checkStoredConflicts();
}

bool ShortcutSettings_::save(QSettings& settings)
{
    const QString versionKey = QLatin1String(kShortcutSettingsVersionKey);
    const int version = settings.contains(versionKey) ? settings.value(versionKey).toInt() : kShortcutSettingsVersion;
    // A store written by a newer version keeps its higher number, so that version will not upgrade
    // it again.
    if (version <= kShortcutSettingsVersion)
        settings.setValue(versionKey, kShortcutSettingsVersion);
    for (const auto& [identifier, binding] : impl_->actions) {
        const QKeySequence sequence = binding->shortcut();
        // With Ctrl+S as default, a cleared action is written as an empty sequence and stays
        // cleared; with an empty default its entry is removed, as a missing entry gives the same
        // result.
        if (sequence.isEmpty() && dropsEmptyEntry(*binding, binding->defaultShortcut().isEmpty()))
            settings.remove(identifier);
        else
            settings.setValue(identifier, sequence);
    }
    for (const auto& [identifier, binding] : impl_->mouse) {
        const MouseShortcut value = binding->value();
        if (value.isEmpty() && dropsEmptyEntry(*binding, binding->defaultValue().isEmpty()))
            settings.remove(identifier);
        else
            settings.setValue(identifier, QVariant::fromValue(value));
    }
    for (const auto& [identifier, binding] : impl_->modifiers) {
        const int key = binding->key();
        // Both forms of a cleared key, 0 and the unknown key, are treated alike, for the current
        // key and for the default.
        if (isClearedKey(key) && dropsEmptyEntry(*binding, isClearedKey(binding->defaultKey())))
            settings.remove(identifier);
        else
            // A cleared hold key is kept as the unknown key: a plain 0 would read back as the key sequence "0".
            settings.setValue(identifier, isClearedKey(key) ? int(Qt::Key_unknown) : key);
    }
    return true;
}

// Builds the page and sets the three section pointers that the register functions add their rows
// to. They are guarded pointers, so they turn null if the page is deleted, and those functions
// then skip adding the row.
QWidget* ShortcutSettings_::createWidget()
{
    auto* area = new QScrollArea();
    area->setBackgroundRole(QPalette::Window);
    area->setWidgetResizable(true);
    auto* content = new QWidget();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    impl_->actionsSection = addSection(layout, tr("Actions"), content);
    impl_->mouseSection = addSection(layout, tr("Mouse shortcuts"), content);
    impl_->modifiersSection = addSection(layout, tr("Modifiers shortcuts"), content);
    auto* reset = new QPushButton(tr("Reset all to default"), content);
    reset->setObjectName(QStringLiteral("reset_all_shortcuts"));
    // With Impl_ as receiver the connection ends when it is destroyed, even if the page lives
    // longer.
    connect(reset, &QPushButton::released, impl_.get(), &Impl_::resetAllShortcuts);
    layout->addWidget(reset);
    // Takes up the spare height, so the sections stay at the top of a tall page.
    layout->addStretch();
    // The area takes ownership of the content, which already has its layout, as setWidget() needs
    // to size it.
    area->setWidget(content);
    return area;
}

void ShortcutSettings_::onApplicationStarted()
{
    for (const QString& notice : qAsConst(impl_->notices))
        logError(kShortcutSettingsLog, notice);
}

void registerShortcutAction(QAction* action, const QKeySequence& defaultKey, const QString& label, int host)
{
    // Needed here as well as in registerAction(), since the branch without a registry uses the
    // action directly.
    if (!action)
        return;
    if (ShortcutSettings_* registry = ShortcutSettings_::instance())
        registry->registerAction(action, defaultKey, label, host);
    else
        action->setShortcut(defaultKey);
}

// When a registry exists its answer is final: an identifier it does not hold gives false and
// zeros, even if the table of defaults has a row for it.
bool currentMouseShortcut(const QString& identifier, int& key, Qt::KeyboardModifiers& modifiers, int& button)
{
    if (const ShortcutSettings_* registry = ShortcutSettings_::instance())
        return registry->mouseShortcut(identifier, key, modifiers, button);
    for (const MouseShortcutDefault& row : kMouseShortcutDefaults) {
        if (identifier == QLatin1String(row.identifier)) {
            key = row.key;
            modifiers = Qt::KeyboardModifiers(row.modifiers);
            button = row.button;
            return true;
        }
    }
    key = 0;
    modifiers = Qt::NoModifier;
    button = 0;
    return false;
}

bool mouseBindingMatches(const QString& identifier, const QMouseEvent* event, int heldKey)
{
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    int button = 0;
    // The order matters: the event is checked before it is read, and an unknown identifier stops
    // the test before its zeros could match an event without modifiers or buttons.
    return event && currentMouseShortcut(identifier, key, modifiers, button) && event->modifiers() == modifiers
        && int(event->buttons()) == button && heldKey == key;
}

bool wheelBindingMatches(const QString& identifier, const QWheelEvent* event, int heldKey)
{
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    int button = 0;
    // The button is fetched but not compared, as in the registry's own wheel test.
    return event && currentMouseShortcut(identifier, key, modifiers, button) && event->modifiers() == modifiers
        && heldKey == key;
}

// Returns -1 for an unknown identifier on both paths, so callers need not know whether a registry
// exists.
int currentModifierKey(const QString& identifier)
{
    if (const ShortcutSettings_* registry = ShortcutSettings_::instance())
        return registry->modifierKey(identifier);
    for (const ModifierShortcutDefault& row : kModifierShortcutDefaults)
        if (identifier == QLatin1String(row.identifier))
            return row.key;
    return -1;
}

} // namespace Qvx
