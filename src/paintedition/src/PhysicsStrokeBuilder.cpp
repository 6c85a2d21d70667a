#include "paintedition/src/PhysicsStrokeBuilder.h"

#include "data/src/Primitive.h"
#include "datautils/src/DataExceptionLog.h"
#include "paintedition/src/StrokeCommand.h"

namespace Qvx {

namespace {

const char* const kChannel = "IStrokeBuilder";

} // namespace

PhysicsStrokeBuilder::PhysicsStrokeBuilder(
    Object emitter, Object stroke, std::unique_ptr<QUndoCommand> command, QUndoStack* undoStack)
    : emitter_(std::move(emitter))
    , stroke_(std::move(stroke))
    , command_(std::move(command))
    , undoStack_(undoStack)
{
    time_ = QVX_READ_OR(kChannel, 0.f, emitter_.getPrimitive("time").floatValue());
}

// A command never run is dropped with the builder.
PhysicsStrokeBuilder::~PhysicsStrokeBuilder() = default;

void PhysicsStrokeBuilder::addPoint(const Struct& key, const Struct&)
{
    lastKey_ = key; // the simulation time stamps points, not the pressure
}

void PhysicsStrokeBuilder::end()
{
    released_ = true;
}

int PhysicsStrokeBuilder::animationInterval() const
{
    return 33;
}

float PhysicsStrokeBuilder::animationTime() const
{
    return time_;
}

void PhysicsStrokeBuilder::animate(float seconds)
{
    if (ticked_)
        return; // a tick within the same engine frame is dropped
    const bool done = QVX_RUN_LOGGED(kChannel, {
        time_ += seconds;
        emitter_.setPrimitive("time", Primitive(time_));
        if (lastKey_.isValid()) {
            Struct point = lastKey_.clone();
            point.setPrimitive("time", Primitive(time_));
            stroke_.appendStruct("points", point);
            if (released_)
                lastKey_ = Struct();
        }
    });
    ticked_ = done;
    if (command_)
        detail::executeStrokeCommand(std::move(command_), undoStack_);
}

void PhysicsStrokeBuilder::frameProcessed()
{
    ticked_ = false;
}

Object PhysicsStrokeBuilder::engineObject() const
{
    return emitter_;
}

// The command still held means no tick has run yet, so the release point is not in the stroke either.
bool PhysicsStrokeBuilder::isRecording() const
{
    return !released_ || lastKey_.isValid() || command_ != nullptr;
}

} // namespace Qvx
