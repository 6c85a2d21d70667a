#pragma once

#include <QWidget>
#include <functional>

namespace Qvx {

class AbstractResource;

// The drop zone every panel shows a resource in: an icon, a text, a clear button, and the named resources filter
// its picker offers. The user picks or drops a resource (resourceSelected) or clears it (clearRequested); the zone
// edits nothing itself. create gives the resource views' drop zone (DropZoneWidget) unless a factory of the
// caller's own is installed.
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
    // The filter by its name ("Textures picker"); an empty name offers none.
    virtual void setResourcesFilterName(const QString& filterName) = 0;
    virtual QString resourcesFilterName() const = 0;

signals:
    void resourceSelected(Qvx::AbstractResource* resource);
    void clearRequested();
};

} // namespace Qvx
