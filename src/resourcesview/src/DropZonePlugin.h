#pragma once

#include "data/src/Object.h"
#include "resourcesview/src/ResourcePicker.h"

#include <QObject>
#include <QString>
#include <memory>

class QWidget;

namespace Qvx {

class AbstractResource;
class ResourcesFilter;

// Turns any widget into a resource slot: a drag of resources that all pass the first term of the filter is
// accepted as a link, and its drop gives one resourceSelected per resource; a left press on the enabled widget
// opens the resource picker on the filter (and the anchors, when set). Without a filter the widget accepts
// nothing and opens no picker. A child of the widget it serves; GUI thread only.
class DropZonePlugin : public QObject
{
    Q_OBJECT

public:
    // `markAsDropZone` sets the dynamic property "dropzone" to 1, for the style sheet.
    DropZonePlugin(QWidget* widget, bool markAsDropZone = true);
    ~DropZonePlugin() override;

    QString resourcesFilterName() const;

    // Neither is owned; null removes them.
    ResourcesFilter* filter() const;
    void setFilter(ResourcesFilter* filter);
    ResourcePicker::Anchors* anchors() const;
    void setAnchors(ResourcePicker::Anchors* anchors);

signals:
    void resourceSelected(Qvx::AbstractResource* resource);
    void anchorSelected(Qvx::Object anchor);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Qvx
