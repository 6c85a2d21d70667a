/*
 * Supplies the drop zone that panels create, either the built-in one or that of an installed
 * factory. The built-in zone wraps a DropZoneWidget, passing settings down to it and its signals
 * up, so callers deal with the interface alone. The factory is consulted at each create call, so
 * installing one affects later zones and not those already made.
 */
#include "views/src/ResourceDropZone.h"

#include "resources/src/AbstractResource.h"
#include "resourcesview/src/DropZoneWidget.h"

#include <QEvent>
#include <QVBoxLayout>

namespace Qvx {

namespace {

// The interface over the resource views' drop zone: drops and picks on the zone's standard filter.
class StandardDropZone : public ResourceDropZone
{
public:
    explicit StandardDropZone(QWidget* parent)
        : ResourceDropZone(parent)
        , zone_(new DropZoneWidget(this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(zone_);
        // Signal-to-signal connections re-emit the inner widget's signals, arguments included, as
        // the interface's own.
        connect(zone_, &DropZoneWidget::resourceSelected, this, &ResourceDropZone::resourceSelected);
        connect(zone_, &DropZoneWidget::clearRequested, this, &ResourceDropZone::clearRequested);
        connect(zone_, &DropZoneWidget::anchorSelected, this, &ResourceDropZone::anchorSelected);
        connect(zone_, &DropZoneWidget::advancedOptionsRequested, this, &ResourceDropZone::advancedOptionsRequested);
    }

    void setIcon(const QIcon& icon) override { zone_->setIcon(icon); }
    // The text becomes the inner zone's tool tip, not a separate label.
    void setText(const QString& text) override { setToolTipIfChanged(zone_, text); }
    void setClearable(bool clearable) override { zone_->setClearable(clearable); }
    void setTitle(const QString& title) override { zone_->setTitle(title); }
    void setIconSize(const QSize& size) override { zone_->setIconSize(size); }
    void setAdvancedOptionsVisible(bool visible) override { zone_->setAdvancedOptionsVisible(visible); }
    void setAnchorModel(ResourcePicker::Anchors* anchors) override { zone_->setAnchorModel(anchors); }
    void setResourcesFilterName(const QString& filterName) override { zone_->setResourcesFilterName(filterName); }
    QString resourcesFilterName() const override { return zone_->resourcesFilterName(); }

protected:
    // Qt sends ToolTipChange to the widget whose tool tip was set. Setting the inner zone's tip
    // therefore notifies that zone and does not loop back here.
    bool event(QEvent* event) override
    {
        // The zone shows the tool tip, and setToolTipIfChanged compares with the zone's own.
        if (event->type() == QEvent::ToolTipChange)
            zone_->setToolTip(toolTip());
        return ResourceDropZone::event(event);
    }

private:
    DropZoneWidget* zone_;
};

// A function-local static is built on first use, and it starts empty, which selects the standard
// zone.
ResourceDropZone::Factory& installedFactory()
{
    static ResourceDropZone::Factory factory;
    return factory;
}

} // namespace

ResourceDropZone* ResourceDropZone::create(QWidget* parent)
{
    const Factory& factory = installedFactory();
    // A factory's result is returned as it is, so callers must be ready for null, as
    // ResourceWidget is.
    return factory ? factory(parent) : new StandardDropZone(parent);
}

void ResourceDropZone::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}

} // namespace Qvx
