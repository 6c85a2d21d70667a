#pragma once

#include <QString>

class QWidget;

namespace Qvx {

class AbstractDataView;
class Object;
class PrimitiveView;
class ProceduralView;
class ResourceDropZone;
class ResourceTavrel;

// The column that the panels of a procedural layer or effect share under their title: the channel toggles of
// "channelTypes" ("channels"), the drop zone of the procedural resource and the embedded procedural view
// ("procedural"), whose requests leave through `view`. GUI thread only.
struct ProceduralPanelColumn
{
    // Lays the column out in `properties` ("verticalLayout_4", the procedural in "verticalLayout_3" with
    // `proceduralSpacing` and `proceduralStretch`); the zone is named `zoneName`.
    ProceduralPanelColumn(QWidget* properties, AbstractDataView* view, const QString& zoneName, int proceduralSpacing,
        int proceduralStretch);

    // The zone's text (and tool tip): `emptyText` without a resource, else its label, followed by " (Outdated)"
    // for an outdated one; the clear button only with a resource.
    void showResource(const ResourceTavrel* resource, const QString& emptyText, const QString& outdatedFormat) const;
    // The channel toggles edit `action`, except for a target in a mask, where they are hidden.
    void showChannels(const Object& action) const;

    PrimitiveView* channels = nullptr;
    ResourceDropZone* zone = nullptr;
    ProceduralView* procedural = nullptr;
};

// The application state's edition target lies in a mask.
bool editionTargetInMask();

} // namespace Qvx
