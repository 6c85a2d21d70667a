/*
 * Turns one resource into the actions of its context menu and carries out what they do when
 * triggered. actionsFor() sets up a short-lived builder whose methods append to one list, stamping
 * actions and separators with the current section number; sortedActions() then orders the list by
 * that number and hands it over. The builder is gone before an action can fire, so the connected
 * lambdas capture their own targets, mostly as QPointer, and not the builder. The static handlers
 * run later and look up the application state and managers afresh, because these may be absent.
 */
#include "shelf/src/ResourceActions.h"

#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7widgets/src/MessageBox.h"
#include "log/src/LogManager.h"
#include "previews/src/PreviewsManager.h"
#include "resourcelayerspreset/src/ResourceLayersPreset.h"
#include "resources/src/ResourceErrors.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourceSaveOptions.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceUrl.h"
#include "shaders/src/ResourceShader.h"
#include "shelf/src/DeletePresetCommand.h"
#include "shelf/src/IResourceUpload.h"
#include "shelfagent/src/IShelfAgent.h"
#include "shelf/src/ResourceView.h"
#include "shelf/src/UpdatePresetCommand.h"
#include "smartmask/src/SmartMask.h"
#include "toolpreset/src/ResourcePreset.h"
#include "utils/src/FilePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QUndoStack>
#include <QWidgetAction>
#include <algorithm>

