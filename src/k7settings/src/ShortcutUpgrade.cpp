// The upgrade chain of the stored shortcut settings: each step adapts the values stored by one older version to
// the defaults of the next, telling the user what changed.
#include "k7settings/src/ShortcutKeys.h"
#include "k7settings/src/ShortcutSettingsImpl.h"

#include <QCoreApplication>

namespace Qvx {

namespace {
// The untranslated text is the lookup key, so callers fill in %1 and the other markers after this
// call, not before.
QString notice(const char* text)
{
    return QCoreApplication::translate("Qvx::ShortcutSettings_::Impl_", text);
}

// Plain integers, so that a combination such as kCtrl | kShift has the same type as the fields of
// MouseShortcut.
constexpr qint32 kShift = Qt::ShiftModifier;
constexpr qint32 kCtrl = Qt::ControlModifier;
constexpr qint32 kAlt = Qt::AltModifier;
} // namespace

// Frees a key for a new default by clearing whatever uses it, be it an action, a mouse binding or
// a hold key. An empty label clears without telling the user.
void ShortcutSettings_::Impl_::discardConflictingShortcuts(const QKeySequence& sequence, const QString& label)
{
    for (ShortcutBinding* binding : allBindings()) {
        if (binding->keySequence() != sequence)
            continue;
        // Reported before the clearing, while shortcutText() still gives the old shortcut.
        if (!label.isEmpty())
            addNotice(notice("Shortcut '%1' has been discarded due to a conflict with the '%2' shortcut")
                          .arg(binding->shortcutText(), label));
        binding->clearShortcut();
    }
}

// Compares modifiers, button and key as a whole: freeing Ctrl+Middle leaves a binding on
// Ctrl+Shift+Middle alone.
void ShortcutSettings_::Impl_::discardConflictingMouseShortcuts(const MouseShortcut& value, const QString& label)
{
    for (const auto& entry : mouse) {
        MouseBinding& binding = *entry.second;
        if (binding.value() != value)
            continue;
        if (!label.isEmpty())
            addNotice(notice("Shortcut '%1' has been discarded due to a conflict with the '%2' shortcut")
                          .arg(binding.shortcutText(), label));
        binding.clearShortcut();
    }
}

// Has three outcomes. A binding the user moved off the old default stays untouched, and nothing is
// discarded. A missing binding returns false, but the new key is still freed for its later
// registration. A binding still on the old default is cleared and true is returned; the caller
// must then set the new key, and only after this call, because the discard would clear it again.
template <typename Binding>
bool ShortcutSettings_::Impl_::updateDefaultShortcut(const Map<Binding>& map, const QKeySequence& oldSequence,
    const QKeySequence& newSequence, const QString& identifier, const QString& label)
{
    Binding* binding = find(map, identifier);
    if (binding && binding->keySequence() != oldSequence)
        return false;
    if (binding) {
        binding->clearShortcut();
        addNotice(notice("Shortcut '%1' has been updated from '%2' to '%3'")
                      .arg(label, oldSequence.toString(QKeySequence::PortableText),
                          newSequence.toString(QKeySequence::PortableText)));
    }
    discardConflictingShortcuts(newSequence, label);
    return binding != nullptr;
}

void ShortcutSettings_::Impl_::moveMouseBinding(const QString& from, const QString& to)
{
    const auto it = mouse.find(from);
    if (it == mouse.end())
        return;
    // Taken out of the map before the erase, which would otherwise destroy it. It stays the same
    // object, so the connections made by insert() survive the move.
    std::unique_ptr<MouseBinding> binding = std::move(it->second);
    mouse.erase(it);
    // A binding already held under the new name wins, and the old one is destroyed on return.
    if (mouse.count(to))
        return;
    // The identifier inside the binding has to follow its key in the map.
    binding->setIdentifier(to);
    mouse[to] = std::move(binding);
}

// Gives a key to an action that is new to the store by clearing the other actions on it. If the
// action is already held, its own value counts and nothing is cleared. Mouse bindings and hold
// keys are not looked at.
void ShortcutSettings_::Impl_::reassignActionKey(const QString& identifier, int key, const QString& label)
{
    if (find(actions, identifier))
        return;
    const QKeySequence sequence(key);
    const QString text = sequence.toString(QKeySequence::NativeText);
    for (const auto& entry : actions) {
        ActionBinding& binding = *entry.second;
        if (binding.shortcut() != sequence)
            continue;
        addNotice(notice("Shortcut key '%1' has been reassigned to '%2' action. Previous action bound to key '%1' "
                         "has no shortcut.")
                      .arg(text, label));
        binding.clearShortcut();
    }
}

void ShortcutSettings_::Impl_::clearObsoleteActions(const QStringList& identifiers)
{
    for (const QString& identifier : identifiers)
        if (ActionBinding* binding = find(actions, identifier)) {
            binding->clearShortcut();
            // The mark makes save() remove the emptied entry even though no component registers
            // the identifier any more.
            binding->setObsolete();
        }
}

// An identifier that is already held has a value of its own, so its default key is not needed and
// whatever uses that key may stay.
void ShortcutSettings_::Impl_::discardForNewActions(std::initializer_list<NewDefault> entries)
{
    for (const NewDefault& entry : entries)
        if (!find(actions, QLatin1String(entry.identifier)))
            discardConflictingShortcuts(QKeySequence(entry.key), QLatin1String(entry.label));
}

// Makes room for line strokes on Shift+Left and Ctrl+Shift+Left. The environment rotation is dealt
// with first, because it can move to Shift+Right; the loop at the end would simply clear it.
void ShortcutSettings_::Impl_::upgradeMouseScheme()
{
    moveMouseBinding(QStringLiteral("USE_TOOL"), QStringLiteral("STROKE_FREE_FORM"));
    // Either identifier shows that line strokes already have a binding, so the user's choices are
    // left alone.
    if (find(mouse, QStringLiteral("STROKE_STRAIGHT_LINES")) || find(mouse, QStringLiteral("STROKE_SNAPPED_LINES")))
        return;
    const MouseShortcut shiftLeft { kShift, Qt::LeftButton, 0 };
    const MouseShortcut shiftRight { kShift, Qt::RightButton, 0 };
    MouseBinding* cubemap = find(mouse, QStringLiteral("CUBEMAP_ROTATE"));
    if (cubemap && cubemap->value() == shiftLeft) {
        // Shift+Right may already belong to another binding, and then the rotation is cleared
        // instead of creating a new conflict.
        const bool taken = std::any_of(
            mouse.begin(), mouse.end(), [&](const auto& entry) { return entry.second->value() == shiftRight; });
        if (taken) {
            cubemap->clearShortcut();
            addNotice(notice("Shortcut for \"Rotate Environment\" has been discarded"));
        } else {
            cubemap->setValue(shiftRight);
            addNotice(notice("Shortcut for \"Rotate Environment\" has been set to %1").arg(cubemap->shortcutText()));
        }
    }
    const MouseShortcut ctrlShiftLeft { kCtrl | kShift, Qt::LeftButton, 0 };
    for (const auto& entry : mouse) {
        MouseBinding& binding = *entry.second;
        if (binding.value() != shiftLeft && binding.value() != ctrlShiftLeft)
            continue;
        addNotice(notice("Shortcut %1 has been discarded").arg(binding.shortcutText()));
        binding.clearShortcut();
    }
}

// Carries the user's values over to the new identifiers. A store that came through step 0 has
// already had USE_TOOL moved; in one that starts at version 1 it is dropped here.
void ShortcutSettings_::Impl_::renameToolMouseShortcuts()
{
    moveMouseBinding(QStringLiteral("TOOL_SIZE"), QStringLiteral("TOOL_SIZE_HARDNESS"));
    moveMouseBinding(QStringLiteral("TOOL_FLOW"), QStringLiteral("TOOL_FLOW_ROTATION"));
    mouse.erase(QStringLiteral("USE_TOOL"));
}

void ShortcutSettings_::Impl_::upgradeFromVersion(int version)
{
    // Each case falls through to the later steps: a store of version 9 runs steps 9 to 14.
    switch (version) {
    case 0:
        upgradeMouseScheme();
        [[fallthrough]];
    case 1:
        renameToolMouseShortcuts();
        [[fallthrough]];
    case 2:
        reassignActionKey(QStringLiteral("INVERT_TOOL_COLOR"), Qt::Key_X, QStringLiteral("Invert Tool Color"));
        [[fallthrough]];
    case 3:
        // Without a stored value the focus click will start on its default, Ctrl+Middle, so that
        // combination is freed beforehand.
        if (!find(mouse, QStringLiteral("DOF_MOUSE_CLICK")))
            discardConflictingMouseShortcuts({ kCtrl, Qt::MiddleButton, 0 }, QStringLiteral("DOF focus"));
        [[fallthrough]];
    case 4:
        // Does not check who holds the combination: a MATERIAL_SELECTION on Ctrl+Alt+Right is
        // cleared too, and step 5 gives an empty one the same value back.
        discardConflictingMouseShortcuts({ kCtrl | kAlt, Qt::RightButton, 0 }, QStringLiteral("material selection"));
        [[fallthrough]];
    case 5:
        // Repairs a binding that is held but empty; a missing one is left for its registration to
        // fill.
        if (MouseBinding* selection = find(mouse, QStringLiteral("MATERIAL_SELECTION"));
            selection && selection->value().isEmpty()) {
            const MouseShortcut value { kCtrl | kAlt, Qt::RightButton, 0 };
            // Has to run before setValue(), or it would clear the value just given. The empty
            // label keeps it silent.
            discardConflictingMouseShortcuts(value, QString());
            selection->setValue(value);
        }
        [[fallthrough]];
    case 6:
        reassignActionKey(
            QStringLiteral("DISPLAY_NEXT_ADDITIONAL_MAP"), Qt::Key_B, QStringLiteral("Display next mesh map"));
        [[fallthrough]];
    case 7:
        // The identifier is looked up among the hold keys, but the discard that follows clears A
        // wherever it is used.
        if (!find(modifiers, QStringLiteral("CONTINUE_ACTION")))
            discardConflictingShortcuts(QKeySequence(Qt::Key_A), QStringLiteral("Resume previous stroke"));
        [[fallthrough]];
    case 8:
        // Retired actions are cleared first, so one that sits on a key needed below disappears
        // without a conflict notice.
        clearObsoleteActions({ QStringLiteral("TOGGLE_QUICK_MASK_EDITION"), QStringLiteral("CLEAR_QUICK_MASK"),
            QStringLiteral("INVERT_MASK"), QStringLiteral("Clone") });
        discardForNewActions({ { "clone_relative", Qt::Key_6, "Clone (relative source)" },
            { "clone_absolute", Qt::CTRL | Qt::Key_6, "Clone (absolute source)" },
            { "quick_mask_invert", Qt::Key_I, "Invert quick mask" },
            { "quick_mask_idle", Qt::Key_Y, "Enable quick mask" },
            { "quick_mask_use", Qt::Key_T, "Edit quick mask" } });
        [[fallthrough]];
    case 9:
        // These are the keys for the characters > and <, so a binding on the plain comma or period
        // is not affected.
        discardForNewActions({ { "SELECT_NEXT_CAMERA", Qt::Key_Greater, "Select next camera" },
            { "SELECT_PREV_CAMERA", Qt::Key_Less, "Select previous camera" } });
        [[fallthrough]];
    case 10: {
        const QString stencil = QStringLiteral("STROKE_WITHOUT_STENCIL");
        // Must come before the list below, which needs W for translate_mode: a hold key still on W
        // moves to N here, while afterwards it would already have been cleared. A result of true
        // means the binding exists, so find() cannot return null.
        if (updateDefaultShortcut(modifiers, QKeySequence(Qt::Key_W), QKeySequence(Qt::Key_N), stencil,
                QStringLiteral("Ignore stencil mask")))
            find(modifiers, stencil)->setKey(Qt::Key_N);
        // The same applies to T, which cycle_manip_space needs. A version 8 store without
        // quick_mask_use has T freed in step 8; here the binding is still missing, so U is freed
        // for it, and then T once more for the new action.
        const QString quickMask = QStringLiteral("quick_mask_use");
        if (updateDefaultShortcut(actions, QKeySequence(Qt::Key_T), QKeySequence(Qt::Key_U), quickMask,
                QStringLiteral("Edit quick mask")))
            find(actions, quickMask)->setShortcut(QKeySequence(Qt::Key_U));
        discardForNewActions({ { "show_hide_manipulator_action", Qt::Key_Q, "Show/Hide Triplanar Manipulator" },
            { "translate_mode", Qt::Key_W, "Translate tool" }, { "rotate_mode", Qt::Key_E, "Rotate tool" },
            { "scale_mode", Qt::Key_R, "Scale tool" },
            { "cycle_manip_space", Qt::Key_T, "Cycle through manipulation spaces" } });
    }
        [[fallthrough]];
    case 11:
        // Looks at the three identifiers one by one, so a store that holds only some of them has
        // just the keys of the others freed.
        discardForNewActions({ { "LayoutSwap", Qt::Key_F4, "Swap 3D/2D" },
            { "increase_triplanar_size", Qt::Key_Plus, "Increase the triplanar manipulator size" },
            { "decrease_triplanar_size", Qt::Key_Minus, "Decrease the triplanar manipulator size" } });
        [[fallthrough]];
    case 12:
        // The actions return under new identifiers with the same default keys. Clearing the old
        // ones first frees Q, plus and minus quietly; a key the user chose for an old identifier
        // is not carried over.
        clearObsoleteActions({ QStringLiteral("show_hide_manipulator_action"),
            QStringLiteral("increase_triplanar_size"), QStringLiteral("decrease_triplanar_size") });
        discardForNewActions({ { "SHOW_HIDE_MANIPULATOR", Qt::Key_Q, "Show/Hide Triplanar Manipulator" },
            { "INCREASE_SIZE_MANIPULATOR", Qt::Key_Plus, "Increase the triplanar manipulator size" },
            { "DECREASE_SIZE_MANIPULATOR", Qt::Key_Minus, "Decrease the triplanar manipulator size" } });
        [[fallthrough]];
    case 13:
        // The sequence includes the modifier, so a binding on H alone keeps its key.
        discardForNewActions({ { "show_hide_uvtile_info", Qt::CTRL | Qt::Key_H, "Show/Hide UV Tile Info" } });
        [[fallthrough]];
    case 14:
        // Shift+W and W are different sequences, so translate_mode on W is not disturbed.
        discardForNewActions({ { "surface_mode", Qt::SHIFT | Qt::Key_W, "Surface tool" } });
        break;
    default:
        break; // current or newer: nothing to adapt
    }
}

} // namespace Qvx
