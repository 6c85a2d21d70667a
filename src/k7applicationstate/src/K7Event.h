#pragma once

#include "data/src/Object.h"

#include <QList>
#include <QString>

namespace Qvx {

class AbstractResource;

// An application event posted through K7AppState::postEvent. The poster owns it (usually on its own stack);
// listeners recognise their kind by its exact run-time type (typeid(*event) == typeid(Kind), never a cast
// that would accept derived kinds) and never keep the pointer: what they need later they copy out during
// their call. Posting and receiving happen on the main thread.
class K7Event
{
public:
    K7Event() = default;
    virtual ~K7Event();
    K7Event(const K7Event&) = delete;
    K7Event& operator=(const K7Event&) = delete;
};

// Asks the shelf to show and select these resources, in the order they were added. Not owned.
class SelectResourcesEvent : public K7Event
{
public:
    explicit SelectResourcesEvent(AbstractResource* resource);
    ~SelectResourcesEvent() override;
    // Appends one more resource and gives the list.
    QList<AbstractResource*>& add(AbstractResource* resource);

    QList<AbstractResource*> resources;
};

// The render caches of these material stacks are stale.
class InvalidateStacksRenderCache : public K7Event
{
public:
    ~InvalidateStacksRenderCache() override;

    QList<Object> stacks;
};

// The paint engine started (true) or stopped (false) computing.
class PaintEngineStatusEvent : public K7Event
{
public:
    explicit PaintEngineStatusEvent(bool computing = false);
    ~PaintEngineStatusEvent() override;

    bool computing = false;
};

// The viewport enters colour-picking mode.
class PickColorEvent : public K7Event
{
public:
    ~PickColorEvent() override;
};

// The viewport's colour picker clicked (valid when something was hit) or was cancelled (not valid).
class ColorPickedEvent : public K7Event
{
public:
    ~ColorPickedEvent() override;

    // Fractional parts of the picked texture coordinates.
    float u = 0.f;
    float v = 0.f;
    // What was picked.
    Object picked;
    bool valid = false;
};

// Bake this texture set.
class BakeEvent : public K7Event
{
public:
    explicit BakeEvent(const Object& material = Object());
    ~BakeEvent() override;

    Object material;
};

// Show the texture set's mesh map of this URL, else the URL as an additional map.
class DisplayAdditionalMapEvent : public K7Event
{
public:
    explicit DisplayAdditionalMapEvent(const QString& url = QString());
    ~DisplayAdditionalMapEvent() override;

    QString url;
};

// Show the mask of the selected layer.
class DisplayLayerMaskEvent : public K7Event
{
public:
    ~DisplayLayerMaskEvent() override;
};

// Go back to the display shown before.
class RestorePreviousDisplayEvent : public K7Event
{
public:
    ~RestorePreviousDisplayEvent() override;
};

} // namespace Qvx
