#pragma once

#include "data/src/Object.h"
#include "data/src/Struct.h"

namespace Qvx {

// Records the points of one document stroke while the pointer moves and decides when the command that inserts
// the stroke (or its new action) runs. The stroke delegate makes one per stroke and forwards its points and the
// engine integration's animation calls. Data errors are logged on "IStrokeBuilder" and the builder goes on.
// Main thread only.
class IStrokeBuilder
{
public:
    virtual ~IStrokeBuilder() = default;

    // A "DataStrokeKey" and its "DataTimelineKey" pressure sample (null when there is none).
    virtual void addPoint(const Struct& key, const Struct& pressureKey) = 0;
    virtual void end() = 0;
    virtual int animationInterval() const { return -1; }
    virtual float animationTime() const { return 0.f; }
    virtual void animate(float seconds) { (void)seconds; }
    virtual void frameProcessed() { }
    virtual Object engineObject() const { return Object(); }
    // True while points may still reach the stroke: before the release, or until a release still to be recorded is.
    virtual bool isRecording() const { return false; }
};

} // namespace Qvx
