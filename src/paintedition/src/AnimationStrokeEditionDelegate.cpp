/*
 * Moves the "time" of a physics emitter forward on animation ticks. The constructor picks the
 * emitter and its starting time, and animate() writes each new time back to it. The ticked flag
 * then blocks further calls until frameProcessed() clears it. A null emitter marks the delegate as
 * not animated, and the gesture methods do nothing.
 */
#include "paintedition/src/AnimationStrokeEditionDelegate.h"

#include "data/src/Primitive.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/ToolPresenter.h"
#include "paintedition/src/ILiveParticleCount.h"

namespace Qvx {

namespace {

const char* const kChannel = "StrokeEditionDelegate";

} // namespace

struct AnimationStrokeEditionDelegate::Impl_
{
    Object action;
    Object emitter;
    float time = 0.f;
    bool ticked = false;
};

AnimationStrokeEditionDelegate::AnimationStrokeEditionDelegate(const Object& action)
    : d_(std::make_unique<Impl_>())
{
    d_->action = action;
    const ToolPresenter presenter(action);
    // Leaves the emitter null and the time at 0, while a failed read below gives -1.
    if (presenter.emitterType() != ToolPresenter::PhysicsEmitter)
        return;
    const Object emitter = presenter.stampsEmitter();
    const bool read = QVX_RUN_LOGGED(kChannel, { d_->time = emitter.getPrimitive("time").floatValue(); });
    // The emitter is stored only once its time could be read, so a valid emitter always comes with
    // a known starting time.
    if (read)
        d_->emitter = emitter;
    else
        d_->time = -1.f;
}

AnimationStrokeEditionDelegate::~AnimationStrokeEditionDelegate() = default;

void AnimationStrokeEditionDelegate::frameProcessed()
{
    d_->ticked = false;
}

void AnimationStrokeEditionDelegate::resultsArrived() { }

Object AnimationStrokeEditionDelegate::editedAction() const
{
    return d_->action;
}

void AnimationStrokeEditionDelegate::setDuplication(uint32_t, const PaintData::Matrix4&) { }

bool AnimationStrokeEditionDelegate::beginEdition(
    QPointF, float, const Object&, const Object&, const std::shared_ptr<StrokeCamera>&)
{
    return false;
}

void AnimationStrokeEditionDelegate::continueEdition(QPointF, float) { }

void AnimationStrokeEditionDelegate::endEdition(QPointF) { }

bool AnimationStrokeEditionDelegate::isAnimated() const
{
    return d_->emitter.isValid();
}

int AnimationStrokeEditionDelegate::animationInterval() const
{
    return 33;
}

float AnimationStrokeEditionDelegate::animationTime() const
{
    return d_->time;
}

void AnimationStrokeEditionDelegate::animate(float seconds)
{
    if (d_->ticked || d_->emitter.isNull())
        return;
    // Ticks within one frame are dropped, not added up: from time 1.0, two calls with 0.25 before
    // the next frameProcessed() give 1.25.
    const float time = d_->time + seconds;
    if (QVX_RUN_LOGGED(kChannel, { d_->emitter.setPrimitive("time", Primitive(time)); })) {
        // Changed only after the write succeeded, so animationTime() agrees with the emitter and a
        // failed tick can be tried again within the same frame.
        d_->time = time;
        d_->ticked = true;
    }
}

// Without an engine nothing says the particles are gone.
bool AnimationStrokeEditionDelegate::isSettled(const ILiveParticleCount* engine) const
{
    return d_->emitter.isNull() || (engine && engine->liveParticleCount(d_->emitter.uid()) == 0);
}

} // namespace Qvx
