#pragma once

#include "resources/src/AbstractResource.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QTreeView;

namespace Qvx {

class ResourceModel;

// The content of the "Resources" dock: every registered resource with its load state and memory figures,
// the totals under the list, "Load" and "Unload" on the right-click menu and drag by resource URL.
class ResourcesWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ResourcesWidget(const QList<AbstractResource*>& resources, QWidget* parent = nullptr);
    ~ResourcesWidget() override;

    QTreeView* view() const;
    QLabel* infoLabel() const;
    ResourceModel* model() const;

public slots:
    void onResourceRegistered(const Qvx::WeakResourcePtr& resource);
    // The address only identifies the row: the resource may already be deleted.
    void onResourceUnregistered(Qvx::AbstractResource* resource);
    void onResourceOutdatedStateChanged(const Qvx::WeakResourcePtr& resource);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The developer tool that docks the resources list ("--debug" only); it follows the resource registry.
class ResourcesWatcher : public QObject
{
    Q_OBJECT

public:
    explicit ResourcesWatcher(QObject* parent = nullptr);
    ~ResourcesWatcher() override;

    ResourcesWidget* widget() const;

private:
    // The dock owns the widget once it is docked; ours until then, and deleted with us either way.
    QPointer<ResourcesWidget> widget_;
};

} // namespace Qvx
