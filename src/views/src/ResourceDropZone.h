#pragma once

#include "data/src/Object.h"
#include "resourcesview/src/ResourcePicker.h"

#include <QPoint>
#include <QWidget>
#include <functional>

namespace Qvx {

class AbstractResource;

// The drop zone every panel shows a resource in: an icon, a bold title, a text, a clear button, an advanced-options
// button, the named resources filter its picker offers and, when given, the anchor points it offers beside them.
// The user picks or drops a resource (resourceSelected), picks an anchor (anchorSelected), clears the value
// (clearRequested) or asks for the advanced options (advancedOptionsRequested); the zone edits nothing itself.
// The zone's tool tip follows the tool tip set on this widget. create gives the resource views' drop zone
// (DropZoneWidget) unless a factory of the caller's own is installed.
//
// GUI thread only.
class ResourceDropZone : public QWidget
{
    Q_OBJECT

public:
    using Factory = std::function<ResourceDropZone*(QWidget* parent)>;

    using QWidget::QWidget;

    // The installed factory's zone, else the standard one.
    static ResourceDropZone* create(QWidget* parent);
    // An empty factory brings back the standard zone.
    static void setFactory(Factory factory);

    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setText(const QString& text) = 0;
    virtual void setClearable(bool clearable) = 0;
    virtual void setTitle(const QString& title) = 0;
    virtual void setIconSize(const QSize& size) = 0;
    virtual void setAdvancedOptionsVisible(bool visible) = 0;
    // Not owned; null offers no anchor points.
    virtual void setAnchorModel(ResourcePicker::Anchors* anchors) = 0;
    // The filter by its name ("Textures picker"); an empty name offers none.
    virtual void setResourcesFilterName(const QString& filterName) = 0;
    virtual QString resourcesFilterName() const = 0;

signals:
    void resourceSelected(Qvx::AbstractResource* resource);
    void anchorSelected(Qvx::Object anchor);
    void clearRequested();
    // `pos`: where the options menu opens, in screen coordinates.
    void advancedOptionsRequested(QPoint pos);
};

} // namespace Qvx
