/*
 * Builds the viewer's actions from one table and hands them to the viewers, the shortcut registry
 * and the application menus. The row number ties everything together: row i makes actions_[i], and
 * action(id) reads the same index, so the table must stay in the order of Id. The setters
 * afterwards change only checked and enabled states; the actions themselves live as long as this
 * object.
 */
#include "painteditor/src/ViewerActions.h"

#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7settings/src/ShortcutSettings.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>

namespace Qvx {

namespace {

// The context is fixed so that the lookup does not depend on the calling class; a new text needs
// its translation under this same context.
QString translated(const char* text)
{
    return QCoreApplication::translate("Qvx::PaintViewerCore", text);
}

} // namespace

// The texts stay untranslated here, since the table is built once and lasts for the whole run;
// translation happens where a row is used. Each row fills just one of text and shortcutLabel.
const std::array<ViewerActions::Row, ViewerActions::Count>& ViewerActions::table()
{
    static const std::array<Row, Count> rows { {
        { "DISPLAY_NEXT_CHANNEL", "Display next channel", nullptr, false, "C", true },
        { "DISPLAY_PREVIOUS_CHANNEL", "Display previous channel", nullptr, false, "Shift+C", true },
        { "DISPLAY_MATERIAL", "Display material", nullptr, false, "M", true },
        { "DISPLAY_NEXT_ADDITIONAL_MAP", "Display next mesh map", nullptr, false, "B", true },
        { "DISPLAY_PREVIOUS_ADDITIONAL_MAP", "Display previous mesh map", nullptr, false, "Shift+B", true },
        { "TOGGLE_ANIMATION", "Toggle animation", nullptr, false, "Space", true },
        { "EXPORT_ALL_CHANNELS", "Export Textures...", nullptr, false, "Ctrl+Shift+E", true },
        { "SHOW_ENTIRE_MESH", "Show entire mesh", nullptr, false, "F", true },
        { "SELECT_NEXT_CAMERA", nullptr, "Select next camera", false, ">", false },
        { "SELECT_PREV_CAMERA", nullptr, "Select previous camera", false, "<", false },
        { "quick_mask_idle", "Enable quick mask", nullptr, true, "Y", true },
        { "quick_mask_use", "Edit quick mask", nullptr, true, "U", true },
        { "quick_mask_invert", "Invert quick mask", nullptr, false, "I", true },
    } };
    return rows;
}

// In state 2 all five flags are set. States 0 and 1 set one each, the first and the second, and
// state 3 sets the first, second and fourth.
ViewerActions::QuickMaskLook ViewerActions::quickMaskLook(int state)
{
    return { state != 1, state != 0, state == 2, state == 2 || state == 3, state == 2 };
}

ViewerActions::ViewerActions(QObject* parent)
    : QObject(parent)
{
    for (int i = 0; i < Count; ++i) {
        const Row& row = table()[size_t(i)];
        // Translated once, at construction, so a later change of language does not reach the text.
        auto* action = new QAction(row.text ? translated(row.text) : QString(), this);
        action->setObjectName(QString::fromLatin1(row.objectName));
        action->setCheckable(row.checkable);
        actions_[size_t(i)] = action;
    }
    // Stays disabled until a caller enables it through action(); neither setter below touches it.
    action(ExportAllChannels)->setEnabled(false);
}

ViewerActions::~ViewerActions() = default;

QAction* ViewerActions::action(Id id) const
{
    return actions_[size_t(id)];
}

// The camera actions are left out because their rows are not marked onViewers. The list is a copy,
// but the actions still belong to this object.
QList<QAction*> ViewerActions::viewerActions() const
{
    QList<QAction*> list;
    for (int i = 0; i < Count; ++i)
        if (table()[size_t(i)].onViewers)
            list.append(actions_[size_t(i)]);
    return list;
}

void ViewerActions::registerShortcuts()
{
    for (int i = 0; i < Count; ++i) {
        const Row& row = table()[size_t(i)];
        const QString label = row.shortcutLabel ? translated(row.shortcutLabel) : QString();
        registerShortcutAction(
            actions_[size_t(i)], QKeySequence(QString::fromLatin1(row.shortcut)), label, row.onViewers ? 0 : 1);
    }
}

// Meant to run once per object, as each call makes two new separators. The order of calls matters:
// a separator must be added between the groups it divides.
void ViewerActions::addToMenus()
{
    K7GuiApplication_* gui = K7GuiApplication_::instance();
    if (!gui)
        return;
    using G = K7GuiApplication_;
    auto* quickMaskSeparator = new QAction(this);
    quickMaskSeparator->setSeparator(true);
    // Appended ahead of the three quick mask actions, so that it sets them off from what the menu
    // already holds.
    gui->addActionToMenu(G::VIEWPORT_MENU, quickMaskSeparator, G::APPEND);
    for (Id id : { QuickMaskIdle, QuickMaskUse, QuickMaskInvert })
        gui->addActionToMenu(G::VIEWPORT_MENU, action(id), G::APPEND);
    for (Id id : { DisplayMaterial, DisplayNextChannel, DisplayPreviousChannel, DisplayNextAdditionalMap,
             DisplayPreviousAdditionalMap })
        gui->addActionToMenu(G::VIEWPORT_MENU, action(id), G::INSERT);
    // Comes between the display actions and ShowEntireMesh to keep them in separate groups.
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    gui->addActionToMenu(G::VIEWPORT_MENU, separator, G::INSERT);
    gui->addActionToMenu(G::VIEWPORT_MENU, action(ShowEntireMesh), G::INSERT);
    gui->addActionToMenu(G::FILE_MENU, action(ExportAllChannels), G::INSERT);
}

// setChecked emits toggled when the value changes but not triggered, so listeners to triggered
// hear only the user's own clicks and shortcuts.
void ViewerActions::setQuickMaskState(int state)
{
    const QuickMaskLook look = quickMaskLook(state);
    action(QuickMaskIdle)->setChecked(look.enableChecked);
    action(QuickMaskIdle)->setEnabled(look.enableEnabled);
    action(QuickMaskUse)->setChecked(look.editChecked);
    action(QuickMaskUse)->setEnabled(look.editEnabled);
    action(QuickMaskInvert)->setEnabled(look.invertEnabled);
}

// Covers only the actions that change what is displayed; animation, framing, export and the quick
// mask keep their state.
void ViewerActions::setDisplayActionsEnabled(bool enabled)
{
    for (Id id : { DisplayNextChannel, DisplayPreviousChannel, DisplayMaterial, DisplayNextAdditionalMap,
             DisplayPreviousAdditionalMap })
        action(id)->setEnabled(enabled);
}

} // namespace Qvx
