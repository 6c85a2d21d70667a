/*
 * Builds the shared column of channel toggles, resource drop zone and embedded procedural view
 * inside the given widget, and joins the requests of the toggles and the procedural view to the
 * owner's view. The constructor only lays things out; the owner then calls showResource and
 * showChannels to fill the zone and the toggles, and gives the procedural view its data through
 * the public pointer.
 */
#include "views/src/ProceduralPanelColumn.h"

#include "data/src/Object.h"
#include "datautils/src/EditionTargetPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "resources/src/ResourceTavrel.h"
#include "utils/src/SignalConnections.h"
#include "views/src/ChannelsEditor.h"
#include "views/src/PrimitiveView.h"
#include "views/src/ProceduralView.h"
#include "views/src/ResourceDropZone.h"

#include <QVBoxLayout>

namespace Qvx {

ProceduralPanelColumn::ProceduralPanelColumn(
    QWidget* properties, AbstractDataView* view, const QString& zoneName, int proceduralSpacing, int proceduralStretch)
{
    auto* column = new QVBoxLayout(properties);
    column->setObjectName(QStringLiteral("verticalLayout_4"));
    column->setSpacing(4);
    column->setContentsMargins(0, 0, 0, 0);
    channels = new PrimitiveView(properties);
    channels->setObjectName(QStringLiteral("channels"));
    channels->setEditor(QStringLiteral("channelTypes"), new ChannelsEditor());
    column->addWidget(channels);
    zone = ResourceDropZone::create(properties);
    zone->setObjectName(zoneName);
    column->addWidget(zone);
    auto* proceduralLayout = new QVBoxLayout();
    proceduralLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    proceduralLayout->setSpacing(proceduralSpacing);
    int left, top, right, bottom;
    proceduralLayout->getContentsMargins(&left, &top, &right, &bottom);
    // Only the left margin is dropped; the other three keep the layout's defaults.
    proceduralLayout->setContentsMargins(0, top, right, bottom);
    procedural = new ProceduralView(properties);
    procedural->setObjectName(QStringLiteral("procedural"));
    procedural->setEmbedded(true);
    proceduralLayout->addWidget(procedural);
    column->addLayout(proceduralLayout, proceduralStretch);
    connectSignalsByName(channels, view);
    connectSignalsByName(procedural, view);
}

void ProceduralPanelColumn::showResource(
    const ResourceTavrel* resource, const QString& emptyText, const QString& outdatedFormat) const
{
    QString caption = emptyText;
    // With the format "%1 (Outdated)", an outdated resource labelled "Rust" reads "Rust
    // (Outdated)".
    if (resource)
        caption = resource->isOutdated() ? outdatedFormat.arg(resource->label()) : resource->label();
    zone->setText(caption);
    zone->setToolTip(caption);
    zone->setClearable(resource != nullptr);
}

void ProceduralPanelColumn::showChannels(const Object& action) const
{
    // The target is read at the time of the call, so showChannels has to be called again after the
    // target changes.
    const bool mask = editionTargetInMask();
    channels->setVisible(!mask);
    // Hidden toggles also get an empty Object, so they don't stay bound to an action.
    channels->setData(mask ? Object() : action);
}

bool editionTargetInMask()
{
    const EditionTargetPresenter target(K7AppState::instance()->editionTarget());
    return target.isValid() && target.isInMask();
}

} // namespace Qvx
