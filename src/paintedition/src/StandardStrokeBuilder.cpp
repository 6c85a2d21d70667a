#include "paintedition/src/StandardStrokeBuilder.h"

#include "data/src/Primitive.h"
#include "datautils/src/DataExceptionLog.h"
#include "paintedition/src/StrokeCommand.h"

namespace Qvx {

namespace {

const char* const kChannel = "IStrokeBuilder";

} // namespace

StandardStrokeBuilder::StandardStrokeBuilder(
    Object stroke, std::unique_ptr<QUndoCommand> command, QUndoStack* undoStack)
    : stroke_(std::move(stroke))
{
    detail::executeStrokeCommand(std::move(command), undoStack);
    clock_.start();
}

void StandardStrokeBuilder::addPoint(const Struct& key, const Struct& pressureKey)
{
    const float t = float(double(clock_.elapsed()) / 1000.0);
    QVX_RUN_LOGGED(kChannel, {
        if (pressureKey.isValid()) {
            Struct pressure = pressureKey;
            pressure.setPrimitive("x", Primitive(t));
            stroke_.appendStruct("pressure", pressure);
        }
        Struct point = key;
        point.setPrimitive("time", Primitive(t));
        stroke_.appendStruct("points", point);
    });
}

void StandardStrokeBuilder::end() { }

} // namespace Qvx
