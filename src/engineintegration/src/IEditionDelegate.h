#pragma once

#include "data/src/Object.h"

#include <QPointF>
#include <memory>

namespace Qvx {

class IEngineFrontEnd;

// Pointer editing and time-driven edits of the document, driven by the engine integration. The defaults are
// those of a delegate that is not animated. Main thread only.
class IEditionDelegate
{
public:
    virtual ~IEditionDelegate() = default;

    virtual void beforeEngineFrame() { }
    virtual void afterEngineFrame() { }
    virtual bool beginEdition(QPointF position, float pressure, const Object& subStack, const Object& selectionNode,
        const std::shared_ptr<void>& camera)
        = 0;
    virtual void continueEdition(QPointF position, float pressure) = 0;
    virtual void endEdition(QPointF position) = 0;
    virtual bool isAnimated() const { return false; }
    virtual int animationInterval() const { return -1; }
    virtual float animationTime() const { return 0.f; }
    virtual void advanceAnimation(float seconds) { (void)seconds; }
    virtual bool animationSettled(IEngineFrontEnd* engine) const
    {
        (void)engine;
        return false;
    }
};

} // namespace Qvx
