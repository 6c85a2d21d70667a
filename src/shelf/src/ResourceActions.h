#pragma once

#include <QAction>
#include <QList>
#include <QPoint>
#include <functional>
#include <memory>
#include <vector>

class QUndoStack;

namespace Qvx {

class AbstractResource;
class DataPreset;
class ResourcePreset;

// Builds the actions of a shelf resource's context menu for one request: the properties pane (section 0),
// the commands (section 1: reload, preset updates and deletion, exports, custom previews, the file manager)
// and "Close" (section 2). Every action carries its section as the dynamic property "priority" and the list
// comes sorted by it. Preset edits are undo commands on the given (the shelf's own) stack. The actions hold
// their resource weakly: a resource gone while the menu is open makes its handlers do nothing.
// GUI thread only.
class ResourceActions
{
public:
    // Deleting the list deletes its actions.
    using ActionList = std::vector<std::unique_ptr<QAction>>;

    static ActionList actionsFor(const AbstractResource* resource, QUndoStack* undoStack);
    // Shows the actions as a menu at `globalPosition` and destroys them when it closes; nothing for none.
    static void showContextMenu(const AbstractResource* resource, QUndoStack* undoStack, const QPoint& globalPosition);

    // The "Reload" handler of the shelf dock; without one no "Reload" entry is offered.
    using ReloadHandler = std::function<void(AbstractResource*)>;
    static void setReloadHandler(ReloadHandler handler);

    // The handlers, for the builders here and those of the shelf dock.
    static void exportResource(AbstractResource* resource);
    static void exportToTavrelShare(AbstractResource* resource);
    static void chooseCustomPreview(AbstractResource* resource);
    static void removeCustomPreview(AbstractResource* resource);
    static void showInFileManager(AbstractResource* resource);
    static void updatePresetFromCurrentTool(ResourcePreset* preset, QUndoStack* undoStack);
    // The resource's meta data "originUrl", or an empty URL.
    static QUrl originUrl(const AbstractResource* resource);
    // The name the file manager goes by in the entry and its error box.
    static QString fileManagerName();

    explicit ResourceActions(QUndoStack* undoStack);
    ~ResourceActions();
    ResourceActions(const ResourceActions&) = delete;
    ResourceActions& operator=(const ResourceActions&) = delete;

    void beginSection(int priority);
    void addAction(QAction* action);
    void addResourceActions(const AbstractResource* resource);
    void addPresetActions(ResourcePreset* preset);
    void addCommonActions(AbstractResource* resource);
    void addDeleteAction(DataPreset* preset);
    void addDeleteAction(ResourcePreset* preset);
    void addReloadAction(AbstractResource* resource);
    // Stable sort by "priority"; the builder's list is empty afterwards.
    ActionList sortedActions();

private:
    int priority_ = 1;
    ActionList actions_;
    QUndoStack* undoStack_;
};

} // namespace Qvx
