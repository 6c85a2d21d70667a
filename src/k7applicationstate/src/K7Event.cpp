/*
 * Defines the constructors and destructors of the application events, some of which carry data
 * while others say all by their type. Each destructor is defined here and not inline, which on
 * common ABIs gives a kind a single vtable and type info, the thing listeners compare.
 */
#include "k7applicationstate/src/K7Event.h"

namespace Qvx {

K7Event::~K7Event() = default;

SelectResourcesEvent::SelectResourcesEvent(AbstractResource* resource)
    : resources { resource }
{
}

SelectResourcesEvent::~SelectResourcesEvent() = default;

QList<AbstractResource*>& SelectResourcesEvent::add(AbstractResource* resource)
{
    // Duplicates are kept. The returned list is the event's own and lives no longer than it.
    resources.append(resource);
    return resources;
}

InvalidateStacksRenderCache::~InvalidateStacksRenderCache() = default;

PaintEngineStatusEvent::PaintEngineStatusEvent(bool computing)
    : computing(computing)
{
}

PaintEngineStatusEvent::~PaintEngineStatusEvent() = default;

PickColorEvent::~PickColorEvent() = default;

ColorPickedEvent::~ColorPickedEvent() = default;

BakeEvent::BakeEvent(const Object& material)
    : material(material)
{
}

BakeEvent::~BakeEvent() = default;

DisplayAdditionalMapEvent::DisplayAdditionalMapEvent(const QString& url)
    : url(url)
{
}

DisplayAdditionalMapEvent::~DisplayAdditionalMapEvent() = default;

DisplayLayerMaskEvent::~DisplayLayerMaskEvent() = default;

RestorePreviousDisplayEvent::~RestorePreviousDisplayEvent() = default;

} // namespace Qvx
