#pragma once

#include "data/src/DataType.h"
#include "data/src/Object.h"

#include <QPointF>
#include <cstdint>
#include <memory>

namespace Qvx {

class ILiveParticleCount;
class StrokeCamera;

// Turns one pointer gesture in the paint viewport into edits of the document. The viewer makes a fresh delegate
// per press, configures it (duplication, lazy distance, clone translation) and hands it to the engine
// integration, which then drives it: press, moves, release, animation ticks and the settle test. The defaults
// are those of a delegate that is not animated. Main thread only.
class IEditionDelegate
{
public:
    virtual ~IEditionDelegate() = default;

    // Each time the engine integration requests a new engine frame.
    virtual void frameProcessed() { }
    // When the engine finished a frame and its outputs were taken, before the settle test.
    virtual void resultsArrived() { }
    // The action the delegate edits (null when none).
    virtual Object editedAction() const = 0;
    // Symmetric copies: count 0 and the identity when symmetry is off.
    virtual void setDuplication(uint32_t count, const PaintData::Matrix4& matrix) = 0;
    virtual void setLazyDistance(float distance) { (void)distance; }
    virtual void setCloneTranslation(float x, float y)
    {
        (void)x;
        (void)y;
    }
    // `position` in the viewer widget's pixels, y downwards; `pressure` 1 for the mouse. `stack` is the edited
    // actions stack, `selectionNode` null when nothing is selected. False: the gesture does not start.
    virtual bool beginEdition(QPointF position, float pressure, const Object& stack, const Object& selectionNode,
        const std::shared_ptr<StrokeCamera>& camera)
        = 0;
    // Only after beginEdition answered true.
    virtual void continueEdition(QPointF position, float pressure) = 0;
    virtual void endEdition(QPointF position) = 0;
    virtual bool isAnimated() const { return false; }
    // Milliseconds between animation ticks; -1 when not animated.
    virtual int animationInterval() const { return -1; }
    virtual float animationTime() const { return 0.f; }
    // Seconds elapsed since the previous tick.
    virtual void animate(float seconds) { (void)seconds; }
    // After each finished engine frame: whether the edit has nothing left for the engine to simulate. `engine` is
    // the paint engine's front end, null when there is none.
    virtual bool isSettled(const ILiveParticleCount* engine) const
    {
        (void)engine;
        return false;
    }
};

} // namespace Qvx