namespace Qvx {

namespace {

const QString kChannel = QStringLiteral("Shelf");
// Key under which beginSection() and addAction() store the section and sortedActions() reads it
// back. An action without this property would sort as section 0, because an invalid QVariant
// converts to 0.
const char* const kPriority = "priority";

QString translated(const char* text)
{
    return QCoreApplication::translate("ResourceActions", text);
}

// One handler for the whole process, created at first use and returned by reference, so
// setReloadHandler() assigns through the same function that the menu entries read.
ResourceActions::ReloadHandler& reloadHandler()
{
    static ResourceActions::ReloadHandler handler;
    return handler;
}

// Parent for the dialogs and message boxes below. Null without a GUI application, and the dialogs
// then open without a parent.
QWidget* mainWidget()
{
    K7GuiApplication_* gui = K7GuiApplication_::instance();
    return gui ? gui->mainWidget() : nullptr;
}

// The resource whose meta data and file stand for this one: the package of a procedural graph.
AbstractResource* owningResource(AbstractResource* resource)
{
    return resource ? resource->self() : nullptr;
}

bool inOpenProject(const AbstractResource* resource)
{
    K7CoreApplication_* core = K7CoreApplication_::existingInstance();
    K7PaintProject* project = core ? core->project() : nullptr;
    // The context is tested for null first, so that a resource without one cannot match a project
    // whose own context is null.
    return project && resource->context() && resource->context() == project->resourceContext();
}

// Connects `action` to `handler(resource)` while the resource lives.
QAction* bound(QAction* action, AbstractResource* resource, void (*handler)(AbstractResource*))
{
    // The lambda holds a weak pointer by value and a plain function pointer, so it depends on no
    // other object. The connection has no receiver and ends when the action is deleted.
    QPointer<AbstractResource> target(resource);
    QObject::connect(action, &QAction::triggered, [target, handler] {
        if (target)
            handler(target.data());
    });
    return action;
}

} // namespace

ResourceActions::ResourceActions(QUndoStack* undoStack)
    : undoStack_(undoStack)
{
}

ResourceActions::~ResourceActions() = default;

ResourceActions::ActionList ResourceActions::actionsFor(const AbstractResource* resource, QUndoStack* undoStack)
{
    ResourceActions builder(undoStack);
    builder.addResourceActions(resource);
    return builder.sortedActions();
}

void ResourceActions::showContextMenu(
    const AbstractResource* resource, QUndoStack* undoStack, const QPoint& globalPosition)
{
    // The list owns the actions while the menu only refers to them, since QMenu::addAction() takes
    // no ownership of an existing action. The list is declared before the menu so that it outlives
    // it, and the handlers run while exec() is still on the stack.
    ActionList actions = actionsFor(resource, undoStack);
    if (actions.empty())
        return;
    QMenu menu;
    for (const std::unique_ptr<QAction>& action : actions)
        menu.addAction(action.get());
    menu.exec(globalPosition);
}

void ResourceActions::setReloadHandler(ReloadHandler handler)
{
    reloadHandler() = std::move(handler);
}

// Starts a section: later addAction() calls get this priority. The separator carries the same
// number, so sorting keeps it ahead of the actions that were added after it.
void ResourceActions::beginSection(int priority)
{
    priority_ = priority;
    auto separator = std::make_unique<QAction>();
    separator->setSeparator(true);
    separator->setProperty(kPriority, priority);
    actions_.push_back(std::move(separator));
}

// Takes ownership of the action, which must be allocated with new and have no other owner. Callers
// may go on using their raw pointer while the list holds the action.
void ResourceActions::addAction(QAction* action)
{
    action->setProperty(kPriority, priority_);
    actions_.emplace_back(action);
}

void ResourceActions::addResourceActions(const AbstractResource* constResource)
{
    // The menu is requested for a const resource, but the handlers change, export or delete it, so
    // constness is dropped once here.
    auto* resource = const_cast<AbstractResource*>(constResource);
    if (!resource)
        return;
    // The type alone decides which entries are offered. A resource that matches none of these
    // branches leaves the list empty, and showContextMenu() then opens no menu.
    if (qobject_cast<ResourceImage*>(resource) || qobject_cast<ResourceShader*>(resource)
        || qobject_cast<ResourceTavrel*>(resource)) {
        addReloadAction(resource);
    } else if (auto* preset = qobject_cast<ResourcePreset*>(resource)) {
        addPresetActions(preset);
    } else if (qobject_cast<ResourceLayersPreset*>(resource) || qobject_cast<SmartMask*>(resource)) {
        beginSection(1);
        // The static_cast below is unchecked and relies on both types of this branch being a
        // DataPreset. A type added to the condition has to meet that as well.
        IShelfAgent* agent = shelfAgent();
        if (agent && agent->isWritable(resource))
            addDeleteAction(static_cast<DataPreset*>(resource));
        addCommonActions(resource);
    }
}

void ResourceActions::addPresetActions(ResourcePreset* preset)
{
    beginSection(1);
    IShelfAgent* agent = shelfAgent();
    // Without an agent the shelf counts as read-only: neither update nor delete is offered, but
    // the common entries still are.
    if (agent && agent->isWritable(preset)) {
        auto* update = new QAction(translated("Update from current tool"));
        addAction(update);
        QPointer<ResourcePreset> target(preset);
        QUndoStack* stack = undoStack_;
        QObject::connect(update, &QAction::triggered, [target, stack] {
            if (target)
                updatePresetFromCurrentTool(target.data(), stack);
        });
        // The read lock is held while the preset is compared with the tool being edited. The
        // result is fixed when the menu is built, so the entry is shown greyed out rather than
        // left out when the update is impossible.
        ResourceLockGuard guard(ResourceLockGuard::Read, preset);
        K7AppState* state = K7AppState::instance();
        update->setEnabled(state && preset->canUpdateFrom(state->editedAction()));
        addDeleteAction(preset);
    }
    addCommonActions(preset);
}

// Shared body of the two addDeleteAction() overloads. T stays the static type of the preset, so
// each overload gets its own DeletePresetCommand instantiation.
template <typename T> static void addDelete(ResourceActions& builder, T* preset, QUndoStack* undoStack)
{
    auto* remove = new QAction(QCoreApplication::translate("ResourceActions", "Delete"));
    builder.addAction(remove);
    QPointer<T> target(preset);
    QPointer<QUndoStack> stack(undoStack);
    // push() takes ownership of the command and runs its redo() at once, so the deletion happens
    // here. If the preset or the stack has gone, or no stack was given, the click does nothing.
    QObject::connect(remove, &QAction::triggered, [target, stack] {
        if (target && stack)
            stack->push(new DeletePresetCommand<T>(target.data()));
    });
}

void ResourceActions::addDeleteAction(DataPreset* preset)
{
    addDelete(*this, preset, undoStack_);
}

void ResourceActions::addDeleteAction(ResourcePreset* preset)
{
    addDelete(*this, preset, undoStack_);
}

void ResourceActions::addReloadAction(AbstractResource* resource)
{
    // Offered only for resources of the open project and only with a handler set. The handler is
    // tested again on the click, because setReloadHandler() may have replaced it with an empty one
    // in between.
    if (reloadHandler() && inOpenProject(resource)) {
        beginSection(1);
        QPointer<AbstractResource> target(resource);
        auto* reload = new QAction(translated("Reload"));
        QObject::connect(reload, &QAction::triggered, [target] {
            if (target && reloadHandler())
                reloadHandler()(target.data());
        });
        addAction(reload);
    }
    addCommonActions(resource);
}

// Adds the entries shared by the resource types handled above, across three sections. Callers may
// have begun section 1 already; the sort brings the two parts together.
void ResourceActions::addCommonActions(AbstractResource* resource)
{
    beginSection(0);
    // The action takes ownership of its default widget, so the parentless ResourceView is
    // destroyed together with the action.
    auto* pane = new QWidgetAction(nullptr);
    pane->setDefaultWidget(new ResourceView(resource));
    addAction(pane);

    beginSection(1);
    addAction(bound(new QAction(translated("Export resource...")), resource, &ResourceActions::exportResource));
    addAction(
        bound(new QAction(translated("Export to Tavrel Share...")), resource, &ResourceActions::exportToTavrelShare));
    IShelfAgent* agent = shelfAgent();
    PreviewsManager_* previews = PreviewsManager_::instance();
    if (agent && previews && agent->canEditMetaData(resource)) {
        // Asked once while building: it chooses between "Set" and "Update" in the text and decides
        // whether "Remove" is offered at all.
        const bool custom = previews->hasCustomPreview(resource);
        addAction(
            bound(new QAction(custom ? translated("Update custom preview...") : translated("Set custom preview...")),
                resource, &ResourceActions::chooseCustomPreview));
        if (custom)
            addAction(bound(
                new QAction(translated("Remove custom preview")), resource, &ResourceActions::removeCustomPreview));
    }
    AbstractResource* owner = owningResource(resource);
    // Only an origin with a file URL can be shown in a file manager. An empty URL is not a local
    // file, so a resource without an origin gets no entry.
    if (owner && originUrl(owner).isLocalFile())
        addAction(bound(new QAction(translated("Show in %1...").arg(fileManagerName())), resource,
            &ResourceActions::showInFileManager));

    beginSection(2);
    // Needs no handler: triggering an action closes the menu, which is all this entry is for.
    addAction(new QAction(translated("Close")));
}

ResourceActions::ActionList ResourceActions::sortedActions()
{
    // The sort has to be stable to keep the order of adding within a section. For a reloadable
    // resource the list is built as separator 1, Reload, separator 0, pane, separator 1, exports,
    // separator 2, Close; sorted, it reads separator 0, pane, separator 1, Reload, separator 1,
    // exports, separator 2, Close.
    std::stable_sort(actions_.begin(), actions_.end(),
        [](const auto& a, const auto& b) { return a->property(kPriority).toInt() < b->property(kPriority).toInt(); });
    return std::exchange(actions_, {});
}

QUrl ResourceActions::originUrl(const AbstractResource* resource)
{
    if (!resource)
        return QUrl();
    return const_cast<AbstractResource*>(resource)->metaData(MetaDataKeys::originUrl()).toUrl();
}

QString ResourceActions::fileManagerName()
{
    return translated("File Manager");
}

void ResourceActions::exportResource(AbstractResource* resource)
{
    const QString folder = QFileDialog::getExistingDirectory(
        mainWidget(), translated("Choose export directory"), QString(), QFileDialog::ShowDirsOnly);
    // An empty path means the dialog was cancelled.
    if (folder.isEmpty())
        return;
    QString name;
    {
        // The lock covers only the reading of name and suffix and is released at the end of this
        // block, before saveAs() runs.
        ResourceLockGuard guard(ResourceLockGuard::Read, resource);
        name = uniqueFileName(QDir(folder), resource->name(), resource->fileSuffix());
    }
    // saveAs() reports failure by throwing. The exception is caught here because it must not
    // travel through Qt's signal delivery into the event loop.
    try {
        resource->saveAs(ResourceUrl(QUrl::fromLocalFile(QDir(folder).absoluteFilePath(name)), nullptr),
            ResourceSaveOptions(ResourceSaveOptions::AppendSuffix, {}));
    } catch (const std::exception& error) {
        logDebugError(kChannel) << __FILE__ << __LINE__ << error.what();
        showMessageBox(MessageBoxKind::Critical, mainWidget(), QStringLiteral("shelf_error_export_message_box"),
            translated("Export resource failed"),
            translated("The resource could not be exported:\n%1").arg(QString::fromUtf8(error.what())),
            QMessageBox::Ok);
    }
}

void ResourceActions::exportToTavrelShare(AbstractResource* resource)
{
    // No uploader means the feature is absent, which is logged and not shown to the user. The
    // uploader is destroyed when this function returns.
    std::unique_ptr<IResourceUpload> upload = makeResourceUpload();
    if (!upload) {
        logWarning(kChannel, QStringLiteral("Export to Tavrel Share is not available in this build."));
        return;
    }
    upload->upload(resource);
}

void ResourceActions::chooseCustomPreview(AbstractResource* resource)
{
    // Checked before the dialog opens, so the user is not asked for a file that could not be used.
    PreviewsManager_* previews = PreviewsManager_::instance();
    if (!previews)
        return;
    const QString file = QFileDialog::getOpenFileName(mainWidget(), translated("Choose preview"), QString(),
        QStringLiteral("%1 (%2)").arg(translated("Image Files"), "*.png *.xpm *.jpg"));
    if (file.isEmpty())
        return;
    // A file that cannot be read as an image gives a null pixmap, and the present preview stays as
    // it is.
    const QPixmap pixmap(file);
    if (pixmap.isNull())
        return;
    // The image is fitted into the hinted size without distortion: with a hint of 100x100, a
    // 400x200 picture becomes 100x50.
    previews->setCustomPreview(
        resource, QIcon(pixmap.scaled(previews->hints().size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void ResourceActions::removeCustomPreview(AbstractResource* resource)
{
    if (PreviewsManager_* previews = PreviewsManager_::instance())
        previews->resetCustomPreview(resource);
}

void ResourceActions::showInFileManager(AbstractResource* resource)
{
    AbstractResource* owner = owningResource(resource);
    if (!owner)
        return;
    // The path comes from the owning resource, the same one whose origin was tested when the entry
    // was added. The error box appears only if the file browser could not be started.
    if (showInFileBrowser(originUrl(owner).toLocalFile()))
        return;
    showMessageBox(MessageBoxKind::Critical, mainWidget(), QStringLiteral("shelf_error_explorer_message_box"),
        translated("Launching %1 failed").arg(fileManagerName()), translated("Unable to start the file manager"),
        QMessageBox::Ok, QMessageBox::NoButton);
}

void ResourceActions::updatePresetFromCurrentTool(ResourcePreset* preset, QUndoStack* undoStack)
{
    K7AppState* state = K7AppState::instance();
    if (!state || !undoStack)
        return;
    // With no valid action being edited nothing is pushed, so the last undoable step is kept.
    // Otherwise push() applies the update immediately.
    const Object action = state->editedAction();
    if (action.isValid())
        undoStack->push(new UpdatePresetCommand(preset, action));
}

} // namespace Qvx
