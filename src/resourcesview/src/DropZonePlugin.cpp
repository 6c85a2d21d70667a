#include "resourcesview/src/DropZonePlugin.h"

#include "datautils/src/LayerLabels.h"
#include "resources/src/AbstractResource.h"
#include "resourcesdb/src/Query.h"
#include "resourcesview/src/ResourcesFilter.h"
#include "utils/src/SignalConnections.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace Qvx {

class DropZonePlugin::Impl : public QObject
{
public:
    Impl(DropZonePlugin* q, QWidget* widget)
        : q(q)
        , widget(widget)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != widget)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* press = static_cast<QMouseEvent*>(event);
            if (!widget->isEnabled() || press->button() != Qt::LeftButton || !filter)
                return false;
            ResourcePicker picker(filter);
            picker.setAnchors(anchors);
            connectSignalsByName(&picker, q);
            event->accept();
            picker.popup(press->globalPos());
            return true;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            const QList<AbstractResource*> resources = resourcesFromMimeData(drag->mimeData());
            pending.clear();
            if (!acceptable(resources))
                return false;
            for (AbstractResource* resource : resources)
                pending.append(resource);
            drag->setDropAction(Qt::LinkAction);
            drag->accept();
            return true;
        }
        case QEvent::DragLeave:
            pending.clear();
            return false;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // The data of a drag does not change while it moves: the drop takes what the accepted move carried
            // (those resources still alive), and reads the data only when no move came first. Some sources of
            // other applications no longer hand it over once the button is released.
            QList<AbstractResource*> resources;
            for (const QPointer<AbstractResource>& resource : pending)
                resources.append(resource.data());
            if (resources.isEmpty())
                resources = resourcesFromMimeData(drop->mimeData());
            pending.clear();
            // A drop follows an accepted move, but the registry may have changed in between.
            if (!acceptable(resources))
                return false;
            drop->setDropAction(Qt::LinkAction);
            drop->accept();
            for (AbstractResource* resource : resources)
                emit q->resourceSelected(resource);
            return true;
        }
        default:
            return false;
        }
    }

    // Every URL names a registered resource that the filter's first term admits; nothing without a filter.
    bool acceptable(const QList<AbstractResource*>& resources) const
    {
        if (!filter || resources.isEmpty())
            return false;
        const QString first = filter->termQuery(0);
        for (AbstractResource* resource : resources) {
            if (!resource || ResourcesDB::failsQuery(*resource, first))
                return false;
        }
        return true;
    }

    DropZonePlugin* q;
    QWidget* widget;
    ResourcesFilter* filter = nullptr;
    ResourcePicker::Anchors* anchors = nullptr;
    // The resources of the drag last accepted, until it leaves or drops.
    QList<QPointer<AbstractResource>> pending;
};

DropZonePlugin::DropZonePlugin(QWidget* widget, bool markAsDropZone)
    : QObject(widget)
    , impl_(std::make_unique<Impl>(this, widget))
{
    widget->setAcceptDrops(true);
    widget->installEventFilter(impl_.get());
    if (markAsDropZone)
        widget->setProperty("dropzone", 1);
}

DropZonePlugin::~DropZonePlugin() = default;

QString DropZonePlugin::resourcesFilterName() const
{
    return impl_->filter ? impl_->filter->name() : QString();
}

ResourcesFilter* DropZonePlugin::filter() const
{
    return impl_->filter;
}

void DropZonePlugin::setFilter(ResourcesFilter* filter)
{
    impl_->filter = filter;
}

ResourcePicker::Anchors* DropZonePlugin::anchors() const
{
    return impl_->anchors;
}

void DropZonePlugin::setAnchors(ResourcePicker::Anchors* anchors)
{
    impl_->anchors = anchors;
}

} // namespace Qvx
