#pragma once

#include "paintedition/src/IEditionDelegate.h"

#include <memory>

namespace Qvx {

// The delegate the engine integration keeps between gestures while the animation is on: it advances the particle
// simulation time of the last action of the edited stack, at most once per engine frame, so that simulation time
// runs slower than wall time when the engine cannot keep up. It never starts a gesture. Main thread only.
class AnimationStrokeEditionDelegate : public IEditionDelegate
{
public:
    // `action` may be null or an action without a particle emitter: the delegate is then not animated.
    explicit AnimationStrokeEditionDelegate(const Object& action);
    ~AnimationStrokeEditionDelegate() override;

    void frameProcessed() override;
    void resultsArrived() override;
    Object editedAction() const override;
    void setDuplication(uint32_t count, const PaintData::Matrix4& matrix) override;
    bool beginEdition(QPointF position, float pressure, const Object& stack, const Object& selectionNode,
        const std::shared_ptr<StrokeCamera>& camera) override;
    void continueEdition(QPointF position, float pressure) override;
    void endEdition(QPointF position) override;
    bool isAnimated() const override;
    int animationInterval() const override;
    float animationTime() const override;
    void animate(float seconds) override;
    bool isSettled(const ILiveParticleCount* engine) const override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> d_;
};

} // namespace Qvx
