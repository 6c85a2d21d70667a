#pragma once

#include "paintedition/src/IStrokeBuilder.h"

#include <memory>

class QUndoCommand;
class QUndoStack;

namespace Qvx {

// The builder of particle strokes: nothing reaches the document until the first animation tick, which runs the
// command; every tick advances the emitter's simulation "time" and appends the last pointer position at that
// time, the release position once more after the release. At most one tick counts per engine frame.
class PhysicsStrokeBuilder : public IStrokeBuilder
{
public:
    PhysicsStrokeBuilder(Object emitter, Object stroke, std::unique_ptr<QUndoCommand> command, QUndoStack* undoStack);
    ~PhysicsStrokeBuilder() override;

    void addPoint(const Struct& key, const Struct& pressureKey) override;
    void end() override;
    int animationInterval() const override;
    float animationTime() const override;
    void animate(float seconds) override;
    void frameProcessed() override;
    Object engineObject() const override;
    bool isRecording() const override;

private:
    Object emitter_;
    Object stroke_;
    float time_ = 0.f;
    std::unique_ptr<QUndoCommand> command_;
    QUndoStack* undoStack_ = nullptr;
    Struct lastKey_;
    bool ticked_ = false;
    bool released_ = false;
};

} // namespace Qvx
