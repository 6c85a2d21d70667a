/*
 * Builds the resources list and keeps it in step with the registry. The watcher fills the widget
 * from the registry's present list, connects the registry's signals to the widget's slots and
 * docks the widget if there is a shell host. The slots add, remove or refresh rows of the model,
 * whose memoryUsageUpdated in turn rewrites the totals label. The menu actions work the other way:
 * they load or unload the resource itself, and the row changes when the resource's own signal
 * comes back.
 */
#include "k7paint/src/ResourcesWatcher.h"

#include "k7paint/src/ResourceModel.h"
#include "k7paint/src/ShellHost.h"
#include "k7paint/src/UIModes.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourcesManager.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

namespace Qvx {

// The view, model, label and actions belong to their Qt parents, so plain pointers suffice here.
// firstSelected() needs the model set on the view, which has no selection model before that.
struct ResourcesWidget::Impl_
{
    QTreeView* view = nullptr;
    ResourceModel* model = nullptr;
    QLabel* infoLabel = nullptr;
    QAction* loadAction = nullptr;
    QAction* unloadAction = nullptr;

    // The first selected row's live resource; null without a selection.
    AbstractResource* firstSelected() const
    {
        // selectedRows() lists only rows selected in full, which the view's row selection ensures.
        // Several rows can be selected, but only the first one listed is used, and its resource is
        // null if it has died.
        const QModelIndexList rows = view->selectionModel()->selectedRows(0);
        return rows.isEmpty() ? nullptr : model->resourceAt(rows.first().row());
    }

    // Loads (or unloads) the first selected resource under its write lock, when it is not so already; a
    // pinned resource refuses the unload. The row follows through the resource's own signal.
    void setLoaded(bool load) const
    {
        AbstractResource* resource = firstSelected();
        if (!resource || resource->isLoaded() == load)
            return;
        ResourceLockGuard guard(ResourceLockGuard::TryWrite, resource, -1);
        // Without the lock the request is dropped silently and the row stays as it was.
        if (!guard.isLocked())
            return;
        if (load)
            resource->load();
        else
            resource->unload();
    }

    void updateGlobalInfos() const
    {
        infoLabel->setText(ResourcesWidget::tr("Memory usage: %1 - Metadata memory usage: %2")
                               .arg(ResourceModel::formatSize(model->memoryTotal()),
                                   ResourceModel::formatSize(model->metaDataTotal())));
    }
};

ResourcesWidget::ResourcesWidget(const QList<AbstractResource*>& resources, QWidget* parent)
    : QWidget(parent)
    , impl_(std::make_unique<Impl_>())
{
    impl_->view = new QTreeView(this);
    impl_->infoLabel = new QLabel(this);
    impl_->model = new ResourceModel(this);
    impl_->loadAction = new QAction(tr("Load"), impl_->view);
    impl_->unloadAction = new QAction(tr("Unload"), impl_->view);
    // Queued, so that the menu has closed before a load blocks on the resource's lock.
    connect(
        impl_->loadAction, &QAction::triggered, this, [this] { impl_->setLoaded(true); }, Qt::QueuedConnection);
    connect(
        impl_->unloadAction, &QAction::triggered, this, [this] { impl_->setLoaded(false); }, Qt::QueuedConnection);
    // Connected before the resources are added below, so that each addition brings the label up to
    // date.
    connect(impl_->model, &ResourceModel::memoryUsageUpdated, this, [this] { impl_->updateGlobalInfos(); });

    QTreeView* view = impl_->view;
    view->addAction(impl_->loadAction);
    view->addAction(impl_->unloadAction);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    view->setUniformRowHeights(true);
    view->setRootIsDecorated(false);
    view->setModel(impl_->model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragOnly);

    setWindowTitle(tr("Resources"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view, 1);
    layout->addWidget(impl_->infoLabel, 0);

    // The widths are set only now because the header has no columns until the view has its model.
    view->setColumnWidth(ResourceModel::NameColumn, 300);
    view->setColumnWidth(ResourceModel::ContextColumn, 120);
    view->setColumnWidth(ResourceModel::LoadStateColumn, 32);
    view->setColumnWidth(ResourceModel::PreviewColumn, 32);

    // Gives the label its zero totals even when the list of resources is empty.
    impl_->updateGlobalInfos();
    for (AbstractResource* resource : resources)
        impl_->model->addResource(resource);
}

// Defined here, where Impl_ is complete, because unique_ptr must be able to delete it.
ResourcesWidget::~ResourcesWidget() = default;

QTreeView* ResourcesWidget::view() const
{
    return impl_->view;
}

QLabel* ResourcesWidget::infoLabel() const
{
    return impl_->infoLabel;
}

ResourceModel* ResourcesWidget::model() const
{
    return impl_->model;
}

void ResourcesWidget::onResourceRegistered(const WeakResourcePtr& resource)
{
    // The resource may be gone by the time the call is delivered; it then gets no row.
    if (LockedRef<AbstractResource> live = resource.lock())
        impl_->model->addResource(live.get());
}

void ResourcesWidget::onResourceUnregistered(AbstractResource* resource)
{
    impl_->model->removeResource(resource);
}

void ResourcesWidget::onResourceOutdatedStateChanged(const WeakResourcePtr& resource)
{
    if (LockedRef<AbstractResource> live = resource.lock())
        impl_->model->refreshOutdatedState(live.get());
}

ResourcesWatcher::ResourcesWatcher(QObject* parent)
    : QObject(parent)
{
    ResourcesManager_* registry = ResourcesManager_::instance();
    // Without a registry the list starts empty and follows nothing, but the widget is still made
    // and docked.
    widget_ = new ResourcesWidget(registry ? registry->resources() : QList<AbstractResource*>());
    widget_->setObjectName(QStringLiteral("ResourcesWatcher"));
    if (registry) {
        // The registry announces on any thread: these queue to the widget's.
        connect(
            registry, &ResourcesManager_::resourceRegistered, widget_.data(), &ResourcesWidget::onResourceRegistered);
        connect(registry, &ResourcesManager_::resourceUnregisteredRaw, widget_.data(),
            &ResourcesWidget::onResourceUnregistered);
        connect(registry, &ResourcesManager_::resourceOutdatedStateChanged, widget_.data(),
            &ResourcesWidget::onResourceOutdatedStateChanged);
    }
    // Without a host the widget has no parent and remains for the destructor to delete.
    if (ShellHost* host = ShellHost::current())
        host->addDockWidget(widget_.data(), Qt::LeftDockWidgetArea, EDITION_MODE | VISUALISATION_MODE, QString(), 0);
}

ResourcesWatcher::~ResourcesWatcher()
{
    // The QPointer is null if the dock has already deleted the widget, and deleting null does
    // nothing.
    delete widget_.data();
}

ResourcesWidget* ResourcesWatcher::widget() const
{
    return widget_.data();
}

} // namespace Qvx
